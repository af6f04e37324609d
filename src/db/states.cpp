#include "db/states.h"

namespace corvalis::states {

QString ftoPending(const QString& f)
{
    return QStringLiteral("(%1.MsgSerial2 IS NULL AND %1.Flag IS NULL AND %1.DateUpd IS NULL AND %1.UpdChk IS NULL"
                          " AND %1.Formno IS NULL AND NOT EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords pw"
                          " WHERE pw.MsgSerial = %1.MsgSerial AND pw.Flag IS NOT NULL))")
        .arg(f);
}

QString ftoExtracted(const QString& f)
{
    return QStringLiteral("(%1.DateUpd IS NOT NULL AND %1.UpdChk IS NULL AND %1.Flag IS NULL AND %1.MsgSerial2 IS NULL)")
        .arg(f);
}

QString ftoHeldUp(const QString& f)
{
    return QStringLiteral("(%1.MsgSerial2 IS NULL AND ((%1.DateUpd IS NOT NULL AND %1.UpdChk IS NULL)"
                          " OR %1.DateUpd = '%2'))")
        .arg(f, heldUpMarker);
}

QString ftoProcessed(const QString& f)
{
    return QStringLiteral("(%1.Flag = 'P' AND %1.UpdChk IS NOT NULL AND %1.MsgSerial2 IS NULL)").arg(f);
}

QString ftoTransmitted(const QString& f) { return QStringLiteral("(%1.MsgSerial2 IS NOT NULL)").arg(f); }

QString ftoNotTransmitted(const QString& f) { return QStringLiteral("(%1.MsgSerial2 IS NULL)").arg(f); }

QString paymentOpen(const QString& w) { return QStringLiteral("(%1.Flag IS NULL)").arg(w); }

QString paymentClosed(const QString& w) { return QStringLiteral("(%1.UpdateChk IS NOT NULL)").arg(w); }

QString paymentHasOutcome(const QString& w) { return QStringLiteral("(%1.Flag IS NOT NULL)").arg(w); }

QString paymentSettled(const QString& w)
{
    return QStringLiteral("(%1.Flag IS NOT NULL AND %1.Flag <> '%2')").arg(w, notYetProcessed);
}

QString creditUnposted(const QString& t)
{
    return QStringLiteral("(%1.Status = '%2' OR %1.ProcessedDate IS NULL)").arg(t, staged);
}

QString mappingWithoutOldAccount()
{
    return QStringLiteral("Meridal_Account_Number IS NULL OR rtrim(Meridal_Account_Number, ' ') = ''");
}

QString mappingSwapped()
{
    return QStringLiteral("rtrim(Meridal_Account_Number, ' ') = rtrim(SOL_ID, ' ') COLLATE NOCASE");
}

QString everyPaymentOf(const QString& f, const QString& paymentCondition)
{
    return QStringLiteral("(%1.NumberRecd = (SELECT count(*) FROM dedaridiz.WorkerRecords w"
                          " WHERE w.MsgSerial = %1.MsgSerial AND %2))")
        .arg(f, paymentCondition);
}

QString closableFtoQuery()
{
    return QStringLiteral("SELECT f.FTONumber, f.MsgSerial FROM dedaridiz.FilesReceived f WHERE f.MsgSerial2 IS NULL"
                          " AND %1")
        .arg(everyPaymentOf(QStringLiteral("f"), QStringLiteral("w.Formno IS NULL AND w.Flag IS NOT NULL")));
}

} // namespace corvalis::states
