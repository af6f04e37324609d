/*
 * Turns the header-table rows the trays show into TrayRow values, and sums and searches them.
 * trayColumns gives the select list that trayRow reads by position, so the two change together.
 * trayRows runs a query and tags each row with the table it came from. search puts a caller's
 * finder behind a three-character minimum.
 */
#include "trays/tray_rows.h"

#include "context/app_context.h"
#include "platform/money.h"
#include "platform/sql_values.h"

namespace corvalis::trays {

qint64 TrayRow::amountPaise() const
{
    // An amount Money::parse cannot read counts as 0, so a blank amount adds nothing to
    // totalPaise.
    const auto money = Money::parse(amount);
    return money ? money->paise() : 0;
}

QString trayColumns(const QString& alias)
{
    // With alias "h" the list reads "h.FTONumber, h.Tdate, …"; with none the names stand bare.
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return QStringLiteral("%1FTONumber, %1Tdate, %1NumberRecd, %1AmountRecd, %1MsgSerial").arg(a);
}

TrayRow trayRow(const Row& row, Source source)
{
    TrayRow out;
    out.ftoNumber = row.value(0).toString().trimmed();
    if (const auto tdate = sqlvalue::parseDateTime(row.value(1).toString()))
        out.receivedDate = sqlvalue::displayDate(tdate->date());
    out.numberRecd = row.value(2).isNull() ? QString() : row.value(2).toString().trimmed();
    // The column is read as whole paise; a null count or amount stays empty rather than "0".
    out.amount = row.value(3).isNull() ? QString() : Money::fromPaise(row.value(3).toLongLong()).plain();
    out.msgSerial = row.value(4).toString();
    out.source = source;
    return out;
}

TrayRows trayRows(SqlConnection& connection, const Sql& query, Source source)
{
    TrayRows rows;
    connection.forEachRow(query, [&](const Row& row) { rows.push_back(trayRow(row, source)); });
    return rows;
}

QStringList serialsOf(const TrayRows& rows)
{
    QStringList serials;
    serials.reserve(qsizetype(rows.size()));
    for (const TrayRow& row : rows)
        serials.append(row.msgSerial);
    return serials;
}

qint64 totalPaise(const TrayRows& rows)
{
    qint64 total = 0;
    for (const TrayRow& row : rows)
        total += row.amountPaise();
    return total;
}

Search search(AppContext& context, const QString& typed, const std::function<TrayRows(const QString& text)>& find)
{
    const QString text = typed.trimmed();
    // The length is taken after trimming, so " 12 " is refused as two characters and find is never
    // asked.
    if (text.size() < 3) {
        context.prompter.info(tooShortSearchMessage, titles::utility);
        return {true, {}};
    }
    Search result{false, find(text)};
    if (result.found.empty())
        context.prompter.info(QStringLiteral("No FTO matches found for ") + text, titles::message);
    return result;
}

} // namespace corvalis::trays
