#include "transfer/account_correction.h"

#include "context/actions.h"
#include "context/app_context.h"
#include "platform/errors.h"
#include "transfer/account_matcher.h"
#include "transfer/invalid_accounts_report.h"
#include "transfer/staging_day.h"
#include "report/report_writer.h"

namespace corvalis::transfer {

namespace {

QString rejectedToday(const StagingDay& day)
{
    return QStringLiteral("t.Status = 'I' AND t.ProcessedDate IS NULL AND ") + day.condition(QStringLiteral("t"));
}

bool anyRejectedPaymentToday(SqlConnection& db, const StagingDay& day)
{
    return db.hasRow(Sql(QStringLiteral("SELECT 1 FROM dedaridiz.FinacleTrantemp t JOIN dedaridiz.WorkerRecords w"
                                        " ON w.MsgSerial = t.Msgserial AND w.ReferenceNo = t.ReferenceNo"
                                        " AND w.WorkerAccount = t.MeridalNo AND w.UpdateChk IS NULL WHERE ")
                             + rejectedToday(day) + QStringLiteral(" LIMIT 1"),
                         day.binds()));
}

// Re-matches the day's rejected credits. Only credits that had no account
// before this run are matched and go back to be paid: a credit Finacle
// refused keeps the account it was sent to, its CIF and its refusal. The
// set is fixed first, as each rule gives accounts the next one must still
// see among it.
void rematchRejected(SqlConnection& db, const StagingDay& day)
{
    db.execute(Sql("DROP TABLE IF EXISTS temp.unmatched_credits"));
    db.execute(Sql(QStringLiteral("CREATE TEMP TABLE unmatched_credits AS SELECT t.rowid AS credit"
                                  " FROM dedaridiz.FinacleTrantemp t WHERE t.FinacleNumber IS NULL AND ")
                       + rejectedToday(day),
                   day.binds()));
    const QString unmatched =
        rejectedToday(day) + QStringLiteral(" AND t.rowid IN (SELECT credit FROM temp.unmatched_credits)");
    matchAccounts(db, {unmatched, day.binds()});
    db.execute(Sql(QStringLiteral("UPDATE dedaridiz.FinacleTrantemp AS t SET Status = 'E', Remarks = ''"
                                  " WHERE t.FinacleNumber IS NOT NULL AND t.CIF_ID IS NOT NULL AND ")
                       + unmatched,
                   day.binds()));
    db.execute(Sql("DROP TABLE temp.unmatched_credits"));
}

} // namespace

int filesNeeded(qint64 credits) { return int((credits + creditsPerFile - 1) / creditsPerFile); }

int numberBatches(SqlConnection& db, const StagingDay& day)
{
    const QString toPay = QStringLiteral("t.Status = 'E' AND t.ProcessedDate IS NULL AND ") + day.condition(QStringLiteral("t"));
    const int files = filesNeeded(
        db.scalar(Sql(QStringLiteral("SELECT count(*) FROM dedaridiz.FinacleTrantemp t WHERE ") + toPay, day.binds()))
            .toLongLong());
    // The unnumbered credits in batch order, sorted once; each batch is then
    // the next 5000 of them, one statement per batch.
    db.execute(Sql("DROP TABLE IF EXISTS temp.batch_order"));
    db.execute(Sql(QStringLiteral("CREATE TEMP TABLE batch_order AS SELECT t.rowid AS credit, row_number() OVER"
                                  " (ORDER BY t.Sol_ID, t.FinacleNumber, t.ReferenceNo) AS position"
                                  " FROM dedaridiz.FinacleTrantemp t WHERE t.filenumber IS NULL AND ")
                       + toPay,
                   day.binds()));
    for (int file = 1; file <= files; ++file)
        db.execute(Sql("UPDATE dedaridiz.FinacleTrantemp SET filenumber = ? WHERE rowid IN"
                       " (SELECT credit FROM temp.batch_order WHERE position > ? AND position <= ?)",
                       {file, qint64(file - 1) * creditsPerFile, qint64(file) * creditsPerFile}));
    db.execute(Sql("DROP TABLE temp.batch_order"));
    db.execute(Sql("UPDATE dedaridiz.FinacleTrantemp SET filenumber = 0 WHERE filenumber IS NULL"));
    return files;
}

int AccountCorrection::correctAndNumber(const StagingDay& day, bool& rejected)
{
    SqlConnection& db = context_.connection();
    Transaction transaction(db);
    rejected = anyRejectedPaymentToday(db, day);
    if (rejected)
        rematchRejected(db, day);
    const int files = numberBatches(db, day);
    transaction.commit();
    return files;
}

AccountCorrection::Outcome AccountCorrection::run()
{
    const StagingDay day(context_.clock.today());
    try {
        bool rejected = false;
        const int files = correctAndNumber(day, rejected);
        if (rejected)
            if (const auto file = writeInvalidAccountsReport(context_, day))
                report::showReport(context_, *file);
        if (files > 1)
            context_.prompter.info(QStringLiteral("TTUM file will be splitted into %1 files because of huge size...").arg(files),
                                   titles::infoData);
        else
            context_.prompter.info(QStringLiteral("Completed successfully..."), titles::infoData);
        return Outcome::Completed;
    } catch (const Error& e) {
        reportFailure(context_, titles::utility, e, failure_text::statementThenDescription);
        return Outcome::Failed;
    }
}

} // namespace corvalis::transfer
