// The manual-payment file under a full disk and under a kill at each of its
// steps: the folder and the database always agree, either the earlier file
// with the tables as before, or the new file with the new rows committed.

#include "full_disk/disk_faults.h"

#include "db/server_connection.h"
#include "trays/file_cipher.h"
#include "trays/manual_pay_file.h"
#include "trays/trays_fixture.h"
#include "trays/xml_file_trays.h"

#include "platform/text_file.h"

#include <QRegularExpression>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <cstring>
#include <map>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace corvalis::test {
namespace {

using disk::Fault;
using manualpay::Outcome;

const QDate day(2026, 12, 12);
const QString key = QStringLiteral("wpfk@7361");

QStringList referencesIn(const QString& moh)
{
    QStringList out;
    const QByteArray xml = decipheredData(moh, key).value_or(QByteArray());
    auto it = QRegularExpression(QStringLiteral("<REF_NO>([^<]*)</REF_NO>")).globalMatch(QString::fromLatin1(xml));
    while (it.hasNext())
        out << it.next().captured(1);
    return out;
}

QStringList referencesOfTheDay(SqlConnection& db)
{
    QStringList out;
    for (const Row& row : db.rows(Sql("SELECT REF_NO FROM dedaridiz.manual_pay WHERE xml_date = ? ORDER BY REF_NO",
                                      {trayStamp(2026, 12, 12)})))
        out << row.value(0).toString();
    return out;
}

// A file of REF00001 already made today; REF00002 chosen for the next.
class ManualPayDisk : public TraysTest {
protected:
    ManualPayDisk()
    {
        manualpay::prepareTables(context().connection());
        choose(QStringLiteral("89211"), QStringLiteral("REF00001"));
        EXPECT_EQ(manualpay::generate(context(), day), Outcome::Created);
        choose(QStringLiteral("89300"), QStringLiteral("REF00002"));
        prompter().clear();
        earlier = bytesOf(target());
        tablesBefore = tables();
    }

    void choose(const QString& fto, const QString& reference)
    {
        addTransmitted(QStringLiteral("Sign_MP1722003_060713FTO_%1_p2w.xml").arg(fto),
                       {{reference, 150000, QStringLiteral("P"), trayStamp(2016, 3, 7), {}}});
        xmlfile::choose(context(), xmlfile::search(context(), fto).found);
    }

    QString target() const { return env.path(QStringLiteral("388001_res_manualpay_12122026.moh")); }
    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList tables() { return snapshot({QStringLiteral("manual_pay"), QStringLiteral("te_xmlfile")}); }

    // Files of the folder other than the local store.
    QStringList otherFiles()
    {
        QStringList out = folderFiles();
        out.removeAll(QStringLiteral("pcode.sqlite"));
        return out;
    }

    QByteArray earlier;
    QStringList tablesBefore;
};

QString failureOf(ScriptedPrompter& prompter, Outcome outcome)
{
    if (outcome != Outcome::Failed)
        return {};
    return prompter.messages().empty() ? QStringLiteral("<no message>") : prompter.messages().back().text;
}

class ManualPayFullDisk : public ManualPayDisk, public ::testing::WithParamInterface<Fault> {};

TEST_P(ManualPayFullDisk, LeavesTheEarlierFileAndTheTables)
{
    const int reached = disk::sweep(
        env.folder(), GetParam(),
        [&] {
            prompter().clear();
            return failureOf(prompter(), manualpay::generate(context(), day));
        },
        [&](const QString& failure) {
            // The file the clerk knows, the system's reason, and no statement.
            EXPECT_EQ(failure.toStdString(), QStringLiteral("The file %1 cannot be written: No space left on device")
                                                 .arg(QDir::toNativeSeparators(target()))
                                                 .toStdString());
            EXPECT_EQ(prompter().messages().back().title, QStringLiteral("Meridal - Utility"));
            EXPECT_EQ(bytesOf(target()), earlier);
            EXPECT_EQ(tables(), tablesBefore);
            EXPECT_EQ(otherFiles(), QStringList{QFileInfo(target()).fileName()});
        });
    EXPECT_GE(reached, 1);
    EXPECT_EQ(referencesIn(target()), (QStringList{"REF00001", "REF00002"})) << "the run the fault did not reach";
    EXPECT_EQ(referencesOfTheDay(db()), (QStringList{"REF00001", "REF00002"}));
}

INSTANTIATE_TEST_SUITE_P(Faults, ManualPayFullDisk, ::testing::Values(Fault::NoSpace, Fault::ShortThenNoSpace),
                         [](const ::testing::TestParamInfo<Fault>& p) {
                             return std::string(p.param == Fault::NoSpace ? "NoSpace" : "ShortThenNoSpace");
                         });

// A run of the tool in a child process: its own connection, as a fresh start.
struct ChildRun : FreshRun<ScriptedPrompter, RecordingWindowHost> {
    explicit ChildRun(const QString& folder, const QDate& today = day)
        : FreshRun(folder, QDateTime(today, QTime(11, 0))) {}
};

int killAtCommit(unsigned, void*, void*, void* text)
{
    if (std::strcmp(static_cast<const char*>(text), "COMMIT") == 0)
        raise(SIGKILL);
    return 0;
}

// Where a run is killed: as its file is written, as the file takes its
// name (before the commit), at the commit with the file in its place, or
// once the rows are committed, before the file's partial name goes.
enum class KillAt { FileWrite, Naming, Commit, AfterCommit };

// Generate, given `xmlDate` on the day `today`, in a child killed at the
// given step; true when it was killed.
bool generateKilledAt(const QString& folder, KillAt at, const QDate& xmlDate = day, const QDate& today = day)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            ChildRun run(folder, today);
            if (at == KillAt::Commit)
                sqlite3_trace_v2(run.context.connection().handle(), SQLITE_TRACE_STMT, killAtCommit, nullptr);
            if (at == KillAt::Naming)
                disk::killAtManualPayNaming();
            if (at == KillAt::AfterCommit)
                disk::killAtPartialRemoval();
            std::optional<disk::Armed> armed;
            if (at == KillAt::FileWrite)
                armed.emplace(folder, Fault::Kill, 1);
            manualpay::generate(run.context, xmlDate);
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Each case from the same start: a copy of the folder.
QString copyOf(const QString& folder, const QTemporaryDir& copy)
{
    std::filesystem::remove(copy.path().toStdString());
    std::filesystem::copy(folder.toStdString(), copy.path().toStdString(), std::filesystem::copy_options::recursive);
    return copy.path();
}

TEST_F(ManualPayDisk, AKillAtAnyStepIsFinishedOrUndoneByTheNextRun)
{
    struct Case {
        const char* what;
        KillAt at;
        bool committed;
        bool anotherCopySendsMore; // a payment of the date, sent from another program folder meanwhile
    };
    const std::vector<Case> cases = {
        {"while the file is written", KillAt::FileWrite, false, false},
        {"as the file takes its name", KillAt::Naming, false, false},
        {"at the commit, the file in its place", KillAt::Commit, false, false},
        {"after the commit, before the partial name goes", KillAt::AfterCommit, true, false},
        {"after the commit, and another copy sent more of the date", KillAt::AfterCommit, true, true},
        {"at the commit, and another copy sent more of the date", KillAt::Commit, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir copy;
        ASSERT_TRUE(generateKilledAt(copyOf(env.folder(), copy), c.at));

        ChildRun next(copy.path());
        SqlConnection& db = next.context.connection();
        if (c.anotherCopySendsMore)
            db.execute(Sql("INSERT INTO dedaridiz.manual_pay (REF_NO, FLAG, DT_TRAN, Acctno, AMOUNT, Remarks, Pro_TRAN,"
                           " xml_date) VALUES ('REF00009', 'P', '2016-03-06 00:00:00', '1', 1, '', '2016-03-07 00:00:00', ?)",
                           {trayStamp(2026, 12, 12)}));
        manualpay::finishInterruptedFiles(next.context);

        const QString copyTarget = QDir(copy.path()).filePath(QFileInfo(target()).fileName());
        QStringList left = QDir(copy.path()).entryList(QDir::Files, QDir::Name);
        left.removeAll(QStringLiteral("pcode.sqlite"));
        EXPECT_EQ(left, QStringList{QFileInfo(target()).fileName()}) << "no partial file is left";
        const QStringList sent = c.committed ? QStringList{"REF00001", "REF00002"} : QStringList{"REF00001"};
        EXPECT_EQ(referencesIn(copyTarget), sent);
        QStringList ofTheDay = sent;
        if (c.anotherCopySendsMore)
            ofTheDay << QStringLiteral("REF00009");
        EXPECT_EQ(referencesOfTheDay(db), ofTheDay);
        if (c.committed) {
            EXPECT_EQ(next.prompter.texts(),
                      QStringList{QStringLiteral("File created in the path  %1...").arg(QDir::toNativeSeparators(copyTarget))});
        } else {
            EXPECT_EQ(bytesOf(copyTarget), earlier);
            EXPECT_EQ(db.scalar(Sql("SELECT count(*) FROM dedaridiz.te_xmlfile")).toInt(), 1) << "still chosen";
            EXPECT_EQ(next.prompter.texts(), QStringList());
        }

        // The next Generate makes the day's file whole.
        ASSERT_EQ(manualpay::generate(next.context, day), Outcome::Created);
        ofTheDay = QStringList{"REF00001", "REF00002"};
        if (c.anotherCopySendsMore)
            ofTheDay << QStringLiteral("REF00009");
        EXPECT_EQ(referencesIn(copyTarget), ofTheDay);
        EXPECT_EQ(referencesOfTheDay(db), ofTheDay);
    }
}

// The program may go on running after a kill between a run's commit and
// the end of its file's placing (another copy of the tool was killed): the
// next Generate, whatever its date, finishes that file's placing before its
// own run, also when the killed run was given the server's zero date and
// named its file by the day it ran.
TEST_F(ManualPayDisk, TheNextGenerateFinishesAKilledRunsCommittedFile)
{
    struct Case {
        const char* what;
        QDate given;
        QDate ranOn;
        QString name;
        QStringList sent;
    };
    const std::vector<Case> cases = {
        {"given the day", day, day, QStringLiteral("388001_res_manualpay_12122026.moh"), {"REF00001", "REF00002"}},
        {"given the server's zero date", QDate(1900, 1, 1), day.addDays(1),
         QStringLiteral("388001_res_manualpay_13122026.moh"), {"REF00002"}},
    };
    const QDate nextDay = day.addDays(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir copy;
        ASSERT_TRUE(generateKilledAt(copyOf(env.folder(), copy), KillAt::AfterCommit, c.given, c.ranOn));
        const QDir folder(copy.path());
        ASSERT_TRUE(folder.exists(c.name + QStringLiteral(".partial")));

        // The next day's Generate: nothing chosen, nothing of its date.
        ChildRun next(copy.path(), nextDay);
        EXPECT_EQ(manualpay::generate(next.context, nextDay), Outcome::NoData);

        QStringList left = folder.entryList(QDir::Files, QDir::Name);
        left.removeAll(QStringLiteral("pcode.sqlite"));
        QStringList expected{QFileInfo(target()).fileName(), c.name};
        expected.removeDuplicates();
        expected.sort();
        EXPECT_EQ(left, expected) << "no partial file is left";
        EXPECT_EQ(referencesIn(folder.filePath(c.name)), c.sent);
        if (c.name != QFileInfo(target()).fileName()) {
            EXPECT_EQ(bytesOf(folder.filePath(QFileInfo(target()).fileName())), earlier);
        }
        EXPECT_EQ(next.prompter.texts(),
                  (QStringList{QStringLiteral("File created in the path  %1...")
                                   .arg(QDir::toNativeSeparators(folder.filePath(c.name))),
                               QStringLiteral("No data available for xml creation...")}));
    }
}

// The window's load forgets the rows of payments still in the master tray:
// a file whose run was cut short after its commit is finished first, while
// its rows still say it was committed.
TEST_F(ManualPayDisk, TheWindowsLoadFinishesACutFileBeforeItForgetsItsRows)
{
    QTemporaryDir copy;
    ASSERT_TRUE(generateKilledAt(copyOf(env.folder(), copy), KillAt::AfterCommit));

    ChildRun next(copy.path());
    xmlfile::load(next.context);

    const QString copyTarget = QDir(copy.path()).filePath(QFileInfo(target()).fileName());
    EXPECT_EQ(next.prompter.texts(),
              QStringList{QStringLiteral("File created in the path  %1...").arg(QDir::toNativeSeparators(copyTarget))});
    QStringList left = QDir(copy.path()).entryList(QDir::Files, QDir::Name);
    left.removeAll(QStringLiteral("pcode.sqlite"));
    EXPECT_EQ(left, QStringList{QFileInfo(target()).fileName()}) << "no partial file is left";
    EXPECT_EQ(referencesIn(copyTarget), (QStringList{"REF00001", "REF00002"}));
}

// Every sync of the folder a Generate makes fails in turn: the file and the
// rows always agree, the earlier file with the tables as they were or the
// new file with its rows; and the file's taking its name counts only once
// it is on the disk, so the sync that follows it failing fails the run and
// commits nothing.
TEST_F(ManualPayDisk, AFolderThatCannotBeSyncedNeverLeavesTheFileAndTheRowsApart)
{
    const QString name = QFileInfo(target()).fileName();
    // A whole run first: the earlier file keeps a second name, on the disk
    // before the new file takes its name.
    {
        QTemporaryDir copy;
        ChildRun run(copyOf(env.folder(), copy));
        disk::FolderEntries entries(copy.path());
        ASSERT_EQ(manualpay::generate(run.context, day), Outcome::Created);
        const QStringList events = entries.events();
        const qsizetype kept = events.indexOf(QStringLiteral("link ") + name + QStringLiteral(".kept"));
        const qsizetype named = events.indexOf(QStringLiteral("rename ") + name);
        ASSERT_GE(kept, 0) << events.join(", ").toStdString();
        EXPECT_TRUE(named > kept && events.mid(kept, named - kept).contains(QStringLiteral("sync")))
            << events.join(", ").toStdString();
    }
    int namingSyncsFailed = 0;
    for (long n = 1;; ++n) {
        SCOPED_TRACE("folder sync " + std::to_string(n));
        QTemporaryDir copy;
        ChildRun run(copyOf(env.folder(), copy));
        Outcome outcome = Outcome::Failed;
        QStringList events;
        bool fired = false;
        {
            disk::FolderEntries failing(copy.path(), EIO, n);
            outcome = manualpay::generate(run.context, day);
            events = failing.events();
            fired = failing.fired();
        }
        if (!fired) {
            EXPECT_EQ(outcome, Outcome::Created);
            EXPECT_GT(n, 3);
            break;
        }
        const QString copyTarget = QDir(copy.path()).filePath(name);
        QStringList left = QDir(copy.path()).entryList(QDir::Files, QDir::Name);
        left.removeAll(QStringLiteral("pcode.sqlite"));
        EXPECT_EQ(left, QStringList{name}) << "no partial file or second name is left";
        if (outcome == Outcome::Created) {
            EXPECT_EQ(referencesIn(copyTarget), (QStringList{"REF00001", "REF00002"}));
            EXPECT_EQ(referencesOfTheDay(run.context.connection()), (QStringList{"REF00001", "REF00002"}));
        } else {
            EXPECT_EQ(outcome, Outcome::Failed);
            EXPECT_EQ(run.prompter.texts(),
                      QStringList{QStringLiteral("The file %1 cannot be written: Input/output error")
                                      .arg(QDir::toNativeSeparators(copyTarget))});
            EXPECT_EQ(bytesOf(copyTarget), earlier);
            EXPECT_EQ(referencesOfTheDay(run.context.connection()), QStringList{"REF00001"});
            EXPECT_EQ(run.context.connection().scalar(Sql("SELECT count(*) FROM dedaridiz.te_xmlfile")).toInt(), 1)
                << "still chosen";
        }
        // The sync that failed, and the change of a name it was to put on the disk.
        qsizetype failedAt = -1;
        for (qsizetype i = 0, syncs = 0; i < events.size() && failedAt < 0; ++i)
            if (events[i] == QLatin1String("sync") && ++syncs == n)
                failedAt = i;
        ASSERT_GT(failedAt, 0);
        if (events[failedAt - 1] == QStringLiteral("rename ") + name) {
            ++namingSyncsFailed;
            EXPECT_EQ(outcome, Outcome::Failed);
        }
    }
    EXPECT_EQ(namingSyncsFailed, 1);
}

// A run that fails once its file has taken its name, and whose taking back
// fails too, says that the file under that name may hold payments that were
// not saved; the next start gives the name back to the earlier file.
TEST_F(ManualPayDisk, AFileThatCannotBeTakenBackIsNamedUntilTheNextStartTakesItBack)
{
    const QString name = QFileInfo(target()).fileName();
    // The sync that follows the file's taking its name, counted in a run of
    // its own.
    long syncAfterNaming = 0;
    {
        QTemporaryDir copy;
        ChildRun run(copyOf(env.folder(), copy));
        disk::FolderEntries entries(copy.path());
        ASSERT_EQ(manualpay::generate(run.context, day), Outcome::Created);
        const QStringList events = entries.events();
        const qsizetype named = events.indexOf(QStringLiteral("rename ") + name);
        ASSERT_GE(named, 0) << events.join(", ").toStdString();
        syncAfterNaming = long(events.mid(0, named).count(QStringLiteral("sync"))) + 1;
    }
    QTemporaryDir copy;
    const QString folder = copyOf(env.folder(), copy);
    const QString copyTarget = QDir(folder).filePath(name);
    Outcome outcome = Outcome::Created;
    QStringList told;
    {
        ChildRun run(folder);
        disk::FolderEntries failing(folder, EIO, syncAfterNaming);
        // The earlier file cannot take its name back: the second naming of
        // the day's file fails.
        int namings = 0;
        std::optional<disk::RefusedName> refused;
        disk::beforeManualPayNaming([&] {
            if (++namings == 2)
                refused.emplace(copyTarget);
        });
        outcome = manualpay::generate(run.context, day);
        disk::beforeManualPayNaming({});
        EXPECT_TRUE(failing.fired());
        EXPECT_EQ(namings, 2);
        told = run.prompter.texts();
        EXPECT_EQ(referencesOfTheDay(run.context.connection()), QStringList{"REF00001"});
    }
    EXPECT_EQ(outcome, Outcome::Failed);
    const QString shown = QDir::toNativeSeparators(copyTarget);
    EXPECT_EQ(told, (QStringList{QStringLiteral("The file %1 cannot be written: Input/output error").arg(shown),
                                 QStringLiteral("The file %1 may be this run's, whose payments were not saved, and it "
                                                "could not be taken back. Send no manual-payment file until the next "
                                                "start or Generate XML has put it right.")
                                     .arg(shown)}));
    EXPECT_EQ(referencesIn(copyTarget), (QStringList{"REF00001", "REF00002"}));

    // A start that cannot give the name back either says so, and changes
    // nothing.
    {
        ChildRun start(folder);
        disk::RefusedName refused(copyTarget);
        manualpay::finishInterruptedFiles(start.context);
        EXPECT_EQ(start.prompter.texts(),
                  QStringList{QStringLiteral("The file %1 cannot be written: Input/output error. Send no "
                                             "manual-payment file until the next start or Generate XML has put it "
                                             "right.")
                                  .arg(shown)});
        EXPECT_EQ(referencesIn(copyTarget), (QStringList{"REF00001", "REF00002"}));
    }
    ChildRun next(folder);
    manualpay::finishInterruptedFiles(next.context);
    EXPECT_EQ(next.prompter.texts(), QStringList());
    EXPECT_EQ(bytesOf(copyTarget), earlier);
    QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
    left.removeAll(QStringLiteral("pcode.sqlite"));
    EXPECT_EQ(left, QStringList{name}) << "no partial file or second name is left";
}

// A child process stopped at a point of its run: it says it is there and
// waits until the parent lets it go on.
class Pause {
public:
    Pause()
    {
        EXPECT_EQ(pipe(reached_), 0);
        EXPECT_EQ(pipe(goOn_), 0);
    }
    ~Pause()
    {
        for (int fd : {reached_[0], reached_[1], goOn_[0], goOn_[1]})
            close(fd);
    }
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

    // In the child, the first time only.
    void here()
    {
        if (passed_)
            return;
        passed_ = true;
        char byte = 1;
        if (::write(reached_[1], &byte, 1) == 1)
            (void)::read(goOn_[0], &byte, 1);
    }
    // In the parent: whether the child got there within ten seconds.
    bool reached()
    {
        pollfd ready{reached_[0], POLLIN, 0};
        char byte = 0;
        return poll(&ready, 1, 10000) == 1 && ::read(reached_[0], &byte, 1) == 1;
    }
    void goOn()
    {
        const char byte = 1;
        (void)::write(goOn_[1], &byte, 1);
    }

private:
    int reached_[2] = {-1, -1};
    int goOn_[2] = {-1, -1};
    bool passed_ = false;
};

int pauseAtCommit(unsigned, void* pause, void*, void* text)
{
    if (std::strcmp(static_cast<const char*>(text), "COMMIT") == 0)
        static_cast<Pause*>(pause)->here();
    return 0;
}

enum class PauseAt { Commit, Naming };

// Two clerks on one program folder press Generate XML on the same day: one
// copy of the tool (A, a child process) stops just before its commit or
// just as its file takes its name, and the other (B) starts its own run
// there. Whatever the order, the day's file is whole and in place once, no
// partial file is left, and each copy's message is true: both files were
// made.
TEST_F(ManualPayDisk, TwoCopiesGeneratingAtOnceEachMakeTheFileAndSaySo)
{
    struct Case {
        const char* what;
        PauseAt at;
    };
    const Case cases[] = {
        {"B starts while A commits", PauseAt::Commit},
        {"B starts as A's file takes its name, before A's commit", PauseAt::Naming},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir copy;
        const QString folder = copyOf(env.folder(), copy);
        QTemporaryDir messages;
        const QString aSaid = messages.filePath(QStringLiteral("a.txt"));
        Pause pause;
        std::fflush(nullptr);
        const pid_t a = fork();
        if (a == 0) {
            int status = 1;
            try {
                ChildRun run(folder);
                if (c.at == PauseAt::Commit)
                    sqlite3_trace_v2(run.context.connection().handle(), SQLITE_TRACE_STMT, pauseAtCommit, &pause);
                else
                    disk::beforeManualPayNaming([&] { pause.here(); });
                manualpay::generate(run.context, day);
                writeTextFile(aSaid, run.prompter.texts());
                status = 0;
            } catch (...) {
            }
            _exit(status);
        }
        EXPECT_TRUE(pause.reached()) << "A never got there";
        // A goes on while B is under way.
        std::thread letAGoOn([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            pause.goOn();
        });
        ChildRun b(folder);
        const Outcome bOutcome = manualpay::generate(b.context, day);
        letAGoOn.join();
        int status = 0;
        waitpid(a, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        const QString copyTarget = QDir(folder).filePath(QFileInfo(target()).fileName());
        const QString created = QStringLiteral("File created in the path  %1...").arg(QDir::toNativeSeparators(copyTarget));
        EXPECT_EQ(readTextFile(aSaid), QStringList{created}) << "A";
        EXPECT_EQ(bOutcome, Outcome::Created);
        EXPECT_EQ(b.prompter.texts(), QStringList{created}) << "B";
        QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
        left.removeAll(QStringLiteral("pcode.sqlite"));
        EXPECT_EQ(left, QStringList{QFileInfo(target()).fileName()}) << "no partial file is left";
        EXPECT_EQ(referencesIn(copyTarget), (QStringList{"REF00001", "REF00002"}));
        EXPECT_EQ(referencesOfTheDay(b.context.connection()), (QStringList{"REF00001", "REF00002"}));
    }
}

} // namespace
} // namespace corvalis::test
