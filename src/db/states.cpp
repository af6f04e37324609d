/*
 * Builds SQL conditions as text, each a bracketed predicate over FTO headers, payments, Finacle
 * credits or account mappings. The helper `of` puts the given alias and a dot before each column,
 * or leaves the columns bare when the alias is empty. That lets one text serve both aliased
 * statements and partial-index declarations. Larger predicates are built by substituting smaller
 * ones, and compared values come from the header's constants, quoted inline.
 */
#include "db/states.h"

#include <QStringList>

namespace corvalis::states {

namespace {
// "f." before each column, or nothing for bare column names.
QString of(const QString& row) { return row.isEmpty() ? QString() : row + QLatin1Char('.'); }
} // namespace

QString ftoPending(const QString& f)
{
    // Pending means no transmission, flag, update date, check or form number, and no payment with
    // the same serial that already has an outcome.
    return QStringLiteral("(%1MsgSerial2 IS NULL AND %1Flag IS NULL AND %1DateUpd IS NULL AND %1UpdChk IS NULL"
                          " AND %1Formno IS NULL AND NOT EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords pw"
                          " WHERE pw.MsgSerial = %1MsgSerial AND pw.Flag IS NOT NULL))")
        .arg(of(f));
}

QString ftoHeldUp(const QString& f)
{
    // Held up means not transmitted, and either updated without its check value or carrying the
    // marker date. With f = "f", this reads f.DateUpd = '1900-01-01 00:00:00'.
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
    // A flag of 'E' has an outcome but is not settled.
    return QStringLiteral("(%1Flag IS NOT NULL AND %1Flag <> '%2')").arg(of(w), notYetProcessed);
}

QString paymentUnnumbered(const QString& w) { return QStringLiteral("(%1Formno IS NULL)").arg(of(w)); }

QString paymentUnsealed(const QString& w) { return QStringLiteral("(%1UpdateChk IS NULL)").arg(of(w)); }

QString paymentDated(const QString& w) { return QStringLiteral("(%1ProcessDate IS NOT NULL)").arg(of(w)); }

QString paymentOutcomeMissing(const QString& w)
{
    // paymentOpen(w) already carries the alias, so only the other two terms take of(w).
    return QStringLiteral("(%1 OR %2ProcessDate IS NULL OR %2Flag = '%3')").arg(paymentOpen(w), of(w), notYetProcessed);
}

// The outcome's condition stays whole, one branch of the OR, so that a
// statement asking it as a whole is planned through the index too.
QString paymentOpenWork(const QString& w)
{
    return QStringLiteral("(%1 OR %2 OR %3)").arg(paymentOutcomeMissing(w), paymentUnnumbered(w), paymentUnsealed(w));
}

QString creditUnposted(const QString& t)
{
    // staged is 'E', so a credit still staged or without its processed date matches.
    return QStringLiteral("(%1Status = '%2' OR %1ProcessedDate IS NULL)").arg(of(t), staged);
}
QString creditUnmatched(const QString& t) { return QStringLiteral("(%1FinacleNumber IS NULL)").arg(of(t)); }

QString ftoHasHistoryCredit(const QString& serial, const QString& creditCondition)
{
    // An empty condition adds nothing, so the EXISTS matches any history credit of the serial.
    const QString also = creditCondition.isEmpty() ? QString() : QStringLiteral(" AND ") + creditCondition;
    return QStringLiteral("EXISTS (SELECT 1 FROM dedaridiz.FinacleTransactions t WHERE t.Msgserial = %1%2)")
        .arg(serial, also);
}

QString ftoHasCreditsWithFinacle(const QString& serial)
{
    // Any credit in the staging table counts, but only unposted ones from the history.
    return QStringLiteral("(EXISTS (SELECT 1 FROM dedaridiz.FinacleTrantemp t WHERE t.Msgserial = %1) OR %2)")
        .arg(serial, ftoHasHistoryCredit(serial, creditUnposted(QStringLiteral("t"))));
}

QString mappingWithoutOldAccount()
{
    return QStringLiteral("Meridal_Account_Number IS NULL OR rtrim(Meridal_Account_Number, ' ') = ''");
}

QString mappingSwapped()
{
    // Both sides lose trailing blanks, and NOCASE makes letter case irrelevant to the comparison.
    return QStringLiteral("rtrim(Meridal_Account_Number, ' ') = rtrim(SOL_ID, ' ') COLLATE NOCASE");
}

QString everyPaymentOf(const QString& f, const QString& paymentCondition, const QString& payments)
{
    // With NumberRecd 3 and three matching payments this is true; with two it is false.
    return QStringLiteral("(%1.NumberRecd = (SELECT count(*) FROM %3 w"
                          " WHERE w.MsgSerial = %1.MsgSerial AND %2))")
        .arg(f, paymentCondition, payments);
}

QString closableFtoQuery(const QString& payments)
{
    const QString w = QStringLiteral("w");
    // Ready means not transmitted, and every received payment both has an outcome and is
    // unnumbered.
    return QStringLiteral("SELECT f.FTONumber, f.MsgSerial FROM dedaridiz.FilesReceived f WHERE %1 AND %2")
        .arg(ftoNotTransmitted(QStringLiteral("f")),
             everyPaymentOf(QStringLiteral("f"), paymentUnnumbered(w) + QStringLiteral(" AND ") + paymentHasOutcome(w),
                            payments));
}

} // namespace corvalis::states
