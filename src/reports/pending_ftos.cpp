/*
 * Lists received FTOs that are neither transmitted nor flagged, taken from both the FilesReceived
 * and FilesReceivedback trays. The rows are sorted by received date or by FTO number, written to
 * "Unprocessed.txt" and shown. The union inside the query removes exact duplicates across the
 * trays, and the outer select then drops MsgSerial. The title's order words come from the shared
 * FtoOrder wording. Unlike the credits reports, an empty result is still shown.
 */
#include "reports/pending_ftos.h"

#include "context/app_context.h"
#include "db/states.h"
#include "platform/sql_values.h"
#include "reports/fto_order.h"
#include "reports/report_support.h"
#include "report/report_writer.h"

namespace corvalis::reports {

using report::AmountForm;
using report::Column;
using report::Format;

namespace {

// MsgSerial always comes last as a tie-breaker. The outer query can sort by it because it is a
// column of the subquery, even though it is not selected.
QString orderColumns(PendingOrder order)
{
    if (order == PendingOrder::ReceivedDate)
        return QStringLiteral("Tdate, FTONumber, MsgSerial");
    return QStringLiteral("FTONumber, Tdate, MsgSerial");
}

// The message serial takes part in the union, so that an FTO delivered
// twice stays two rows while one FTO found in both trays is one.
Sql pendingQuery(PendingOrder order)
{
    // The same two state conditions fill %2 and %3 in both branches, so the two trays are filtered
    // alike before the union.
    return Sql(QStringLiteral("SELECT Tdate, FTONumber, NumberRecd, AmountRecd FROM ("
                              "SELECT MsgSerial, Tdate, FTONumber, NumberRecd, AmountRecd FROM dedaridiz.FilesReceived"
                              " WHERE %2 AND %3"
                              " UNION SELECT MsgSerial, Tdate, FTONumber, NumberRecd, AmountRecd"
                              " FROM dedaridiz.FilesReceivedback WHERE %2 AND %3)"
                              " ORDER BY %1")
                   .arg(orderColumns(order), states::ftoNotTransmitted(), states::ftoUnflagged()));
}

const report::LineLayout& pendingLine()
{
    // Widths are 13 + 72 + 5 + 13; NumberRecd is right-aligned as a count and AmountRecd is
    // printed plain.
    static const report::LineLayout layout{Column::left(13, Format::Date), Column::left(72).cut(70),
                                           Column::right(5, Format::Count), Column::money(13, AmountForm::Plain)};
    return layout;
}

QStringList pendingHeader(PendingOrder order, const QDate& asOn)
{
    return officeLineHeader(
        QStringLiteral("FTO's Pending for processing  as on ") + sqlvalue::displayDate(asOn)
            + QStringLiteral(" Order By ") + pendingOrderWords(order),
        report::rule(100),
        {QStringLiteral(" Received  |                                                                     |    Received      |"),
         QStringLiteral("   Date    |         FTO Number                                                  |------------------| "),
         QStringLiteral("           |                                                                     | Nos  |    Amount |")},
        report::rule(100));
}

} // namespace

// Any order other than ReceivedDate maps to FtoOrder::FtoNumber.
QString pendingOrderWords(PendingOrder order)
{
    return ftoOrderWords(order == PendingOrder::ReceivedDate ? FtoOrder::ReceivedDate : FtoOrder::FtoNumber);
}

void runPendingFtoReport(AppContext& context, PendingOrder order, const QDate& asOn)
{
    SqlConnection& connection = sharedConnection(context);
    report::ReportFile report(context.programFolder, QStringLiteral("Unprocessed.txt"));
    report.setHeader(pendingHeader(order, asOn));
    connection.forEachRow(pendingQuery(order), [&](const Row& r) {
        report.addRow(pendingLine().line({r.value(0), r.value(1), r.value(2),
                                          report::amount(sqlvalue::money(r.value(3)))}));
    });
    // The file is shown whether or not any row was added.
    report::showReport(context, report.commit());
}

} // namespace corvalis::reports
