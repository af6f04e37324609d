/*
 * Changes FTO headers (FilesReceived) and their payments (WorkerRecords) in the dedaridiz schema.
 * It closes FTOs in several ways, flags and dates them, seals them with a salt, record-seals
 * payments and moves FTOs between the master and backup trays. Each function calls
 * requireTransaction first, so the caller must already have a transaction open. Functions given a
 * list return at once when it is empty, but only after that check. A serial list is bound as one
 * value from boundList and matched through serialsIn.
 */
#include "db/fto_changes.h"

#include "db/seal_writers.h"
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
    // The check comes before any statement, so a call outside a transaction throws with nothing
    // changed, even for an empty list.
    if (connection.transactionDepth() == 0)
        throw Error(QStringLiteral("An FTO state change must run inside a transaction."));
}

// The whole list is one bound value, so the statement text stays the same whatever the number of
// serials.
QString serialsIn() { return QStringLiteral("MsgSerial ") + inBoundList; }

// The earliest processing date of the FTO's payments.
const QString firstProcessDate = QStringLiteral(
    "(SELECT min(pd.ProcessDate) FROM dedaridiz.WorkerRecords pd WHERE pd.MsgSerial = FilesReceived.MsgSerial)");

// The header and payment table names of one tray.
struct TrayTables {
    QString headers;
    QString payments;
};

TrayTables tablesOf(Tray tray)
{
    // Any tray other than Master maps to the backup tables.
    if (tray == Tray::Master)
        return {tables::filesReceived().name, tables::workerRecords().name};
    return {tables::filesReceivedBack().name, tables::workerRecordsBack().name};
}

} // namespace

QStringList closableFtos(SqlConnection& connection, const QString& payments)
{
    // Keeps only the closableFtoQuery candidates that have at least one master payment row,
    // ordered by serial and trimmed.
    return trimmedFirstColumn(
        connection, Sql(QStringLiteral("SELECT c.MsgSerial FROM (%1) c WHERE EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w"
                                       " WHERE w.MsgSerial = c.MsgSerial) ORDER BY c.MsgSerial")
                            .arg(states::closableFtoQuery(payments))));
}

QString clerkName(const QString& loggedInUser)
{
    // The name is trimmed first and then cut to 20 characters, so leading spaces do not use up the
    // width.
    constexpr int clerknameWidth = 20;
    return loggedInUser.trimmed().left(clerknameWidth);
}

void closeFtos(SqlConnection& connection, const QStringList& serials, const Closing& closing, const QString& salt)
{
    requireTransaction(connection);
    if (serials.isEmpty())
        return;
    // In SQLite, IS NOT 1 also matches NULL, so unnumbered payments become 1 while rows already at
    // 1 are left untouched.
    const QString list = boundList(serials);
    // The posting numbers the payments it writes as it writes their
    // outcomes; only the others are left to number here.
    connection.execute(
        Sql(QStringLiteral("UPDATE dedaridiz.WorkerRecords SET Formno = 1 WHERE %1 AND Formno IS NOT 1").arg(serialsIn()),
            {list}));
    // The binds follow the placeholder order: Flag, then the date when one is given, then counter,
    // clerk and list. With no date, "%1" becomes the earliest-ProcessDate subquery and nothing is
    // bound for it.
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
    // Sealing comes after both updates, so the seal covers the values just written.
    sealFtos(connection, serials, salt);
}

void closeFtoKeepingValues(SqlConnection& connection, const QString& serial, const Closing& closing,
                           const QString& salt)
{
    requireTransaction(connection);
    // Throws before any update, leaving the FTO untouched.
    if (!closing.date)
        throw Error(QStringLiteral("A settlement by hand needs its processing date."));
    // Each update fills only a value that is still NULL, so whatever the FTO already holds is
    // kept. The payments are sealed right after numbering, and the header is sealed only after all
    // its columns are set.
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
    connection.execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived SET Flag = ?, RejectionReason = ''"
                                          " WHERE MsgSerial = ? AND %1")
                               .arg(states::ftoUnflagged()),
                           {states::processedFlag, serial}));
    connection.execute(seals::sealFtos(salt, QStringLiteral("MsgSerial = ?"), {serial}));
}

void closeFtosAsNumbered(SqlConnection& connection, const QStringList& serials, const Closing& closing,
                         const QString& salt)
{
    requireTransaction(connection);
    // The day comes from the payments, so a given date is refused before anything runs.
    if (closing.date)
        throw Error(QStringLiteral("FTOs closed as their payments were numbered take the day of those payments."));
    if (serials.isEmpty())
        return;
    const QString list = boundList(serials);
    // One payment gives both the form number and the day, the same on every run.
    const QString pick = QStringLiteral(
        "(SELECT %1 FROM dedaridiz.WorkerRecords p WHERE p.MsgSerial = FilesReceived.MsgSerial AND p.Formno IS NOT NULL"
        " ORDER BY p.ProcessDate IS NULL, substr(p.ProcessDate, 1, 10), p.Formno LIMIT 1)");
    connection.execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived SET cntrname = ?, clerkname = ?, Flag = ?,"
                                          " RejectionReason = '', Formno = %1, DateUpd = %2 WHERE %3")
                               .arg(pick.arg(QStringLiteral("p.Formno")),
                                    pick.arg(QStringLiteral("substr(p.ProcessDate, 1, 10) || ' 00:00:00'")), serialsIn()),
                           {closing.counter, closing.clerk.trimmed(), states::processedFlag, list}));
    // Runs after the header update, so every payment takes the Formno just chosen for its FTO.
    connection.execute(Sql(QStringLiteral("UPDATE dedaridiz.WorkerRecords SET Formno = (SELECT f.Formno FROM"
                                          " dedaridiz.FilesReceived f WHERE f.MsgSerial = WorkerRecords.MsgSerial)"
                                          " WHERE %1")
                               .arg(serialsIn()),
                           {list}));
    // Only headers that are not transmitted are sealed.
    connection.execute(
        seals::sealFtos(salt, QStringLiteral("%1 AND %2").arg(serialsIn(), states::ftoNotTransmitted()), {list}));
}

void closeFtoFillingMissing(SqlConnection& connection, const QString& serial, const Closing& closing,
                            const QString& salt)
{
    requireTransaction(connection);
    if (!closing.date)
        throw Error(QStringLiteral("An FTO closed on the day of its payments needs that day."));
    const QString date = sqlvalue::dateTime(*closing.date);
    // Headers with no date, or with the held-up marker as their date, get the date and the
    // processed flag, but no counter or clerk.
    connection.execute(Sql("UPDATE dedaridiz.FilesReceived SET DateUpd = ?, Flag = ?, RejectionReason = ''"
                           " WHERE MsgSerial = ? AND (DateUpd IS NULL OR DateUpd = ?)",
                           {date, states::processedFlag, serial, states::heldUpMarker}));
    // Headers still unflagged also get the counter and clerk. Only headers that now hold a date
    // are sealed.
    connection.execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived SET DateUpd = ?, Flag = ?, RejectionReason = '',"
                                          " cntrname = ?, clerkname = ? WHERE MsgSerial = ? AND %1")
                               .arg(states::ftoUnflagged()),
                           {date, states::processedFlag, closing.counter, closing.clerk.trimmed(), serial}));
    connection.execute(seals::sealFtos(salt, QStringLiteral("MsgSerial = ? AND DateUpd IS NOT NULL"), {serial}));
}

void flagProcessed(SqlConnection& connection, const QStringList& serials)
{
    requireTransaction(connection);
    if (serials.isEmpty())
        return;
    // Sets only the flag and clears the rejection reason: no date, number or seal.
    connection.execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived SET Flag = ?, RejectionReason = '' WHERE %1")
                               .arg(serialsIn()),
                           {states::processedFlag, boundList(serials)}));
}

void reopenTransmittedWithoutFlag(SqlConnection& connection)
{
    requireTransaction(connection);
    // No serial list is taken: every transmitted and unflagged header in the table loses
    // MsgSerial2 and gets the processed flag.
    connection.execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived SET MsgSerial2 = NULL, Flag = ?,"
                                          " RejectionReason = '' WHERE %1 AND %2")
                               .arg(states::ftoTransmitted(), states::ftoUnflagged()),
                           {states::processedFlag}));
}

void dateFromPayments(SqlConnection& connection, const QStringList& serials)
{
    requireTransaction(connection);
    if (serials.isEmpty())
        return;
    // An FTO with no payments gets a NULL DateUpd from the subquery.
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
    // WithOutcome limits sealing to payments that have an outcome. Otherwise every payment of the
    // listed FTOs is sealed.
    if (which == Payments::WithOutcome)
        where += QStringLiteral(" AND ") + states::paymentHasOutcome(tables::workerRecords().name);
    connection.execute(seals::sealPayments(salt, where, {boundList(serials)}));
}

void resealFtos(SqlConnection& connection, const QStringList& serials, const QString& salt)
{
    requireTransaction(connection);
    if (serials.isEmpty())
        return;
    // Reseals only headers that already carry a seal (UpdChk) and are not transmitted.
    connection.execute(seals::sealFtos(salt,
                                       QStringLiteral("%1 AND UpdChk IS NOT NULL AND %2")
                                           .arg(serialsIn(), states::ftoNotTransmitted(QStringLiteral("FilesReceived"))),
                                       {boundList(serials)}));
}

void sealClosedFtosDatedBefore(SqlConnection& connection, const QDateTime& before, const QString& salt)
{
    requireTransaction(connection);
    // Takes no list: every untransmitted header that is dated strictly before `before` and flagged
    // is sealed.
    connection.execute(seals::sealFtos(
        salt,
        QStringLiteral("%1 AND DateUpd IS NOT NULL AND DateUpd < ? AND Flag IS NOT NULL").arg(states::ftoNotTransmitted()),
        {sqlvalue::dateTime(before)}));
}

void sealNewOutcomesOfSealedFtos(SqlConnection& connection, const QString& salt)
{
    requireTransaction(connection);
    // Seals payments that have an outcome but no seal, and whose FTO is untransmitted, dated and
    // already sealed.
    connection.execute(seals::sealPayments(salt, QStringLiteral("%1 AND %2 AND MsgSerial IN"
                                                                " (SELECT f.MsgSerial FROM dedaridiz.FilesReceived f"
                                                                " WHERE %3 AND f.DateUpd IS NOT NULL"
                                                                " AND f.UpdChk IS NOT NULL)")
                                                     .arg(states::paymentHasOutcome(), states::paymentUnsealed(),
                                                          states::ftoNotTransmitted(QStringLiteral("f")))));
}

void recordSealOpenPaymentsTo(SqlConnection& connection, const QString& account, const QString& recordSalt)
{
    requireTransaction(connection);
    // The record seal goes to RcdChk with the record salt, on the open payments of one account.
    connection.execute(seals::recordSealPayments(QStringLiteral("RcdChk"), recordSalt,
                                                 QStringLiteral("WorkerAccount = ? AND ") + states::paymentOpen(),
                                                 {account}));
}

namespace {
// Headers of the row `f` (bare columns without one) not transmitted and
// carrying one of the FTO numbers bound as a list.
QString untransmittedNumbered(const QString& f = {})
{
    // json_each reads the bound list as a JSON array. Each value loses its trailing spaces before
    // it is compared with the keyed FTONumber.
    return states::ftoNotTransmitted(f) + QStringLiteral(" AND ")
        + textkey::key(f.isEmpty() ? QStringLiteral("FTONumber") : f + QStringLiteral(".FTONumber"))
        + QStringLiteral(" IN (SELECT rtrim(value, ' ') FROM json_each(?))");
}
} // namespace

void sealFtosNumbered(SqlConnection& connection, const QStringList& ftoNumbers, const QString& salt)
{
    requireTransaction(connection);
    if (ftoNumbers.isEmpty())
        return;
    connection.execute(seals::sealFtos(salt, untransmittedNumbered(), {boundList(ftoNumbers)}));
}

void sealPaymentsOfFtosNumbered(SqlConnection& connection, const QStringList& ftoNumbers, const QString& salt)
{
    requireTransaction(connection);
    if (ftoNumbers.isEmpty())
        return;
    // Payments are chosen through their headers, so only payments of untransmitted FTOs with a
    // listed number are sealed.
    connection.execute(seals::sealPayments(
        salt,
        QStringLiteral("MsgSerial IN (SELECT s.MsgSerial FROM dedaridiz.FilesReceived s WHERE %1)")
            .arg(untransmittedNumbered(QStringLiteral("s"))),
        {boundList(ftoNumbers)}));
}

int moveFtos(SqlConnection& connection, const QStringList& serials, Tray to)
{
    requireTransaction(connection);
    if (serials.isEmpty())
        return 0;
    const TrayTables target = tablesOf(to);
    // The source is the other tray: moving to Backup reads from the master tables, and moving to
    // Master reads from the backup tables.
    const TrayTables source = tablesOf(to == Tray::Master ? Tray::Backup : Tray::Master);
    const QString list = boundList(serials);
    // Both trays are copied using the master tables' column names, so the backup tables must have
    // the same columns.
    const QString headerColumns = tables::filesReceived().columnNames().join(QStringLiteral(", "));
    const QString paymentColumns = tables::workerRecords().columnNames().join(QStringLiteral(", "));
    // Rows are copied in rowid order. The returned count is what execute reports for the header
    // insert, not for the payments.
    const int moved = connection.execute(Sql(QStringLiteral("INSERT INTO dedaridiz.%1 (%2) SELECT %2 FROM dedaridiz.%3"
                                                            " WHERE %4 ORDER BY rowid")
                                                 .arg(target.headers, headerColumns, source.headers, serialsIn()),
                                             {list}));
    connection.execute(Sql(QStringLiteral("INSERT INTO dedaridiz.%1 (%2) SELECT %2 FROM dedaridiz.%3"
                                          " WHERE %4 ORDER BY rowid")
                               .arg(target.payments, paymentColumns, source.payments, serialsIn()),
                           {list}));
    // Payments are deleted before their headers, mirroring the insert order of headers first.
    connection.execute(Sql(QStringLiteral("DELETE FROM dedaridiz.%1 WHERE %2").arg(source.payments, serialsIn()), {list}));
    connection.execute(Sql(QStringLiteral("DELETE FROM dedaridiz.%1 WHERE %2").arg(source.headers, serialsIn()), {list}));
    return moved;
}

} // namespace corvalis::fto
