#include "support/fto_builders.h"

#include "db/fto_changes.h"
#include "db/seals.h"
#include "db/tables.h"

namespace corvalis::test {

QStringList texts(const Row& row)
{
    QStringList out;
    for (const QVariant& v : row)
        out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    return out;
}

FtoBuilder::FtoBuilder(seed::ServerBuilder& server, QString sealSalt) : server_(server), salt_(std::move(sealSalt)) {}

QString FtoBuilder::addFto(seed::FtoSpec spec, const std::vector<Pay>& payments)
{
    const int n = ++ftoCount_;
    if (spec.ftoNumber.isEmpty())
        spec.ftoNumber = QStringLiteral("GJ3806001_011226FTO_%1").arg(n, 6, 10, QLatin1Char('0'));
    if (!spec.tdate2.isValid())
        spec.tdate2 = at(2026, 12, 1);
    const bool counted = spec.numberRecd.has_value();
    const bool summed = spec.amountPaise.has_value();
    const QString serial = server_.addFto(spec);
    for (const Pay& p : payments) {
        seed::PaymentSpec payment;
        payment.msgSerial = serial;
        payment.referenceNo = QStringLiteral("REF%1").arg(++paymentCount_, 5, 10, QLatin1Char('0'));
        payment.workerName = QStringLiteral("Worker %1").arg(paymentCount_);
        payment.pocode = QStringLiteral("SO1");
        payment.poname = QStringLiteral("Vidyanagar SO");
        payment.workerAccount = QStringLiteral("3880%1").arg(paymentCount_, 6, 10, QLatin1Char('0'));
        payment.amountPaise = p.paise;
        payment.transDate = QStringLiteral("01/12/2026");
        payment.flag = p.flag;
        payment.processDate = p.processDate;
        payment.updateChk = p.updateChk;
        payment.formno = p.formno;
        server_.addPayment(payment);
    }
    if (!counted || !summed) {
        const auto numberRecd = spec.numberRecd;
        const auto amount = spec.amountPaise;
        server_.totalFto(serial);
        if (counted)
            db().execute(
                Sql("UPDATE dedaridiz.FilesReceived SET NumberRecd = ? WHERE MsgSerial = ?", {*numberRecd, serial}));
        if (summed)
            db().execute(Sql("UPDATE dedaridiz.FilesReceived SET AmountRecd = ? WHERE MsgSerial = ?", {*amount, serial}));
    }
    return serial;
}

void FtoBuilder::seal(const QString& serial)
{
    Transaction transaction(db());
    fto::sealFtos(db(), {serial}, salt_);
    fto::sealPayments(db(), {serial}, salt_, fto::Payments::WithOutcome);
    transaction.commit();
}

void FtoBuilder::sendToBackupTray(const QString& serial)
{
    const QString headers = tables::filesReceived().columnNames().join(QStringLiteral(", "));
    const QString payments = tables::workerRecords().columnNames().join(QStringLiteral(", "));
    db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.FilesReceivedback (%1) SELECT %1 FROM"
                                    " dedaridiz.FilesReceived WHERE MsgSerial = ?")
                         .arg(headers),
                     {serial}));
    db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.WorkerRecordsback (%1) SELECT %1 FROM"
                                    " dedaridiz.WorkerRecords WHERE MsgSerial = ? ORDER BY rowid")
                         .arg(payments),
                     {serial}));
    db().execute(Sql("DELETE FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?", {serial}));
    db().execute(Sql("DELETE FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {serial}));
}

void FtoBuilder::stageCredits(const QString& serial, const QString& preparedDate, const QString& status,
                              const QVariant& processedDate)
{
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
    db().execute(Sql("INSERT INTO dedaridiz.Finaclemaster (Meridal_Account_Number, F_Meridal_Account_Number,"
                     " Finacle_Account_Number, CIF_ID, Product_Name, Product_Type, SOL_ID, HolderName)"
                     " VALUES (?, '', ?, 'C1', 'SB', 'SBA', ?, 'Holder')",
                     {oldAccount, finacle, solId}));
}

Row FtoBuilder::fto(const QString& serial, const QString& columns)
{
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
    return db()
        .scalar(Sql(QStringLiteral("SELECT UpdChk IS NOT NULL AND UpdChk = %1 FROM dedaridiz.FilesReceived"
                                   " WHERE MsgSerial = ?")
                        .arg(seals::ftoSealExpression()),
                    {salt_, serial}))
        .toBool();
}

int FtoBuilder::freshPaymentSeals(const QString& serial)
{
    return db()
        .scalar(Sql(QStringLiteral("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?"
                                   " AND UpdateChk IS NOT NULL AND UpdateChk = %1")
                        .arg(seals::workerSealExpression()),
                    {serial, salt_}))
        .toInt();
}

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
