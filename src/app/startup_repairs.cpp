/*
 * Each start-up repair is a free function that takes the shared AppContext and runs SQL over its
 * connection. Most steps run a selecting query first and return before opening any transaction
 * when it finds nothing. Where work remains, the step's writes go inside one Transaction whose
 * commit is the step's last call. Steps that seal rows read the salt from the settings once,
 * before the transaction, and hand that one value to every fto sealing helper they call. The state
 * conditions spliced into the SQL come from the states helpers, so which rows qualify is decided
 * there.
 */
#include "app/startup_repairs.h"

#include "context/app_context.h"
#include "db/fto_changes.h"
#include "db/seals.h"
#include "db/states.h"
#include "db/tables.h"
#include "platform/sql_values.h"
#include "report/report_writer.h"


namespace corvalis::startup {

namespace {

// The salt is read from the settings on every call, so each step fetches it once and reuses it
// inside its transaction.
QString sealSalt(AppContext& context) { return context.setting(setting::sealSalt); }

// This text is spliced in after a column name and pairs with one bound argument built by
// boundList, as numberRestOfClosedFtos does with its serials.
const QString inList = inBoundList;

} // namespace

void returnSettledFtosFromBackupTray(AppContext& context)
{
    SqlConnection& c = context.connection();
    // The query picks backup headers that have at least one backup payment with a non-null Flag.
    // Ordering by serial gives the same list on every run.
    const QStringList serials = trimmedFirstColumn(
        c, Sql("SELECT b.MsgSerial FROM dedaridiz.FilesReceivedback b WHERE EXISTS (SELECT 1 FROM"
               " dedaridiz.WorkerRecordsback w WHERE w.MsgSerial = b.MsgSerial AND w.Flag IS NOT NULL)"
               " ORDER BY b.MsgSerial"));
    // With nothing found, no write transaction is opened at all.
    if (serials.isEmpty())
        return;
    // Every header column moves, the PFMS ones too, so nothing stays behind
    // in the backup row that is deleted.
    Transaction transaction(c);
    // The whole list moves in one call, so if three serials are found, all three move within this
    // single transaction.
    fto::moveFtos(c, serials, fto::Tray::Master);
    transaction.commit();
}

void restoreExtractionMarks(AppContext& context)
{
    // An FTO met with several prepared days takes the latest, as the last of
    // its updates one day at a time would leave it.
    SqlConnection& c = context.connection();
    Transaction transaction(c);
    // The first ten characters of the latest unprocessed PreparedDate are kept and midnight is
    // appended, so a value shaped YYYY-MM-DD hh:mm:ss becomes YYYY-MM-DD 00:00:00. The EXISTS
    // clause limits the update to headers that have a pending credit, so other undated headers are
    // not touched.
    c.execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived SET DateUpd ="
                                 " (SELECT substr(max(t.PreparedDate), 1, 10) || ' 00:00:00' FROM"
                                 " dedaridiz.FinacleTransactions t"
                                 "  WHERE t.Msgserial = FilesReceived.MsgSerial AND t.ProcessedDate IS NULL)"
                                 " WHERE DateUpd IS NULL AND %1 AND EXISTS (SELECT 1 FROM"
                                 " dedaridiz.FinacleTransactions t WHERE t.Msgserial = FilesReceived.MsgSerial"
                                 " AND t.ProcessedDate IS NULL)")
                      .arg(states::ftoNotTransmitted())));
    transaction.commit();
}

void deleteMappingsWithoutOldAccount(AppContext& context)
{
    SqlConnection& c = context.connection();
    Transaction transaction(c);
    // There is no early exit: the delete runs on every start, whether or not any row matches.
    c.execute(Sql(QStringLiteral("DELETE FROM dedaridiz.Finaclemaster WHERE %1").arg(states::mappingWithoutOldAccount())));
    transaction.commit();
}

void dropSwappedMappings(AppContext& context)
{
    // Trailing blanks do not count, as the server compared texts.
    const QString swapped = states::mappingSwapped();
    // rtrim strips only spaces, and COLLATE NOCASE makes DISTINCT treat case variants as one
    // value, so an ID with a trailing space and its upper-case form are listed once.
    const QStringList solIds = trimmedFirstColumn(
        context.connection(),
        Sql(QStringLiteral("SELECT DISTINCT rtrim(Meridal_Account_Number, ' ') COLLATE NOCASE AS solid"
                           " FROM dedaridiz.Finaclemaster WHERE %1 ORDER BY solid")
                .arg(swapped)));
    // If no swapped rows are found, there is no message, no report and no delete.
    if (solIds.isEmpty())
        return;
    // The message comes before the report is written and before any row is removed.
    context.prompter.info(QStringLiteral("Kindly redo the importing of  old account new account mapping process once "
                                         "again for this SOL ID..."),
                          titles::infoDone);
    // The report is written into the program folder under a fixed file name.
    report::ReportFile file(context.programFolder, QStringLiteral("wrong_import_of_Old_ac_mapping.txt"));
    file.setHeader(report::headers::oneBlankLine(QStringLiteral("Wrong import done for this SOLIDs "),
                                                 report::rule(13), {QStringLiteral(" SOLID")}));
    // Each SOL ID trimmed, alone on its line.
    const report::LineLayout solIdLine{report::Column::unpadded()};
    for (const QString& solId : solIds)
        file.addRow(solIdLine.line({solId}));
    // The delete below runs only after showReport has returned.
    report::showReport(context, file.commit());

    SqlConnection& c = context.connection();
    Transaction transaction(c);
    // The same condition text that selected the SOL IDs drives the delete.
    c.execute(Sql(QStringLiteral("DELETE FROM dedaridiz.Finaclemaster WHERE %1").arg(swapped)));
    transaction.commit();
}

void numberRestOfClosedFtos(AppContext& context)
{
    SqlConnection& c = context.connection();
    // An FTO qualifies when its number of unnumbered payments is neither zero nor NumberRecd and
    // at least one payment already has a Formno. For example, NumberRecd 5 with 2 unnumbered
    // payments qualifies; with all 5 unnumbered it fails both the count test and the Formno test.
    const QStringList serials = trimmedFirstColumn(
        c, Sql(QStringLiteral("SELECT f.MsgSerial FROM dedaridiz.FilesReceived f"
                              " WHERE %1 AND f.Flag IS NOT NULL"
                              " AND EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w WHERE w.MsgSerial = f.MsgSerial AND %2)"
                              " AND (SELECT count(*) FROM dedaridiz.WorkerRecords w WHERE w.MsgSerial = f.MsgSerial"
                              "      AND %2) <> f.NumberRecd"
                              " AND EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w WHERE w.MsgSerial = f.MsgSerial"
                              "      AND w.Formno IS NOT NULL)"
                              " ORDER BY f.MsgSerial")
                   .arg(states::ftoNotTransmitted(QStringLiteral("f")), states::paymentUnnumbered(QStringLiteral("w")))));
    if (serials.isEmpty())
        return;
    // All the serials travel as one bound value rather than being spliced into the text.
    const QString list = boundList(serials);
    const QString salt = sealSalt(context);
    Transaction transaction(c);
    // The payments already numbered all carry the FTO's form number; where
    // they differ the lowest is taken, the same on every run.
    c.execute(Sql(QStringLiteral("UPDATE dedaridiz.WorkerRecords SET Formno = (SELECT min(n.Formno) FROM"
                                 " dedaridiz.WorkerRecords n WHERE n.MsgSerial = WorkerRecords.MsgSerial"
                                 " AND n.Formno IS NOT NULL) WHERE Formno IS NULL AND MsgSerial %1")
                      .arg(inList),
                  {list}));
    // The payments are sealed after the update above has given them their form numbers, inside the
    // same transaction.
    fto::sealPayments(c, serials, salt);
    transaction.commit();
}

void numberSealedPaymentsOfTransmittedFtos(AppContext& context)
{
    SqlConnection& c = context.connection();
    Transaction transaction(c);
    // Driven from the unnumbered payments, which stay few, rather than from
    // the transmitted FTOs, which are the whole history.
    c.execute(Sql(QStringLiteral("UPDATE dedaridiz.WorkerRecords SET Formno = 1"
                                 " WHERE %1 AND UpdateChk IS NOT NULL AND Flag <> 'E'"
                                 " AND EXISTS (SELECT 1 FROM dedaridiz.FilesReceived f WHERE f.MsgSerial ="
                                 " WorkerRecords.MsgSerial AND %2 AND f.UpdChk IS NOT NULL AND f.DateUpd IS NOT NULL)")
                      .arg(states::paymentUnnumbered(), states::ftoTransmitted(QStringLiteral("f")))));
    transaction.commit();
}

void reopenTransmittedFtosWithoutOutcome(AppContext& context)
{
    SqlConnection& c = context.connection();
    // This counts transmitted headers that ftoUnflagged selects. A count of zero skips both calls
    // below, including the broad re-seal.
    const int count = c.scalar(Sql(QStringLiteral("SELECT count(*) FROM dedaridiz.FilesReceived WHERE %1 AND %2")
                                       .arg(states::ftoTransmitted(), states::ftoUnflagged())))
                          .toInt();
    if (count == 0)
        return;
    const QString salt = sealSalt(context);
    Transaction transaction(c);
    fto::reopenTransmittedWithoutFlag(c);
    // The clock is read once, inside the transaction, to bound which closed FTOs are resealed.
    fto::sealClosedFtosDatedBefore(c, context.clock.now(), salt);
    transaction.commit();
}

void closeCompleteFtos(AppContext& context)
{
    SqlConnection& c = context.connection();
    // Which FTOs can be closed is decided by fto::closableFtos. An empty list means no transaction
    // is opened.
    const QStringList serials = fto::closableFtos(c);
    if (serials.isEmpty())
        return;
    Transaction transaction(c);
    // The closing record pairs counterKestal with the logged-in clerk's name and leaves its third
    // part empty.
    fto::closeFtos(c, serials, {states::counterKestal, fto::clerkName(context.loggedInUser), std::nullopt}, sealSalt(context));
    transaction.commit();
}

void completeSettledFtos(AppContext& context)
{
    SqlConnection& c = context.connection();
    QStringList unsealed;
    QStringList numbers;
    // One pass builds two lists: the serials whose DateUpd or UpdChk is missing, and the trimmed
    // FTO number of every selected FTO, sealed or not.
    c.forEachRow(Sql(QStringLiteral("SELECT f.MsgSerial, f.FTONumber, f.DateUpd IS NULL OR f.UpdChk IS NULL"
                                    " FROM dedaridiz.FilesReceived f WHERE %1 AND f.Flag IS NOT NULL"
                                    " AND %2 ORDER BY f.MsgSerial")
                         .arg(states::ftoNotTransmitted(QStringLiteral("f")),
                              states::everyPaymentOf(QStringLiteral("f"), states::paymentSettled(QStringLiteral("w"))))),
                 [&](const Row& row) {
                     // Column 2 is the SQL boolean, which is true when either mark is missing.
                     if (row.value(2).toBool())
                         unsealed.append(row.value(0).toString());
                     numbers.append(row.value(1).toString().trimmed());
                 });
    // Every row adds a number, so this list is empty exactly when no FTO matched.
    if (numbers.isEmpty())
        return;
    const QString salt = sealSalt(context);
    Transaction transaction(c);
    if (!unsealed.isEmpty()) {
        // The date is filled in from the payments before the header is sealed.
        fto::dateFromPayments(c, unsealed);
        fto::sealFtos(c, unsealed, salt);
    }
    // The payments of every untransmitted FTO carrying the number of a
    // settled one, as the FTO number is what ties them.
    fto::sealPaymentsOfFtosNumbered(c, numbers, salt);
    transaction.commit();
}

void sealNumberedFtos(AppContext& context)
{
    SqlConnection& c = context.connection();
    // The first branch picks FTOs whose NumberRecd equals the count of numbered, flagged, unsealed
    // payments. The second picks FTOs that have Formno and DateUpd but no UpdChk and whose
    // NumberRecd equals the count of numbered, flagged, sealed payments. With NumberRecd 4, four
    // unsealed payments satisfy the first branch, while three unsealed and one sealed satisfy
    // neither.
    const QStringList numbers = trimmedFirstColumn(
        c, Sql(QStringLiteral("SELECT f.FTONumber FROM dedaridiz.FilesReceived f WHERE %1"
                              " AND f.NumberRecd = (SELECT count(*) FROM dedaridiz.WorkerRecords w WHERE w.MsgSerial ="
                              " f.MsgSerial AND w.Formno IS NOT NULL AND w.UpdateChk IS NULL AND w.Flag IS NOT NULL)"
                              " UNION ALL"
                              " SELECT f.FTONumber FROM dedaridiz.FilesReceived f WHERE %1 AND f.UpdChk IS NULL"
                              " AND f.Formno IS NOT NULL AND f.DateUpd IS NOT NULL"
                              " AND f.NumberRecd = (SELECT count(*) FROM dedaridiz.WorkerRecords w WHERE w.MsgSerial ="
                              " f.MsgSerial AND w.Formno IS NOT NULL AND w.UpdateChk IS NOT NULL AND w.Flag IS NOT NULL)")
                   .arg(states::ftoNotTransmitted(QStringLiteral("f")))));
    if (numbers.isEmpty())
        return;
    const QString salt = sealSalt(context);
    Transaction transaction(c);
    // Payments and headers are sealed under the same list and salt within one transaction.
    fto::sealPaymentsOfFtosNumbered(c, numbers, salt);
    fto::sealFtosNumbered(c, numbers, salt);
    transaction.commit();
}

void closeSealedHeaders(AppContext& context)
{
    SqlConnection& c = context.connection();
    // These are headers that are sealed but undated and in the ftoUnflagged state, whose every
    // received payment is flagged and sealed, with at least one payment carrying a Formno.
    const QStringList serials = trimmedFirstColumn(
        c, Sql(QStringLiteral("SELECT f.MsgSerial FROM dedaridiz.FilesReceived f"
                              " WHERE f.DateUpd IS NULL AND f.UpdChk IS NOT NULL AND %1"
                              " AND f.NumberRecd = (SELECT count(*) FROM dedaridiz.WorkerRecords w WHERE w.MsgSerial ="
                              " f.MsgSerial AND w.Flag IS NOT NULL AND w.UpdateChk IS NOT NULL)"
                              " AND EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w WHERE w.MsgSerial = f.MsgSerial"
                              "   AND w.Formno IS NOT NULL)"
                              " ORDER BY f.MsgSerial")
                   .arg(states::ftoUnflagged(QStringLiteral("f")))));
    if (serials.isEmpty())
        return;
    Transaction transaction(c);
    // This uses the same closing-record shape as closeCompleteFtos.
    fto::closeFtosAsNumbered(c, serials, {states::counterKestal, fto::clerkName(context.loggedInUser), std::nullopt},
                             sealSalt(context));
    transaction.commit();
}

} // namespace corvalis::startup
