#include "db/fto_changes.h"

#include "db/seals.h"
#include "db/states.h"
#include "db/tables.h"
#include "db/text_keys.h"
#include "platform/errors.h"
#include "platform/sql_values.h"

namespace corvalis::fto {

namespace {

// A state change is one part of a user action; alone it could leave an FTO
// half closed or half moved.
void requireTransaction(SqlConnection& connection)
{
    if (connection.transactionDepth() == 0)
        throw Error(QStringLiteral("An FTO state change must run inside a transaction."));
}

QString serialsIn() { return QStringLiteral("MsgSerial ") + inBoundList; }

// The earliest processing date of the FTO's payments.
const QString firstProcessDate = QStringLiteral(
    "(SELECT min(pd.ProcessDate) FROM dedaridiz.WorkerRecords pd WHERE pd.MsgSerial = FilesReceived.MsgSerial)");

struct TrayTables {
    QString headers;
    QString payments;
};

TrayTables tablesOf(Tray tray)
{
    if (tray == Tray::Master)
        return {tables::filesReceived().name, tables::workerRecords().name};
    return {tables::filesReceivedBack().name, tables::workerRecordsBack().name};
}

} // namespace

QStringList closableFtos(SqlConnection& connection)
{
    return trimmedFirstColumn(
        connection, Sql(QStringLiteral("SELECT c.MsgSerial FROM (%1) c WHERE EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w"
                                       " WHERE w.MsgSerial = c.MsgSerial) ORDER BY c.MsgSerial")
                            .arg(states::closableFtoQuery())));
}

QString clerkName(const QString& loggedInUser)
{
    constexpr int clerknameWidth = 20;
    return loggedInUser.trimmed().left(clerknameWidth);
}

void closeFtos(SqlConnection& connection, const QStringList& serials, const Closing& closing, const QString& salt)
{
    requireTransaction(connection);
    if (serials.isEmpty())
        return;
    const QString list = boundList(serials);
    connection.execute(
        Sql(QStringLiteral("UPDATE dedaridiz.WorkerRecords SET Formno = 1 WHERE %1").arg(serialsIn()), {list}));
    QVariantList binds{states::processedFlag};
    QString date = firstProcessDate;
    if (closing.date) {
        date = QStringLiteral("?");
        binds.append(sqlvalue::dateTime(*closing.date));
    }
    binds << closing.counter << closing.clerk.trimmed() << list;
    connection.execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived SET Flag = ?, RejectionReason = '',"
                                          " DateUpd = %1, cntrname = ?, clerkname = ?, Formno = 1 WHERE %2")
                               .arg(date, serialsIn()),
                           binds));
    sealFtos(connection, serials, salt);
}

void closeFtoKeepingValues(SqlConnection& connection, const QString& serial, const Closing& closing,
                           const QString& salt)
{
    requireTransaction(connection);
    if (!closing.date)
        throw Error(QStringLiteral("A settlement by hand needs its processing date."));
    connection.execute(
        Sql("UPDATE dedaridiz.WorkerRecords SET Formno = 1 WHERE MsgSerial = ? AND Formno IS NULL", {serial}));
    connection.execute(seals::sealPayments(salt, QStringLiteral("MsgSerial = ?"), {serial}));
    connection.execute(Sql("UPDATE dedaridiz.FilesReceived SET DateUpd = ? WHERE MsgSerial = ? AND DateUpd IS NULL",
                           {sqlvalue::dateTime(*closing.date), serial}));
    connection.execute(
        Sql("UPDATE dedaridiz.FilesReceived SET Formno = 1 WHERE MsgSerial = ? AND Formno IS NULL", {serial}));
    connection.execute(Sql("UPDATE dedaridiz.FilesReceived SET cntrname = ?, clerkname = ?"
                           " WHERE MsgSerial = ? AND clerkname IS NULL",
                           {closing.counter, closing.clerk.trimmed(), serial}));
    connection.execute(Sql("UPDATE dedaridiz.FilesReceived SET Flag = ?, RejectionReason = ''"
                           " WHERE MsgSerial = ? AND Flag IS NULL",
                           {states::processedFlag, serial}));
    connection.execute(seals::sealFtos(salt, QStringLiteral("MsgSerial = ?"), {serial}));
}

void dateFromPayments(SqlConnection& connection, const QStringList& serials)
{
    requireTransaction(connection);
    if (serials.isEmpty())
        return;
    connection.execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived SET DateUpd = %1 WHERE %2")
                               .arg(firstProcessDate, serialsIn()),
                           {boundList(serials)}));
}

void sealFtos(SqlConnection& connection, const QStringList& serials, const QString& salt)
{
    requireTransaction(connection);
    if (serials.isEmpty())
        return;
    connection.execute(seals::sealFtos(salt, serialsIn(), {boundList(serials)}));
}

void sealPayments(SqlConnection& connection, const QStringList& serials, const QString& salt, Payments which)
{
    requireTransaction(connection);
    if (serials.isEmpty())
        return;
    QString where = serialsIn();
    if (which == Payments::WithOutcome)
        where += QStringLiteral(" AND ") + states::paymentHasOutcome(tables::workerRecords().name);
    connection.execute(seals::sealPayments(salt, where, {boundList(serials)}));
}

namespace {
const QString untransmittedNumbered = QStringLiteral("MsgSerial2 IS NULL AND ") + textkey::key(QStringLiteral("FTONumber"))
    + QStringLiteral(" IN (SELECT rtrim(value, ' ') FROM json_each(?))");
}

void sealFtosNumbered(SqlConnection& connection, const QStringList& ftoNumbers, const QString& salt)
{
    requireTransaction(connection);
    if (ftoNumbers.isEmpty())
        return;
    connection.execute(seals::sealFtos(salt, untransmittedNumbered, {boundList(ftoNumbers)}));
}

void sealPaymentsOfFtosNumbered(SqlConnection& connection, const QStringList& ftoNumbers, const QString& salt)
{
    requireTransaction(connection);
    if (ftoNumbers.isEmpty())
        return;
    connection.execute(seals::sealPayments(
        salt,
        QStringLiteral("MsgSerial IN (SELECT s.MsgSerial FROM dedaridiz.FilesReceived s WHERE s.%1)")
            .arg(untransmittedNumbered),
        {boundList(ftoNumbers)}));
}

int moveFtos(SqlConnection& connection, const QStringList& serials, Tray to)
{
    requireTransaction(connection);
    if (serials.isEmpty())
        return 0;
    const TrayTables target = tablesOf(to);
    const TrayTables source = tablesOf(to == Tray::Master ? Tray::Backup : Tray::Master);
    const QString list = boundList(serials);
    const QString headerColumns = tables::filesReceived().columnNames().join(QStringLiteral(", "));
    const QString paymentColumns = tables::workerRecords().columnNames().join(QStringLiteral(", "));
    const int moved = connection.execute(Sql(QStringLiteral("INSERT INTO dedaridiz.%1 (%2) SELECT %2 FROM dedaridiz.%3"
                                                            " WHERE %4 ORDER BY rowid")
                                                 .arg(target.headers, headerColumns, source.headers, serialsIn()),
                                             {list}));
    connection.execute(Sql(QStringLiteral("INSERT INTO dedaridiz.%1 (%2) SELECT %2 FROM dedaridiz.%3"
                                          " WHERE %4 ORDER BY rowid")
                               .arg(target.payments, paymentColumns, source.payments, serialsIn()),
                           {list}));
    connection.execute(Sql(QStringLiteral("DELETE FROM dedaridiz.%1 WHERE %2").arg(source.payments, serialsIn()), {list}));
    connection.execute(Sql(QStringLiteral("DELETE FROM dedaridiz.%1 WHERE %2").arg(source.headers, serialsIn()), {list}));
    return moved;
}

} // namespace corvalis::fto
