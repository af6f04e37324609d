/*
 * Tests three ways of reaching the server, using a fixture that supplies a server, a context and a
 * recording prompter. ConnectServer reports a failure as one critical message under the utility
 * title, sets quitRequested and throws ProgramEnded. reconnectFromStoredSettings trims the stored
 * server name and lets Error reach its caller without a message or a quit. ConnectSQL trims the
 * typed name and password and ends the program, naming the database, when the server lacks it.
 */
#include "db/server_connection.h"
#include "platform/errors.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

using test::ProgramFolderFixture;

// The password the fixture's server accepts for sa; the tests use "wrong" to force a login
// failure.
const QString saPassword = QString::fromLatin1(ProgramFolderFixture::saPassword);

TEST(ConnectServer, AFailureIsShownUnderTheUtilityTitleAndEndsTheProgram)
{
    ProgramFolderFixture fx;
    fx.context().serverName = QStringLiteral("HOSERVER");
    fx.context().saPassword = QStringLiteral("wrong");
    EXPECT_THROW(ConnectServer(fx.context()), ProgramEnded);
    EXPECT_TRUE(fx.context().quitRequested);
    ASSERT_EQ(fx.prompter().messages().size(), 1u);
    const Message& m = fx.prompter().messages().front();
    EXPECT_EQ(m.text, QStringLiteral("Login failed for user 'sa'."));
    EXPECT_EQ(m.title, QStringLiteral("Meridal - Utility"));
    EXPECT_EQ(m.icon, MessageIcon::Critical);
    // The failed attempt leaves no half-open connection in the context.
    EXPECT_FALSE(fx.context().serverConnection);
}

TEST(InlineReconnect, UsesTheStoredServerNameTrimmedAndLeavesFailuresToTheCaller)
{
    ProgramFolderFixture fx;
    // The stored name is padded on both sides; the connection succeeds only because it is trimmed
    // before use.
    fx.context().localStore().saveSerinfo({QStringLiteral("  hoserver  "), QString(), QString()});
    fx.context().saPassword = saPassword;
    reconnectFromStoredSettings(fx.context());
    EXPECT_TRUE(fx.context().serverConnection);

    fx.context().saPassword = QStringLiteral("wrong");
    EXPECT_THROW(reconnectFromStoredSettings(fx.context()), Error);
    EXPECT_FALSE(fx.context().quitRequested);
    EXPECT_TRUE(fx.prompter().messages().empty());
}

TEST(ConnectSql, OpensOnlyADatabaseTheServerHas)
{
    ProgramFolderFixture fx;
    fx.server().createMeridal();
    fx.context().serverName = QStringLiteral(" HOSERVER ");
    // The typed password is padded too, so ConnectSQL must trim it before it logs in.
    fx.context().typedSaPassword = QStringLiteral(" ") + saPassword + QStringLiteral(" ");
    ConnectSQL(fx.context(), QStringLiteral("POST"));
    EXPECT_TRUE(fx.context().setupConnection);
    // The first database opened; this one is absent because the fixture created only the Meridal
    // databases.
    EXPECT_THROW(ConnectSQL(fx.context(), QStringLiteral("DEDARIDIZ")), ProgramEnded);
    ASSERT_EQ(fx.prompter().messages().size(), 1u);
    EXPECT_TRUE(fx.prompter().messages().front().text.contains(QStringLiteral("DEDARIDIZ")));
}

} // namespace
} // namespace corvalis
