#include "admin/admin_commands.h"
#include "db/server_connection.h"
#include "platform/errors.h"
#include "platform/local_store.h"
#include "platform/server_catalog.h"
#include "platform/server_folder.h"
#include "platform/sql_connection.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

struct Outcome {
    int code;
    QString out;
    QString err;
};

Outcome runAdmin(const QStringList& arguments)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = admin::run(arguments, outStream, errStream);
    outStream.flush();
    errStream.flush();
    return {code, out, err};
}

TEST(AdminCommands, BadInputFailsWithAMessageNamingTheCause)
{
    test::ProgramFolderFixture fx; // has server HOSERVER
    const QString folder = fx.folder();
    QDir(folder).mkpath(QStringLiteral("servers/notaserver"));
    const QString textFile = fx.path(QStringLiteral("backup.bak"));
    {
        QFile f(textFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database at all, just text\n");
    }
    const QString pf = QStringLiteral("--program-folder");
    const QString sv = QStringLiteral("--server");

    struct Case {
        QStringList arguments;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {{}, admin::badUsage, "No command given."},
        {{"frobnicate"}, admin::badUsage, "Unknown command \"frobnicate\""},
        {{"add-database", "--bogus"}, admin::badUsage, "bogus"},
        {{"add-database", pf, folder, sv, "HOSERVER"}, admin::badUsage, "add-database needs --database"},
        {{"create-server", pf, folder, sv, " hoserver ", "--sa-password", "x"}, admin::failed, "exists already"},
        {{"create-server", pf, folder, sv, "NEW", "--sa-password", ""}, admin::failed, "must not be empty"},
        {{"create-server", pf, folder, sv, "NEW", "--sa-password", "  "}, admin::failed, "must not be empty"},
        {{"create-server", pf, fx.path("absent"), sv, "NEW", "--sa-password", "x"}, admin::failed,
         "program folder"},
        {{"add-database", pf, folder, sv, "NOSUCH", "--database", "post"}, admin::failed, "There is no server NOSUCH"},
        {{"add-database", pf, folder, sv, "notaserver", "--database", "post"}, admin::failed, "is not a server"},
        {{"add-database", pf, folder, sv, "HOSERVER", "--database", "master"}, admin::failed, "exists already"},
        {{"add-database", pf, folder, sv, "HOSERVER", "--database", "../up"}, admin::failed, "is not a database name"},
        {{"restore-database", pf, folder, sv, "HOSERVER", "--database", "post", "--file", fx.path("none.bak")},
         admin::failed, "does not exist"},
        {{"restore-database", pf, folder, sv, "HOSERVER", "--database", "post", "--file", textFile}, admin::failed,
         "is not a database backup"},
        {{"set-product-version", pf, folder, sv, "HOSERVER", "--version", " "}, admin::failed, "must not be empty"},
        {{"set-product-version", pf, folder, sv, "notaserver", "--version", "9.0"}, admin::failed, "is not a server"},
    };
    for (const Case& c : cases) {
        const Outcome o = runAdmin(c.arguments);
        const QString what = c.arguments.join(QLatin1Char(' '));
        EXPECT_EQ(o.code, c.code) << what.toStdString();
        EXPECT_TRUE(o.err.contains(QString::fromLatin1(c.message))) << what.toStdString() << " -> " << o.err.toStdString();
        EXPECT_TRUE(o.out.isEmpty()) << what.toStdString();
    }
    // Nothing was made or replaced on the way.
    EXPECT_FALSE(fx.server().server().hasDatabase(QStringLiteral("post")));
    EXPECT_FALSE(ServerFolder::find(folder, QStringLiteral("NEW")));
    EXPECT_FALSE(QFileInfo::exists(fx.path(QStringLiteral("notaserver/post.sqlite"))));
}

TEST(AdminCommands, SetsUpAServerFromNothing)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const auto ok = [](const QStringList& arguments) {
        const Outcome o = runAdmin(arguments);
        EXPECT_EQ(o.code, admin::ok) << arguments.join(QLatin1Char(' ')).toStdString() << ": " << o.err.toStdString();
        return o.out;
    };
    const QString pf = QStringLiteral("--program-folder");

    EXPECT_TRUE(ok({"create-server", pf, folder, "--server", "HoServer", "--sa-password", "S3cret sa"}).contains("created"));
    const auto server = ServerFolder::find(folder, QStringLiteral("hoserver"));
    ASSERT_TRUE(server);
    EXPECT_NO_THROW(SqlConnection::open(folder, QStringLiteral("HOSERVER"), {.password = QStringLiteral("S3cret sa")}));
    EXPECT_THROW(SqlConnection::open(folder, QStringLiteral("HOSERVER"), {.password = QStringLiteral("wrong")}), Error);

    ok({"add-database", pf, folder, "--server", "HOSERVER", "--database", "dedaridiz"});
    EXPECT_TRUE(server->hasDatabase(QStringLiteral("dedaridiz")));

    const QString backup = dir.filePath(QStringLiteral("dazod_nic.bak"));
    {
        auto file = SqlConnection::openFile(backup, true);
        file->execute(Sql("CREATE TABLE wages (id INTEGER)"));
        file->execute(Sql("INSERT INTO wages VALUES (42)"));
    }
    ok({"restore-database", pf, folder, "--server", "HOSERVER", "--database", "dazod_nic", "--file", backup});
    {
        auto master = SqlConnection::openAsAdministrator(*server);
        auto guard = master->attach(QStringLiteral("dazod_nic"), Access::ReadOnly);
        EXPECT_EQ(master->scalar(Sql("SELECT id FROM dazod_nic.wages")).toInt(), 42);
    }

    ok({"set-product-version", pf, folder, "--server", "HOSERVER", "--version", "8.00.2039"});
    {
        auto master = SqlConnection::openAsAdministrator(*server);
        EXPECT_EQ(ServerCatalog(*master).productVersion(), QStringLiteral("8.00.2039"));
    }

    EXPECT_TRUE(ok({"create-local-store", pf, folder}).contains("created"));
    EXPECT_NO_THROW(LocalStore::open(folder));
    EXPECT_TRUE(ok({"create-local-store", pf, folder}).contains("exists"));

    // The tool trims the password it is given: so does the server's login.
    ok({"create-server", pf, folder, "--server", "Trail", "--sa-password", " Trail#Pw1 "});
    EXPECT_NO_THROW(SqlConnection::open(folder, QStringLiteral("TRAIL"), {.password = QStringLiteral("Trail#Pw1")}));
    EXPECT_TRUE(ok({"store-server-settings", pf, folder, "--server", "Trail", "--sa-password", "Trail#Pw1 ",
                    "--key-file", dir.filePath(QStringLiteral("keys/trail.key"))})
                    .contains("stored"));

    const Outcome help = runAdmin({QStringLiteral("--help")});
    EXPECT_EQ(help.code, admin::ok);
    for (const char* command : {"create-server", "add-database", "restore-database", "create-local-store",
                                "set-product-version"})
        EXPECT_TRUE(help.out.contains(QLatin1String(command))) << command;
}

} // namespace
} // namespace corvalis

namespace corvalis {
namespace {

TEST(AdminCommands, StoresServerSettingsOnlyForAPasswordTheServerTakes)
{
    test::ProgramFolderFixture fx;
    const QString keyFile = fx.path(QStringLiteral("keys/admin.key"));
    const QStringList common{QStringLiteral("store-server-settings"), QStringLiteral("--program-folder"), fx.folder(),
                             QStringLiteral("--server"), QStringLiteral("hoserver"), QStringLiteral("--key-file"), keyFile};
    const Outcome wrong = runAdmin(common + QStringList{QStringLiteral("--sa-password"), QStringLiteral("nope")});
    EXPECT_EQ(wrong.code, admin::failed);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("Login failed"))) << wrong.err.toStdString();
    EXPECT_FALSE(fx.context().localStore().serinfo());

    const Outcome right = runAdmin(
        common + QStringList{QStringLiteral("--sa-password"), QString::fromLatin1(test::ProgramFolderFixture::saPassword)});
    ASSERT_EQ(right.code, admin::ok) << right.err.toStdString();
    fx.context().keyFile = keyFile;
    ASSERT_TRUE(readStoredSettings(fx.context()));
    EXPECT_EQ(fx.context().saPassword, QString::fromLatin1(test::ProgramFolderFixture::saPassword));
}

TEST(AdminCommands, SetsMeridalsWorkingDay)
{
    test::ProgramFolderFixture fx;
    fx.server().createMeridal();
    const QStringList common{QStringLiteral("set-working-day"), QStringLiteral("--program-folder"), fx.folder(),
                             QStringLiteral("--server"), QStringLiteral("HOSERVER"), QStringLiteral("--date")};
    EXPECT_EQ(runAdmin(common + QStringList{QStringLiteral("12/12/2026")}).code, admin::failed);
    ASSERT_EQ(runAdmin(common + QStringList{QStringLiteral("2026-12-12")}).code, admin::ok);
    const auto row = fx.server().connection().firstRow(Sql("SELECT * FROM post.last_working_day"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(0).toString(), QStringLiteral("2026-12-12 00:00:00"));
    EXPECT_EQ(row->value(2).toString(), QStringLiteral("Y"));
    EXPECT_EQ(row->value(3).toString(), row->value(0).toString());
}

} // namespace
} // namespace corvalis
