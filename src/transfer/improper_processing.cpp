#include "transfer/improper_processing.h"

#include "context/actions.h"
#include "context/app_context.h"
#include "db/fto_changes.h"
#include "db/seals.h"
#include "db/states.h"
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

// Headers that had a seal and whose sealed columns were just changed. A
// transmitted header keeps the seal it went out with, so that the checks of
// the seals still show that it changed afterwards.
void resealHeaders(SqlConnection& c, const QStringList& serials, const QString& salt)
{
    if (serials.isEmpty())
        return;
    c.execute(seals::sealFtos(salt,
                              QStringLiteral("MsgSerial %1 AND UpdChk IS NOT NULL AND %2")
                                  .arg(inBoundList, states::ftoNotTransmitted(QStringLiteral("FilesReceived"))),
                              {boundList(serials)}));
}

void completeFtosWithMissingOutcomes(SqlConnection& c, const QString& salt)
{
    const QStringList serials = trimmedFirstColumn(
        c, Sql("SELECT f.MsgSerial FROM dedaridiz.FilesReceived f WHERE f.MsgSerial2 IS NULL"
               " AND EXISTS (SELECT 1 FROM dedaridiz.FinacleTransactions t WHERE t.Msgserial = f.MsgSerial"
               "   AND t.ProcessedDate IS NOT NULL)"
               " AND EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w WHERE w.MsgSerial = f.MsgSerial"
               "   AND (w.Flag IS NULL OR w.ProcessDate IS NULL OR w.Flag = ?))"
               " ORDER BY f.MsgSerial",
               {states::notYetProcessed}));
    if (serials.isEmpty())
        return;
    const QString list = boundList(serials);
    writeback::writeOutcomes(c, Credits::History, AccountMatch::Meridal,
                             QStringLiteral("WorkerRecords.MsgSerial %1").arg(inBoundList), {list});
    fto::sealPayments(c, serials, salt, fto::Payments::WithOutcome);
    const QStringList marked = trimmedFirstColumn(
        c, Sql(QStringLiteral("SELECT MsgSerial FROM dedaridiz.FilesReceived WHERE MsgSerial %1 AND MsgSerial2 IS NULL"
                              " AND DateUpd IS NOT NULL AND DateUpd <> ?")
                   .arg(inBoundList),
               {list, states::heldUpMarker}));
    if (marked.isEmpty())
        return;
    c.execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived SET DateUpd = NULL WHERE MsgSerial %1").arg(inBoundList),
                  {boundList(marked)}));
    resealHeaders(c, marked, salt);
}

void sealOutcomesOfSealedFtos(SqlConnection& c, const QString& salt)
{
    c.execute(seals::sealPayments(salt, QStringLiteral("Flag IS NOT NULL AND UpdateChk IS NULL AND MsgSerial IN"
                                                       " (SELECT f.MsgSerial FROM dedaridiz.FilesReceived f"
                                                       " WHERE f.MsgSerial2 IS NULL AND f.DateUpd IS NOT NULL"
                                                       " AND f.UpdChk IS NOT NULL)")));
}

// Read from the open payments, few among the history, to their credits.
void writeOutcomesOfOpenPaymentsFinacleHas(SqlConnection& c, const QString& salt)
{
    const QStringList serials = trimmedFirstColumn(
        c, Sql("SELECT DISTINCT t.Msgserial FROM dedaridiz.WorkerRecords w JOIN dedaridiz.FinacleTransactions t"
               " ON t.ReferenceNo = w.ReferenceNo WHERE w.Flag IS NULL ORDER BY t.Msgserial"));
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
        Sql("SELECT f.MsgSerial, f.Flag IS NULL, substr(w.ProcessDate, 1, 10) || ' 00:00:00' AS pdate"
            " FROM dedaridiz.FilesReceived f JOIN dedaridiz.WorkerRecords w ON w.MsgSerial = f.MsgSerial"
            " WHERE f.MsgSerial2 IS NULL AND f.UpdChk IS NOT NULL AND w.UpdateChk IS NOT NULL"
            " AND w.ProcessDate IS NOT NULL"
            " GROUP BY f.MsgSerial, substr(w.ProcessDate, 1, 10)"
            " HAVING count(*) = f.NumberRecd AND sum(w.Amount) = f.AmountRecd ORDER BY f.MsgSerial"));
    const QString clerk = fto::clerkName(context.loggedInUser);
    for (const Row& row : complete) {
        const QString serial = row.value(0).toString();
        const QString pdate = row.value(2).toString();
        c.execute(Sql("UPDATE dedaridiz.FilesReceived SET DateUpd = ?, Flag = ?, RejectionReason = ''"
                      " WHERE MsgSerial = ? AND (DateUpd IS NULL OR DateUpd = ?)",
                      {pdate, states::processedFlag, serial, states::heldUpMarker}));
        if (row.value(1).toBool())
            c.execute(Sql("UPDATE dedaridiz.FilesReceived SET DateUpd = ?, Flag = ?, RejectionReason = '',"
                          " cntrname = ?, clerkname = ? WHERE MsgSerial = ? AND Flag IS NULL",
                          {pdate, states::processedFlag, states::counterManual, clerk, serial}));
        c.execute(seals::sealFtos(salt, QStringLiteral("MsgSerial = ? AND DateUpd IS NOT NULL"), {serial}));
    }
}

// Transmitted FTOs left without a flag get one; their seals stay the ones
// they went out with (resealHeaders).
void flagTransmittedFtos(SqlConnection& c)
{
    const QStringList serials = trimmedFirstColumn(
        c, Sql("SELECT MsgSerial FROM dedaridiz.FilesReceived WHERE MsgSerial2 IS NOT NULL AND Flag IS NULL"
               " AND RejectionReason IS NULL ORDER BY MsgSerial"));
    if (serials.isEmpty())
        return;
    c.execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived SET Flag = ?, RejectionReason = '' WHERE MsgSerial %1")
                      .arg(inBoundList),
                  {states::processedFlag, boundList(serials)}));
}

} // namespace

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
            sealOutcomesOfSealedFtos(c, salt);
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
