#include "transfer/outcome_writeback.h"

#include "db/seals.h"

namespace corvalis::writeback {

namespace {

// The credit `a` that paid the payment. The reference number leads, so the
// credit is found by its key; being the key, it finds one credit at most.
QString paidBy(AccountMatch match)
{
    const QString account = match == AccountMatch::Meridal
                                ? QStringLiteral("a.MeridalNo = WorkerRecords.WorkerAccount")
                                : QStringLiteral("(a.MeridalNo = WorkerRecords.WorkerAccount"
                                                 " OR a.FinacleNumber = WorkerRecords.WorkerAccount)");
    return QStringLiteral("a.ReferenceNo = WorkerRecords.ReferenceNo"
                          " AND a.Msgserial = WorkerRecords.MsgSerial AND a.TransDate = WorkerRecords.TransDate"
                          " AND a.Amount = WorkerRecords.Amount AND %1")
        .arg(account);
}

// One posting's payments and the outcomes they are to take, by rowid.
const QString pending = QStringLiteral("temp.PendingOutcomes");

} // namespace

QString tableOf(Credits credits)
{
    return credits == Credits::Staging ? QStringLiteral("FinacleTrantemp") : QStringLiteral("FinacleTransactions");
}

int writeOutcomes(SqlConnection& connection, Credits credits, AccountMatch match, const QString& payments,
                  const QVariantList& binds)
{
    // A join rather than a subquery per column and another for the match:
    // one look-up of the credit per payment.
    return connection.execute(
        Sql(QStringLiteral("UPDATE dedaridiz.WorkerRecords SET (Flag, RejectionReason, ProcessDate) ="
                           " (a.Status, a.Remarks, a.ProcessedDate) FROM dedaridiz.%1 a WHERE %2 AND %3")
                .arg(tableOf(credits), payments, paidBy(match)),
            binds));
}

PendingOutcomes::PendingOutcomes(SqlConnection& connection) : connection_(connection)
{
    // No declared types: the credit's values are kept as they are, and
    // reach the payment and its seal as a direct write would. The table
    // stays with the connection, empty between postings.
    connection_.execute(Sql(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (rid INTEGER PRIMARY KEY, Flag,"
                                           " RejectionReason, ProcessDate)")
                                .arg(pending)));
    connection_.execute(Sql(QStringLiteral("DELETE FROM %1").arg(pending)));
}

void PendingOutcomes::take(Credits credits, AccountMatch match)
{
    take(QStringLiteral("dedaridiz.") + tableOf(credits), {}, match);
}

void PendingOutcomes::take(const QString& creditRows, const QVariantList& binds, AccountMatch match)
{
    connection_.execute(Sql(QStringLiteral("INSERT INTO %1 (rid, Flag, RejectionReason, ProcessDate)"
                                           " SELECT WorkerRecords.rowid, a.Status, a.Remarks, a.ProcessedDate"
                                           " FROM dedaridiz.WorkerRecords, %2 a WHERE WorkerRecords.UpdateChk IS NULL"
                                           " AND NOT EXISTS (SELECT 1 FROM %1 o WHERE o.rid = WorkerRecords.rowid)"
                                           " AND %3")
                                .arg(pending, creditRows, paidBy(match)),
                            binds));
}

QString PendingOutcomes::paymentsAsWritten()
{
    return QStringLiteral("(SELECT p.MsgSerial, p.Formno, CASE WHEN o.rid IS NULL THEN p.Flag ELSE o.Flag END AS Flag"
                          " FROM dedaridiz.WorkerRecords p LEFT JOIN %1 o ON o.rid = p.rowid)")
        .arg(pending);
}

void PendingOutcomes::write(const QString& salt, const QStringList& closing)
{
    // The seal is taken over the values stored with it: the credit's.
    const QString seal = seals::workerSealOf(QStringLiteral("WorkerRecords.MsgSerial"),
                                             QStringLiteral("WorkerRecords.ReferenceNo"), QStringLiteral("o.Flag"),
                                             QStringLiteral("o.ProcessDate"), QStringLiteral("o.RejectionReason"));
    // Driven from the outcomes, few beside the payments, by rowid.
    connection_.execute(
        Sql(QStringLiteral("UPDATE dedaridiz.WorkerRecords SET (Flag, RejectionReason, ProcessDate, UpdateChk) ="
                           " (SELECT o.Flag, o.RejectionReason, o.ProcessDate, %1 FROM %2 o WHERE o.rid = WorkerRecords.rowid),"
                           " Formno = CASE WHEN MsgSerial %3 THEN 1 ELSE Formno END WHERE rowid IN (SELECT rid FROM %2)")
                .arg(seal, pending, inBoundList),
            {salt, boundList(closing)}));
    connection_.execute(Sql(QStringLiteral("DELETE FROM %1").arg(pending)));
}

} // namespace corvalis::writeback
