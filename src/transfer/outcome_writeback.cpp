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

void writeUnsealedOutcomes(SqlConnection& connection, Credits credits, AccountMatch match, const QString& salt)
{
    writeUnsealedOutcomes(connection, QStringLiteral("dedaridiz.") + tableOf(credits), {}, match, salt);
}

void writeUnsealedOutcomes(SqlConnection& connection, const QString& creditRows, const QVariantList& binds,
                           AccountMatch match, const QString& salt)
{
    // The seal is taken over the values stored with it: the credit's.
    const QString seal = seals::workerSealOf(QStringLiteral("WorkerRecords.MsgSerial"),
                                             QStringLiteral("WorkerRecords.ReferenceNo"), QStringLiteral("a.Status"),
                                             QStringLiteral("a.ProcessedDate"), QStringLiteral("a.Remarks"));
    QVariantList allBinds{salt};
    allBinds.append(binds);
    connection.execute(Sql(QStringLiteral("UPDATE dedaridiz.WorkerRecords SET (Flag, RejectionReason, ProcessDate,"
                                          " UpdateChk) = (a.Status, a.Remarks, a.ProcessedDate, %1)"
                                          " FROM %2 a WHERE WorkerRecords.UpdateChk IS NULL AND %3")
                               .arg(seal, creditRows, paidBy(match)),
                           allBinds));
}

} // namespace corvalis::writeback
