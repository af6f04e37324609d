// Crash safety of the working day: each step runs in a child process that
// kills itself (SIGKILL) when its k-th SQL statement begins, for every k
// until the step completes, and when it writes to a file of the program
// folder for the n-th time. After each kill the start-up runs on the folder
// the child left, the folder is checked, and the day is finished from there:
// it must end with the same rows and files as a day without the kill.

#include "workday_fixture.h"

#include "app/startup_sequence.h"
#include "db/menu_state.h"
#include "db/server_connection.h"
#include "platform/errors.h"
#include "transfer/account_correction.h"
#include "transfer/account_import.h"
#include "transfer/extraction.h"
#include "transfer/manual_settlement.h"
#include "transfer/office_mapping.h"
#include "transfer/reject_transactions.h"
#include "transfer/ttum_generate.h"
#include "transfer/update_processed.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Armed only in a child: the countdowns to its kill.
std::atomic<long> statementsLeft{0};
std::atomic<long> fileWritesLeft{0};
char watchedFolder[4096] = {0};

// Whether the descriptor is a file of the watched folder other than the
// databases and their journals, whose writes the statements cover.
bool isWatchedFile(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = 0;
    const std::size_t folderLength = std::strlen(watchedFolder);
    if (folderLength == 0 || std::strncmp(target, watchedFolder, folderLength) != 0)
        return false;
    return !std::strstr(target, ".sqlite");
}
} // namespace

// Every write() of the test program passes here; once armed, the n-th write
// to a file of the folder stops half way through with the process killed.
extern "C" ssize_t write(int fd, const void* buffer, size_t size)
{
    if (fileWritesLeft.load() > 0 && isWatchedFile(fd) && --fileWritesLeft == 0) {
        syscall(SYS_write, fd, buffer, size / 2);
        raise(SIGKILL);
    }
    return syscall(SYS_write, fd, buffer, size);
}

namespace corvalis::test {
namespace {

const QDate day1(2026, 12, 12);

int killAtStatement(unsigned, void*, void*, void*)
{
    if (statementsLeft.load() > 0 && --statementsLeft == 0)
        raise(SIGKILL);
    return 0;
}

class YesPrompter final : public Prompter {
public:
    MessageAnswer show(const Message& m) override
    {
        return m.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
};

class NoWindows final : public WindowHost {
public:
    void showReport(const QString&) override {}
    void showServerSettings() override {}
};

// A run of the tool on a program folder, as a fresh process would open it.
class Session {
public:
    Session(const QString& folder, const QDateTime& at)
        : clock(at), locale(QStringLiteral("dd/MM/yyyy"), QStringLiteral("hoserver")),
          context(folder, clock, prompter, locale, windows, QDir(folder).filePath(QStringLiteral("keys/serinfo.key")))
    {
        context.serverName = QString::fromLatin1(ProgramFolderFixture::serverName);
        context.saPassword = QString::fromLatin1(ProgramFolderFixture::saPassword);
        context.typedSaPassword = context.saPassword;
        context.loggedInUser = QStringLiteral("Ravi Kumar");
        ConnectServer(context);
    }
    FixedClock clock;
    FixedLocaleInfo locale;
    YesPrompter prompter;
    NoWindows windows;
    AppContext context;
};

struct RoadStep {
    const char* name;
    QTime at;
    std::function<void(AppContext&)> run;
};

const QString fto3Number = QStringLiteral("GJ3806001_0112261FTO000003");

// The day's road; each step does what a clerk does on opening its window,
// so that running a finished step again changes nothing.
std::vector<RoadStep> road(const QString& secondWorkbook)
{
    return {
        {"extraction", QTime(10, 0), [](AppContext& c) { transfer::Extraction(c).run(); }},
        {"import", QTime(10, 10),
         [secondWorkbook](AppContext& c) {
             transfer::AccountImport(c).run({QStringLiteral("SO1"), QStringLiteral("Vidyanagar SO"), secondWorkbook, false});
         }},
        {"correction", QTime(10, 20), [](AppContext& c) { transfer::AccountCorrection(c).run(); }},
        {"generate", QTime(10, 30), [](AppContext& c) { ttum::writeTtumFiles(c, day1, c.clock.now()); }},
        {"rejection", QTime(11, 40),
         [](AppContext& c) {
             if (reject::checkNumber(c, day1, QStringLiteral("1000000002")).found)
                 reject::rejectNumber(c, day1, QStringLiteral("1000000002"), reject::reasons().first());
         }},
        {"rewrite", QTime(11, 45), [](AppContext& c) { reject::rewriteTtumFiles(c, day1); }},
        {"posting", QTime(16, 0),
         [](AppContext& c) {
             if (const auto offer = posting::loadOffer(c))
                 posting::postDay(c, offer->source, offer->days.front());
         }},
        {"manual settlement", QTime(17, 0),
         [](AppContext& c) {
             if (!manual::heldUpFtos(c).contains(fto3Number))
                 return;
             const auto fetched = manual::fetch(c, fto3Number);
             if (!fetched || fetched->payments.empty())
                 return;
             std::vector<manual::Row> rows;
             for (const auto& p : fetched->payments)
                 rows.push_back({p.referenceNo, QString()});
             manual::settle(c, fetched->serial, day1, rows);
         }},
        {"next start", QTime(18, 0),
         [](AppContext& c) {
             MenuState menu;
             repairAndReportPendingWork(c, menu);
         }},
    };
}

// The server's connection and the local store's: a step's statements run on both.
std::vector<sqlite3*> handlesOf(AppContext& context)
{
    return {context.connection().handle(), context.localStore().connection().handle()};
}

void copyFolder(const QString& from, const QString& to)
{
    std::filesystem::remove_all(to.toStdString());
    std::filesystem::copy(from.toStdString(), to.toStdString(), std::filesystem::copy_options::recursive);
}

// How a child run of one step ended.
enum class ChildEnd { Killed, Completed, Failed };

ChildEnd runInChild(const QString& folder, const RoadStep& step, long statementKill, long writeKill)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 0;
        try {
            Session session(folder, QDateTime(day1, step.at));
            const QByteArray path = QDir(folder).canonicalPath().toUtf8();
            std::snprintf(watchedFolder, sizeof watchedFolder, "%s/", path.constData());
            statementsLeft = statementKill;
            fileWritesLeft = writeKill;
            for (sqlite3* handle : handlesOf(session.context))
                sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, killAtStatement, nullptr);
            step.run(session.context);
        } catch (const ProgramEnded&) {
        } catch (...) {
            code = 2;
        }
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return ChildEnd::Killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::Completed : ChildEnd::Failed;
}

// Statements one step runs, counted in a run of its own on a copy.
long statementsOf(const QString& folder, const RoadStep& step)
{
    Session session(folder, QDateTime(day1, step.at));
    static std::atomic<long> counted;
    counted = 0;
    for (sqlite3* handle : handlesOf(session.context))
        sqlite3_trace_v2(
            handle, SQLITE_TRACE_STMT,
            [](unsigned, void*, void*, void*) {
                ++counted;
                return 0;
            },
            nullptr);
    try {
        step.run(session.context);
    } catch (const ProgramEnded&) {
    }
    return counted.load();
}

class CrashSweep : public WorkdayTest {
public:
    QString scratch(const QString& name) { return QDir(work.path()).filePath(name); }

    // The state of the day: every row of the tool's tables and every TTUM
    // file's name and bytes.
    static QStringList dayState(const QString& folder)
    {
        Session session(folder, QDateTime(day1, QTime(23, 0)));
        SqlConnection& c = session.context.connection();
        QStringList out;
        const std::pair<const char*, const char*> tables[] = {
            {"FilesReceived", "MsgSerial"}, {"WorkerRecords", "ReferenceNo"}, {"FinacleTrantemp", "ReferenceNo"},
            {"FinacleTransactions", "ReferenceNo, PreparedDate"}, {"Finaclemaster", "Finacle_Account_Number"},
            {"Poinfo", "Pocode"}};
        for (const auto& [table, key] : tables) {
            out << QString::fromLatin1(table);
            for (const Row& row : c.rows(Sql(QStringLiteral("SELECT * FROM dedaridiz.%1 ORDER BY %2")
                                                 .arg(QLatin1String(table), QLatin1String(key)))))
                out << texts(row).join(QLatin1Char('|'));
        }
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*_dazod_*.txt")}, QDir::Files, QDir::Name)) {
            QFile file(QDir(folder).filePath(name));
            file.open(QIODevice::ReadOnly);
            out << name + QLatin1Char(' ')
                       + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
        }
        return out;
    }

    // What must hold right after the start-up that follows a kill.
    static void checkAfterStartup(const QString& folder, const QString& salt, const std::string& where)
    {
        SCOPED_TRACE(where);
        Session session(folder, QDateTime(day1, QTime(23, 30)));
        MenuState menu;
        try {
            repairAndReportPendingWork(session.context, menu);
        } catch (const ProgramEnded&) {
        }
        SqlConnection& c = session.context.connection();
        for (const char* db : {"main", "dedaridiz"})
            EXPECT_EQ(c.scalar(Sql(QStringLiteral("PRAGMA %1.integrity_check").arg(QLatin1String(db)))).toString(), "ok");
        // Open: no flag and no seal; closed: a flag and a seal that verifies.
        EXPECT_EQ(c.scalar(Sql("SELECT count(*) FROM dedaridiz.WorkerRecords w WHERE NOT ("
                               " (w.Flag IS NULL AND w.UpdateChk IS NULL)"
                               " OR (w.Flag IS NOT NULL AND w.UpdateChk = binary_checksum(w.MsgSerial, w.ReferenceNo,"
                               " w.Flag, w.ProcessDate, w.RejectionReason, ?)))",
                               {salt}))
                      .toInt(),
                  0);
        EXPECT_EQ(c.scalar(Sql("SELECT count(*) FROM dedaridiz.FilesReceived f WHERE f.UpdChk IS NOT NULL AND f.UpdChk <>"
                               " binary_checksum(f.MsgSerial, f.Flag, f.DateUpd, f.RejectionReason, f.cntrname,"
                               " f.clerkname, ?)",
                               {salt}))
                      .toInt(),
                  0);
        EXPECT_EQ(c.scalar(Sql("SELECT count(*) FROM (SELECT ReferenceNo FROM dedaridiz.FinacleTransactions"
                               " GROUP BY ReferenceNo HAVING count(*) > 1)"))
                      .toInt(),
                  0);
        EXPECT_EQ(c.scalar(Sql("SELECT count(*) FROM (SELECT ReferenceNo FROM dedaridiz.FinacleTrantemp"
                               " GROUP BY ReferenceNo HAVING count(*) > 1)"))
                      .toInt(),
                  0);
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*_dazod_*.txt")}, QDir::Files))
            readTtumFile(QDir(folder).filePath(name));
    }

    void finishDay(const QString& folder, const std::vector<RoadStep>& steps, std::size_t from)
    {
        for (std::size_t i = from; i < steps.size(); ++i) {
            Session session(folder, QDateTime(day1, steps[i].at));
            try {
                steps[i].run(session.context);
            } catch (const ProgramEnded&) {
            }
        }
    }

    QTemporaryDir work;
};

TEST_F(CrashSweep, EveryKillLeavesAConsistentFolderAndTheDayFinishesTheSame)
{
    // The morning: offices mapped and the first sheet imported, FTOs in the tray.
    ASSERT_TRUE(transfer::OfficeMapping(context()).map(QStringLiteral("HO1"), QString::fromLatin1(hoSol)));
    ASSERT_TRUE(transfer::OfficeMapping(context()).map(QStringLiteral("SO1"), QString::fromLatin1(soSol)));
    ASSERT_EQ(transfer::AccountImport(context()).run({QStringLiteral("SO1"), QStringLiteral("Vidyanagar SO"),
                                                      workbook(QStringLiteral("so1.xls"),
                                                               {{"38812000SB0000001", "1000000001"},
                                                                {"38812000SB0000002", "1000000002"},
                                                                {"38812000SB0000003", "1000000003"}}),
                                                      false}),
              transfer::AccountImport::Outcome::Imported);
    const QString second = workbook(QStringLiteral("so1-more.xls"), {{"38812000SB0000009", "1000000009"}});
    addFto({{"SO1", "0000001", 15050}, {"SO1", "0000002", 20000}});
    addFto({{"SO1", "0000003", 30000}, {"SO1", "0000009", 40000}});
    addFto({{"SO1", "0000001", 5000}, {"SO2", "7777777", 6000}});
    const QString salt = this->salt();
    env.context().closeConnection();
    const std::vector<RoadStep> steps = road(second);

    // The day without a kill, and the folder before each step.
    const QString reference = scratch(QStringLiteral("reference"));
    copyFolder(env.folder(), reference);
    std::vector<QString> before;
    std::vector<long> statements;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        before.push_back(scratch(QStringLiteral("before-%1").arg(i)));
        copyFolder(reference, before.back());
        statements.push_back(statementsOf(reference, steps[i]));
    }
    const QStringList expected = dayState(reference);
    ASSERT_GT(expected.size(), 20);

    const QString run = scratch(QStringLiteral("run"));
    const auto killAndCheck = [&](std::size_t i, long statementKill, long writeKill) {
        const std::string where = std::string(steps[i].name) + (statementKill ? " statement " : " file write ")
                                  + std::to_string(statementKill ? statementKill : writeKill);
        copyFolder(before[i], run);
        const ChildEnd end = runInChild(run, steps[i], statementKill, writeKill);
        EXPECT_NE(end, ChildEnd::Failed) << where;
        checkAfterStartup(run, salt, where);
        finishDay(run, steps, i);
        EXPECT_EQ(dayState(run), expected) << where;
        return end;
    };

    for (std::size_t i = 0; i < steps.size(); ++i) {
        ASSERT_GT(statements[i], 0) << steps[i].name;
        for (long k = 1; k <= statements[i]; ++k)
            EXPECT_EQ(killAndCheck(i, k, 0), ChildEnd::Killed) << steps[i].name << " statement " << k;
        // One past the last statement: the step completes in the child.
        EXPECT_EQ(killAndCheck(i, statements[i] + 1, 0), ChildEnd::Completed) << steps[i].name;
        // A kill in the middle of each file the step writes.
        for (long n = 1; n < 100; ++n)
            if (killAndCheck(i, 0, n) != ChildEnd::Killed)
                break;
    }
}

} // namespace
} // namespace corvalis::test
