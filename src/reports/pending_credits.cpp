/*
 * Builds the pending-credits report from Finacle transactions with status 'E' prepared before the
 * end of today's range, formats each row into six fixed columns under a title naming the chosen
 * order and `asOn`, and writes them to "Fin_unprocessed.txt". The query bound comes from the
 * context clock, so `asOn` changes only the title. An empty result still commits the file before
 * the user is told, and false is returned; otherwise the committed file is shown.
 */
#include "reports/pending_credits.h"

#include "context/app_context.h"
#include "platform/clock.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "report/report_writer.h"

namespace corvalis::reports {

using report::AmountForm;
using report::Column;
using report::Format;

namespace {

// Sorts by the chosen key first, with ReferenceNo breaking ties so that equal keys keep a fixed
// order from run to run.
Sql pendingQuery(PendingCreditOrder order, const QDate& today)
{
    // "FinacleNo" is the select's alias for the ifnull expression, so a missing Finacle number
    // sorts as an empty string rather than as null.
    const QString key = order == PendingCreditOrder::FinacleNo ? QStringLiteral("FinacleNo")
                                                               : QStringLiteral("PreparedDate");
    return Sql(QStringLiteral("SELECT PreparedDate, FTONumber, Sol_ID, MeridalNo, ifnull(FinacleNumber, '') AS FinacleNo,"
                              " Amount FROM dedaridiz.FinacleTransactions WHERE Status = 'E' AND PreparedDate < ?"
                              " ORDER BY %1, ReferenceNo")
                   .arg(key),
               {sqlvalue::dayRange(today).until});
}

QStringList pendingHeader(PendingCreditOrder order, const QDate& asOn)
{
    const QString words = order == PendingCreditOrder::FinacleNo ? QStringLiteral("Finacle Account Numberwise")
                                                                 : QStringLiteral("Prepared Datewise");
    return report::headers::oneBlankLine(
        QStringLiteral("FTO's pending for processing in FincaleKestal Tool  as on ") + sqlvalue::displayDate(asOn)
            + QStringLiteral(" Order By ") + words,
        report::rule(85),
        {QStringLiteral(" Prepared  |FTO Number            | SOL ID | Meridal     | Finacle    |  Amount     |"),
         QStringLiteral("  Date     |                      |        |  Number     | Number     |             | ")});
}

const report::LineLayout& pendingLine()
{
    // The six columns take the select's six values in order, and the amount prints in dotted form.
    // The layout is static, so it is built once and shared by every call.
    static const report::LineLayout layout{Column::left(13, Format::Date), Column::left(23), Column::left(9),
                                           Column::left(16), Column::left(11), Column::money(12, AmountForm::Dotted)};
    return layout;
}

} // namespace

bool runPendingCreditsReport(AppContext& context, PendingCreditOrder order, const QDate& asOn)
{
    SqlConnection& connection = sharedConnection(context);
    report::ReportFile file(context.programFolder, QStringLiteral("Fin_unprocessed.txt"));
    file.setHeader(pendingHeader(order, asOn));
    // Value 5 goes through sqlvalue::money before report::amount, so the amount column gets a
    // money value and not the raw SQL value.
    connection.forEachRow(pendingQuery(order, context.clock.today()), [&](const Row& r) {
        file.addRow(pendingLine().line(
            {r.value(0), r.value(1), r.value(2), r.value(3), r.value(4), report::amount(sqlvalue::money(r.value(5)))}));
    });
    // The file is committed even with no rows, so the empty result replaces whatever an earlier
    // run left in it.
    if (!file.hasRows()) {
        file.commit();
        context.prompter.info(QStringLiteral("No data found for this date"));
        return false;
    }
    report::showReport(context, file.commit());
    return true;
}

} // namespace corvalis::reports
