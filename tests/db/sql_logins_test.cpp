/*
 * Tests CreateSqlLogins, which creates the login dazod, gives it and the existing login DAV users
 * and roles in tables::database, and relinks those users when their stored sids no longer match a
 * login. Site sets up the server as the server settings window finds it, and the tests then call
 * run once or more and inspect the result through ServerCatalog. Further tests cover each product
 * version branch, a login that already exists, two processes setting up at the same moment, and
 * each missing database or login.
 */
#include "db/sql_logins.h"

#include "context/app_context.h"
#include "db/tables.h"
#include "platform/errors.h"
#include "platform/server_catalog.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace corvalis {
namespace {

using test::ProgramFolderFixture;

QString text(const char* value) { return QString::fromUtf8(value); }

const QString db = tables::database;
const QString dazod = text("dazod");
const QString dav = text("DAV");

// A server with Meridal (its login DAV included) and the money-order tables,
// as the server settings window finds it.
class Site {
public:
    // The flags leave out the post or the dedaridiz database, so the missing-database cases can
    // see which check comes first.
    explicit Site(bool withPost = true, bool withDedaridiz = true)
    {
        if (withPost)
            fx.server().createMeridal();
        if (withDedaridiz)
            fx.server().createMoneyOrderTables();
        fx.context().serverName = QString::fromLatin1(ProgramFolderFixture::serverName);
        fx.context().typedSaPassword = QString::fromLatin1(ProgramFolderFixture::saPassword);
    }

    ServerCatalog catalog() { return ServerCatalog(fx.server().connection()); }
    // Minimum hashing cost keeps these tests fast; only the race test uses Interactive.
    void addMeridalLogin() { catalog().createLogin(dav, text("Meridal#1"), HashCost::Minimum); }
    void run() { CreateSqlLogins(fx.context(), HashCost::Minimum); }

    // The user's link is right when it holds the sid of the login of its name.
    bool linked(const QString& user)
    {
        const auto u = catalog().databaseUser(db, user);
        return u && !u->loginSid.isEmpty() && u->loginSid == catalog().loginSid(user);
    }

    ProgramFolderFixture fx;
};

// The cases show that "10" maps to 100, "9." to 90, "8." to 80 and "7." to 70. "11", "15", a
// single "9" and an empty version all fall back to 80.
TEST(SqlServerVersionBranch, FirstTwoCharactersOfTheProductVersionPickTheBranch)
{
    const struct {
        const char* version;
        int branch;
    } cases[] = {
        {"10.50.1600.1", 100}, {"10.0.1600.22", 100}, {"9.00.5000.00", 90}, {"8.00.2039", 80},
        {"7.00.623", 70},      {"11.0.2100.60", 80},  {"15.0.2000.5", 80},  {"9", 80},
        {"", 80},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sqlServerVersionBranch(text(c.version)), c.branch) << c.version;
}

// Runs each branch twice: first on a fresh site, then after the users' sids are overwritten, as a
// restore from another server leaves them.
TEST(CreateSqlLogins, EveryBranchEndsWithTheLoginTheUsersAndTheirRolesAndRelinksARestoredDatabase)
{
    for (const char* version : {"10.50.1600.1", "9.00.5000.00", "8.00.2039", "7.00.623", "11.0.2100.60"}) {
        SCOPED_TRACE(version);
        Site site;
        site.addMeridalLogin();
        site.catalog().setProductVersion(text(version));

        site.run();
        // Without a DazodLoginPassword setting, the new login ends up with this fixed password.
        EXPECT_TRUE(site.catalog().verifyLogin(dazod, text("T@58kvd93")));
        EXPECT_TRUE(site.linked(dazod));
        EXPECT_TRUE(site.linked(dav));
        EXPECT_EQ(site.catalog().roles(db, dazod), QStringList{text("db_owner")});
        EXPECT_EQ(site.catalog().roles(db, dav), (QStringList{text("db_datareader"), text("db_datawriter"),
                                                              text("db_ddladmin"), text("db_owner")}));
        // Compared in upper case, so the stored schema name may be in either case.
        EXPECT_EQ(site.catalog().databaseUser(db, dav)->defaultSchema.toUpper(), dav);

        // The database comes back from another server: its users point at
        // logins this server never had.
        site.fx.server().connection().execute(
            Sql("UPDATE main.database_users SET login_sid = 'FROM-ANOTHER-SERVER' WHERE database_name = ?", {db}));
        // The second run finds dazod already present; it must repair the links without creating
        // the login again.
        site.run();
        EXPECT_TRUE(site.linked(dazod));
        EXPECT_TRUE(site.linked(dav));
    }
}

TEST(CreateSqlLogins, AnExistingLoginIsNeverCreatedAgain)
{
    Site site;
    site.addMeridalLogin();
    // The stored setting gives the password for a newly created login.
    site.fx.context().localStore().setSetting(text("DazodLoginPassword"), text("Site#Pass9"));
    site.run();
    EXPECT_TRUE(site.catalog().verifyLogin(dazod, text("Site#Pass9")));
    const QString sid = site.catalog().loginSid(dazod);

    // Changing the setting afterwards must change neither the password nor the sid, because the
    // login already exists.
    site.fx.context().localStore().setSetting(text("DazodLoginPassword"), text("Other#Pass"));
    site.run();
    EXPECT_TRUE(site.catalog().verifyLogin(dazod, text("Site#Pass9")));
    EXPECT_FALSE(site.catalog().verifyLogin(dazod, text("Other#Pass")));
    EXPECT_EQ(site.catalog().loginSid(dazod), sid);
}

// Two copies started for the first time at once both find no login dazod;
// hashing its password takes long enough for each to look before the other
// adds it. The later one finds the login made and goes on.
TEST(CreateSqlLogins, TwoCopiesSettingUpAtOnceBothEndWithTheOneLogin)
{
    Site site;
    site.addMeridalLogin();
    ASSERT_FALSE(site.catalog().loginExists(dazod));
    // Each copy gets its own prompter and window host, so a message can be traced to the copy that
    // raised it; both copies share the fixture's folder, clock, locale and key file.
    test::ScriptedPrompter prompters[2];
    test::RecordingWindowHost windows[2];
    std::vector<std::unique_ptr<AppContext>> copies;
    for (int i = 0; i < 2; ++i) {
        copies.push_back(std::make_unique<AppContext>(site.fx.folder(), site.fx.clock(), prompters[i],
                                                      site.fx.locale(), windows[i], site.fx.context().keyFile));
        copies.back()->serverName = QString::fromLatin1(ProgramFolderFixture::serverName);
        copies.back()->typedSaPassword = QString::fromLatin1(ProgramFolderFixture::saPassword);
    }
    QString failures[2];
    {
        std::vector<std::thread> runs;
        for (int i = 0; i < 2; ++i)
            runs.emplace_back([&, i] {
                try {
                    // Interactive cost slows the hash enough that both threads check for dazod
                    // before either one creates it.
                    CreateSqlLogins(*copies[i], HashCost::Interactive);
                } catch (const Error& e) {
                    // Failures are recorded per copy rather than thrown, since an exception
                    // escaping a thread would call std::terminate.
                    failures[i] = e.description();
                } catch (const ProgramEnded&) {
                    failures[i] = QStringLiteral("the program ended");
                }
                // Each copy releases its connection and local store on its own thread once it is
                // done.
                copies[i]->setupConnection.reset();
                copies[i]->closeLocalStore();
            });
        for (std::thread& run : runs)
            run.join();
    }
    for (int i = 0; i < 2; ++i) {
        // Neither copy may fail or show a message: the copy that loses the race must accept the
        // login the other one made.
        EXPECT_TRUE(failures[i].isEmpty()) << i << ": " << failures[i].toStdString();
        EXPECT_TRUE(prompters[i].messages().empty()) << i;
    }
    EXPECT_TRUE(site.catalog().verifyLogin(dazod, text("T@58kvd93")));
    EXPECT_TRUE(site.linked(dazod));
    EXPECT_TRUE(site.linked(dav));
}

TEST(CreateSqlLogins, WithoutMeridalsLoginTheSetUpFailsToTheCallerAfterDazodIsDone)
{
    for (const char* version : {"10.50.1600.1", "9.00.5000.00", "8.00.2039"}) {
        SCOPED_TRACE(version);
        Site site;
        // With DAV removed, dazod is still set up first, and the failure reaches the caller as an
        // Error rather than ending the program.
        site.fx.server().connection().execute(Sql("DELETE FROM main.logins WHERE name = 'DAV'"));
        site.catalog().setProductVersion(text(version));
        EXPECT_THROW(site.run(), Error);
        EXPECT_FALSE(site.fx.context().quitRequested);
        EXPECT_TRUE(site.linked(dazod));
        EXPECT_FALSE(site.catalog().databaseUser(db, dav).has_value());
    }
}

TEST(CreateSqlLogins, AMissingDatabaseEndsTheProgram)
{
    const struct {
        const char* name;
        bool withPost;
        bool withDedaridiz;
        // loginCreated shows the order of the checks: without post no login is made, while without
        // dedaridiz the login already exists when the program ends.
        bool loginCreated;
    } cases[] = {
        {"no Meridal database post", false, true, false},
        {"no dedaridiz", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Site site(c.withPost, c.withDedaridiz);
        EXPECT_THROW(site.run(), ProgramEnded);
        EXPECT_TRUE(site.fx.context().quitRequested);
        ASSERT_EQ(site.fx.prompter().messages().size(), 1u);
        EXPECT_EQ(site.fx.prompter().messages().front().title, text("Meridal - Utility"));
        EXPECT_EQ(site.fx.prompter().messages().front().icon, MessageIcon::Critical);
        EXPECT_EQ(site.catalog().loginExists(dazod), c.loginCreated);
    }
}

} // namespace
} // namespace corvalis
