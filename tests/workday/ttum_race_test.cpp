// Two copies of the tool on one program folder make the day's TTUM files at
// once. Each pairing runs the copies as processes of their own: the first
// Generate is held inside its step, at the point where the other copy's
// step could spoil it, until the second copy has finished or has been
// waiting a second for it; then it goes on. Whatever the order, the folder
// must end with one whole set of files whose lines are exactly the credits
// staged when it was placed, and no copy may say what is not so.

#include "workday_fixture.h"
#include "name_changes.h"

#include "platform/errors.h"
#include "platform/parallel_read.h"
#include "transfer/account_correction.h"
#include "transfer/extraction.h"
#include "transfer/reject_transactions.h"
#include "transfer/ttum_file.h"
#include "transfer/ttum_generate.h"
#include "transfer/update_processed.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <dlfcn.h>
#include <map>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Where the first copy is held: as its first file takes its name, as it
// looks for the earlier set once its own is placed, as it removes the
// first file of the earlier set, or as the part of its read that holds
// batch 2 begins.
enum class HoldAt : int { Nowhere, Placing, ListingEarlier, RemovingEarlier, ReadingBatchTwo };

std::atomic<int> holdAt{int(HoldAt::Nowhere)};
std::atomic<bool> held{false};
int toParent = -1;
int fromParent = -1;
// What the first copy's folder and statements look like, set before it
// starts: the folder ("/" at its end), the head office's SOL ID that names
// its TTUM files, and the text that ends the statement reading the part of
// batch 2.
char folderPrefix[4096] = {0};
char hoSolId[16] = {0};
char batchTwoRead[128] = {0};

std::atomic<bool> sleepToTell{false};
// Each TTUM file of the folder is gone by the time the step removes it.
std::atomic<bool> goneBeforeRemoval{false};

void tellParent(char word)
{
    // A pipe, not a file of the folder: no write shim of this program
    // counts it.
    while (::write(toParent, &word, 1) < 0 && errno == EINTR) {
    }
}

// Tells the parent the copy is held, and waits for its word to go on.
void holdHere()
{
    if (held.exchange(true))
        return;
    tellParent('h');
    pollfd word{fromParent, POLLIN, 0};
    while (::poll(&word, 1, 60000) < 0 && errno == EINTR) {
    }
    char c = 0;
    (void)::read(fromParent, &c, 1);
}

bool isTtumFileOfFolder(const char* path)
{
    const std::size_t length = std::strlen(folderPrefix);
    return length > 0 && std::strncmp(path, folderPrefix, length) == 0
           && corvalis::ttum::isTtumFileName(QString::fromLatin1(hoSolId), QString::fromUtf8(path + length));
}

void holdIf(HoldAt at)
{
    if (holdAt.load() == int(at))
        holdHere();
}

int onStatement(unsigned, void*, void* statement, void*)
{
    if (holdAt.load() != int(HoldAt::ReadingBatchTwo))
        return 0;
    char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    const bool batchTwo = expanded && std::strstr(expanded, "SELECT filenumber, ProcessedDate IS NULL")
                          && std::strstr(expanded, batchTwoRead);
    sqlite3_free(expanded);
    if (batchTwo)
        holdHere();
    return 0;
}

int traceConnection(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, onStatement, nullptr);
    return SQLITE_OK;
}

// A file of the set takes its name (linked there from the unnamed file it
// was written as, or renamed there where one of that name is replaced), or
// a file of the earlier set is removed.
void onNameChange(const char* path, corvalis::test::names::Change change)
{
    using corvalis::test::names::Change;
    if (!isTtumFileOfFolder(path))
        return;
    if (change != Change::Remove) {
        holdIf(HoldAt::Placing);
        return;
    }
    holdIf(HoldAt::RemovingEarlier);
    if (goneBeforeRemoval.load())
        corvalis::test::names::removeNow(path);
}

[[maybe_unused]] const bool nameChangesWatched = (corvalis::test::names::addHook(onNameChange), true);

// Once: the second copy has begun to wait.
void tellSleep()
{
    if (sleepToTell.exchange(false))
        tellParent('s');
}

} // namespace

// The folder is read for the earlier set.
extern "C" DIR* opendir(const char* path)
{
    static const auto next = reinterpret_cast<DIR* (*)(const char*)>(dlsym(RTLD_NEXT, "opendir"));
    const std::size_t length = std::strlen(folderPrefix);
    if (length > 0 && std::strncmp(path, folderPrefix, length - 1) == 0
        && (path[length - 1] == 0 || (path[length - 1] == '/' && path[length] == 0)))
        holdIf(HoldAt::ListingEarlier);
    return next(path);
}

// The second copy sleeps only while it waits for a lock the first holds.
extern "C" int usleep(useconds_t microseconds)
{
    static const auto next = reinterpret_cast<int (*)(useconds_t)>(dlsym(RTLD_NEXT, "usleep"));
    tellSleep();
    return next(microseconds);
}

extern "C" int nanosleep(const timespec* duration, timespec* left)
{
    static const auto next = reinterpret_cast<int (*)(const timespec*, timespec*)>(dlsym(RTLD_NEXT, "nanosleep"));
    tellSleep();
    return next(duration, left);
}

namespace corvalis::test {
namespace {

const QDate day1(2026, 12, 12);
const QDateTime midnight(day1, QTime(0, 0));

// Answers yes to every question, as the clerk who presses on, and keeps
// every message.
class AnsweringPrompter final : public Prompter {
public:
    MessageAnswer show(const Message& m) override
    {
        texts << m.title + QStringLiteral(": ") + m.text;
        return m.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
    QStringList texts;
};

using Copy = FreshRun<AnsweringPrompter, RecordingWindowHost>;

// How a copy's step ended, and what it said.
struct CopyEnd {
    int status = -1; // 0 done, 1 an error was shown, anything else a crash
    QStringList said;
};

QString saidFile(const QString& scratch, const char* copy)
{
    return QDir(scratch).filePath(QStringLiteral("%1.said").arg(QLatin1String(copy)));
}

// Runs one copy's step in a process of its own, at `at`; what it said goes
// to a file of `scratch`.
pid_t startCopy(const QString& folder, const QString& scratch, const char* copy, const QTime& at,
                const std::function<void(AppContext&)>& step)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    int status = 0;
    QStringList said;
    // Every connection of the copy, its first too, is watched for the
    // statement it is held at.
    if (holdAt.load() == int(HoldAt::ReadingBatchTwo))
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceConnection));
    try {
        Copy run(folder, QDateTime(day1, at));
        try {
            step(run.context);
        } catch (const Error& e) {
            run.prompter.texts << QStringLiteral("error: ") + e.description();
            status = 1;
        }
        said = run.prompter.texts;
    } catch (...) {
        status = 2;
    }
    QFile out(saidFile(scratch, copy));
    if (out.open(QIODevice::WriteOnly))
        out.write(said.join(QLatin1Char('\n')).toUtf8());
    out.close();
    _exit(status);
}

// `status`: the copy's, when it has already been waited for.
CopyEnd endOf(pid_t pid, const QString& scratch, const char* copy, std::optional<int> waited = std::nullopt)
{
    int status = waited.value_or(0);
    if (!waited)
        waitpid(pid, &status, 0);
    CopyEnd end;
    end.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    QFile in(saidFile(scratch, copy));
    if (in.open(QIODevice::ReadOnly))
        end.said = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return end;
}

// Waits up to `ms` for a word on `fd`; 0 when none came.
char wordWithin(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0)
        return 0;
    char c = 0;
    return ::read(fd, &c, 1) == 1 ? c : 0;
}

struct Pairing {
    const char* name;
    HoldAt holdAt;
    QTime secondAt;
    std::function<void(AppContext&)> second;
    // What the database shows once the second copy's step was done.
    QString doneQuery;
    QStringList done;
};

class TtumRace : public WorkdayTest {
public:
    // A day of two batches and the earlier set of its files: SO1's five
    // payments extracted, one to an account the bank's second sheet maps
    // only later, the rest numbered and cut into batches 1 and 2.
    void prepareDay()
    {
        mapOfficesAndImportFirstSheet();
        if (HasFatalFailure())
            return;
        addFto({{"SO1", "0000001", 15050}, {"SO1", "0000002", 20000}});
        addFto({{"SO1", "0000003", 30000}, {"SO1", "0000009", 40000}});
        addFto({{"SO1", "0000001", 5000}});
        ASSERT_EQ(transfer::Extraction(context()).run(), transfer::Extraction::Outcome::Extracted);
        ASSERT_EQ(transfer::AccountCorrection(context()).run(), transfer::AccountCorrection::Outcome::Completed);
        ASSERT_EQ(transfer::AccountImport(context()).run({QStringLiteral("SO1"), QStringLiteral("Vidyanagar SO"),
                                                          workbook(QStringLiteral("so1-more.xls"),
                                                                   {{"38812000SB0000009", "1000000009"}}),
                                                          false}),
                  transfer::AccountImport::Outcome::Imported);
        db().execute(Sql("UPDATE dedaridiz.FinacleTrantemp SET filenumber = 2 WHERE ReferenceNo IN ('REF00003', 'REF00005')"));
        ASSERT_EQ(rows("SELECT ReferenceNo, Status, filenumber FROM dedaridiz.FinacleTrantemp ORDER BY ReferenceNo"),
                  (QStringList{"REF00001|E|1", "REF00002|E|1", "REF00003|E|2", "REF00004|I|0", "REF00005|E|2"}));
        ASSERT_EQ(ttum::writeTtumFiles(context(), day1, QDateTime(day1, QTime(9, 0))).size(), 2);
        prompter().clear();
    }

    // The credits the folder's set must hold, by batch: those staged to be
    // sent, or once the day is posted, those posted.
    std::map<int, QStringList> creditsOwed(const QString& folder)
    {
        Copy look(folder, QDateTime(day1, QTime(23, 0)));
        SqlConnection& c = look.context.connection();
        const auto range = sqlvalue::dayRange(day1);
        const auto creditsOf = [&](const char* table, const char* status) {
            std::map<int, QStringList> out;
            c.forEachRow(Sql(QStringLiteral("SELECT filenumber, FinacleNumber, Sol_ID, Amount, FTONumber FROM"
                                            " dedaridiz.%1 WHERE Status = ? AND PreparedDate >= ? AND PreparedDate < ?"
                                            " AND (ProcessedDate IS NULL OR Status = 'P')")
                                 .arg(QLatin1String(table)),
                             {QLatin1String(status), range.from, range.until}),
                         [&](const Row& r) {
                             out[r.value(0).toInt()] << r.value(1).toString() + '|' + r.value(2).toString() + '|'
                                                            + Money::fromPaise(r.value(3).toLongLong()).fixed2() + '|'
                                                            + QString::fromLatin1(hoSol) + '-'
                                                            + r.value(4).toString().trimmed();
                         });
            return out;
        };
        std::map<int, QStringList> owed = creditsOf("FinacleTrantemp", "E");
        if (owed.empty() && c.scalar(Sql("SELECT count(*) FROM dedaridiz.FinacleTrantemp")).toInt() == 0)
            owed = creditsOf("FinacleTransactions", "P");
        for (auto& [batch, credits] : owed)
            credits.sort();
        return owed;
    }

    // The folder's TTUM files, read line by line: one set, by batch.
    std::map<int, QStringList> creditsInFolder(const QString& folder)
    {
        std::map<int, QStringList> found;
        QStringList stamps;
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*_dazod_*.txt")}, QDir::Files)) {
            EXPECT_TRUE(ttum::isTtumFileName(QString::fromLatin1(hoSol), name)) << name.toStdString();
            const QStringList parts = name.chopped(4).split(QLatin1Char('_'));
            if (parts.size() != 4)
                continue;
            if (!stamps.contains(parts[3]))
                stamps << parts[3];
            const TtumContent content = readTtumFile(QDir(folder).filePath(name));
            QStringList& credits = found[parts[2].toInt()];
            for (const TtumLine& line : content.credits)
                credits << line.account + '|' + line.solId + '|' + line.amount + '|' + line.narration;
            credits.sort();
        }
        EXPECT_LE(stamps.size(), 1) << "more than one set: " << stamps.join(' ').toStdString();
        return found;
    }

    QStringList rowsIn(const QString& folder, const QString& query)
    {
        Copy look(folder, QDateTime(day1, QTime(23, 0)));
        QStringList out;
        for (const Row& row : look.context.connection().rows(Sql(query)))
            out << texts(row).join(QLatin1Char('|'));
        return out;
    }

    // Holds the first copy's Generate where the pairing says, runs the
    // second copy's step, and lets the first go on once the second has
    // ended or has waited a second for it.
    void race(const Pairing& p)
    {
        SCOPED_TRACE(p.name);
        const QString folder = QDir(work.path()).filePath(QString::fromLatin1(p.name).replace(' ', '_'));
        copyFolder(env.folder(), folder);
        int up[2], down[2], sleeps[2];
        ASSERT_EQ(pipe(up), 0);
        ASSERT_EQ(pipe(down), 0);
        ASSERT_EQ(pipe(sleeps), 0);
        std::snprintf(folderPrefix, sizeof folderPrefix, "%s/", QDir::cleanPath(folder).toUtf8().constData());
        std::snprintf(hoSolId, sizeof hoSolId, "%s", hoSol);
        const int parts = parallelReadParts();
        std::snprintf(batchTwoRead, sizeof batchTwoRead,
                      parts > 1 ? "%% %d = %d ORDER BY filenumber" : "AND 1 ORDER BY filenumber", parts, 2 % parts);

        toParent = up[1];
        fromParent = down[0];
        holdAt = int(p.holdAt);
        const pid_t first = startCopy(folder, work.path(), "first", QTime(10, 30),
                                      [](AppContext& c) { ttum::writeTtumFiles(c, day1, midnight); });
        holdAt = int(HoldAt::Nowhere);
        const bool firstHeld = wordWithin(up[0], 30000) == 'h';
        EXPECT_TRUE(firstHeld) << "the first copy never came where it is held";

        toParent = sleeps[1];
        sleepToTell = true;
        const pid_t second = startCopy(folder, work.path(), "second", p.secondAt, p.second);
        sleepToTell = false;
        toParent = -1;
        // The second copy waits for the first's lock, or ends without
        // meeting it: either way the first goes on.
        QElapsedTimer clock;
        clock.start();
        qint64 sleptAt = -1;
        int status = 0;
        bool secondEnded = false;
        while (clock.elapsed() < 30000) {
            if (wordWithin(sleeps[0], 20) == 's' && sleptAt < 0)
                sleptAt = clock.elapsed();
            if (waitpid(second, &status, WNOHANG) == second) {
                secondEnded = true;
                break;
            }
            if (sleptAt >= 0 && clock.elapsed() - sleptAt > 1000)
                break;
        }
        const char go = 'g';
        EXPECT_EQ(::write(down[1], &go, 1), 1);
        const CopyEnd firstEnd = endOf(first, work.path(), "first");
        const CopyEnd secondEnd = endOf(second, work.path(), "second", secondEnded ? std::optional<int>(status) : std::nullopt);
        for (int fd : {up[0], up[1], down[0], down[1], sleeps[0], sleeps[1]})
            ::close(fd);

        // Both steps were done, and nothing either copy said is false.
        for (const auto& [copy, end] : {std::pair{"first", firstEnd}, std::pair{"second", secondEnd}}) {
            EXPECT_EQ(end.status, 0) << copy << " copy said:\n" << end.said.join('\n').toStdString();
            for (const QString& text : end.said)
                EXPECT_FALSE(text.contains(QStringLiteral("could not be removed"))) << copy << ": " << text.toStdString();
        }
        EXPECT_EQ(rowsIn(folder, p.doneQuery), p.done);
        // One whole set, its lines the credits owed.
        EXPECT_EQ(creditsInFolder(folder), creditsOwed(folder));
    }

    QTemporaryDir work;
};

TEST_F(TtumRace, TwoCopiesLeaveOneWholeSetOfTheCreditsStagedWhenItWasPlaced)
{
    ASSERT_NO_FATAL_FAILURE(prepareDay());
    const QString statusOf = QStringLiteral("SELECT ReferenceNo, Status, filenumber FROM dedaridiz.FinacleTrantemp"
                                            " ORDER BY ReferenceNo");
    const Pairing pairings[] = {
        // The second set's names carry its own minute: each copy would
        // remove the other's set as an earlier one, or find the earlier set
        // gone and say it could not be removed.
        {"generate and generate", HoldAt::ListingEarlier, QTime(10, 31),
         [](AppContext& c) { ttum::writeTtumFiles(c, day1, c.clock.now()); }, statusOf,
         {"REF00001|E|1", "REF00002|E|1", "REF00003|E|2", "REF00004|I|0", "REF00005|E|2"}},
        {"generate and generate as the earlier set goes", HoldAt::RemovingEarlier, QTime(10, 31),
         [](AppContext& c) { ttum::writeTtumFiles(c, day1, c.clock.now()); }, statusOf,
         {"REF00001|E|1", "REF00002|E|1", "REF00003|E|2", "REF00004|I|0", "REF00005|E|2"}},
        // A set read before the rejection must not be placed after it.
        {"generate and a rejection written again", HoldAt::Placing, QTime(11, 45),
         [](AppContext& c) {
             if (reject::checkNumber(c, day1, QStringLiteral("1000000002")).found)
                 reject::rejectNumber(c, day1, QStringLiteral("1000000002"), reject::reasons().first());
             reject::rewriteTtumFiles(c, day1);
         },
         statusOf, {"REF00001|E|1", "REF00002|I|1", "REF00003|E|2", "REF00004|I|0", "REF00005|E|2"}},
        // Nor one read before a correction that matched a credit anew.
        {"generate and a correction generated", HoldAt::Placing, QTime(10, 31),
         [](AppContext& c) {
             transfer::AccountCorrection(c).run();
             ttum::writeTtumFiles(c, day1, midnight);
         },
         statusOf, {"REF00001|E|1", "REF00002|E|1", "REF00003|E|2", "REF00004|E|0", "REF00005|E|2"}},
        // The posting must not come between the parts of the files' read.
        {"generate and the posting", HoldAt::ReadingBatchTwo, QTime(16, 0),
         [](AppContext& c) {
             if (const auto offer = posting::loadOffer(c))
                 posting::postDay(c, offer->source, offer->days.front());
         },
         QStringLiteral("SELECT ReferenceNo, Status, filenumber FROM dedaridiz.FinacleTransactions ORDER BY ReferenceNo"),
         {"REF00001|P|1", "REF00002|P|1", "REF00003|P|2", "REF00004|I|0", "REF00005|P|2"}},
    };
    env.context().closeConnection();
    for (const Pairing& p : pairings)
        race(p);
}

// An earlier file someone else removed first is removed all the same: the
// clerk is not told it could not be.
TEST_F(TtumRace, AnEarlierFileAlreadyGoneCountsAsRemoved)
{
    ASSERT_NO_FATAL_FAILURE(prepareDay());
    std::snprintf(folderPrefix, sizeof folderPrefix, "%s/", QDir::cleanPath(env.folder()).toUtf8().constData());
    std::snprintf(hoSolId, sizeof hoSolId, "%s", hoSol);
    goneBeforeRemoval = true;
    const QStringList written = ttum::writeTtumFiles(context(), day1, midnight);
    goneBeforeRemoval = false;
    folderPrefix[0] = 0;
    EXPECT_EQ(written.size(), 2);
    EXPECT_EQ(takeMessages(),
              (QStringList{"Info Data: TTUM File is created in " + QDir::toNativeSeparators(written[0]),
                           "Info Data: TTUM File is created in " + QDir::toNativeSeparators(written[1])}));
    EXPECT_EQ(ttumFiles(), (QStringList{"38800100_dazod_1_121220260000.txt", "38800100_dazod_2_121220260000.txt"}));
}

} // namespace
} // namespace corvalis::test
