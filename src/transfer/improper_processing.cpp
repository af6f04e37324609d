#include "transfer/improper_processing.h"

#include "context/actions.h"
#include "context/app_context.h"
#include "db/fto_changes.h"
#include "db/states.h"
#include "platform/errors.h"
#include "platform/sql_values.h"
#include "transfer/outcome_writeback.h"

namespace corvalis::improper {

namespace {

using writeback::AccountMatch;
using writeback::Credits;

// Staging rows the history already holds would make the next copy fail on
// its key; whatever their number, they go.
void dropStagingRowsAlreadyInHistory(SqlConnection& c)
{
    c.execute(Sql("DELETE FROM dedaridiz.FinacleTrantemp WHERE EXISTS (SELECT 1 FROM dedaridiz.FinacleTransactions h"
                  " WHERE h.ReferenceNo = FinacleTrantemp.ReferenceNo)"));
}

void completeFtosWithMissingOutcomes(SqlConnection& c, const QString& salt)
{
    const QStringList serials = ftosWithMissingOutcomes(c);
    if (serials.isEmpty())
        return;
    const QString list = boundList(serials);
    writeback::writeOutcomes(c, Credits::History, AccountMatch::Meridal,
                             QStringLiteral("WorkerRecords.MsgSerial %1").arg(inBoundList), {list});
    fto::sealPayments(c, serials, salt, fto::Payments::WithOutcome);
    const QStringList marked = trimmedFirstColumn(
        c, Sql(QStringLiteral("SELECT MsgSerial FROM dedaridiz.FilesReceived WHERE MsgSerial %1 AND %2"
                              " AND DateUpd IS NOT NULL AND DateUpd <> ?")
                   .arg(inBoundList, states::ftoNotTransmitted()),
               {list, states::heldUpMarker}));
    if (marked.isEmpty())
        return;
    c.execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived SET DateUpd = NULL WHERE MsgSerial %1").arg(inBoundList),
                  {boundList(marked)}));
    fto::resealFtos(c, marked, salt);
}

// Read from the open payments, few among the history, to their credits.
void writeOutcomesOfOpenPaymentsFinacleHas(SqlConnection& c, const QString& salt)
{
    const QStringList serials = trimmedFirstColumn(
        c, Sql(QStringLiteral("SELECT DISTINCT t.Msgserial FROM dedaridiz.WorkerRecords w JOIN"
                              " dedaridiz.FinacleTransactions t ON t.ReferenceNo = w.ReferenceNo WHERE %1"
                              " ORDER BY t.Msgserial")
                   .arg(states::paymentOpen(QStringLiteral("w")))));
    if (serials.isEmpty())
        return;
    writeback::writeOutcomes(c, Credits::History, AccountMatch::Either,
                             QStringLiteral("WorkerRecords.MsgSerial %1").arg(inBoundList), {boundList(serials)});
    fto::sealPayments(c, serials, salt, fto::Payments::All);
}

// An FTO whose sealed payments, all of one processing day, add up to what
// was received is closed on that day.
void closeFtosWhosePaymentsAddUp(AppContext& context, const QString& salt)
{
    SqlConnection& c = context.connection();
    const std::vector<Row> complete = c.rows(
        Sql(QStringLiteral("SELECT f.MsgSerial, substr(w.ProcessDate, 1, 10) || ' 00:00:00' AS pdate"
                           " FROM dedaridiz.FilesReceived f JOIN dedaridiz.WorkerRecords w ON w.MsgSerial = f.MsgSerial"
                           " WHERE %1 AND f.UpdChk IS NOT NULL AND w.UpdateChk IS NOT NULL"
                           " AND w.ProcessDate IS NOT NULL"
                           " GROUP BY f.MsgSerial, substr(w.ProcessDate, 1, 10)"
                           " HAVING count(*) = f.NumberRecd AND sum(w.Amount) = f.AmountRecd ORDER BY f.MsgSerial")
                .arg(states::ftoNotTransmitted(QStringLiteral("f")))));
    const QString clerk = fto::clerkName(context.loggedInUser);
    for (const Row& row : complete) {
        const QString serial = row.value(0).toString();
        const std::optional<QDateTime> day = sqlvalue::parseDateTime(row.value(1).toString());
        if (!day)
            throw Error(QStringLiteral("The payments of FTO %1 carry a processing date that cannot be read.").arg(serial));
        fto::closeFtoFillingMissing(c, serial, {states::counterManual, clerk, day}, salt);
    }
}

// Transmitted FTOs left without a flag get one; their seals stay the ones
// they went out with.
void flagTransmittedFtos(SqlConnection& c)
{
    const QStringList serials = trimmedFirstColumn(
        c, Sql(QStringLiteral("SELECT MsgSerial FROM dedaridiz.FilesReceived WHERE %1 AND %2"
                              " AND RejectionReason IS NULL ORDER BY MsgSerial")
                   .arg(states::ftoTransmitted(), states::ftoUnflagged())));
    if (serials.isEmpty())
        return;
    fto::flagProcessed(c, serials);
}

} // namespace

QStringList ftosWithMissingOutcomes(SqlConnection& connection)
{
    // The FTOs are taken in serial order, so that the looks into the two
    // indexes keyed by serial go forward through them, and the payments are
    // asked first, through the index of the open work, which answers alone:
    // an FTO that is closed has none there, and its credits are not looked at.
    return trimmedFirstColumn(
        connection,
        Sql(QStringLiteral("WITH untransmitted AS MATERIALIZED (SELECT f.MsgSerial FROM dedaridiz.FilesReceived f"
                           " WHERE %1 ORDER BY f.MsgSerial)"
                           " SELECT u.MsgSerial FROM untransmitted u"
                           " WHERE EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w WHERE w.MsgSerial = u.MsgSerial AND %2)"
                           " AND %3 ORDER BY u.MsgSerial")
                .arg(states::ftoNotTransmitted(QStringLiteral("f")),
                     states::paymentOutcomeMissing(QStringLiteral("w")),
                     states::ftoHasHistoryCredit(QStringLiteral("u.MsgSerial"),
                                                 QStringLiteral("t.ProcessedDate IS NOT NULL")))));
}

bool repair(AppContext& context)
{
    const bool done = runReportingErrors(
        context, titles::utility,
        [&] {
            SqlConnection& c = context.connection();
            const QString salt = context.setting(setting::sealSalt);
            Transaction transaction(c);
            dropStagingRowsAlreadyInHistory(c);
            completeFtosWithMissingOutcomes(c, salt);
            fto::sealNewOutcomesOfSealedFtos(c, salt);
            writeOutcomesOfOpenPaymentsFinacleHas(c, salt);
            closeFtosWhosePaymentsAddUp(context, salt);
            flagTransmittedFtos(c);
            transaction.commit();
        },
        failure_text::statementThenDescription);
    if (!done)
        return false;
    context.prompter.info(QStringLiteral("Process completed sucessfully...."), titles::infoDone);
    context.endProgram();
}

} // namespace corvalis::improper
