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

QString allHeaders(const QString& columns, const QString& where)
{
    QStringList selects;
    for (const QString& table : headerTables)
        selects << QStringLiteral("SELECT %1 FROM dedaridiz.%2 WHERE %3").arg(columns, table, where);
    return selects.join(QStringLiteral(" UNION ALL "));
}

Sql offeredQuery()
{
    return Sql(QStringLiteral("SELECT %6 FROM dedaridiz.FilesReceived WHERE %8 AND ("
                              "(%1 AND %2 IN (SELECT k FROM (%3) GROUP BY k HAVING count(*) > 1))"
                              " OR (%4 AND %7 IN (SELECT k FROM (%5) GROUP BY k HAVING count(*) > 1)))"
                              " GROUP BY %7 ORDER BY %7")
                   .arg(isSign, signKey, allHeaders(signKey + QStringLiteral(" AS k"), isSign), isGpo,
                        allHeaders(wholeKey + QStringLiteral(" AS k"), isGpo), textkey::spelling(QStringLiteral("FTONumber")),
                        wholeKey, states::ftoUnflagged()));
}

bool isSignNumber(const QString& number) { return number.left(4).compare(QLatin1String("Sign"), Qt::CaseInsensitive) == 0; }

Sql copiesQuery(const QString& ftoNumber)
{
    const bool sign = isSignNumber(ftoNumber);
    const QString where = sign ? signKey + QStringLiteral(" = rtrim(substr(?, 1, 50), ' ')")
                               : textkey::matches(QStringLiteral("FTONumber"), QStringLiteral("?"));
    const QVariantList one = sign ? QVariantList{ftoNumber} : textkey::matchBinds(ftoNumber);
    return Sql(QStringLiteral("SELECT FTONumber, Tdate, NumberRecd, AmountRecd, DateUpd, Flag FROM (%1)"
                              " ORDER BY DateUpd DESC, Tdate DESC, FTONumber, MsgSerial")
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

DoubleReceiptOutcome runDoubleReceiptReport(AppContext& context, const QString& ftoNumber)
{
    const QString number = ftoNumber.trimmed();
    SqlConnection& connection = sharedConnection(context);
    report::ReportFile report(context.programFolder, QStringLiteral("DoubleFTORecd.txt"));
    report.setHeader(copiesHeader(number));
    connection.forEachRow(copiesQuery(number), [&](const Row& r) {
        report.addRow(copyLine().line({r.value(0), r.value(1), r.value(2), report::amount(sqlvalue::money(r.value(3))),
                                       r.value(4), r.value(5)}));
    });
    if (!report.hasRows())
        return DoubleReceiptOutcome::NotFound;
    report::showReport(context, report.commit());
    return DoubleReceiptOutcome::Shown;
}

} // namespace corvalis::reports
