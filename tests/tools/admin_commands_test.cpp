/*
 * Drives the admin tool's command-line entry point in process and checks what it returns, what it
 * writes to its two streams, and what it leaves in the program folder or on the server. runAdmin
 * wraps admin::run with streams backed by strings. ScriptedInput stands in for the password source
 * and records each prompt, so a test can count how often the tool asked. The last two tests use
 * the real descriptor-backed input against a pipe and a pseudo-terminal, checking how lines are
 * split and that echo is off while a terminal is read and on again afterwards.
 */
#include "admin/admin_commands.h"
#include "admin/secret_input.h"
#include "db/server_connection.h"
#include "platform/errors.h"
#include "platform/local_store.h"
#include "platform/server_catalog.h"
#include "platform/secret_box.h"
#include "platform/server_folder.h"
#include "platform/sql_connection.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <optional>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace corvalis {
namespace {

// The exit code and the full text the command wrote to standard output and standard error, kept as
// strings so tests can search them.
struct Outcome {
    int code;
    QString out;
    QString err;
};

// A password given otherwise than as an option: lines a script pipes in,
// or typed at a terminal.
class ScriptedInput final : public admin::SecretInput {
public:
    // Lines are handed out in order, one per read. The cases below show that typed decides whether
    // the tool asks for a password a second time to confirm it.
    ScriptedInput(QStringList lines = {}, bool typed = false) : lines_(std::move(lines)), typed_(typed) {}
    std::optional<QString> read(const QString& prompt) override
    {
        // Each call is recorded, even after the lines run out, so a case where input ends early
        // still counts its prompts.
        prompts.append(prompt);
        // Running out of lines plays a closed pipe: the tool gets nullopt, not an empty string.
        if (lines_.isEmpty())
            return std::nullopt;
        return lines_.takeFirst();
    }
    bool typed() const override { return typed_; }
    // Public so a test can read the prompts after the run; for example, the typed-twice case
    // expects two entries.
    QStringList prompts;

private:
    QStringList lines_;
    bool typed_;
};

// Both streams write into local strings. They are flushed before the strings are returned because
// QTextStream buffers, and without the flush the tail of the output could be missing.
Outcome runAdmin(const QStringList& arguments, admin::SecretInput& input)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = admin::run(arguments, outStream, errStream, input);
    outStream.flush();
    errStream.flush();
    return {code, out, err};
}

// For commands that should not need a password from input: the empty ScriptedInput answers any
// read with nullopt.
Outcome runAdmin(const QStringList& arguments)
{
    ScriptedInput nothing;
    return runAdmin(arguments, nothing);
}

TEST(AdminCommands, BadInputFailsWithAMessageNamingTheCause)
{
    test::ProgramFolderFixture fx; // has server HOSERVER
    const QString folder = fx.folder();
    // A bare directory beside the fixture's server, so a command that names it meets a folder that
    // is not a server.
    QDir(folder).mkpath(QStringLiteral("servers/notaserver"));
    // A file of plain text, given to restore-database as a backup that is not a database.
    const QString textFile = fx.path(QStringLiteral("backup.bak"));
    {
        QFile f(textFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database at all, just text\n");
    }
    const QString pf = QStringLiteral("--program-folder");
    const QString sv = QStringLiteral("--server");

    // Each case pairs an argument list with its expected exit code and a fragment that must appear
    // in standard error.
    struct Case {
        QStringList arguments;
        int code;
        const char* message;
    };
    // The ' hoserver ' case shows that a server name is compared after trimming and without regard
    // to case, since it collides with HOSERVER. A blank password is treated like an empty one.
    const Case cases[] = {
        {{}, admin::badUsage, "No command given."},
        {{"frobnicate"}, admin::badUsage, "Unknown command \"frobnicate\""},
        {{"add-database", "--bogus"}, admin::badUsage, "bogus"},
        {{"add-database", pf, folder, sv, "HOSERVER"}, admin::badUsage, "add-database needs --database"},
        {{"create-server", pf, folder, sv, " hoserver ", "--sa-password", "x"}, admin::failed, "exists already"},
        {{"create-server", pf, folder, sv, "NEW", "--sa-password", ""}, admin::failed, "must not be empty"},
        {{"create-server", pf, folder, sv, "NEW", "--sa-password", "  "}, admin::failed, "must not be empty"},
        {{"create-server", pf, folder, sv, "NEW"}, admin::failed, "No sa password was given"},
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
    // Every case must fail and write nothing to standard output. The joined argument line goes
    // into each failure message so the failing case can be told apart.
    for (const Case& c : cases) {
        const Outcome o = runAdmin(c.arguments);
        const QString what = c.arguments.join(QLatin1Char(' '));
        EXPECT_EQ(o.code, c.code) << what.toStdString();
        EXPECT_TRUE(o.err.contains(QString::fromLatin1(c.message))) << what.toStdString() << " -> " << o.err.toStdString();
        EXPECT_TRUE(o.out.isEmpty()) << what.toStdString();
    }
    // Nothing was made or replaced on the way.
    EXPECT_FALSE(fx.server().server().hasDatabase(QStringLiteral("post")));
    // None of the failed create-server cases left a server folder named NEW.
    EXPECT_FALSE(ServerFolder::find(folder, QStringLiteral("NEW")));
    // The add-database attempt on the folder that is not a server created no database file in it.
    EXPECT_FALSE(QFileInfo::exists(fx.path(QStringLiteral("notaserver/post.sqlite"))));
}

// Runs commands in turn on an empty temporary folder, each building on the one before: a server,
// databases on it, a product version, the local store, a second server and its stored settings.
TEST(AdminCommands, SetsUpAServerFromNothing)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    // When a step does not return ok, this fails the test with the command line and its error
    // output, but still returns the output so the later checks run.
    const auto ok = [](const QStringList& arguments) {
        const Outcome o = runAdmin(arguments);
        EXPECT_EQ(o.code, admin::ok) << arguments.join(QLatin1Char(' ')).toStdString() << ": " << o.err.toStdString();
        return o.out;
    };
    const QString pf = QStringLiteral("--program-folder");

    EXPECT_TRUE(ok({"create-server", pf, folder, "--server", "HoServer", "--sa-password", "S3cret sa"}).contains("created"));
    // The server was created as HoServer and is found here as hoserver and opened below as
    // HOSERVER.
    const auto server = ServerFolder::find(folder, QStringLiteral("hoserver"));
    ASSERT_TRUE(server);
    // The server accepts the password given when it was created and rejects any other password
    // with an Error.
    EXPECT_NO_THROW(SqlConnection::open(folder, QStringLiteral("HOSERVER"), {.password = QStringLiteral("S3cret sa")}));
    EXPECT_THROW(SqlConnection::open(folder, QStringLiteral("HOSERVER"), {.password = QStringLiteral("wrong")}), Error);

    ok({"add-database", pf, folder, "--server", "HOSERVER", "--database", "dedaridiz"});
    EXPECT_TRUE(server->hasDatabase(QStringLiteral("dedaridiz")));

    const QString backup = dir.filePath(QStringLiteral("dazod_nic.bak"));
    {
        // A database file made directly, holding one table and one row, serves as the backup that
        // restore-database takes in.
        auto file = SqlConnection::openFile(backup, true);
        file->execute(Sql("CREATE TABLE wages (id INTEGER)"));
        file->execute(Sql("INSERT INTO wages VALUES (42)"));
    }
    ok({"restore-database", pf, folder, "--server", "HOSERVER", "--database", "dazod_nic", "--file", backup});
    {
        // The restored database is checked through an administrator connection with it attached
        // read-only. The attach guard is held for as long as the query runs.
        auto master = SqlConnection::openAsAdministrator(*server);
        auto guard = master->attach(QStringLiteral("dazod_nic"), Access::ReadOnly);
        EXPECT_EQ(master->scalar(Sql("SELECT id FROM dazod_nic.wages")).toInt(), 42);
    }

    ok({"set-product-version", pf, folder, "--server", "HOSERVER", "--version", "8.00.2039"});
    {
        auto master = SqlConnection::openAsAdministrator(*server);
        EXPECT_EQ(ServerCatalog(*master).productVersion(), QStringLiteral("8.00.2039"));
    }

    // Running create-local-store a second time succeeds too, and reports that the store exists.
    EXPECT_TRUE(ok({"create-local-store", pf, folder}).contains("created"));
    EXPECT_NO_THROW(LocalStore::open(folder));
    EXPECT_TRUE(ok({"create-local-store", pf, folder}).contains("exists"));

    // The tool trims the password it is given: so does the server's login.
    ok({"create-server", pf, folder, "--server", "Trail", "--sa-password", " Trail#Pw1 "});
    EXPECT_NO_THROW(SqlConnection::open(folder, QStringLiteral("TRAIL"), {.password = QStringLiteral("Trail#Pw1")}));
    // A trailing space on the password given here still logs in, because the password is trimmed
    // before use.
    EXPECT_TRUE(ok({"store-server-settings", pf, folder, "--server", "Trail", "--sa-password", "Trail#Pw1 ",
                    "--key-file", dir.filePath(QStringLiteral("keys/trail.key"))})
                    .contains("stored"));

    // --help needs no program folder, and its output names each of the commands listed below.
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

// A wrong password fails with the server's login message and stores no server info. The fixture's
// own password succeeds, and the stored settings then read back with that password.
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
    // The context has to know the key file the command wrote before readStoredSettings can open
    // the stored password.
    fx.context().keyFile = keyFile;
    ASSERT_TRUE(readStoredSettings(fx.context()));
    EXPECT_EQ(fx.context().saPassword, QString::fromLatin1(test::ProgramFolderFixture::saPassword));
}

// set-working-day takes only a year-month-day date; the same day written day first fails.
TEST(AdminCommands, SetsMeridalsWorkingDay)
{
    test::ProgramFolderFixture fx;
    fx.server().createMeridal();
    const QStringList common{QStringLiteral("set-working-day"), QStringLiteral("--program-folder"), fx.folder(),
                             QStringLiteral("--server"), QStringLiteral("HOSERVER"), QStringLiteral("--date")};
    EXPECT_EQ(runAdmin(common + QStringList{QStringLiteral("12/12/2026")}).code, admin::failed);
    ASSERT_EQ(runAdmin(common + QStringList{QStringLiteral("2026-12-12")}).code, admin::ok);
    // The columns are read by position: the first and fourth hold the same day at midnight, and
    // the third holds Y.
    const auto row = fx.server().connection().firstRow(Sql("SELECT * FROM post.last_working_day"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(0).toString(), QStringLiteral("2026-12-12 00:00:00"));
    EXPECT_EQ(row->value(2).toString(), QStringLiteral("Y"));
    EXPECT_EQ(row->value(3).toString(), row->value(0).toString());
}

} // namespace
} // namespace corvalis

namespace corvalis {
namespace {

// The sa password need not be on the command line, where every local user
// sees it: a script pipes it in, a person types it at a prompt.
TEST(AdminCommands, TakeTheSaPasswordFromTheInputWhenNoOptionGivesIt)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    // The local store is made first; the store-server-settings step at the end writes into it.
    ASSERT_EQ(runAdmin({QStringLiteral("create-local-store"), QStringLiteral("--program-folder"), folder}).code, admin::ok);
    const auto create = [&](const char* server) {
        return QStringList{QStringLiteral("create-server"), QStringLiteral("--program-folder"), folder,
                           QStringLiteral("--server"), QString::fromLatin1(server)};
    };
    struct Case {
        const char* name;
        const char* server;
        QStringList lines;
        bool typed;
        const char* failure; // nullptr: created with the first line, trimmed
        // How many times the tool asked for the password.
        int prompts;
    };
    // A piped line is read once and trimmed. Typed input is asked for twice and both lines must
    // match. Input that ends after one typed line counts as differing. No line at all, or a blank
    // line, means no password was given.
    const Case cases[] = {
        {"piped", "PIPED", {QStringLiteral(" Piped#Pw1 ")}, false, nullptr, 1},
        {"typed twice alike", "TYPED", {QStringLiteral("Typed#Pw1"), QStringLiteral("Typed#Pw1")}, true, nullptr, 2},
        {"typed twice differently", "DIFFER", {QStringLiteral("Typed#Pw1"), QStringLiteral("Typed#Pw2")}, true,
         "differ", 2},
        {"typed, then the input ends", "ENDED", {QStringLiteral("Typed#Pw1")}, true, "differ", 2},
        {"nothing piped", "EMPTY", {}, false, "No sa password was given", 1},
        {"a blank line piped", "BLANK", {QStringLiteral("   ")}, false, "No sa password was given", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedInput input(c.lines, c.typed);
        const Outcome o = runAdmin(create(c.server), input);
        EXPECT_EQ(input.prompts.size(), c.prompts);
        if (c.failure) {
            EXPECT_EQ(o.code, admin::failed);
            EXPECT_TRUE(o.err.contains(QString::fromLatin1(c.failure))) << o.err.toStdString();
            // A failed case must leave no server folder behind.
            EXPECT_FALSE(ServerFolder::find(folder, QString::fromLatin1(c.server)));
            continue;
        }
        ASSERT_EQ(o.code, admin::ok) << o.err.toStdString();
        // The prompt names the server whose password it asks for.
        EXPECT_TRUE(input.prompts.front().contains(QString::fromLatin1(c.server)));
        // The new server logs in with the first line trimmed; for example, ' Piped#Pw1 ' logs in
        // as 'Piped#Pw1'.
        EXPECT_NO_THROW(SqlConnection::open(folder, QString::fromLatin1(c.server), {.password = c.lines.front().trimmed()}));
    }

    const QString keyFile = dir.filePath(QStringLiteral("keys/admin.key"));
    const QStringList store{QStringLiteral("store-server-settings"), QStringLiteral("--program-folder"), folder,
                            QStringLiteral("--server"), QStringLiteral("PIPED"), QStringLiteral("--key-file"), keyFile};
    ScriptedInput wrong({QStringLiteral("Wrong#Pw1")});
    // A wrong piped password is refused, because the server checks it.
    EXPECT_EQ(runAdmin(store, wrong).code, admin::failed);
    ScriptedInput right({QStringLiteral("Piped#Pw1")}, true);
    ASSERT_EQ(runAdmin(store, right).code, admin::ok);
    EXPECT_EQ(right.prompts.size(), 1); // a password the server checks is asked once
    // The stored password, opened with the key file, is the one the server accepted.
    EXPECT_EQ(SecretBox(keyFile).open(LocalStore::open(folder)->serinfo()->password), QStringLiteral("Piped#Pw1"));
}

// A pipe gives its first line, without the line end, and no more of it.
TEST(SecretInput, APipeGivesItsNextLine)
{
    // The whole text is written and the writing end closed before any read, so the last read meets
    // end of input instead of blocking.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // A line ending in CR LF, a line ending in LF, and a last line with no ending. Each comes back
    // without its line end, and a fourth read gets nullopt.
    const QByteArray text("First#Pw1\r\nSecond pw\nlast");
    ASSERT_EQ(write(ends[1], text.constData(), size_t(text.size())), text.size());
    close(ends[1]);
    QString prompts;
    QTextStream promptStream(&prompts);
    admin::DescriptorInput input(ends[0], promptStream);
    EXPECT_FALSE(input.typed());
    EXPECT_EQ(input.read(QStringLiteral("sa password: ")), QStringLiteral("First#Pw1"));
    EXPECT_EQ(input.read(QStringLiteral("sa password: ")), QStringLiteral("Second pw"));
    EXPECT_EQ(input.read(QStringLiteral("sa password: ")), QStringLiteral("last"));
    EXPECT_EQ(input.read(QStringLiteral("sa password: ")), std::nullopt);
    promptStream.flush();
    // A pipe is not a terminal, so nothing is written to the prompt stream.
    EXPECT_TRUE(prompts.isEmpty());
    close(ends[0]);
}

// At a terminal the prompt is shown and what is typed is not; the
// terminal echoes again afterwards.
TEST(SecretInput, ATerminalDoesNotShowWhatIsTyped)
{
    // A pseudo-terminal pair: the input reads from the terminal end while the test types at the
    // master end, as a person would.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    // Reads the terminal's local flags to tell whether echo is on.
    const auto echoes = [&] {
        struct termios settings;
        return tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
    };
    ASSERT_TRUE(echoes());

    QString prompts;
    QTextStream promptStream(&prompts);
    admin::DescriptorInput input(terminal, promptStream);
    EXPECT_TRUE(input.typed());
    std::optional<QString> typed;
    // The read blocks until a line arrives, so it runs on its own thread while this thread waits
    // for echo to go off and then types.
    std::thread reader([&] { typed = input.read(QStringLiteral("sa password of server HOSERVER: ")); });
    // Typed once the echo is off, as a person types after the prompt.
    for (int i = 0; i < 500 && echoes(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // After polling every 10 ms for at most five seconds, echo must be off before the secret is
    // written.
    EXPECT_FALSE(echoes());
    const QByteArray secret("Typed#Pw1\n");
    ASSERT_EQ(write(master, secret.constData(), size_t(secret.size())), secret.size());
    reader.join();

    EXPECT_EQ(typed, QStringLiteral("Typed#Pw1"));
    promptStream.flush();
    // The prompt went to the prompt stream, with nothing added to it.
    EXPECT_EQ(prompts, QStringLiteral("sa password of server HOSERVER: "));
    EXPECT_TRUE(echoes());
    // Non-blocking, so the loop below ends as soon as the master end has nothing left to read
    // instead of waiting.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    QByteArray shown;
    char buffer[256];
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, n);
    // Nothing the terminal sent back may contain the typed text.
    EXPECT_FALSE(shown.contains("Typed")) << shown.toStdString();
    close(terminal);
    close(master);
}

} // namespace
} // namespace corvalis
