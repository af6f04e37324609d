#pragma once

#include "db/menu_state.h"
#include "db/seals.h"
#include "db/settings.h"
#include "db/tables.h"
#include "platform/server_catalog.h"
#include "platform/sql_values.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

QT_BEGIN_NAMESPACE
// Shows texts as texts in the tests' failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace corvalis::test {

inline QDateTime at(int y, int m, int d, int hh = 0, int mm = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm));
}
inline QString stamp(int y, int m, int d, int hh = 0, int mm = 0) { return sqlvalue::dateTime(at(y, m, d, hh, mm)); }

// Values as text, a null as "<null>", so that rows compare whatever types
// the driver hands back.
inline QStringList texts(const Row& row)
{
    QStringList out;
    for (const QVariant& v : row)
        out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    return out;
}

// One payment of a seeded FTO; the rest of the row is filled in.
struct Pay {
    QVariant flag;
    QVariant processDate;
    QVariant updateChk;
    QVariant formno;
    qint64 paise = 10000;
};

// A head office with one sub office, Meridal's day begun today, dedaridiz
// with the money-order tables and the tool's tables up to date (flag 3),
// and Meridal's login DAV on the server. The clock reads 12/12/2026 10:30.
class StartupTest : public ::testing::Test {
protected:
    StartupTest()
    {
        auto& s = env.server();
        s.createMeridal();
        s.addOffice({QStringLiteral("HO1"), QStringLiteral("Anand HO"), QStringLiteral("388001"), QStringLiteral("H"),
                     QStringLiteral("POST")});
        s.addOffice({QStringLiteral("SO1"), QStringLiteral("Vidyanagar SO"), QStringLiteral("388120"),
                     QStringLiteral("S"), QStringLiteral("so1")});
        s.setOwnOffice(QStringLiteral("HO1"));
        s.setWorkingDay(at(2026, 12, 12));
        s.createMoneyOrderTables();
        s.createToolTables();
        db().execute(Sql("INSERT INTO dedaridiz.Environment (Poname, Pocode, Computername, ovrapath, pocode1, flag)"
                         " VALUES ('Anand HO', 388001, '', '', 'HO1', 3)"));
        ServerCatalog(db()).createLogin(QStringLiteral("DAV"), QStringLiteral("dav pass"), HashCost::Minimum);
        ServerCatalog(db()).createLogin(QStringLiteral("dazod"), QStringLiteral("T@58kvd93"), HashCost::Minimum);
        AppContext& c = env.context();
        c.serverName = QString::fromLatin1(ProgramFolderFixture::serverName);
        c.saPassword = QString::fromLatin1(ProgramFolderFixture::saPassword);
        c.typedSaPassword = c.saPassword;
        c.loggedInUser = QStringLiteral(" Ravi Kumar ");
    }

    AppContext& context() { return env.context(); }
    // The seeder's own connection: what the tests look at and set up.
    SqlConnection& db() { return env.server().connection(); }

    QString salt() { return context().setting(setting::sealSalt); }

    // An FTO with its payments; NumberRecd and AmountRecd count them unless
    // the spec gives them.
    QString addFto(seed::FtoSpec spec, const std::vector<Pay>& payments)
    {
        const int n = ++ftoCount_;
        if (spec.ftoNumber.isEmpty())
            spec.ftoNumber = QStringLiteral("GJ3806001_011226FTO_%1").arg(n, 6, 10, QLatin1Char('0'));
        if (!spec.tdate2.isValid())
            spec.tdate2 = at(2026, 12, 1);
        const bool counted = spec.numberRecd.has_value();
        const bool summed = spec.amountPaise.has_value();
        const QString serial = env.server().addFto(spec);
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
            env.server().addPayment(payment);
        }
        if (!counted || !summed) {
            const auto numberRecd = spec.numberRecd;
            const auto amount = spec.amountPaise;
            env.server().totalFto(serial);
            if (counted)
                db().execute(Sql("UPDATE dedaridiz.FilesReceived SET NumberRecd = ? WHERE MsgSerial = ?",
                                 {*numberRecd, serial}));
            if (summed)
                db().execute(Sql("UPDATE dedaridiz.FilesReceived SET AmountRecd = ? WHERE MsgSerial = ?",
                                 {*amount, serial}));
        }
        return serial;
    }

    // Writes the seals a closing would have written, on the FTO and on its
    // payments that have an outcome.
    void seal(const QString& serial)
    {
        db().execute(seals::sealFtos(salt(), QStringLiteral("MsgSerial = ?"), {serial}));
        db().execute(seals::sealPayments(salt(), QStringLiteral("MsgSerial = ? AND Flag IS NOT NULL"), {serial}));
    }

    // Moves an FTO, header and payments, into the backup tray.
    void sendToBackupTray(const QString& serial)
    {
        const QString headers = tables::filesReceived().columnNames().join(QStringLiteral(", "));
        const QString payments = tables::workerRecords().columnNames().join(QStringLiteral(", "));
        db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.FilesReceivedback (%1) SELECT %1 FROM"
                                        " dedaridiz.FilesReceived WHERE MsgSerial = ?")
                             .arg(headers),
                         {serial}));
        db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.WorkerRecordsback (%1) SELECT %1 FROM"
                                        " dedaridiz.WorkerRecords WHERE MsgSerial = ?")
                             .arg(payments),
                         {serial}));
        db().execute(Sql("DELETE FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?", {serial}));
        db().execute(Sql("DELETE FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {serial}));
    }

    // One credit of FinacleTransactions for each payment of the FTO.
    void stageCredits(const QString& serial, const QString& preparedDate, const QString& status,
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

    void addMapping(const QVariant& oldAccount, const QString& finacle, const QString& solId)
    {
        db().execute(Sql("INSERT INTO dedaridiz.Finaclemaster (Meridal_Account_Number, F_Meridal_Account_Number,"
                         " Finacle_Account_Number, CIF_ID, Product_Name, Product_Type, SOL_ID, HolderName)"
                         " VALUES (?, '', ?, 'C1', 'SB', 'SBA', ?, 'Holder')",
                         {oldAccount, finacle, solId}));
    }

    // Named columns of one FTO, or of its payments in stored order.
    Row fto(const QString& serial, const QString& columns)
    {
        return db().firstRow(Sql(QStringLiteral("SELECT %1 FROM dedaridiz.FilesReceived WHERE MsgSerial = ?").arg(columns),
                                 {serial}))
            .value_or(Row{});
    }
    std::vector<Row> payments(const QString& serial, const QString& columns)
    {
        return db().rows(Sql(QStringLiteral("SELECT %1 FROM dedaridiz.WorkerRecords WHERE MsgSerial = ? ORDER BY rowid")
                                 .arg(columns),
                             {serial}));
    }

    // Whether the stored seals are the ones the closed values give.
    bool ftoSealFresh(const QString& serial)
    {
        return db().scalar(Sql(QStringLiteral("SELECT UpdChk IS NOT NULL AND UpdChk = %1 FROM dedaridiz.FilesReceived"
                                              " WHERE MsgSerial = ?")
                                   .arg(seals::ftoSealExpression()),
                               {salt(), serial}))
            .toBool();
    }
    int freshPaymentSeals(const QString& serial)
    {
        return db().scalar(Sql(QStringLiteral("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?"
                                              " AND UpdateChk IS NOT NULL AND UpdateChk = %1")
                                   .arg(seals::workerSealExpression()),
                               {serial, salt()}))
            .toInt();
    }

    // Every row of the tables the repairs touch, for "nothing changed".
    QStringList snapshot()
    {
        QStringList out;
        for (const char* table : {"FilesReceived", "WorkerRecords", "FilesReceivedback", "WorkerRecordsback",
                                  "Finaclemaster", "FinacleTransactions"}) {
            out << QString::fromLatin1(table);
            for (const Row& row : db().rows(Sql(QStringLiteral("SELECT * FROM dedaridiz.%1 ORDER BY rowid")
                                                    .arg(QString::fromLatin1(table)))))
                out << texts(row).join(QLatin1Char('|'));
        }
        return out;
    }

    // FTOs in every state a working site holds between two days' work.
    struct Consistent {
        QString pending, extracted, partly, processed, transmitted, parked;
    };
    Consistent seedConsistentData()
    {
        Consistent s;
        const QString today = stamp(2026, 12, 12);
        const QString yesterday = stamp(2026, 12, 11);
        s.pending = addFto({}, {{}, {}});
        s.extracted = addFto({.dateUpd = today}, {{}, {}});
        stageCredits(s.extracted, today, QStringLiteral("E"), QVariant());
        // Posted from Finacle; the payment of the office without a SOL ID is
        // still open for Meridal.
        s.partly = addFto({.dateUpd = yesterday}, {{QStringLiteral("P"), yesterday}, {}});
        seal(s.partly);
        db().execute(Sql("UPDATE dedaridiz.FilesReceived SET UpdChk = NULL WHERE MsgSerial = ?", {s.partly}));
        stageCredits(s.partly, yesterday, QStringLiteral("P"), yesterday);
        const auto closed = [&](const QVariant& msgSerial2) {
            const QString serial = addFto({.dateUpd = yesterday, .msgSerial2 = msgSerial2, .flag = QStringLiteral("P"),
                                           .rejectionReason = QStringLiteral(""), .cntrname = QStringLiteral("Kestal"),
                                           .clerkname = QStringLiteral("Ravi Kumar"), .formno = 1},
                                          {{QStringLiteral("P"), yesterday, QVariant(), 1},
                                           {QStringLiteral("I"), yesterday, QVariant(), 1}});
            seal(serial);
            stageCredits(serial, yesterday, QStringLiteral("P"), yesterday);
            return serial;
        };
        s.processed = closed(QVariant());
        s.transmitted = closed(sqlvalue::newGuid());
        s.parked = addFto({}, {{}, {}});
        sendToBackupTray(s.parked);
        addMapping(QStringLiteral("3880000001"), QStringLiteral("1000000001"), QStringLiteral("38812000"));
        return s;
    }

    QString reportText(const QString& fileName)
    {
        QFile file(env.path(fileName));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }
    bool reportExists(const QString& fileName) { return QFile::exists(env.path(fileName)); }

    ProgramFolderFixture env;
    MenuState menu;

private:
    int ftoCount_ = 0;
    int paymentCount_ = 0;
};

} // namespace corvalis::test
