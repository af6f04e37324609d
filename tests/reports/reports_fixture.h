#pragma once

#include "db/fto_changes.h"
#include "db/seals.h"
#include "context/settings.h"
#include "db/states.h"
#include "platform/sql_values.h"
#include "platform/text_file.h"
#include "support/fixtures.h"
#include "support/fto_builders.h"
#include "support/golden.h"

#include <QDir>
#include <gtest/gtest.h>

namespace corvalis::test {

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

    QString addFto(const seed::FtoSpec& spec) { return builder.addFto(spec, {}); }

    // A payment of an FTO; the reference number doubles as the worker's name
    // unless one is given.
    void addPayment(const QString& serial, const QString& referenceNo, qint64 paise, const QVariant& flag = {},
                    seed::PaymentSpec p = {})
    {
        p.referenceNo = referenceNo;
        p.amountPaise = paise;
        p.flag = flag;
        builder.addPayment(serial, p);
    }

    // Closes an FTO as the processing does: flag, date, counter, clerk, form
    // numbers and both seals.
    void close(const QString& serial, const QString& day = stamp(2026, 12, 3))
    {
        Transaction transaction(db());
        fto::closeFtos(db(), {serial}, {states::counterKestal, QStringLiteral("ANITA"), sqlvalue::parseDateTime(day)},
                       salt());
        fto::sealPayments(db(), {serial}, salt(), fto::Payments::WithOutcome);
        transaction.commit();
    }

    void transmit(const QString& serial)
    {
        db().execute(Sql("UPDATE dedaridiz.FilesReceived SET MsgSerial2 = ? WHERE MsgSerial = ?",
                         {sqlvalue::newGuid(), serial}));
    }

    void sendToBackupTray(const QString& serial) { builder.sendToBackupTray(serial); }

    // The report shown last, by name, and that it was shown.
    void expectShown(const char* name)
    {
        ASSERT_FALSE(env.windows().reports.isEmpty());
        EXPECT_EQ(env.windows().reports.last(), file(name));
        EXPECT_EQ(context().reportFilePath, file(name));
    }

    // The report shown last is `name`, written empty: no heading, no totals.
    void expectShownEmpty(const char* name)
    {
        expectShown(name);
        QFile written(file(name));
        ASSERT_TRUE(written.exists());
        EXPECT_EQ(written.size(), 0);
    }

    ProgramFolderFixture env;
    // Headers as the spec gives them, payments of SO1 to one account.
    FtoBuilder builder{env.server(), env.context().setting(setting::sealSalt),
                       {.ftoNumber = {},
                        .tdate2 = {},
                        .workerName = QStringLiteral("Worker {ref}"),
                        .account = [](int, const QString&) { return QStringLiteral("3880000001"); },
                        .settledOn = stamp(2026, 12, 3)}};
};

} // namespace corvalis::test
