#pragma once

#include "db/server_connection.h"
#include "context/settings.h"
#include "db/tables.h"
#include "platform/server_catalog.h"
#include "platform/sql_values.h"
#include "support/fixtures.h"
#include "support/fto_builders.h"
#include "trays/tray_rows.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <vector>

namespace corvalis::test {

inline QString trayStamp(int y, int m, int d) { return sqlvalue::dateTime(QDate(y, m, d)); }

// Values as text, a null as "<null>".
inline QStringList rowTexts(const Row& row) { return texts(row); }

// One payment of an FTO made by a test; the rest of the row is filled in.
struct TrayPay {
    QString reference;
    qint64 paise = 10000;
    QVariant flag;
    QVariant processDate;
    QVariant rejectionReason;
    QString transDate = QStringLiteral("05/03/2016");
    QString account;
};

// A head office with Meridal, dedaridiz with the money-order tables and the
// tool's tables, the server settings stored, the clerk logged in and the
// shared connection open. The clock reads 12/12/2026 10:30; the computer is
// "hoserver", the stored server "HOSERVER".
class TraysTest : public ::testing::Test {
protected:
    TraysTest()
    {
        auto& s = env.server();
        s.createMeridal();
        s.addOffice({QStringLiteral("HO1"), QStringLiteral("Anand HO"), QStringLiteral("388001"), QStringLiteral("H"),
                     QStringLiteral("POST")});
        s.setOwnOffice(QStringLiteral("HO1"));
        s.setWorkingDay(QDateTime(QDate(2026, 12, 12), QTime(0, 0)));
        s.createMoneyOrderTables();
        s.createToolTables();
        db().execute(Sql("INSERT INTO dedaridiz.Environment (Poname, Pocode, Computername, ovrapath, pocode1, flag)"
                         " VALUES ('Anand HO', 388001, '', '', 'HO1', 3)"));
        ServerCatalog(db()).createLogin(QStringLiteral("DAV"), QStringLiteral("dav pass"), HashCost::Minimum);
        ServerCatalog(db()).createLogin(QStringLiteral("dazod"), QStringLiteral("T@58kvd93"), HashCost::Minimum);
        AppContext& c = env.context();
        storeSettings(c, QString::fromLatin1(ProgramFolderFixture::serverName),
                      QString::fromLatin1(ProgramFolderFixture::saPassword));
        c.loggedInUser = QStringLiteral("  Ramakrishnan Venkat ");
        env.connect();
    }

    AppContext& context() { return env.context(); }
    ScriptedPrompter& prompter() { return env.prompter(); }
    SqlConnection& db() { return env.server().connection(); }

    // An FTO in FilesReceived with its payments in WorkerRecords.
    QString addFto(seed::FtoSpec spec, const std::vector<TrayPay>& pays = {})
    {
        std::vector<Pay> payments;
        for (const TrayPay& p : pays)
            payments.push_back({.flag = p.flag, .processDate = p.processDate, .paise = p.paise, .reference = p.reference,
                                .account = p.account, .transDate = p.transDate, .rejectionReason = p.rejectionReason});
        return builder.addFto(spec, payments);
    }

    // A transmitted, processed FTO as the XML window offers it.
    QString addTransmitted(const QString& ftoNumber, const std::vector<TrayPay>& pays,
                           const QString& dateUpd = trayStamp(2016, 3, 7))
    {
        seed::FtoSpec spec;
        spec.ftoNumber = ftoNumber;
        spec.msgSerial2 = sqlvalue::newGuid();
        spec.flag = QStringLiteral("P");
        spec.dateUpd = dateUpd;
        spec.formno = 1;
        spec.cntrname = QStringLiteral("Kestal");
        return addFto(spec, pays);
    }

    // Moves an FTO, header and payments, from the master tray into `header`
    // and `payment` tables (the archive or the backup tray).
    void moveTo(const QString& serial, const QString& header, const QString& payment)
    {
        db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.%1 SELECT * FROM dedaridiz.FilesReceived WHERE MsgSerial = ?")
                             .arg(header),
                         {serial}));
        db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.%1 SELECT * FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?")
                             .arg(payment),
                         {serial}));
        db().execute(Sql("DELETE FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?", {serial}));
        db().execute(Sql("DELETE FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {serial}));
    }
    void archive(const QString& serial)
    {
        moveTo(serial, QStringLiteral("FilesReceived_archive"), QStringLiteral("WorkerRecords_archive"));
    }

    std::vector<Row> rows(const QString& sql, const QVariantList& binds = {}) { return db().rows(Sql(sql, binds)); }
    int count(const QString& table)
    {
        return db().scalar(Sql(QStringLiteral("SELECT count(*) FROM dedaridiz.%1").arg(table))).toInt();
    }

    // Every row of the tables, for "nothing changed".
    QStringList snapshot(const QStringList& tableNames)
    {
        QStringList out;
        for (const QString& table : tableNames) {
            out << table;
            for (const Row& row : db().rows(Sql(QStringLiteral("SELECT * FROM dedaridiz.%1 ORDER BY rowid").arg(table))))
                out << rowTexts(row).join(QLatin1Char('|'));
        }
        return out;
    }

    QStringList folderFiles() { return QDir(env.folder()).entryList(QDir::Files, QDir::Name); }

    static QStringList ftoNumbers(const trays::TrayRows& rows)
    {
        QStringList out;
        for (const trays::TrayRow& row : rows)
            out << row.ftoNumber;
        return out;
    }

    ProgramFolderFixture env;

private:
    // The values the golden manual-payment file was written from: FTOs received on
    // 01/03/2016, payments of 05/03/2016 whose account repeats the digits of
    // their reference.
    FtoBuilder builder{env.server(), env.context().setting(setting::sealSalt),
                       {.ftoNumber = {},
                        .tdate = QDateTime(QDate(2016, 3, 1), QTime(9, 15)),
                        .tdate2 = {},
                        .transDate = QStringLiteral("05/03/2016"),
                        .workerName = QStringLiteral("Worker"),
                        .account = [](int, const QString& reference) {
                            QString digits = reference;
                            digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
                            return QStringLiteral("388%1").arg(digits.toLongLong(), 9, 10, QLatin1Char('0'));
                        }}};
};

} // namespace corvalis::test
