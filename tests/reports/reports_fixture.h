#pragma once

#include "db/seals.h"
#include "db/settings.h"
#include "db/tables.h"
#include "platform/sql_values.h"
#include "platform/text_file.h"
#include "support/fixtures.h"
#include "support/golden.h"

#include <QDir>
#include <gtest/gtest.h>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace corvalis::test {

inline QDateTime on(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
inline QString stored(int y, int m, int d) { return sqlvalue::dateTime(QDate(y, m, d)); }

// The money-order tables and the tool's, an office list with one sub
// office, and the shared connection open as after a login. The clock reads
// 12/12/2026.
class ReportsTest : public ::testing::Test {
protected:
    ReportsTest()
    {
        auto& s = env.server();
        s.createMoneyOrderTables();
        s.createToolTables();
        db().execute(Sql("INSERT INTO dedaridiz.pos (pocode, poname, dbname, ob) VALUES ('SO1', 'Vidyanagar SO', 'so1', 1)"));
        env.connect();
    }

    AppContext& context() { return env.context(); }
    SqlConnection& db() { return env.server().connection(); }
    QString salt() { return context().setting(setting::sealSalt); }
    QString file(const char* name) { return env.path(QString::fromLatin1(name)); }
    QStringList messages() { return env.prompter().texts(); }

    QString addFto(const seed::FtoSpec& spec) { return env.server().addFto(spec); }

    // A payment of an FTO; the reference number doubles as the worker's name
    // unless one is given.
    void addPayment(const QString& serial, const QString& referenceNo, qint64 paise, const QVariant& flag = {},
                    seed::PaymentSpec p = {})
    {
        p.msgSerial = serial;
        p.referenceNo = referenceNo;
        if (p.workerName.isEmpty())
            p.workerName = QStringLiteral("Worker ") + referenceNo;
        if (p.pocode.isEmpty())
            p.pocode = QStringLiteral("SO1");
        if (p.poname.isEmpty())
            p.poname = QStringLiteral("Vidyanagar SO");
        if (p.workerAccount.isEmpty())
            p.workerAccount = QStringLiteral("3880000001");
        if (p.transDate.isEmpty())
            p.transDate = QStringLiteral("01/12/2026");
        p.amountPaise = paise;
        p.flag = flag;
        if (flag.isValid() && !p.processDate.isValid())
            p.processDate = stored(2026, 12, 3);
        env.server().addPayment(p);
    }

    // Closes an FTO as the processing does: flag, date, counter, clerk, form
    // number and both seals.
    void close(const QString& serial, const QString& day = stored(2026, 12, 3))
    {
        db().execute(Sql("UPDATE dedaridiz.FilesReceived SET Flag = 'P', DateUpd = ?, RejectionReason = '',"
                         " cntrname = 'Kestal', clerkname = 'ANITA', Formno = 1 WHERE MsgSerial = ?",
                         {day, serial}));
        db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET Formno = 1 WHERE MsgSerial = ? AND Flag IS NOT NULL",
                         {serial}));
        db().execute(seals::sealFtos(salt(), QStringLiteral("MsgSerial = ?"), {serial}));
        db().execute(seals::sealPayments(salt(), QStringLiteral("MsgSerial = ? AND Flag IS NOT NULL"), {serial}));
    }

    void transmit(const QString& serial)
    {
        db().execute(Sql("UPDATE dedaridiz.FilesReceived SET MsgSerial2 = ? WHERE MsgSerial = ?",
                         {sqlvalue::newGuid(), serial}));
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

    // The report shown last, by name, and that it was shown.
    void expectShown(const char* name)
    {
        ASSERT_FALSE(env.windows().reports.isEmpty());
        EXPECT_EQ(env.windows().reports.last(), file(name));
        EXPECT_EQ(context().reportFilePath, file(name));
    }

    ProgramFolderFixture env;
};

} // namespace corvalis::test
