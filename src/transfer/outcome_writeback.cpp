#include "transfer/outcome_writeback.h"

#include "db/seals.h"

namespace corvalis::writeback {

namespace {

QString matching(Credits credits, AccountMatch match)
{
    const QString account = match == AccountMatch::Meridal
                                ? QStringLiteral("a.MeridalNo = WorkerRecords.WorkerAccount")
                                : QStringLiteral("(a.MeridalNo = WorkerRecords.WorkerAccount"
                                                 " OR a.FinacleNumber = WorkerRecords.WorkerAccount)");
    // The reference number leads, so the credit is found by its key.
    return QStringLiteral("FROM dedaridiz.%1 a WHERE a.ReferenceNo = WorkerRecords.ReferenceNo"
                          " AND a.Msgserial = WorkerRecords.MsgSerial AND a.TransDate = WorkerRecords.TransDate"
                          " AND a.Amount = WorkerRecords.Amount AND %2")
        .arg(tableOf(credits), account);
}

} // namespace

QString tableOf(Credits credits)
{
    return credits == Credits::Staging ? QStringLiteral("FinacleTrantemp") : QStringLiteral("FinacleTransactions");
}

int writeOutcomes(SqlConnection& connection, Credits credits, AccountMatch match, const QString& payments,
                  const QVariantList& binds)
{
    const QString from = matching(credits, match);
    return connection.execute(
        Sql(QStringLiteral("UPDATE dedaridiz.WorkerRecords SET (Flag, RejectionReason, ProcessDate) ="
                           " (SELECT a.Status, a.Remarks, a.ProcessedDate %1) WHERE %2 AND EXISTS (SELECT 1 %1)")
                .arg(from, payments),
            binds));
}

int sealMatched(SqlConnection& connection, Credits credits, AccountMatch match, const QString& payments,
                const QVariantList& binds, const QString& salt)
{
    return connection.execute(seals::sealPayments(
        salt, QStringLiteral("%1 AND EXISTS (SELECT 1 %2)").arg(payments, matching(credits, match)), binds));
}

void writeUnsealedOutcomes(SqlConnection& connection, Credits credits, AccountMatch match, const QString& salt)
{
    const QString unsealed = QStringLiteral("WorkerRecords.UpdateChk IS NULL");
    writeOutcomes(connection, credits, match, unsealed);
    sealMatched(connection, credits, match, unsealed, {}, salt);
}

} // namespace corvalis::writeback
