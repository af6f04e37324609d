#include "reports/double_receipts.h"

#include "context/app_context.h"
#include "db/states.h"
#include "db/text_keys.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "report/report_writer.h"

namespace corvalis::reports {

using report::AmountForm;
using report::Column;
using report::Format;

namespace {

const QStringList headerTables = {QStringLiteral("FilesReceived_archive"), QStringLiteral("FilesReceived"),
                                  QStringLiteral("FilesReceivedback")};

// The key a number is compared by: its first 50 characters for a "Sign"
// number, the whole number otherwise.
const QString signKey = textkey::key(QStringLiteral("substr(FTONumber, 1, 50)"));
const QString wholeKey = textkey::key(QStringLiteral("FTONumber"));
const QString isSign = QStringLiteral("substr(FTONumber, 1, 4) = 'Sign' COLLATE NOCASE");
const QString isGpo = QStringLiteral("substr(FTONumber, 1, 3) = 'GPO' COLLATE NOCASE");

// The three header tables' rows that pass `where`, one SELECT each joined
// by UNION ALL, in the order archive, live, backup tray; each row carries
// its table's place in that order as `place`.
QString allHeaders(const QString& columns, const QString& where)
{
    QStringList selects;
    for (qsizetype place = 0; place < headerTables.size(); ++place)
        selects << QStringLiteral("SELECT %1, %2 AS place FROM dedaridiz.%3 WHERE %4")
                       .arg(columns)
                       .arg(place + 1)
                       .arg(headerTables.at(place), where);
    return selects.join(QStringLiteral(" UNION ALL "));
}

// The unprocessed live FTOs received twice: the 'Sign' numbers, then the
// 'GPO' numbers, each in the order the headers were received, every such
// row once; an FTO with two unprocessed copies is offered twice.
Sql offeredQuery()
{
    const QString repeated = QStringLiteral(
        "SELECT %1 AS part, rowid AS entry, FTONumber FROM dedaridiz.FilesReceived WHERE %2 AND %3 AND %4 IN"
        " (SELECT k FROM (%5) GROUP BY k HAVING count(*) > 1)");
    return Sql(QStringLiteral("SELECT FTONumber FROM (%1 UNION ALL %2) ORDER BY part, entry")
                   .arg(repeated.arg(QStringLiteral("1"), states::ftoUnflagged(), isSign, signKey,
                                     allHeaders(signKey + QStringLiteral(" AS k"), isSign)),
                        repeated.arg(QStringLiteral("2"), states::ftoUnflagged(), isGpo, wholeKey,
                                     allHeaders(wholeKey + QStringLiteral(" AS k"), isGpo))));
}

bool isSignNumber(const QString& number) { return textkey::same(number.left(4), QStringLiteral("Sign")); }

// Ordered by the processed date's text dd/mm/yyyy, descending, as the
// report prints it (so the day of the month decides first); never processed
// comes last.
Sql copiesQuery(const QString& ftoNumber)
{
    const bool sign = isSignNumber(ftoNumber);
    const QString where = sign ? signKey + QStringLiteral(" = rtrim(substr(?, 1, 50), ' ')")
                               : textkey::matches(QStringLiteral("FTONumber"), QStringLiteral("?"));
    const QVariantList one = sign ? QVariantList{ftoNumber} : textkey::matchBinds(ftoNumber);
    return Sql(QStringLiteral("SELECT FTONumber, Tdate, NumberRecd, AmountRecd, DateUpd, Flag FROM (%1)"
                              " ORDER BY coalesce(strftime('%d/%m/%Y', DateUpd), '') DESC, place, MsgSerial")
                   .arg(allHeaders(QStringLiteral("FTONumber, Tdate, NumberRecd, AmountRecd, DateUpd, Flag, MsgSerial"),
                                   where)),
               one + one + one);
}

const report::LineLayout& copyLine()
{
    static const report::LineLayout layout{Column::left(55).cut(54),          Column::left(13, Format::Date),
                                           Column::right(4, Format::Count),    Column::money(13, AmountForm::Dotted),
                                           Column::blanks(2),                  Column::left(13, Format::Date),
                                           Column::unpadded()};
    return layout;
}

QStringList copiesHeader(const QString& ftoNumber)
{
    return report::headers::oneBlankLine(
        QStringLiteral("Double FTO received for FTO Number : ") + ftoNumber, report::rule(105),
        {QStringLiteral(" FTONumber                                                          |  Date    |No. of| Amount     | Processed |Flag   "),
         QStringLiteral("                                                                    |of receipt|Trans.|            |  Date     |       ")});
}

} // namespace

QStringList doubleReceivedFtos(AppContext& context)
{
    QStringList numbers;
    sharedConnection(context).forEachRow(offeredQuery(),
                                         [&](const Row& r) { numbers << r.value(0).toString().trimmed(); });
    return numbers;
}

void runDoubleReceiptReport(AppContext& context, const QString& ftoNumber)
{
    const QString number = ftoNumber.trimmed();
    SqlConnection& connection = sharedConnection(context);
    report::ReportFile report(context.programFolder, QStringLiteral("DoubleFTORecd.txt"));
    report.setHeader(copiesHeader(number));
    connection.forEachRow(copiesQuery(number), [&](const Row& r) {
        report.addRow(copyLine().line({r.value(0), r.value(1), r.value(2), report::amount(sqlvalue::money(r.value(3))),
                                       r.value(4), r.value(5)}));
    });
    // A number that matches nothing writes nothing and shows nothing.
    if (!report.hasRows())
        return;
    report::showReport(context, report.commit());
}

} // namespace corvalis::reports
