/*
 * Writes "Processed.txt": one query groups each transmitted FTO of the period with its payments,
 * split into those flagged 'P' and those with another flag, and each result row is laid out by a
 * fixed line layout under a header naming the period and the order. The header is set before any
 * row is added, and the file is committed before its path is shown.
 */
#include "reports/fully_processed_ftos.h"

#include "context/app_context.h"
#include "db/states.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "report/report_writer.h"

namespace corvalis::reports {

using report::AmountForm;
using report::Column;
using report::Format;

namespace {

// Transmitted FTOs processed within [from, to + 1 day): a whole To day,
// its last minute too. An FTO without payment rows counts 0 of each.
Sql processedFtoQuery(const QDate& from, const QDate& to, IncompleteOrder order)
{
    // A payment with a null Flag matches neither CASE, so it counts in neither the 'P' nor the
    // other columns; with the LEFT JOIN an FTO without payments gets one null row and so zeros.
    // GROUP BY f.rowid gives one line per FTO, and MsgSerial breaks ties in the chosen order.
    return Sql(QStringLiteral("SELECT f.Tdate, f.FTONumber, f.NumberRecd, f.AmountRecd,"
                              " sum(CASE WHEN w.Flag = 'P' THEN 1 ELSE 0 END),"
                              " exact_sum(CASE WHEN w.Flag = 'P' THEN w.Amount ELSE 0 END),"
                              " sum(CASE WHEN w.Flag <> 'P' THEN 1 ELSE 0 END),"
                              " exact_sum(CASE WHEN w.Flag <> 'P' THEN w.Amount ELSE 0 END), f.DateUpd"
                              " FROM dedaridiz.FilesReceived f"
                              " LEFT JOIN dedaridiz.WorkerRecords w ON w.MsgSerial = f.MsgSerial"
                              " WHERE f.DateUpd >= ? AND f.DateUpd < ? AND %2"
                              " GROUP BY f.rowid ORDER BY %1, f.MsgSerial")
                   .arg(incompleteOrderColumn(order), states::ftoTransmitted(QStringLiteral("f"))),
               {sqlvalue::dayRange(from).from, sqlvalue::dayRange(to).until});
}

const report::LineLayout& processedLine()
{
    // The column order follows the query's first nine columns: received date, FTO number, three
    // count and amount pairs, then the processed date after two blanks.
    static const report::LineLayout layout{
        Column::left(13, Format::Date),  Column::left(80),
        Column::right(5, Format::Count), Column::money(13, AmountForm::Plain),
        Column::right(5, Format::Count), Column::money(13, AmountForm::Plain),
        Column::right(5, Format::Count), Column::money(13, AmountForm::Plain),
        Column::blanks(2),               Column::unpadded(Format::Date)};
    return layout;
}

QStringList processedHeader(const QDate& from, const QDate& to, IncompleteOrder order)
{
    // Both rules are 160 wide, matching the header rows above.
    return officeLineHeader(
        QStringLiteral("FTO's processed during the period from ") + sqlvalue::displayDate(from) + QStringLiteral(" to ")
            + sqlvalue::displayDate(to) + QStringLiteral(" Order by ") + ftoOrderWords(order),
        report::rule(160),
        {QStringLiteral(" Received  |                                                                                |    Received      |  Accounted      |   Returned       |Processed | "),
         QStringLiteral("   Date    |         FTO Number                                                             |------------------|-----------------|------------------|  Date    | "),
         QStringLiteral("           |                                                                                | Nos  |    Amount | Nos |     Amount| Nos |      Amount|          |")},
        report::rule(160));
}

} // namespace

void runFullyProcessedReport(AppContext& context, const QDate& from, const QDate& to, IncompleteOrder order)
{
    // A From date after the To date leaves no moment between the bounds:
    // the report is empty, as for a period without such an FTO.
    report::ReportFile file(context.programFolder, QStringLiteral("Processed.txt"));
    file.setHeader(processedHeader(from, to, order));
    sharedConnection(context).forEachRow(processedFtoQuery(from, to, order), [&](const Row& r) {
        // Columns 3, 5 and 7 hold amounts, read through moneyTotal before formatting; counts and
        // dates go to the layout as read.
        const auto money = [&](int column) { return report::amount(sqlvalue::moneyTotal(r.value(column))); };
        file.addRow(processedLine().line(
            {r.value(0), r.value(1), r.value(2), money(3), r.value(4), money(5), r.value(6), money(7), r.value(8)}));
    });
    // The committed file's path is what gets shown, so an empty period still shows a file holding
    // only the header.
    report::showReport(context, file.commit());
}

} // namespace corvalis::reports
