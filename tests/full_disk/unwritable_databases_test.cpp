// A server database this user may only read, or a server folder that takes
// no new file (where SQLite keeps a database's journal): the start-up and
// the server settings window name the file or the folder and what is wrong
// with it, without a statement and without sending the clerk to the server
// name and password.

#include "full_disk/disk_faults.h"

#include "app/server_settings.h"
#include "app/startup_fixture.h"
#include "app/startup_sequence.h"
#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

const QString P = QStringLiteral("P");
const QString yesterday = QStringLiteral("2026-12-11 00:00:00");

class UnwritableServer : public test::StartupTest {
protected:
    QString databaseFile(const char* database)
    {
        return QFileInfo(env.server().server().databaseFile(QString::fromLatin1(database))).canonicalFilePath();
    }
    QString serverFolder() { return QFileInfo(env.server().server().path()).canonicalFilePath(); }
    QString readOnlyMessage(const char* database)
    {
        return QStringLiteral("The database file %1 cannot be written: this user may only read it.")
            .arg(QDir::toNativeSeparators(databaseFile(database)));
    }
    QString closedFolderMessage()
    {
        return QStringLiteral("The databases in the folder %1 cannot be written: this user may not create files"
                              " there, where each database keeps its journal.")
            .arg(QDir::toNativeSeparators(ServerFolder::find(env.folder(), QStringLiteral("hoserver"))->path()));
    }
    bool closed(const QString& serial) { return fto(serial, QStringLiteral("Flag")).value(0).toString() == P; }
};

TEST_F(UnwritableServer, TheStartUpNamesADatabaseFileThisUserMayOnlyRead)
{
    const QString complete = addFto({}, {{P, yesterday}, {P, yesterday}});
    {
        test::disk::ReadOnlyFile readOnly(databaseFile("dedaridiz"));
        EXPECT_NO_THROW(runStartup(context(), menu));
    }
    ASSERT_EQ(env.prompter().messages().size(), 1u);
    const Message& m = env.prompter().messages().front();
    EXPECT_EQ(m.text, readOnlyMessage("dedaridiz"));
    EXPECT_EQ(m.title, QStringLiteral("Meridal - Utility"));
    EXPECT_EQ(m.icon, MessageIcon::Critical);
    // The start-up's error path goes on as it does for any error.
    EXPECT_EQ(env.windows().serverSettingsShown, 1);
    EXPECT_FALSE(closed(complete));
}

TEST_F(UnwritableServer, TheStartUpNamesAServerFolderThatTakesNoJournal)
{
    const QString complete = addFto({}, {{P, yesterday}, {P, yesterday}});
    {
        test::disk::ClosedFolder closedFolder(serverFolder());
        EXPECT_THROW(runStartup(context(), menu), ProgramEnded); // the login set-up cannot write either
    }
    EXPECT_EQ(env.prompter().texts(), (QStringList{closedFolderMessage(), closedFolderMessage()}));
    EXPECT_EQ(env.windows().serverSettingsShown, 1);
    EXPECT_FALSE(closed(complete));
}

TEST(UnwritableServerSave, SaveNamesTheFileAndDoesNotBlameTheSettings)
{
    test::ProgramFolderFixture fx;
    auto& s = fx.server();
    s.createMeridal();
    s.createMoneyOrderTables();
    ServerCatalog(s.connection()).createLogin(QStringLiteral("DAV"), QStringLiteral("meridal"), HashCost::Minimum);
    const QString file = QFileInfo(s.server().databaseFile(QStringLiteral("dedaridiz"))).canonicalFilePath();
    bool saved = true;
    {
        test::disk::ReadOnlyFile readOnly(file);
        ServerSettings settings(fx.context());
        saved = settings.save(QStringLiteral("hoserver"), QString::fromLatin1(test::ProgramFolderFixture::saPassword));
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(fx.prompter().texts(),
              QStringList{QStringLiteral("The database file %1 cannot be written: this user may only read it.")
                              .arg(QDir::toNativeSeparators(file))});
    EXPECT_FALSE(fx.context().localStore().serinfo());
}

} // namespace
} // namespace corvalis
