#include "reports/report_support.h"

#include "context/app_context.h"
#include "db/server_connection.h"
#include "db/text_keys.h"
#include "platform/sql_connection.h"
#include "report/report_writer.h"

namespace corvalis::reports {

SqlConnection& sharedConnection(AppContext& context, ConnectFailure onFailure)
{
    if (!context.serverConnection) {
        if (onFailure == ConnectFailure::EndsProgram)
            ConnectServer(context);
        else
            context.serverConnection = openServerAsSa(context, context.serverName, context.saPassword);
    }
    return context.connection();
}

sqlvalue::DayRange financialYear(int year)
{
    return {sqlvalue::dateTime(QDate(year, 4, 1)), sqlvalue::dateTime(QDate(year + 1, 4, 1))};
}

KeyRanges paymentKeyRanges(SqlConnection& db, const QString& column, const std::optional<sqlvalue::DayRange>& processed,
                           int parts)
{
    if (parts <= 1)
        return {};
    // A few thousand payments spread evenly over each table by rowid, each
    // found by its key, keeping those processed within the range: counting
    // or stepping through the range itself would cost as much as a part.
    // (min and max apart: together they would read the whole table.)
    // A cut is a text without trailing blanks or characters below a blank:
    // every spelling of a text with trailing blanks then falls in the range
    // of the text without them.
    const QString sampled = QStringLiteral(
        "SELECT CASE WHEN typeof(w.%2) = 'text' THEN rtrim(w.%2, ' ') ELSE w.%2 END AS k"
        " FROM dedaridiz.%1 w WHERE %3 w.rowid IN (WITH RECURSIVE"
        "  ends(first, last) AS (SELECT (SELECT min(rowid) FROM dedaridiz.%1), (SELECT max(rowid) FROM dedaridiz.%1)),"
        "  span(first, last, step) AS (SELECT first, last, max(1, (last - first) / 4096) FROM ends),"
        "  n(id) AS (SELECT first FROM span WHERE first IS NOT NULL"
        "   UNION ALL SELECT id + step FROM n, span WHERE id + step <= last)"
        "  SELECT id FROM n)");
    const QString inRange = processed ? QStringLiteral("w.ProcessDate >= ? AND w.ProcessDate < ? AND") : QString();
    const QVariantList bounds = processed ? QVariantList{processed->from, processed->until} : QVariantList{};
    const auto sample = db.rows(
        Sql(QStringLiteral("SELECT k, count(*) FROM (%1 UNION ALL %2)"
                           " WHERE typeof(k) <> 'text' OR k NOT GLOB '*[' || char(1) || '-' || char(31) || ']*'"
                           " GROUP BY k COLLATE NOCASE ORDER BY k COLLATE NOCASE")
                .arg(sampled.arg(QStringLiteral("WorkerRecords"), column, inRange),
                     sampled.arg(QStringLiteral("WorkerRecords_archive"), column, inRange)),
            bounds + bounds));
    return KeyRanges::fromSample(sample, parts);
}

QString inOfficeRange(const KeyRanges& offices, int part)
{
    return offices.condition(textkey::key(QStringLiteral("w.pocode")), part);
}

QStringList officeLineHeader(const QString& title, const QString& firstRule, const QStringList& columns,
                             const QString& lastRule)
{
    QStringList lines = report::headers::officeLine(QString(), QString(), title, firstRule, columns);
    lines.last() = lastRule;
    return lines;
}

} // namespace corvalis::reports
