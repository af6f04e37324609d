// The TTUM set a run places, stopped at any change of a name: the program
// killed before each rename, link and removal in the folder, then started
// again. The folder must hold exactly one set, the earlier or the new,
// names and bytes; never both, never a mix.

#include "full_disk/disk_faults.h"

#include "platform/errors.h"
#include "support/foreign_lock.h"
#include "transfer/reject_transactions.h"
#include "transfer/ttum_file.h"
#include "transfer/ttum_fixture.h"
#include "transfer/ttum_generate.h"

#include <QDirIterator>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace corvalis::test {
namespace {

const QDate day(2026, 12, 12);
const QDateTime midnight(day, QTime(0, 0));
const QString recordName = QStringLiteral("ttum_files.placing");

// What the clerk is told of a placing cut short, once it is put right.
const QString cutShort = QStringLiteral("The TTUM files being written when their writing was last cut short were not "
                                        "all in place: ");
const QString undoneAtStart = cutShort + QStringLiteral("they are removed and the earlier TTUM files stay. Generate "
                                                        "the TTUM files again before uploading.");
const QString undoneAtStartWithoutEarlier =
    cutShort + QStringLiteral("they are removed. Generate the TTUM files again before uploading.");
const QString undoneBeforeGenerate =
    cutShort + QStringLiteral("before this Generate they were removed and the earlier TTUM files stood again.");
const QString finishedAtStart = QStringLiteral("The TTUM files last generated were all in place: the earlier TTUM "
                                               "files beside them are now removed.");
const QString uploadNothingYet = QStringLiteral("The program folder may hold TTUM files of two sets: upload none of "
                                                "them until the next start or Generate has put them right.");

// The TTUM files of the folder by name, with their bytes.
using Set = std::map<QString, QByteArray>;

class QuietPrompter final : public Prompter {
public:
    MessageAnswer show(const Message& m) override
    {
        texts << m.text;
        return m.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
    QStringList texts;
};

using Session = FreshRun<QuietPrompter, RecordingWindowHost>;

// A run that replaces the set the folder holds.
struct Replacing {
    const char* what;
    QTime at; // the clock of the run, whose minute names a rewrite's files
    std::function<void(AppContext&)> run;
};

class TtumPlacing : public TransferTest {
protected:
    TtumPlacing()
    {
        // Two batches, two files.
        for (int i = 1; i <= 5; ++i)
            stage({QStringLiteral("REF%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("100000000%1").arg(i)});
        for (int i = 1; i <= 3; ++i) {
            Staged s{QStringLiteral("REF%1").arg(100 + i, 5, 10, QLatin1Char('0')), QStringLiteral("200000000%1").arg(i)};
            s.filenumber = 2;
            stage(s);
        }
    }

    Set ttumSet() const
    {
        Set set;
        for (const QString& name : QDir(env.folder()).entryList(QDir::Files)) {
            if (!ttum::isTtumFileName(QStringLiteral("12345678"), name))
                continue;
            QFile file(env.path(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            set[name] = file.readAll();
        }
        return set;
    }

    void putSet(const Set& set)
    {
        for (const auto& [name, bytes] : ttumSet())
            QFile::remove(env.path(name));
        for (const auto& [name, bytes] : set)
            touch(env.path(name), bytes);
    }

    // What only a placing leaves: its record and the earlier files it keeps.
    QStringList leftovers() const
    {
        QStringList out;
        for (const QString& name : QDir(env.folder()).entryList(QDir::Files))
            if (name.startsWith(recordName) || name.endsWith(QLatin1String(".kept"))
                || name.endsWith(QLatin1String(".new")))
                out << name;
        return out;
    }

    // Every file of the folder and of its folders, the databases aside, by
    // path, with its bytes; a folder by its name alone.
    Set everything() const
    {
        Set all;
        QDirIterator it(env.folder(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = QDir(env.folder()).relativeFilePath(path);
            if (name.contains(QLatin1String(".sqlite")))
                continue;
            QFile file(path);
            all[name] = QFileInfo(path).isDir() ? QByteArray("folder") : (file.open(QIODevice::ReadOnly), file.readAll());
        }
        return all;
    }

    static QString createdIn(const QString& path)
    {
        return QStringLiteral("TTUM File is created in ") + QDir::toNativeSeparators(path);
    }

    // A start of the program on the folder: the step that puts a placing
    // right, and what it told the clerk.
    QStringList start()
    {
        Session next(env.folder(), QDateTime(day, QTime(17, 0)));
        ttum::finishInterruptedPlacing(next.context);
        return next.prompter.texts;
    }

    void reject(const char* finacleNumber)
    {
        prompter().clear();
        reject::rejectNumber(context(), day, QString::fromLatin1(finacleNumber), reject::reasons().first());
    }

    // The run in a child killed just before its n-th change of a name; true
    // when it was.
    bool killedAt(const Replacing& replacing, long n)
    {
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            // Ends where the run does: what the session does as it closes is
            // not the run's.
            try {
                Session run(env.folder(), QDateTime(day, replacing.at));
                disk::KilledAtNameChange armed(env.folder(), n);
                replacing.run(run.context);
                _exit(0);
            } catch (...) {
                _exit(1);
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "the run failed";
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    // Kills `replacing` at each change of a name it makes over `earlier`,
    // then runs the start's step; the folder must hold exactly one set.
    void sweep(const Replacing& replacing, const Set& earlier)
    {
        SCOPED_TRACE(replacing.what);
        // The run whole, counted: the new set and how many names it changes.
        long changes = 0;
        {
            Session run(env.folder(), QDateTime(day, replacing.at));
            disk::KilledAtNameChange counting(env.folder(), 0);
            replacing.run(run.context);
            changes = counting.seen();
        }
        const Set placed = ttumSet();
        ASSERT_NE(placed, earlier);
        ASSERT_GE(changes, 4);
        int backToEarlier = 0;
        int onToNew = 0;
        int toldUndone = 0;
        int toldFinished = 0;
        for (long n = 1; n <= changes + 1; ++n) {
            SCOPED_TRACE("killed before change of a name " + std::to_string(n));
            putSet(earlier);
            EXPECT_EQ(killedAt(replacing, n), n <= changes);
            // The next start.
            Session start(env.folder(), QDateTime(day, QTime(17, 0)));
            ttum::finishInterruptedPlacing(start.context);
            const Set now = ttumSet();
            EXPECT_TRUE(now == earlier || now == placed) << "a mix or two sets: " << now.size() << " files";
            backToEarlier += now == earlier;
            onToNew += now == placed;
            EXPECT_EQ(leftovers(), QStringList());
            // The clerk hears of a placing put right, as it was put right,
            // and of nothing else: a kill before the record was written,
            // or after it was removed, leaves nothing to tell.
            const QStringList told = start.prompter.texts;
            const QString putRight = now == earlier ? undoneAtStart : finishedAtStart;
            EXPECT_TRUE(told.isEmpty() || told == QStringList{putRight}) << told.join('\n').toStdString();
            toldUndone += told == QStringList{undoneAtStart};
            toldFinished += told == QStringList{finishedAtStart};
        }
        // Kills on both sides of the point where the set is whole.
        EXPECT_GT(backToEarlier, 1);
        EXPECT_GT(onToNew, 1);
        EXPECT_GT(toldUndone, 0);
        EXPECT_GT(toldFinished, 0);
    }
};

TEST_F(TtumPlacing, ARewriteUnderAFreshStampLeavesOneSetWhereverItStops)
{
    ttum::writeTtumFiles(context(), day, midnight);
    // A clerk's copy, and a file of a batch below zero, go with the earlier set.
    touch(env.path("12345678_dazod_3_copy.txt"), "copy of batch 1\r\n");
    touch(env.path("12345678_dazod_-1_111220260900.txt"), "batch below zero\r\n");
    const Set earlier = ttumSet();
    ASSERT_EQ(earlier.size(), 4u);
    reject("1000000002");

    sweep({"Re_Generate", QTime(10, 30), [](AppContext& c) { reject::rewriteTtumFiles(c, day); }}, earlier);
}

TEST_F(TtumPlacing, ARerunUnderTheSameNamesLeavesOneSetWhereverItStops)
{
    ttum::writeTtumFiles(context(), day, midnight);
    touch(env.path("12345678_dazod_3_111220260900.txt"), "an older day's batch 3\r\n");
    const Set earlier = ttumSet();
    ASSERT_EQ(earlier.size(), 3u);
    // Both files of the rerun differ from those they replace.
    reject("1000000002");
    reject("2000000002");

    sweep({"Generate", QTime(10, 30), [](AppContext& c) { ttum::writeTtumFiles(c, day, midnight); }}, earlier);
}

// A run stopped half way is put right by the next Generate too, before it
// reads the folder.
TEST_F(TtumPlacing, TheNextGenerateFirstPutsRightAPlacingThatStopped)
{
    ttum::writeTtumFiles(context(), day, midnight);
    const Set earlier = ttumSet();
    reject("1000000002");
    const Replacing rerun{"Generate", QTime(10, 30), [](AppContext& c) { ttum::writeTtumFiles(c, day, midnight); }};
    ASSERT_TRUE(killedAt(rerun, 2));
    ASSERT_FALSE(leftovers().isEmpty());

    prompter().clear();
    const QStringList written = ttum::writeTtumFiles(context(), day, midnight);

    EXPECT_EQ(written.size(), 2);
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(ttumSet().size(), 2u);
    EXPECT_EQ(readTtumFile(env.path("12345678_dazod_1_121220260000.txt")).credits.size(), 4u);
    // What was undone, then what was made.
    EXPECT_EQ(prompter().texts(),
              (QStringList{undoneBeforeGenerate, createdIn(written[0]), createdIn(written[1])}));
}

// A file of a rerun that cannot take its name, though an earlier file has
// it: the files placed before it go back to the earlier ones, byte for byte.
TEST_F(TtumPlacing, ARerunThatCannotNameItsSecondFileLeavesTheEarlierSet)
{
    // The fixture's clock stays in one minute: both runs name the same files.
    reject::rewriteTtumFiles(context(), day);
    const Set earlier = ttumSet();
    ASSERT_EQ(earlier.size(), 2u);
    reject("1000000002");
    reject("2000000002");

    prompter().clear();
    QString failure;
    {
        disk::RefusedName refused(env.path("12345678_dazod_2_121220261030.txt"));
        try {
            reject::rewriteTtumFiles(context(), day);
        } catch (const FileError& e) {
            failure = e.description();
        }
    }
    EXPECT_TRUE(failure.contains("12345678_dazod_2_121220261030.txt")) << failure.toStdString();
    EXPECT_EQ(ttumSet(), earlier);
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(prompter().texts(), QStringList());
}

// The record of a whole set that cannot be removed keeps its companion: the
// next start finishes the placing, and never takes the whole new set for
// one cut short. Only TTUM files are called TTUM files.
TEST_F(TtumPlacing, ARecordThatCannotBeRemovedLeavesTheNewSetToTheNextStart)
{
    ttum::writeTtumFiles(context(), day, midnight);
    reject("1000000002");
    prompter().clear();
    QStringList written;
    {
        disk::RefusedRemoval refused(env.path(recordName));
        written = reject::rewriteTtumFiles(context(), day);
    }
    const Set placed = ttumSet();
    ASSERT_EQ(written.size(), 2);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed.begin()->first, QStringLiteral("12345678_dazod_1_121220261030.txt"));
    EXPECT_EQ(prompter().texts(),
              (QStringList{createdIn(written[0]), createdIn(written[1]),
                           QStringLiteral("The TTUM files are in place and the earlier ones removed, but the record "
                                          "of their placing, %1, could not be removed: Operation not permitted. No "
                                          "TTUM file can be generated until it is gone: each start and each Generate "
                                          "tries again, or it may be removed by hand.")
                               .arg(QDir::toNativeSeparators(env.path(recordName)))}));

    EXPECT_EQ(start(), QStringList{finishedAtStart});
    EXPECT_EQ(ttumSet(), placed);
    EXPECT_EQ(leftovers(), QStringList());
}

// An earlier file that cannot be removed is named by the run, then by every
// start and every Generate, until it is gone; no new set is placed beside it.
TEST_F(TtumPlacing, AnEarlierFileThatCannotBeRemovedIsNamedUntilItIsGone)
{
    ttum::writeTtumFiles(context(), day, midnight);
    const QString stuck = env.path(QStringLiteral("12345678_dazod_3_111220260900.txt"));
    touch(stuck, "an older day's batch 3\r\n");
    reject("1000000002");
    prompter().clear();
    const QString stillThere = QStringLiteral("These earlier TTUM files could not be removed: %1 (Operation not "
                                              "permitted). Remove them before uploading: their credits must not reach "
                                              "Finacle twice. Each start and each Generate tries again until they are "
                                              "gone.")
                                   .arg(QDir::toNativeSeparators(stuck));
    Set placed;
    {
        disk::RefusedRemoval refused(stuck);
        const QStringList written = reject::rewriteTtumFiles(context(), day);
        ASSERT_EQ(written.size(), 2);
        EXPECT_EQ(prompter().texts(), (QStringList{createdIn(written[0]), createdIn(written[1]), stillThere}));
        placed = ttumSet();
        ASSERT_EQ(placed.size(), 3u);

        EXPECT_EQ(start(), QStringList{stillThere});
        EXPECT_EQ(ttumSet(), placed);

        prompter().clear();
        reject("2000000002");
        prompter().clear();
        EXPECT_EQ(reject::rewriteTtumFiles(context(), day), QStringList());
        EXPECT_EQ(prompter().texts(),
                  (QStringList{stillThere, QStringLiteral("No TTUM file was generated: what is left of the earlier "
                                                          "placing, named above, must go first. Generate the TTUM "
                                                          "files again once it is gone.")}));
        EXPECT_EQ(ttumSet(), placed);
    }
    EXPECT_EQ(start(), QStringList{finishedAtStart});
    placed.erase(QFileInfo(stuck).fileName());
    EXPECT_EQ(ttumSet(), placed);
    EXPECT_EQ(leftovers(), QStringList());
}

// A placing that fails half way and cannot be taken back either says what
// the folder may hold; the next start takes it back.
TEST_F(TtumPlacing, APlacingWhoseUndoingFailsSaysTheFolderMayHoldTwoSets)
{
    ttum::writeTtumFiles(context(), day, midnight);
    const Set earlier = ttumSet();
    reject("1000000002");
    prompter().clear();
    const QString second = env.path(QStringLiteral("12345678_dazod_2_121220261030.txt"));
    QString failure;
    {
        disk::RefusedName refusedName(second);
        disk::RefusedRemoval refusedRemoval(env.path(QStringLiteral("12345678_dazod_1_121220261030.txt")));
        try {
            reject::rewriteTtumFiles(context(), day);
        } catch (const Error& e) {
            failure = e.description();
        }
    }
    EXPECT_TRUE(failure.startsWith(QStringLiteral("The file %1 cannot be written: ").arg(QDir::toNativeSeparators(second))))
        << failure.toStdString();
    EXPECT_TRUE(failure.endsWith(QStringLiteral(". ") + uploadNothingYet)) << failure.toStdString();
    EXPECT_EQ(prompter().texts(), QStringList());
    EXPECT_NE(ttumSet(), earlier);

    EXPECT_EQ(start(), QStringList{undoneAtStart});
    EXPECT_EQ(ttumSet(), earlier);
    EXPECT_EQ(leftovers(), QStringList());
}

// The first Generate of a day has no earlier set: cut short, it is undone
// without a word of one.
TEST_F(TtumPlacing, AFirstGenerateCutShortIsUndoneWithoutEarlierFiles)
{
    const Replacing first{"Generate", QTime(10, 30), [](AppContext& c) { ttum::writeTtumFiles(c, day, midnight); }};
    ASSERT_TRUE(killedAt(first, 3));
    ASSERT_FALSE(ttumSet().empty());

    EXPECT_EQ(start(), QStringList{undoneAtStartWithoutEarlier});
    EXPECT_EQ(ttumSet(), Set());
    EXPECT_EQ(leftovers(), QStringList());
}

// A record this program did not write as it stands is refused whole: it is
// named, kept, and nothing it names, nor any other file, is touched, at the
// start or by a Generate.
TEST_F(TtumPlacing, ADamagedRecordIsNamedAndNothingIsRemoved)
{
    ttum::writeTtumFiles(context(), day, midnight);
    touch(env.path("Junk_ac.txt"), "a report\r\n");
    ASSERT_TRUE(QDir(env.folder()).mkdir(QStringLiteral("sub")));
    touch(env.path("sub/12345678_dazod_1_121220260000.txt"), "a copy kept elsewhere\r\n");
    reject("1000000002");
    // A Re_Generate stopped with its first file placed, its record whole.
    const Replacing rewrite{"Re_Generate", QTime(10, 30), [](AppContext& c) { reject::rewriteTtumFiles(c, day); }};
    ASSERT_TRUE(killedAt(rewrite, 3));
    QFile recordFile(env.path(recordName));
    ASSERT_TRUE(recordFile.open(QIODevice::ReadOnly));
    const QByteArray record = recordFile.readAll();
    recordFile.close();
    ASSERT_TRUE(record.endsWith("\nend\n")) << record.constData();
    const QByteArray lines = record.chopped(4);

    struct Case {
        const char* what;
        QByteArray record;
        bool whole;
    };
    const Case cases[] = {
        {"cut short before its end", lines, false},
        {"cut short in a name", record.left(record.indexOf('\n') - 3), false},
        {"emptied", QByteArray(), false},
        {"garbage", QByteArray("\x00\x7f\x13 not a record\n", 20) + "end\n", false},
        {"its last line ending in the end line's word", lines + "the end\n", false},
        {"a report named among the earlier files", lines + "earlier Junk_ac.txt\nend\n", true},
        {"a file of another folder named", lines + "earlier sub/12345678_dazod_1_121220260000.txt\nend\n", true},
        {"a kept name not among the new ones", lines + "kept 12345678_dazod_2_121220260000.txt\nend\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        touch(env.path(recordName), c.record);
        if (c.whole)
            touch(env.path(recordName + QStringLiteral(".whole")), QByteArray());
        const Set before = everything();
        const QString refusal =
            QStringLiteral("The record of a placing of the TTUM files, %1, cannot be read (it is damaged), so that "
                           "placing can be neither finished nor undone: nothing was removed and the record is kept. "
                           "The program folder may hold TTUM files of two sets: upload none of them. Remove the "
                           "folder's TTUM files and that record, then generate the TTUM files again.")
                .arg(QDir::toNativeSeparators(env.path(recordName)));

        EXPECT_EQ(start(), QStringList{refusal});
        EXPECT_EQ(everything(), before);

        prompter().clear();
        EXPECT_EQ(ttum::writeTtumFiles(context(), day, midnight), QStringList());
        EXPECT_EQ(prompter().texts(), QStringList{refusal});
        EXPECT_EQ(everything(), before);
        QFile::remove(env.path(recordName + QStringLiteral(".whole")));
    }
}

// A folder under the name of the record, or of its companion, is named
// with what to do about it.
TEST_F(TtumPlacing, AFolderUnderTheRecordsNameIsNamedForRemoval)
{
    ttum::writeTtumFiles(context(), day, midnight);
    for (const QString& name : {recordName, recordName + QStringLiteral(".whole")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(QDir(env.folder()).mkdir(name));
        const Set before = everything();
        const QString refusal = QStringLiteral("A folder named %1 stands where the TTUM files keep the record of their "
                                               "placing, so no TTUM file can be generated. Remove or rename that "
                                               "folder, then generate the TTUM files again.")
                                    .arg(QDir::toNativeSeparators(env.path(name)));
        prompter().clear();
        EXPECT_EQ(ttum::writeTtumFiles(context(), day, midnight), QStringList());
        EXPECT_EQ(prompter().texts(), QStringList{refusal});
        EXPECT_EQ(start(), QStringList{refusal});
        EXPECT_EQ(everything(), before);

        ASSERT_TRUE(QDir(env.folder()).rmdir(name));
        prompter().clear();
        EXPECT_EQ(ttum::writeTtumFiles(context(), day, midnight).size(), 2);
    }
}

// A start while another copy holds the server's write lock, as it does all
// through its placing, leaves the placing to that copy and says why the
// folder's TTUM files must wait.
TEST_F(TtumPlacing, AStartWhileTheDatabaseIsHeldLeavesThePlacingAloneAndSaysSo)
{
    ttum::writeTtumFiles(context(), day, midnight);
    const Set earlier = ttumSet();
    reject("1000000002");
    const Replacing rewrite{"Re_Generate", QTime(10, 30), [](AppContext& c) { reject::rewriteTtumFiles(c, day); }};
    ASSERT_TRUE(killedAt(rewrite, 3));
    const Set before = everything();
    {
        ForeignTransaction otherCopy(env.server().server().databaseFile(QStringLiteral("dedaridiz")),
                                     "BEGIN IMMEDIATE", "ROLLBACK");
        EXPECT_EQ(start(), QStringList{QStringLiteral(
                               "The program folder holds TTUM files whose placing is not finished, and the database "
                               "is in use by another program or another copy of the tool, so they could not be put "
                               "right now. Upload none of the TTUM files until the next start or Generate has put "
                               "them right.")});
        EXPECT_EQ(everything(), before);
    }
    EXPECT_EQ(start(), QStringList{undoneAtStart});
    EXPECT_EQ(ttumSet(), earlier);
}

// Where an event of the folder's entries is: the first one of `name` from
// `from` on, or -1.
qsizetype eventOf(const QStringList& events, const QString& name, qsizetype from = 0)
{
    for (qsizetype i = from; i < events.size(); ++i)
        if (events[i].section(QLatin1Char(' '), 1) == name)
            return i;
    return -1;
}

qsizetype lastEventOf(const QStringList& events, const std::function<bool(const QString&)>& which)
{
    for (qsizetype i = events.size() - 1; i >= 0; --i)
        if (which(events[i]))
            return i;
    return -1;
}

// Whether the folder was synced between two events.
bool syncedBetween(const QStringList& events, qsizetype first, qsizetype second)
{
    if (first < 0 || second < 0 || first >= second)
        return false;
    for (qsizetype i = first + 1; i < second; ++i)
        if (events[i] == QLatin1String("sync"))
            return true;
    return false;
}

// The companion named but not on the disk (its folder's sync failed): the
// placing is taken back, and should that stop part way the companion has
// gone first, so that the next start takes back the rest rather than
// finish a set no longer whole.
TEST_F(TtumPlacing, ACompanionNotOnTheDiskGoesBeforeTheNewFilesAreTakenBack)
{
    ttum::writeTtumFiles(context(), day, midnight);
    const Set earlier = ttumSet();
    reject("1000000002");
    // The sync that follows the companion's naming, counted in a run of its own.
    long syncAfterCompanion = 0;
    {
        disk::FolderEntries entries(env.folder());
        reject::rewriteTtumFiles(context(), day);
        const QStringList events = entries.events();
        const qsizetype named = eventOf(events, recordName + QStringLiteral(".whole"));
        ASSERT_GE(named, 0) << events.join(", ").toStdString();
        syncAfterCompanion = long(events.mid(0, named).count(QStringLiteral("sync"))) + 1;
    }
    putSet(earlier);
    prompter().clear();
    QString failure;
    {
        disk::FolderEntries failing(env.folder(), EIO, syncAfterCompanion);
        // The second new file cannot go: the taking back stops after the first.
        disk::RefusedRemoval refused(env.path(QStringLiteral("12345678_dazod_2_121220261030.txt")));
        try {
            reject::rewriteTtumFiles(context(), day);
        } catch (const Error& e) {
            failure = e.description();
        }
        EXPECT_TRUE(failing.fired());
    }
    EXPECT_TRUE(failure.endsWith(uploadNothingYet)) << failure.toStdString();
    EXPECT_FALSE(QFile::exists(env.path(recordName + QStringLiteral(".whole"))));

    EXPECT_EQ(start(), QStringList{undoneAtStart});
    EXPECT_EQ(ttumSet(), earlier);
    EXPECT_EQ(leftovers(), QStringList());
}

// Each step of a placing is on the disk before the next relies on it: the
// record before any name changes, the earlier files' second names before a
// new file takes their names, every new name before the companion says the
// set is whole, the earlier files' removal before the record goes, and the
// record's before its companion goes.
TEST_F(TtumPlacing, EveryChangeOfANameIsOnTheDiskBeforeTheNextStepReliesOnIt)
{
    ttum::writeTtumFiles(context(), day, midnight);
    const QString older = QStringLiteral("12345678_dazod_3_111220260900.txt");
    touch(env.path(older), "an older day's batch 3\r\n");
    reject("1000000002");
    reject("2000000002");
    prompter().clear();
    QStringList events;
    {
        disk::FolderEntries entries(env.folder());
        ttum::writeTtumFiles(context(), day, midnight);
        events = entries.events();
    }
    const QString first = QStringLiteral("12345678_dazod_1_121220260000.txt");
    const QString second = QStringLiteral("12345678_dazod_2_121220260000.txt");
    const qsizetype record = eventOf(events, recordName);
    const qsizetype lastKept = lastEventOf(events, [](const QString& e) {
        return e.startsWith(QLatin1String("link ")) && e.endsWith(QLatin1String(".kept"));
    });
    const qsizetype firstReplaced = std::min(eventOf(events, first), eventOf(events, second));
    const qsizetype lastReplaced = std::max(eventOf(events, first), eventOf(events, second));
    const qsizetype whole = eventOf(events, recordName + QStringLiteral(".whole"));
    const qsizetype olderRemoved = eventOf(events, older);
    const qsizetype recordRemoved = eventOf(events, recordName, record + 1);
    const qsizetype wholeRemoved = eventOf(events, recordName + QStringLiteral(".whole"), whole + 1);
    const std::string shown = events.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(syncedBetween(events, record, eventOf(events, first + QStringLiteral(".kept")))) << shown;
    EXPECT_TRUE(syncedBetween(events, lastKept, firstReplaced)) << shown;
    EXPECT_TRUE(syncedBetween(events, lastReplaced, whole)) << shown;
    EXPECT_TRUE(syncedBetween(events, whole, olderRemoved)) << shown;
    EXPECT_TRUE(syncedBetween(events, olderRemoved, recordRemoved)) << shown;
    EXPECT_TRUE(syncedBetween(events, recordRemoved, wholeRemoved)) << shown;
    EXPECT_EQ(events.last(), QStringLiteral("sync")) << shown;
}

// The removal of the earlier files whose folder cannot be synced is not
// done: they are named as not removed, and the record stays for the next
// start, which finishes the placing.
TEST_F(TtumPlacing, EarlierFilesWhoseRemovalIsNotOnTheDiskAreNamedAsLeft)
{
    ttum::writeTtumFiles(context(), day, midnight);
    const Set earlier = ttumSet();
    reject("1000000002");
    // The sync that follows the earlier files' removal, counted in a run of
    // its own.
    long syncAfterRemoval = 0;
    {
        disk::FolderEntries entries(env.folder());
        reject::rewriteTtumFiles(context(), day);
        const QStringList events = entries.events();
        const qsizetype removed = eventOf(events, earlier.begin()->first);
        ASSERT_GE(removed, 0);
        syncAfterRemoval = long(events.mid(0, removed).count(QStringLiteral("sync"))) + 1;
    }
    const Set placed = ttumSet();
    putSet(earlier);
    prompter().clear();
    QStringList written;
    {
        disk::FolderEntries failing(env.folder(), EIO, syncAfterRemoval);
        written = reject::rewriteTtumFiles(context(), day);
        EXPECT_TRUE(failing.fired());
    }
    EXPECT_EQ(ttumSet(), placed);
    QStringList left;
    for (const auto& [name, bytes] : earlier)
        left << QStringLiteral("%1 (Input/output error)").arg(QDir::toNativeSeparators(env.path(name)));
    EXPECT_EQ(prompter().texts(),
              (QStringList{createdIn(written.value(0)), createdIn(written.value(1)),
                           QStringLiteral("These earlier TTUM files could not be removed: %1. Remove them before "
                                          "uploading: their credits must not reach Finacle twice. Each start and "
                                          "each Generate tries again until they are gone.")
                               .arg(left.join(QStringLiteral(", ")))}));
    EXPECT_TRUE(QFile::exists(env.path(recordName)));

    EXPECT_EQ(start(), QStringList{finishedAtStart});
    EXPECT_EQ(ttumSet(), placed);
    EXPECT_EQ(leftovers(), QStringList());
}

} // namespace
} // namespace corvalis::test
