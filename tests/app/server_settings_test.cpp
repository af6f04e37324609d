/*
 * Exercises ServerSettings: checking the typed fields, saving a server name and SA password, and
 * loading the stored name back. SetUp builds a server with Meridal, a head office and a sub
 * office, marks the head office as its own, and creates the money order tables and a DAV login.
 * With that in place, a save with the right password can finish its set-up. The save helper builds
 * a fresh ServerSettings on the shared context each time, so anything carried between saves lives
 * in the context and its local store. Answers queued on the prompter beforehand reply, in order,
 * to the questions a save asks.
 */
#include "app/server_settings.h"
#include "db/server_connection.h"
#include "db/tables.h"
#include "platform/server_catalog.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

using test::ProgramFolderFixture;

class ServerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& s = fx.server();
        s.createMeridal();
        s.addOffice({QStringLiteral("HO001"), QStringLiteral("Brenmoor HO"), QStringLiteral("560001"), QStringLiteral("H"),
                     QStringLiteral("POST")});
        s.addOffice({QStringLiteral("SO001"), QStringLiteral("Kestal SO"), QStringLiteral("560002"), QStringLiteral("S"),
                     QStringLiteral("so001db")});
        s.setOwnOffice(QStringLiteral("HO001"));
        s.createMoneyOrderTables();
        ServerCatalog(s.connection()).createLogin(QStringLiteral("DAV"), QStringLiteral("meridal"), HashCost::Minimum);
    }
    bool save(const QString& server, const QString& typedPassword)
    {
        ServerSettings settings(fx.context());
        return settings.save(server, typedPassword);
    }
    // Counts Poinfo rows whose Status is 'Y'. This is the mapping that a save clears only when
    // both of its questions are answered Yes.
    int mappedOffices()
    {
        return fx.context().connection().scalar(Sql("SELECT count(*) FROM dedaridiz.Poinfo WHERE Status = 'Y'")).toInt();
    }
    ProgramFolderFixture fx;
    // The password the fixture server accepts; tests type it padded, wrong or as is.
    const QString password = QString::fromLatin1(ProgramFolderFixture::saPassword);
};

TEST_F(ServerSettingsTest, ChecksTheServerNameFirstThenThePassword)
{
    ServerSettings settings(fx.context());
    // The server name is checked before the password, so with both blank only the server name
    // prompt appears.
    EXPECT_EQ(settings.checkFields(QString(), QString()), ServerSettings::Blank::ServerName);
    EXPECT_EQ(settings.checkFields(QStringLiteral("   "), QStringLiteral("x")), ServerSettings::Blank::ServerName);
    EXPECT_EQ(settings.checkFields(QStringLiteral("x"), QString()), ServerSettings::Blank::Password);
    // A password of blanks is typed: it connects as the empty password.
    EXPECT_EQ(settings.checkFields(QStringLiteral("x"), QStringLiteral("   ")), ServerSettings::Blank::None);
    // Three prompts for four calls: the call that passes both fields shows nothing.
    EXPECT_EQ(fx.prompter().texts(), (QStringList{QStringLiteral("Enter server name"), QStringLiteral("Enter server name"),
                                                  QStringLiteral("Enter SA password")}));
}

TEST_F(ServerSettingsTest, AWrongPasswordStoresNothing)
{
    // A refused login returns false and leaves the local store without any serinfo record.
    EXPECT_FALSE(save(QStringLiteral("HOSERVER"), QStringLiteral("wrong")));
    EXPECT_FALSE(fx.context().localStore().serinfo());
    EXPECT_EQ(fx.prompter().texts().last(), QStringLiteral("Server Name or Password is incorrect.Press any key to Continue..."));
}

// Until new settings have connected, been set up and been stored, the
// session keeps the server, password and connection that work: the next
// window reaches the server it reached before.
TEST_F(ServerSettingsTest, ASaveThatFailsKeepsTheSettingsThatWork)
{
    // A server that takes the password but lacks Meridal's login: the set-up
    // fails after the connection.
    seed::ServerBuilder other(fx.folder(), QStringLiteral("OTHER"), password, HashCost::Minimum);
    // OTHER accepts the SA password, but with DAV removed from its logins the set-up after
    // connecting fails with the invalid login message.
    other.createMeridal();
    other.createMoneyOrderTables();
    other.connection().execute(Sql("DELETE FROM main.logins WHERE name = 'DAV'"));

    // A single No answers the mapping deletion question, so this first save keeps whatever mapping
    // there is.
    fx.prompter().answer(MessageAnswer::No);
    // This save, to lower-case hoserver, establishes the working settings that every failing case
    // below must leave untouched.
    ASSERT_TRUE(save(QStringLiteral("hoserver"), password));
    struct Case {
        const char* name;
        const char* server;
        const char* password;
        QString message;
    };
    const QString advice = QStringLiteral(" Enter correct Servername and Password");
    const Case cases[] = {
        {"no such server", "NOWHERE", "x",
         QStringLiteral("SQL Server \"NOWHERE\" does not exist or access denied: there is no server of that name.")
             + advice},
        {"a wrong password", "hoserver", "wrong", QStringLiteral("Login failed for user 'sa'.") + advice},
        {"a server whose set-up fails", "OTHER", ProgramFolderFixture::saPassword,
         QStringLiteral("'DAV' is not a valid login or you do not have permission.") + advice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fx.prompter().clear();
        // Kept so the check below can show that a failed save does not swap out the session's
        // connection object.
        SqlConnection* working = fx.context().serverConnection.get();
        EXPECT_FALSE(save(QString::fromLatin1(c.server), QString::fromLatin1(c.password)));
        // Every failure shows its own cause with the advice appended, followed by the same closing
        // message.
        EXPECT_EQ(fx.prompter().texts(),
                  (QStringList{c.message, QStringLiteral("Server Name or Password is incorrect.Press any key to Continue...")}));
        EXPECT_EQ(fx.context().serverName, QStringLiteral("hoserver"));
        EXPECT_EQ(fx.context().saPassword, password);
        EXPECT_EQ(fx.context().typedSaPassword, password);
        EXPECT_EQ(fx.context().serverConnection.get(), working);
        EXPECT_EQ(fx.context().localStore().serinfo()->serverName, QStringLiteral("hoserver"));
        // The next window reconnects as it did before.
        ConnectServer(fx.context());
        EXPECT_EQ(fx.context().connection().server().name(), QStringLiteral("hoserver"));
    }
}

TEST_F(ServerSettingsTest, SaveStoresTrimmedSettingsAndKeepsTheMappingUnlessConfirmedTwice)
{
    // Blanks around both fields are trimmed before anything is stored. The padded password is
    // saved as the plain fixture password, and the name is kept in the case it was typed.
    fx.prompter().answer(MessageAnswer::No);
    ASSERT_TRUE(save(QStringLiteral("  hoserver "), QStringLiteral(" ") + password + QStringLiteral(" ")));
    EXPECT_EQ(fx.context().localStore().serinfo()->serverName, QStringLiteral("hoserver"));
    EXPECT_EQ(fx.context().saPassword, password);
    // Maps both offices, so the following saves have mapping data either to keep or to delete.
    fx.context().connection().execute(Sql("UPDATE dedaridiz.Poinfo SET Sol_id = '12345678', Status = 'Y'"));

    // Yes and then No: confirming only the first question leaves both offices mapped.
    fx.prompter().answer(MessageAnswer::Yes);
    fx.prompter().answer(MessageAnswer::No);
    ASSERT_TRUE(save(QStringLiteral("HOSERVER"), password));
    EXPECT_EQ(mappedOffices(), 2);

    fx.prompter().clear();
    // Two Yes answers clear the mapping. No row keeps Status 'Y', yet both Poinfo rows remain.
    fx.prompter().answer(MessageAnswer::Yes);
    fx.prompter().answer(MessageAnswer::Yes);
    ASSERT_TRUE(save(QStringLiteral("HOSERVER"), password));
    EXPECT_EQ(mappedOffices(), 0);
    EXPECT_EQ(fx.context().connection().scalar(Sql("SELECT count(*) FROM dedaridiz.Poinfo")).toInt(), 2);
    EXPECT_EQ(fx.prompter().texts().last(), QStringLiteral("Information Saved / Modified Sucessfully...."));
    const auto& last = fx.prompter().messages().back();
    EXPECT_EQ(last.title, QStringLiteral("Info Done"));
}

TEST_F(ServerSettingsTest, RepeatedReferencesDoNotKeepSaveFromStoringTheSettings)
{
    SqlConnection& admin = fx.server().connection();
    // The table is recreated with a key that leaves out ReferenceNo, so two rows may share REF-7
    // as long as their serials differ.
    admin.execute(Sql(tables::finacleTransactions()
                          .withKey({QStringLiteral("TransDate"), QStringLiteral("Msgserial"), QStringLiteral("pocode"),
                                    QStringLiteral("Amount")})
                          .createSql(tables::database)));
    for (const char* serial : {"A0000000-0000-0000-0000-000000000001", "A0000000-0000-0000-0000-000000000002"})
        admin.execute(Sql("INSERT INTO dedaridiz.FinacleTransactions (TransDate, Msgserial, ReferenceNo, pocode, Amount,"
                          " Status) VALUES ('11/12/2026', ?, 'REF-7', 'SO001', 100, 'P')",
                          {QString::fromLatin1(serial)}));
    fx.prompter().answer(MessageAnswer::No);

    EXPECT_TRUE(save(QStringLiteral("hoserver"), password));

    // The repeated reference is reported with its count ahead of the mapping question, and the
    // save still returns true and stores serinfo.
    ASSERT_EQ(fx.prompter().messages().size(), 2u);
    EXPECT_TRUE(fx.prompter().texts()[0].contains(QStringLiteral("REF-7 (2 times)")));
    EXPECT_EQ(fx.prompter().texts()[1], QStringLiteral("Delete already CBS offices Mapped data ?"));
    EXPECT_TRUE(fx.context().localStore().serinfo());
}

TEST_F(ServerSettingsTest, LoadShowsTheStoredNameUpperCasedButNeverThePassword)
{
    fx.prompter().answer(MessageAnswer::No);
    ASSERT_TRUE(save(QStringLiteral("hoserver"), password));
    // Clearing the password shows that load refills it from the store, even though load returns
    // only the name, in upper case.
    fx.context().saPassword.clear();
    ServerSettings settings(fx.context());
    EXPECT_EQ(settings.load(), QStringLiteral("HOSERVER"));
    EXPECT_EQ(fx.context().saPassword, password);
}

} // namespace
} // namespace corvalis
