#include "transfer/account_correction.h"

#include "context/actions.h"
#include "context/app_context.h"
#include "db/states.h"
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

// From the day's rejected credits to their payments, as the report reads them.
bool anyRejectedPaymentToday(SqlConnection& db, const StagingDay& day)
{
    return db.hasRow(Sql(QStringLiteral("SELECT 1 FROM dedaridiz.FinacleTrantemp t CROSS JOIN dedaridiz.WorkerRecords w"
                                        " ON w.MsgSerial = t.Msgserial AND w.ReferenceNo = t.ReferenceNo"
                                        " AND w.WorkerAccount = t.MeridalNo AND w.UpdateChk IS NULL WHERE ")
                             + rejectedToday(day) + QStringLiteral(" LIMIT 1"),
                         day.binds()));
}

// Re-matches the day's rejected credits. Only credits that had no account
// before this run are matched and go back to be paid: a credit Finacle
// refused keeps the account it was sent to, its CIF and its refusal.
void rematchRejected(SqlConnection& db, const StagingDay& day)
{
    matchAccounts(db, {states::creditUnmatched(QStringLiteral("t")) + QStringLiteral(" AND ") + rejectedToday(day), day.binds()},
                  OnMatch::BackToPay);
}

} // namespace

int filesNeeded(qint64 credits) { return int((credits + creditsPerFile - 1) / creditsPerFile); }

int numberBatches(SqlConnection& db, const StagingDay& day)
{
    const auto toPay = [&](const QString& alias) {
        return QStringLiteral("%1.Status = 'E' AND %1.ProcessedDate IS NULL AND ").arg(alias) + day.condition(alias);
    };
    const int files = filesNeeded(db.scalar(Sql(QStringLiteral("SELECT count(*) FROM dedaridiz.FinacleTrantemp t WHERE ")
                                                    + toPay(QStringLiteral("t")),
                                                day.binds()))
                                      .toLongLong());
    // The unnumbered credits in batch order, sorted once; each is written
    // once with its batch, whatever the number of batches. A table of the
    // connection's own holds the order, each credit's position its key: a
    // window over the sorted credits cost more than the sort itself.
    // One left by a failure outside a transaction would refuse the next.
    db.execute(Sql("DROP TABLE IF EXISTS temp.batch_order"));
    db.execute(Sql("CREATE TEMP TABLE batch_order (position INTEGER PRIMARY KEY, credit INTEGER NOT NULL)"));
    db.execute(Sql(QStringLiteral("INSERT INTO temp.batch_order (credit) SELECT s.rowid FROM dedaridiz.FinacleTrantemp s"
                                  " WHERE s.filenumber IS NULL AND %1 ORDER BY s.Sol_ID, s.FinacleNumber, s.ReferenceNo")
                       .arg(toPay(QStringLiteral("s"))),
                   day.binds()));
    // Written in the staging table's own order: in batch order each credit
    // would be a page of its own, read and written again once the day
    // outgrows the cache. The credits are taken in that order from an index
    // of their own: sorting them within the update grew faster than the day
    // (a million credits took twice as long as through the index).
    db.execute(Sql("CREATE INDEX temp.batch_order_credit ON batch_order (credit, position)"));
    db.execute(Sql(QStringLiteral("UPDATE dedaridiz.FinacleTrantemp AS t SET filenumber = (o.position - 1) / %1 + 1"
                                  " FROM (SELECT credit, position FROM temp.batch_order ORDER BY credit) AS o"
                                  " WHERE t.rowid = o.credit")
                       .arg(QString::number(creditsPerFile))));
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

void AccountCorrection::tellDone(int files)
{
    if (files > 1)
        context_.prompter.info(QStringLiteral("TTUM file will be splitted into %1 files because of huge size...").arg(files),
                               titles::infoData);
    else
        context_.prompter.info(QStringLiteral("Completed successfully..."), titles::infoData);
}

AccountCorrection::Outcome AccountCorrection::run()
{
    const StagingDay day(context_.clock.today());
    bool rejected = false;
    int files = 0;
    try {
        files = correctAndNumber(day, rejected);
    } catch (const Error& e) {
        reportFailure(context_, titles::utility, e, failure_text::statementThenDescription);
        return dynamic_cast<const DatabaseInUse*>(&e) ? Outcome::InUse : Outcome::Failed;
    }
    if (rejected) {
        try {
            if (const auto file = writeInvalidAccountsReport(context_, day))
                report::showReport(context_, *file);
        } catch (const Error& e) {
            // The credits are matched and numbered whatever becomes of the
            // report: that is said first, then why there is no report.
            tellDone(files);
            reportFailure(context_, titles::utility, e, failure_text::statementThenDescription);
            return Outcome::Completed;
        }
    }
    tellDone(files);
    return Outcome::Completed;
}

} // namespace corvalis::transfer
