// The TTUM set a run places, stopped at any change of a name: the program
// killed before each rename, link and removal in the folder, then started
// again. The folder must hold exactly one set, the earlier or the new,
// names and bytes; never both, never a mix.

#include "full_disk/disk_faults.h"

#include "platform/errors.h"
#include "transfer/reject_transactions.h"
#include "transfer/ttum_file.h"
#include "transfer/ttum_fixture.h"
#include "transfer/ttum_generate.h"

#include <QDirIterator>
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
            // The clerk hears of a placing put right, and of nothing else.
            EXPECT_LE(start.prompter.texts.size(), 1) << start.prompter.texts.join('\n').toStdString();
        }
        // Kills on both sides of the point where the set is whole.
        EXPECT_GT(backToEarlier, 1);
        EXPECT_GT(onToNew, 1);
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
    const QStringList texts = prompter().texts();
    ASSERT_EQ(texts.size(), 3) << texts.join('\n').toStdString();
    EXPECT_TRUE(texts[0].startsWith("The TTUM files being written when the program last stopped were not all in place"))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[1].startsWith("TTUM File is created in "));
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

} // namespace
} // namespace corvalis::test
