#include "platform/local_store.h"
#include "platform/server_catalog.h"
#include "platform/server_folder.h"
#include "platform/sql_connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace corvalis {
namespace {

// The mode bits of a file or folder, as the system keeps them.
unsigned modeOf(const QString& path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0xFFFF;
    return unsigned(info.st_mode & 07777);
}

// Sets the umask for as long as it lives.
class Umask {
public:
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }

private:
    mode_t previous_;
};

// Payments, accounts and Meridal's person passwords: whatever the umask,
// only the owner and the group may read the server's databases, their
// journals and the local store.
TEST(PrivateFiles, DatabasesJournalsAndTheLocalStoreAreForTheOwnerAndGroupOnly)
{
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("ledger.bak"));
    {
        auto file = SqlConnection::openFile(backup, true);
        file->execute(Sql("CREATE TABLE t (x INTEGER)"));
    }
    QFile::setPermissions(backup, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    const struct {
        mode_t umask;
        unsigned programFolder; // as the administrator set it
    } cases[] = {{0, 0700}, {022, 02770}, {077, 0755}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.umask);
        QTemporaryDir folder;
        const Umask umask(c.umask);
        ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), mode_t(c.programFolder)), 0);
        // Folders made in one that gives its group to what is made there
        // (set-group-ID, the clerks' group) keep that bit.
        const unsigned folderMode = 0770u | (c.programFolder & 02000u);
        const ServerFolder server =
            server_admin::createServer(folder.path(), QStringLiteral("HoServer"), QStringLiteral("Sa#1"), HashCost::Minimum);
        server_admin::addDatabase(server, QStringLiteral("dedaridiz"));
        server_admin::restoreDatabase(server, QStringLiteral("so1"), backup);
        LocalStore::create(folder.path());

        EXPECT_EQ(modeOf(ServerFolder::serversRoot(folder.path())), folderMode);
        EXPECT_EQ(modeOf(server.path()), folderMode);
        for (const QString& file : {server.masterFile(), server.databaseFile(QStringLiteral("dedaridiz")),
                                    server.databaseFile(QStringLiteral("so1")), LocalStore::pathIn(folder.path())})
            EXPECT_EQ(modeOf(file), 0660u) << file.toStdString();
        // The program folder itself is the administrator's to set.
        EXPECT_EQ(modeOf(folder.path()), c.programFolder);

        // A journal holds pages of its database while a change is open.
        auto connection = SqlConnection::open(folder.path(), QStringLiteral("hoserver"), {.password = QStringLiteral("Sa#1")});
        connection->begin();
        connection->execute(Sql("CREATE TABLE dedaridiz.t (x INTEGER)"));
        const QString journal = server.databaseFile(QStringLiteral("dedaridiz")) + QStringLiteral("-journal");
        EXPECT_TRUE(QFile::exists(journal));
        EXPECT_EQ(modeOf(journal), 0660u);
        connection->rollback();
    }
}

} // namespace
} // namespace corvalis
