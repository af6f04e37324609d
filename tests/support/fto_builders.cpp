/*
 * Builds FTO files, payments and related rows on the seeded server for tests, then reads them
 * back. addFto numbers each file and fills what the spec leaves out from FtoDefaults. It passes
 * each payment through addPayment, which does the same per payment, and totals the header when the
 * spec gives no count or amount. The other members work on rows already added: they seal them,
 * move them to the back tables, stage credits, add account mappings, and read single tables or all
 * of them for comparison.
 */
#include "support/fto_builders.h"

#include "db/tables.h"
#include "support/seal_check.h"

namespace corvalis::test {

QStringList texts(const Row& row)
{
    QStringList out;
    for (const QVariant& v : row)
        out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    return out;
}

FtoBuilder::FtoBuilder(seed::ServerBuilder& server, QString sealSalt, FtoDefaults defaults)
    : server_(server), salt_(std::move(sealSalt)), defaults_(std::move(defaults))
{
}

QString FtoBuilder::addFto(seed::FtoSpec spec, const std::vector<Pay>& payments)
{
    // Counts FTOs across the builder: with a %1 in the default number, the third FTO fills it as
    // 000003, padded to six digits.
    const int n = ++ftoCount_;
    if (spec.ftoNumber.isEmpty() && !defaults_.ftoNumber.isEmpty())
        spec.ftoNumber = defaults_.ftoNumber.arg(n, 6, 10, QLatin1Char('0'));
    if (!spec.tdate.isValid())
        spec.tdate = defaults_.tdate;
    if (!spec.tdate2.isValid())
        spec.tdate2 = defaults_.tdate2;
    // The serial the server gives back ties each payment to this header.
    const QString serial = server_.addFto(spec);
    for (const Pay& p : payments) {
        seed::PaymentSpec payment;
        payment.referenceNo = p.reference;
        payment.workerName = p.name;
        payment.pocode = p.pocode;
        payment.workerAccount = p.account;
        payment.amountPaise = p.paise;
        payment.transDate = p.transDate;
        payment.flag = p.flag;
        payment.processDate = p.processDate;
        payment.rejectionReason = p.rejectionReason;
        payment.updateChk = p.updateChk;
        payment.formno = p.formno;
        addPayment(serial, payment);
    }
    // When either the count or the amount is missing, totalFto works out both, and a value given
    // in the spec is written back over its total. For example, a count of 5 with no amount keeps
    // the computed amount and NumberRecd 5. When both are given, no totalling is done.
    if (!spec.numberRecd || !spec.amountPaise) {
        server_.totalFto(serial);
        if (spec.numberRecd)
            db().execute(
                Sql("UPDATE dedaridiz.FilesReceived SET NumberRecd = ? WHERE MsgSerial = ?", {*spec.numberRecd, serial}));
        if (spec.amountPaise)
            db().execute(
                Sql("UPDATE dedaridiz.FilesReceived SET AmountRecd = ? WHERE MsgSerial = ?", {*spec.amountPaise, serial}));
    }
    return serial;
}

void FtoBuilder::addPayment(const QString& serial, seed::PaymentSpec payment)
{
    // Counts payments across all FTOs, so the seventh payment overall gets the reference REF00007.
    const int n = ++paymentCount_;
    payment.msgSerial = serial;
    if (payment.referenceNo.isEmpty())
        payment.referenceNo = QStringLiteral("REF%1").arg(n, 5, 10, QLatin1Char('0'));
    // Both placeholders are filled from the template: with Worker {n}, the seventh payment is
    // named Worker 7.
    if (payment.workerName.isEmpty())
        payment.workerName = QString(defaults_.workerName)
                                 .replace(QLatin1String("{n}"), QString::number(n))
                                 .replace(QLatin1String("{ref}"), payment.referenceNo);
    if (payment.pocode.isEmpty())
        payment.pocode = defaults_.pocode;
    if (payment.poname.isEmpty())
        payment.poname = defaults_.poname;
    // An account is made only when a default generator is set; otherwise it stays empty.
    if (payment.workerAccount.isEmpty() && defaults_.account)
        payment.workerAccount = defaults_.account(n, payment.referenceNo);
    if (payment.transDate.isEmpty())
        payment.transDate = defaults_.transDate;
    // A payment given a flag but no process date is dated settledOn.
    if (payment.flag.isValid() && !payment.processDate.isValid())
        payment.processDate = defaults_.settledOn;
    server_.addPayment(payment);
}

void FtoBuilder::seal(const QString& serial)
{
    sealcheck::write(db(), sealcheck::fto(), salt_, QStringLiteral("MsgSerial = ?"), {serial});
    // Only payments with a flag get a seal; the header row is sealed by MsgSerial alone.
    sealcheck::write(db(), sealcheck::payment(), salt_, QStringLiteral("MsgSerial = ? AND Flag IS NOT NULL"), {serial});
}

void FtoBuilder::sendToBackupTray(const QString& serial)
{
    // Column lists come from the table definitions, so the same list names both the target and the
    // selected columns.
    const QString headers = tables::filesReceived().columnNames().join(QStringLiteral(", "));
    const QString payments = tables::workerRecords().columnNames().join(QStringLiteral(", "));
    db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.FilesReceivedback (%1) SELECT %1 FROM"
                                    " dedaridiz.FilesReceived WHERE MsgSerial = ?")
                         .arg(headers),
                     {serial}));
    // ORDER BY rowid keeps the payments in their original order in the back table.
    db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.WorkerRecordsback (%1) SELECT %1 FROM"
                                    " dedaridiz.WorkerRecords WHERE MsgSerial = ? ORDER BY rowid")
                         .arg(payments),
                     {serial}));
    // Payments are deleted before their header.
    db().execute(Sql("DELETE FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?", {serial}));
    db().execute(Sql("DELETE FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {serial}));
}

void FtoBuilder::movePayment(const QString& reference, const QString& table)
{
    const QString payments = tables::workerRecords().columnNames().join(QStringLiteral(", "));
    // With an empty table name, the payment is only deleted, not copied.
    if (!table.isEmpty())
        db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.%1 (%2) SELECT %2 FROM dedaridiz.WorkerRecords"
                                        " WHERE ReferenceNo = ?")
                             .arg(table, payments),
                         {reference}));
    db().execute(Sql("DELETE FROM dedaridiz.WorkerRecords WHERE ReferenceNo = ?", {reference}));
}

void FtoBuilder::stageCredits(const QString& serial, const QString& preparedDate, const QString& status,
                              const QVariant& processedDate)
{
    // Copies each payment of the file as a credit with fixed account, CIF and SOL values. The FTO
    // number is sliced from its 18th character, and filenumber is always 1.
    db().execute(Sql("INSERT INTO dedaridiz.FinacleTransactions (MeridalNo, FinacleNumber, CIF_ID, Sol_ID, TransDate,"
                     " Msgserial, ReferenceNo, pocode, Amount, FTONumber, PreparedDate, Status, ProcessedDate,"
                     " Remarks, filenumber)"
                     " SELECT w.WorkerAccount, '1234567890', 'C1', '38812000', w.TransDate, w.MsgSerial,"
                     " w.ReferenceNo, w.pocode, w.Amount, substr(f.FTONumber, 18, 21), ?, ?, ?, NULL, 1"
                     " FROM dedaridiz.WorkerRecords w JOIN dedaridiz.FilesReceived f ON f.MsgSerial = w.MsgSerial"
                     " WHERE w.MsgSerial = ?",
                     {preparedDate, status, processedDate, serial}));
}

void FtoBuilder::addMapping(const QVariant& oldAccount, const QString& finacle, const QString& solId)
{
    // Fixed CIF, product and holder values; a null oldAccount is passed on as null.
    db().execute(Sql("INSERT INTO dedaridiz.Finaclemaster (Meridal_Account_Number, F_Meridal_Account_Number,"
                     " Finacle_Account_Number, CIF_ID, Product_Name, Product_Type, SOL_ID, HolderName)"
                     " VALUES (?, '', ?, 'C1', 'SB', 'SBA', ?, 'Holder')",
                     {oldAccount, finacle, solId}));
}

Row FtoBuilder::fto(const QString& serial, const QString& columns)
{
    // Yields an empty Row when no header has the serial.
    return db()
        .firstRow(Sql(QStringLiteral("SELECT %1 FROM dedaridiz.FilesReceived WHERE MsgSerial = ?").arg(columns), {serial}))
        .value_or(Row{});
}

std::vector<Row> FtoBuilder::payments(const QString& serial, const QString& columns)
{
    return db().rows(
        Sql(QStringLiteral("SELECT %1 FROM dedaridiz.WorkerRecords WHERE MsgSerial = ? ORDER BY rowid").arg(columns),
            {serial}));
}

bool FtoBuilder::ftoSealFresh(const QString& serial)
{
    // True only when exactly one fresh seal matches the serial.
    return sealcheck::count(db(), sealcheck::fto(), salt_, QStringLiteral("MsgSerial = ?"), {serial}).fresh == 1;
}

int FtoBuilder::freshPaymentSeals(const QString& serial)
{
    // Counts over all of the file's payments, flagged or not.
    return sealcheck::count(db(), sealcheck::payment(), salt_, QStringLiteral("MsgSerial = ?"), {serial}).fresh;
}

// Writes each table's name followed by its rows, in rowid order and joined with |, so any change
// to any of the six tables shows in a comparison.
QStringList FtoBuilder::snapshot()
{
    QStringList out;
    for (const char* table : {"FilesReceived", "WorkerRecords", "FilesReceivedback", "WorkerRecordsback",
                              "Finaclemaster", "FinacleTransactions"}) {
        out << QString::fromLatin1(table);
        for (const Row& row :
             db().rows(Sql(QStringLiteral("SELECT * FROM dedaridiz.%1 ORDER BY rowid").arg(QString::fromLatin1(table)))))
            out << texts(row).join(QLatin1Char('|'));
    }
    return out;
}

} // namespace corvalis::test
