/*
 * Builds the SQL text of the three binary_checksum seals and of the UPDATEs that store them. The
 * salt is always bound as a parameter and never spliced into the text. The expression builders
 * take a table name or alias, so the same seal can be computed over a joined row. All three
 * writers pass through one helper, which lines up the binds with the placeholders.
 */
#include "db/seals.h"

#include "db/seal_writers.h"

namespace corvalis::seals {

QString ftoSealExpression(const QString& row)
{
    // Seven inputs in a fixed order. Reordering them changes every seal computed from then on, and
    // seals already stored would stop matching.
    return QStringLiteral("binary_checksum(%1.MsgSerial, %1.Flag, %1.DateUpd, %1.RejectionReason, %1.cntrname, "
                          "%1.clerkname, ?)")
        .arg(row);
}

QString workerSealOf(const QString& msgSerial, const QString& referenceNo, const QString& flag,
                     const QString& processDate, const QString& rejectionReason)
{
    // The five arguments are spliced in as SQL text, so they may be column references or
    // expressions; only the salt is a parameter.
    return QStringLiteral("binary_checksum(%1, %2, %3, %4, %5, ?)")
        .arg(msgSerial, referenceNo, flag, processDate, rejectionReason);
}

QString workerSealExpression(const QString& row)
{
    return workerSealOf(row + QStringLiteral(".MsgSerial"), row + QStringLiteral(".ReferenceNo"),
                        row + QStringLiteral(".Flag"), row + QStringLiteral(".ProcessDate"),
                        row + QStringLiteral(".RejectionReason"));
}

QString recordSealExpression(const QString& row)
{
    // Amounts are hashed from their stored text, as every money value is.
    return QStringLiteral("binary_checksum(%1.MsgSerial, %1.TransDate, %1.ReferenceNo, %1.WorkerName, "
                          "%1.WorkerAccount, CAST(%1.Amount AS TEXT), ?)")
        .arg(row);
}

namespace {
// A row whose stored seal is already the fresh one is left alone: sealing
// it again would write the same value, and the broad re-seals of the
// start-up meet mostly such rows.
Sql sealUpdate(const QString& table, const QString& column, const QString& expression, const QString& salt,
               const QString& where, const QVariantList& whereBinds)
{
    // Placeholders appear in the text as SET's salt, then the caller's `where` ones, then the salt
    // of the IS NOT test. For example, where "MsgSerial = ?" bound to X gives the binds {salt, X,
    // salt}.
    QVariantList binds{salt};
    binds.append(whereBinds);
    binds.append(salt);
    return Sql(QStringLiteral("UPDATE dedaridiz.%1 SET %2 = %3 WHERE (%4) AND %2 IS NOT %3")
                   .arg(table, column, expression, where),
               binds);
}
} // namespace

Sql sealFtos(const QString& salt, const QString& where, const QVariantList& whereBinds)
{
    return sealUpdate(QStringLiteral("FilesReceived"), QStringLiteral("UpdChk"), ftoSealExpression(), salt, where,
                      whereBinds);
}

Sql sealPayments(const QString& salt, const QString& where, const QVariantList& whereBinds)
{
    return sealUpdate(QStringLiteral("WorkerRecords"), QStringLiteral("UpdateChk"), workerSealExpression(), salt, where,
                      whereBinds);
}

Sql recordSealPayments(const QString& column, const QString& salt, const QString& where, const QVariantList& whereBinds)
{
    return sealUpdate(QStringLiteral("WorkerRecords"), column, recordSealExpression(), salt, where, whereBinds);
}

} // namespace corvalis::seals
