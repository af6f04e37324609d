/*
 * Builds the two start-up lists of FTOs still waiting for work and sets the Tools entries to
 * match. Each report adds its own WHERE clause to the shared columns and order and passes the
 * query to showPendingList, which formats rows with pendingLine and shows the file only when a row
 * came back. The menu changes only after a list was shown.
 */
#include "app/startup_pending.h"

#include "context/app_context.h"
#include "context/menu_entries.h"
#include "context/menu_state.h"
#include "db/states.h"
#include "platform/money.h"
#include "platform/sql_values.h"
#include "report/report_writer.h"

namespace corvalis::startup {

namespace {

// FTOs in the order they were received; the FTO number and serial keep the
// order the same on every run.
const QString pendingColumns = QStringLiteral("SELECT f.Tdate2, f.FTONumber, f.AmountRecd"
                                              " FROM dedaridiz.FilesReceived f");
const QString pendingOrder = QStringLiteral(" ORDER BY f.Tdate2, f.FTONumber, f.MsgSerial");

// Writes one of the two pending lists and shows it; returns false, writing
// nothing, when the query finds no FTO.
bool showPendingList(AppContext& context, const QString& fileName, const QString& title, const Sql& query)
{
    report::ReportFile file(context.programFolder, fileName);
    file.setHeader(report::headers::oneBlankLine(
        title, report::rule(81),
        {QStringLiteral(" Transdate |   FTO Number                                              | Amount |")}));
    context.connection().forEachRow(query, [&](const Row& row) {
        // The columns come in the order of pendingColumns: 0 is Tdate2, 1 FTONumber and 2
        // AmountRecd, read as an optional money value.
        file.addRow(pendingLine(row.value(0), row.value(1).toString(), sqlvalue::money(row.value(2))));
    });
    // An empty result returns before commit, so no report is shown and the caller leaves the menu
    // as it was.
    if (!file.hasRows())
        return false;
    report::showReport(context, file.commit());
    return true;
}

} // namespace

QStringList dayRoadEntries() { return {menu::Ecbsdata, menu::corstatus, menu::TTUMFILE, menu::RTransaction}; }

QString pendingLine(const QVariant& received, const QString& ftoNumber, std::optional<Money> amount)
{
    static const report::LineLayout layout{report::Column::left(13, report::Format::Date), report::Column::left(70),
                                           report::Column::money(12, report::AmountForm::Dotted)};
    return layout.line({received, ftoNumber, report::amount(amount)});
}

bool reportPendingInTool(AppContext& context, MenuState& menu)
{
    // An FTO is listed when it is not transmitted and has an unposted Finacle credit prepared on a
    // day other than today. Today's date fills the single '?'.
    const Sql query(pendingColumns
                        + QStringLiteral(" WHERE %1 AND EXISTS (SELECT 1 FROM"
                                         " dedaridiz.FinacleTransactions t WHERE t.Msgserial = f.MsgSerial"
                                         " AND t.PreparedDate <> ? AND %2)")
                              .arg(states::ftoNotTransmitted(QStringLiteral("f")), states::creditUnposted(QStringLiteral("t")))
                        + pendingOrder,
                    {sqlvalue::dateTime(context.clock.today())});
    if (!showPendingList(context, QStringLiteral("Processpending_in_Kestal_tool.txt"),
                         QStringLiteral("FTOs pending for  processing  in Finacle Kestal Tool"), query))
        return false;
    menu.setEnabled({menu::Bakres, menu::Pdata}, true);
    // Pdata is not among the day's road entries, so it stays enabled here.
    menu.setEnabled(dayRoadEntries(), false);
    return true;
}

void reportPendingInMeridal(AppContext& context, MenuState& menu)
{
    // An FTO is listed when it is not transmitted and a worker record of its serial has an outcome
    // but no number. No date is bound here.
    const Sql query(pendingColumns
                    + QStringLiteral(" WHERE %1 AND EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w"
                                     " WHERE w.MsgSerial = f.MsgSerial AND %2 AND %3)")
                          .arg(states::ftoNotTransmitted(QStringLiteral("f")), states::paymentHasOutcome(QStringLiteral("w")),
                               states::paymentUnnumbered(QStringLiteral("w")))
                    + pendingOrder);
    // Without such an FTO this returns before the message and leaves the menu untouched.
    if (!showPendingList(context, QStringLiteral("Pending_Meridal.txt"),
                         QStringLiteral("FTOs processed in Finacle Kestal but still pending for processing in Meridal "),
                         query))
        return;
    context.prompter.info(
        QStringLiteral("Kindly ensure that whether the FTOs showing the earlier screen is not processed earlier in "
                       "meridal before you are starting to post in Meridal. If already processed but showing as "
                       "unprocessed send your dedaridiz database backup in zip / rar format with FTO details for "
                       "solution to ")
            + context.setting(setting::supportAddress) + QStringLiteral("...."),
        titles::infoDone);
    menu.setEnabled(menu::Bakres, true);
    // Adding Pdata to the day's road leaves Bakres as the only usable entry among them.
    menu.setEnabled(dayRoadEntries() + QStringList{menu::Pdata}, false);
}

} // namespace corvalis::startup
