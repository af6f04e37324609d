#include "db/states.h"

#include <QStringList>

namespace corvalis::states {

namespace {
// "f." before each column, or nothing for bare column names.
QString of(const QString& row) { return row.isEmpty() ? QString() : row + QLatin1Char('.'); }
} // namespace

QString ftoPending(const QString& f)
{
    return QStringLiteral("(%1MsgSerial2 IS NULL AND %1Flag IS NULL AND %1DateUpd IS NULL AND %1UpdChk IS NULL"
                          " AND %1Formno IS NULL AND NOT EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords pw"
                          " WHERE pw.MsgSerial = %1MsgSerial AND pw.Flag IS NOT NULL))")
        .arg(of(f));
}

QString ftoHeldUp(const QString& f)
{
    return QStringLiteral("(%1MsgSerial2 IS NULL AND ((%1DateUpd IS NOT NULL AND %1UpdChk IS NULL)"
                          " OR %1DateUpd = '%2'))")
        .arg(of(f), heldUpMarker);
}

QString ftoTransmitted(const QString& f) { return QStringLiteral("(%1MsgSerial2 IS NOT NULL)").arg(of(f)); }

QString ftoNotTransmitted(const QString& f) { return QStringLiteral("(%1MsgSerial2 IS NULL)").arg(of(f)); }

QString ftoUnflagged(const QString& f) { return QStringLiteral("(%1Flag IS NULL)").arg(of(f)); }

QString paymentOpen(const QString& w) { return QStringLiteral("(%1Flag IS NULL)").arg(of(w)); }

QString paymentHasOutcome(const QString& w) { return QStringLiteral("(%1Flag IS NOT NULL)").arg(of(w)); }

QString paymentSettled(const QString& w)
{
    return QStringLiteral("(%1Flag IS NOT NULL AND %1Flag <> '%2')").arg(of(w), notYetProcessed);
}

QString paymentUnnumbered(const QString& w) { return QStringLiteral("(%1Formno IS NULL)").arg(of(w)); }

QString paymentUnsealed(const QString& w) { return QStringLiteral("(%1UpdateChk IS NULL)").arg(of(w)); }

QString paymentDated(const QString& w) { return QStringLiteral("(%1ProcessDate IS NOT NULL)").arg(of(w)); }

QString paymentOpenWork(const QString& w)
{
    return QStringLiteral("(%1 OR %2 OR %3)").arg(paymentOpen(w), paymentUnnumbered(w), paymentUnsealed(w));
}

QString creditUnposted(const QString& t)
{
    return QStringLiteral("(%1Status = '%2' OR %1ProcessedDate IS NULL)").arg(of(t), staged);
}
QString creditUnmatched(const QString& t) { return QStringLiteral("(%1FinacleNumber IS NULL)").arg(of(t)); }

QString ftoHasHistoryCredit(const QString& serial, const QString& creditCondition)
{
    const QString also = creditCondition.isEmpty() ? QString() : QStringLiteral(" AND ") + creditCondition;
    const auto throughPayments = [&](const QString& payments) {
        return QStringLiteral("EXISTS (SELECT 1 FROM %1 p JOIN dedaridiz.FinacleTransactions t"
                              " ON t.ReferenceNo = p.ReferenceNo WHERE p.MsgSerial = %2 AND t.Msgserial = %2%3)")
            .arg(payments, serial, also);
    };
    // The unposted credits first: one look in their own index. An FTO of the
    // master tray is then asked first whether the history holds any key
    // between its payments' first and last reference, which its index
    // gives at once: an FTO none of whose payments went to Finacle is then
    // passed by one look, and only one that may have credits is asked about
    // each payment.
    const QStringList ways{
        QStringLiteral("EXISTS (SELECT 1 FROM dedaridiz.FinacleTransactions t WHERE t.Msgserial = %1 AND %2%3)")
            .arg(serial, creditUnposted(QStringLiteral("t")), also),
        QStringLiteral("(EXISTS (SELECT 1 FROM dedaridiz.FinacleTransactions r WHERE r.ReferenceNo BETWEEN"
                       " (SELECT min(q.ReferenceNo) FROM %1 q WHERE q.MsgSerial = %2)"
                       " AND (SELECT max(q.ReferenceNo) FROM %1 q WHERE q.MsgSerial = %2)) AND %3)")
            .arg(paymentTable, serial, throughPayments(paymentTable)),
        throughPayments(QStringLiteral("dedaridiz.WorkerRecords_archive")),
        throughPayments(QStringLiteral("dedaridiz.WorkerRecordsback"))};
    return QStringLiteral("(") + ways.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

QString mappingWithoutOldAccount()
{
    return QStringLiteral("Meridal_Account_Number IS NULL OR rtrim(Meridal_Account_Number, ' ') = ''");
}

QString mappingSwapped()
{
    return QStringLiteral("rtrim(Meridal_Account_Number, ' ') = rtrim(SOL_ID, ' ') COLLATE NOCASE");
}

QString everyPaymentOf(const QString& f, const QString& paymentCondition, const QString& payments)
{
    return QStringLiteral("(%1.NumberRecd = (SELECT count(*) FROM %3 w"
                          " WHERE w.MsgSerial = %1.MsgSerial AND %2))")
        .arg(f, paymentCondition, payments);
}

QString closableFtoQuery(const QString& payments)
{
    const QString w = QStringLiteral("w");
    return QStringLiteral("SELECT f.FTONumber, f.MsgSerial FROM dedaridiz.FilesReceived f WHERE %1 AND %2")
        .arg(ftoNotTransmitted(QStringLiteral("f")),
             everyPaymentOf(QStringLiteral("f"), paymentUnnumbered(w) + QStringLiteral(" AND ") + paymentHasOutcome(w),
                            payments));
}

} // namespace corvalis::states
