// The whole working day of a large office, run headless through the tasks
// themselves with scripted answers: extraction, correction and numbering,
// the TTUM files, a rejection and the rewrite, Update Processed Data and the
// next start's checks and repairs. It is measured at the given size and at a
// tenth of it, against three floors: what the same number of rows costs to
// insert into SQLite and to write as lines of a file at all, and what the
// writes the day's work must make cost on a copy of the same site, once with
// the tables' keys alone and once with the tool's indexes. The plans of the smaller road's statements are checked
// for scans of the growing tables, and Improper Processing's check and the
// extraction's guard for leftover marks are timed beside the road.
// Default: 100,000 open payments in 2,000 FTOs over 40 offices, 100,000
// mappings, a history of 1,000,000 credits; --payments N scales all of them.
// With --program-folder DIR both sites are kept under DIR/workday, and
// --reuse DIR runs the road again on them.

#include "app/startup_sequence.h"
#include "bench/bench_support.h"
#include "bench/days_work.h"
#include "bench/writes_floor.h"
#include "platform/errors.h"
#include "plan_check/plan_check.h"
#include "context/app_context.h"
#include "context/menu_state.h"
#include "db/server_connection.h"
#include "db/upgrade_schema.h"
#include "platform/sql_values.h"
#include "transfer/account_correction.h"
#include "transfer/extraction.h"
#include "transfer/improper_processing.h"
#include "transfer/reject_transactions.h"
#include "transfer/ttum_generate.h"
#include "transfer/update_processed.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace corvalis {
namespace {

const QDate day(2026, 12, 12);
using bench::historyPerPayment;
using bench::ttumLineBytes;

struct Step {
    const char* name;
    double seconds = 0;
    qint64 rows = 0;
    QString note;
    bool done = true; // false: the step did not do what the road needs
    // What the step cost this process whatever else the machine did: its
    // processor time, and the bytes it handed to write().
    double cpuSeconds = 0;
    double writtenMegabytes = 0;
};

struct Effort {
    double cpuSeconds = 0;
    qint64 writtenBytes = 0;
};

// The process's processor time and the bytes it has written so far (0 where
// the system does not say).
Effort effortSoFar()
{
    Effort effort;
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        effort.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    QFile io(QStringLiteral("/proc/self/io"));
    if (io.open(QIODevice::ReadOnly))
        for (const QByteArray& line : io.readAll().split('\n'))
            if (line.startsWith("wchar:"))
                effort.writtenBytes = line.mid(6).trimmed().toLongLong();
    return effort;
}

struct Road {
    std::vector<Step> steps;
    double total() const
    {
        double t = 0;
        for (const Step& s : steps)
            t += s.seconds;
        return t;
    }
    // The steps that did not do their work, by name; empty when none.
    QStringList notDone() const
    {
        QStringList names;
        for (const Step& s : steps)
            if (!s.done)
                names << QString::fromLatin1(s.name);
        return names;
    }
};

// What a step's work hands back: the note of its line, and whether it did
// what the rest of the road needs.
struct StepOutcome {
    QString note;
    bool done = true;
};

StepOutcome notDone(const QString& note) { return {note, false}; }

qint64 linesIn(const QStringList& files)
{
    qint64 bytes = 0;
    for (const QString& f : files)
        bytes += QFileInfo(f).size();
    return bytes / ttumLineBytes;
}

// The statements of a step whose plans scan a growing table, once each.
struct PlanCheck {
    QStringList scans;
    QStringList statements;
    static int record(unsigned, void* check, void* statement, void*)
    {
        if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))) {
            static_cast<PlanCheck*>(check)->statements.append(QString::fromUtf8(sql));
            sqlite3_free(sql);
        }
        return 0;
    }
};

const QStringList growingTables = {QStringLiteral("WorkerRecords"), QStringLiteral("FinacleTransactions"),
                                   QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords_archive"),
                                   QStringLiteral("FilesReceived_archive")};

// Runs one step, counting the rows its statements changed; with `plans`,
// the plans of its statements are checked as the step ends.
Step runStep(AppContext& context, const char* name, const std::function<StepOutcome()>& work, PlanCheck* plans = nullptr)
{
    Step step{name};
    sqlite3* db = context.connection().handle();
    if (plans) {
        plans->statements.clear();
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &PlanCheck::record, plans);
    }
    const sqlite3_int64 before = sqlite3_total_changes64(db);
    const Effort effortBefore = effortSoFar();
    step.seconds = bench::secondsOf([&] {
        const StepOutcome outcome = work();
        step.note = outcome.note;
        step.done = outcome.done;
    });
    const Effort effortAfter = effortSoFar();
    step.cpuSeconds = effortAfter.cpuSeconds - effortBefore.cpuSeconds;
    step.writtenMegabytes = double(effortAfter.writtenBytes - effortBefore.writtenBytes) / (1024.0 * 1024.0);
    // A step may open a new connection; its changes are then its own count.
    sqlite3* after = context.connection().handle();
    step.rows = after == db ? sqlite3_total_changes64(db) - before : sqlite3_total_changes64(after);
    if (plans && after == db) {
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        const plancheck::Scans found = plancheck::scansOf(context.connection(), plans->statements, growingTables);
        for (const plancheck::Scan& scan : found.scans)
            plans->scans << QStringLiteral("%1: %2 in: %3").arg(QLatin1String(name), scan.step, scan.statement.left(200));
    } else if (plans) {
        plans->scans << QStringLiteral("%1: not checked, the step opened a connection of its own").arg(QLatin1String(name));
    }
    return step;
}

// The tool on a site, as a clerk runs it: a fixed clock, every question
// answered Yes, no windows.
struct Session {
    explicit Session(const QString& folder)
        : clock(QDateTime(day, QTime(9, 30))), locale(QStringLiteral("dd/MM/yyyy"), QStringLiteral("bench")),
          context(folder, clock, prompter, locale, windows, QDir(folder).filePath(QStringLiteral("bench.key")))
    {
        context.serverName = bench::serverName;
        context.saPassword = bench::password;
        context.loggedInUser = QStringLiteral("Bench Clerk");
        ConnectServer(context);
    }
    FixedClock clock;
    FixedLocaleInfo locale;
    bench::YesPrompter prompter;
    bench::NoWindows windows;
    AppContext context;
};

// Improper Processing's check and the extraction's guard for leftover
// marks, each timed once as they run, at one moment of the day.
struct Checks {
    double improperCheck = 0;
    int improperFtos = 0;
    double guard = 0;

    void measure(SqlConnection& c, const QDate& markedBy)
    {
        improperCheck = bench::secondsOf([&] { improperFtos = int(improper::ftosWithMissingOutcomes(c).size()); });
        guard = bench::secondsOf([&] { transfer::markedFtosLeftTraces(c, sqlvalue::dateTime(markedBy)); });
    }
};

// The two moments: right after the extraction, every FTO of the day marked
// and every payment of it open with no credit in the history, so that each
// is looked at whole (the guard never meets this in the tool, where the
// unnumbered credits come first); and at the next day's start.
struct DayChecks {
    Checks extracted;
    Checks nextStart;
};

Road runRoad(const QString& folder, DayChecks* checks = nullptr, PlanCheck* plans = nullptr)
{
    Session session(folder);
    AppContext& context = session.context;
    FixedClock& clock = session.clock;
    SqlConnection& c = context.connection();
    const auto stagedCount = [&] { return c.scalar(Sql("SELECT count(*) FROM dedaridiz.FinacleTrantemp")).toLongLong(); };

    Road road;
    const auto step = [&](const char* name, const std::function<StepOutcome()>& work) {
        road.steps.push_back(runStep(context, name, work, plans));
    };
    step("extraction", [&] {
        const auto outcome = transfer::Extraction(context).run();
        return outcome == transfer::Extraction::Outcome::Extracted
                   ? StepOutcome{QStringLiteral("%1 credits staged").arg(stagedCount())}
                   : notDone(QStringLiteral("NOT extracted"));
    });
    // Not part of the road.
    if (checks)
        checks->extracted.measure(c, day);
    // The bank's mappings for half the refused credits arrive, as an import leaves them.
    c.execute(Sql("INSERT INTO dedaridiz.Finaclemaster (Meridal_Account_Number, F_Meridal_Account_Number,"
                  " Finacle_Account_Number, CIF_ID, Product_Name, Product_Type, SOL_ID, HolderName)"
                  " SELECT t.MeridalNo, t.Sol_ID || 'SB' || t.MeridalNo, printf('6%09d', t.rowid), 'C2', 'SB', 'SBGEN',"
                  " t.Sol_ID, 'Holder' FROM dedaridiz.FinacleTrantemp t WHERE t.Status = 'I' AND t.rowid % 2 = 0"));
    step("correction and numbering", [&] {
        return transfer::AccountCorrection(context).run() == transfer::AccountCorrection::Outcome::Completed
                   ? StepOutcome{}
                   : notDone(QStringLiteral("NOT completed"));
    });
    clock.set(QDateTime(day, QTime(10, 0)));
    step("TTUM files", [&] {
        const QStringList files = ttum::writeTtumFiles(context, day, clock.now());
        const QString note = QStringLiteral("%1 files, %2 lines").arg(files.size()).arg(linesIn(files));
        return files.isEmpty() ? notDone(note) : StepOutcome{note};
    });
    clock.set(QDateTime(day, QTime(14, 0)));
    step("rejection and rewrite", [&] {
        const QString number =
            c.scalar(Sql("SELECT FinacleNumber FROM dedaridiz.FinacleTrantemp WHERE Status = 'E' ORDER BY ReferenceNo"
                         " LIMIT 1"))
                .toString();
        if (!reject::checkNumber(context, day, number).found)
            return notDone(QStringLiteral("NOT found"));
        const int refused = reject::rejectNumber(context, day, number, reject::reasons().first());
        const QStringList files = reject::rewriteTtumFiles(context, day);
        const QString note =
            QStringLiteral("%1 credits refused, %2 files, %3 lines").arg(refused).arg(files.size()).arg(linesIn(files));
        return refused > 0 && !files.isEmpty() ? StepOutcome{note} : notDone(note);
    });
    clock.set(QDateTime(day, QTime(17, 0)));
    step("Update Processed Data", [&] {
        return posting::postDay(context, posting::Source::Staging, day) == posting::Result::Completed
                   ? StepOutcome{}
                   : notDone(QStringLiteral("NOT completed"));
    });
    clock.set(QDateTime(day.addDays(1), QTime(9, 0)));
    step("next start's checks and repairs", [&] {
        MenuState menu;
        repairAndReportPendingWork(context, menu);
        return StepOutcome{};
    });
    if (checks)
        checks->nextStart.measure(context.connection(), day.addDays(1));
    return road;
}

// The least the road could cost: a row per payment of a staging row's width
// inserted through one prepared statement in one transaction into a fresh
// file, and a TTUM-width line per payment written to a file and synced.
double measureFloor(const QString& folder, int payments)
{
    const QByteArray dbPath = QDir(folder).filePath(QStringLiteral("floor.sqlite")).toUtf8();
    const QByteArray linesPath = QDir(folder).filePath(QStringLiteral("floor.txt")).toUtf8();
    QFile::remove(QString::fromUtf8(dbPath));
    return bench::secondsOf([&] {
        sqlite3* db = nullptr;
        sqlite3_open(dbPath.constData(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE t (MeridalNo TEXT, FinacleNumber TEXT, CIF_ID TEXT, Sol_ID TEXT, TransDate TEXT,"
                     " Msgserial TEXT, ReferenceNo TEXT PRIMARY KEY, pocode TEXT, Amount INTEGER, FTONumber TEXT,"
                     " PreparedDate TEXT, Status TEXT, ProcessedDate TEXT, Remarks TEXT, filenumber INTEGER);"
                     "BEGIN IMMEDIATE;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
        char reference[32];
        for (int i = 0; i < payments; ++i) {
            std::snprintf(reference, sizeof reference, "XREF%07d", i);
            sqlite3_bind_text(insert, 1, "000012345", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, "7000012345", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, "C1", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, "40000012", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 5, "10/12/2026", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 6, "BE000000-0000-0000-0000-000000000123", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 7, reference, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 8, "BSO12", -1, SQLITE_STATIC);
            sqlite3_bind_int64(insert, 9, 10000 + i % 997);
            sqlite3_bind_text(insert, 10, "FTO_000123_p2w.xml", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 11, "2026-12-12 00:00:00", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 12, "E", -1, SQLITE_STATIC);
            sqlite3_bind_null(insert, 13);
            sqlite3_bind_null(insert, 14);
            sqlite3_bind_int(insert, 15, 1 + i / 5000);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        bench::writeLines(linesPath, payments);
    });
}

// A site of the road. Kept under the program folder, it is seeded once into
// "seeded" and copied to "road" for each run, so that a later run (--reuse)
// meets the same data; else it is seeded where the road runs.
struct RoadSite {
    QString road;
    int payments = 0;
    double seeding = -1; // seconds, or -1 when an earlier run seeded it
    QString seeded;      // the site as seeded, when it is kept apart from the road's copy
};

const QString sizeFile = QStringLiteral("payments.txt");

// `from` is taken absolute: from a relative one, every file's path would be
// named from the working folder, and the copy would land a level too deep.
void copyFolder(const QString& given, const QString& to)
{
    const QString from = QDir(given).absolutePath();
    if (QDir(to).exists() && !QDir(to).removeRecursively())
        throw Error(QStringLiteral("Cannot empty %1.").arg(QDir::toNativeSeparators(to)));
    QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target))
            throw Error(QStringLiteral("Cannot copy %1 to %2.").arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(target)));
    }
}

// A freshly written site still sits in the page cache: the road's first
// commit would then pay for putting the whole site on disk.
void settleOnDisk() { ::sync(); }

// The floors of the day's writes, each the median of three runs by its
// total, and the steps of that run.
struct WritesFloors {
    bench::WritesFloor keysOnly;
    bench::WritesFloor toolsIndexes;
};

bench::WritesFloor median(std::vector<bench::WritesFloor> runs)
{
    std::sort(runs.begin(), runs.end(),
              [](const bench::WritesFloor& a, const bench::WritesFloor& b) { return a.total() < b.total(); });
    return runs[runs.size() / 2];
}

// Each run on a fresh copy at `copy` of the site as seeded at `source`,
// through the tool's own connection; the two kinds take turns, so that the
// machine's other work falls on both alike. The copy is removed afterwards.
WritesFloors measureWritesFloors(const QString& source, const QString& copy)
{
    std::vector<bench::WritesFloor> keysOnly;
    std::vector<bench::WritesFloor> toolsIndexes;
    for (int run = 0; run < 3; ++run)
        for (const bench::FloorIndexes indexes : {bench::FloorIndexes::KeysOnly, bench::FloorIndexes::Tools}) {
            copyFolder(source, copy);
            settleOnDisk();
            {
                Session session(copy);
                const bench::WritesFloor floor = bench::measureWritesFloor(
                    session.context.connection(), day, QDir(copy).filePath(QStringLiteral("floor_lines.txt")), indexes);
                (indexes == bench::FloorIndexes::KeysOnly ? keysOnly : toolsIndexes).push_back(floor);
            }
            QDir(copy).removeRecursively();
        }
    return {median(keysOnly), median(toolsIndexes)};
}

// A site seeded by an earlier build takes this build's indexes, as the
// tool's start-up gives them to an existing site.
void bringIndexesUpToDate(const QString& folder)
{
    Session session(folder);
    createIndexes(session.context.connection());
}

int seededSize(const QString& folder)
{
    QFile file(QDir(folder).filePath(sizeFile));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
}

RoadSite prepareSite(const QString& folder, int payments, bool kept, bool reuse)
{
    if (!kept) {
        const double seconds = bench::secondsOf(
            [&] { bench::seedTheDaysSite(folder, bench::serverName, bench::password, day, payments); });
        settleOnDisk();
        return {folder, payments, seconds};
    }
    const QString seeded = QDir(folder).filePath(QStringLiteral("seeded"));
    RoadSite site{QDir(folder).filePath(QStringLiteral("road")), payments, -1, seeded};
    if (reuse) {
        // The size file is written last: without it the seeding never finished.
        site.payments = seededSize(folder);
        if (site.payments == 0)
            throw Error(QStringLiteral("%1 holds no site a run finished seeding.").arg(QDir::toNativeSeparators(folder)));
        if (payments > 0 && payments != site.payments)
            throw Error(QStringLiteral("%1 was seeded with %2 payments, not %3.")
                            .arg(QDir::toNativeSeparators(folder))
                            .arg(site.payments)
                            .arg(payments));
    } else {
        QDir().mkpath(seeded);
        site.seeding = bench::secondsOf(
            [&] { bench::seedTheDaysSite(seeded, bench::serverName, bench::password, day, payments); });
        QFile size(QDir(folder).filePath(sizeFile));
        if (!size.open(QIODevice::WriteOnly) || size.write(QByteArray::number(payments)) < 0 || !size.flush())
            throw Error(QStringLiteral("Cannot write %1.").arg(QDir::toNativeSeparators(size.fileName())));
    }
    copyFolder(seeded, site.road);
    bringIndexesUpToDate(site.road);
    settleOnDisk();
    return site;
}

void printRoad(const RoadSite& site, const Road& road, bool counts)
{
    if (site.seeding >= 0)
        std::printf("workday: seeded %d open payments in %d FTOs over %d offices, %d mappings, %d history credits in"
                    " %.1f s\n",
                    bench::daysPayments(site.payments), site.payments / bench::daysWorkPaymentsPerFto, bench::daysWorkOffices, site.payments,
                    site.payments * historyPerPayment, site.seeding);
    else
        std::printf("workday: the site seeded before, %d open payments, %d history credits\n",
                    bench::daysPayments(site.payments), site.payments * historyPerPayment);
    for (const Step& s : road.steps) {
        std::printf("%s: %.2f s, %lld rows%s\n", s.name, s.seconds, static_cast<long long>(s.rows),
                    s.note.isEmpty() ? "" : qPrintable(QStringLiteral(" (") + s.note + QStringLiteral(")")));
        if (counts)
            std::printf("  processor %.2f s, written %.1f MB\n", s.cpuSeconds, s.writtenMegabytes);
    }
    std::printf("road: %.2f s\n", road.total());
}

void printWritesFloor(const char* name, const bench::WritesFloor& floor)
{
    std::printf("%s: %.2f s\n", name, floor.total());
    std::printf("  staged %.2f s, numbered %.2f s, a line per credit %.2f s, posted %.2f s\n", floor.staged,
                floor.numbered, floor.written, floor.posted);
}

void measureWorkday(const bench::RunOptions& options)
{
    if (bench::runApart(options, QStringLiteral("workday")))
        return;
    const bool kept = !options.programFolder.isEmpty();
    QTemporaryDir temporary;
    const QString folder = bench::measurementFolder(options, QStringLiteral("workday"), temporary);
    const int asked = options.payments > 0 ? int(options.payments) : (options.reuse ? 0 : 100000);
    const auto sizeFolder = [&](const char* name) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        return path;
    };
    const RoadSite tenthSite = prepareSite(sizeFolder("tenth"), asked / 10, kept, options.reuse);
    // The plans are checked on the smaller site, whose road then times a
    // statement trace too.
    PlanCheck plans;
    const Road tenthRoad = runRoad(tenthSite.road, nullptr, &plans);
    if (!tenthRoad.notDone().isEmpty())
        throw Error(QStringLiteral("the road at a tenth of the size stopped: %1 did not do their work")
                        .arg(tenthRoad.notDone().join(QStringLiteral(", "))));
    const double tenth = tenthRoad.total();
    const RoadSite fullSite = prepareSite(sizeFolder("full"), asked, kept, options.reuse);
    // The floors of the day's writes run on copies of the site as seeded. A
    // kept site is copied from its seeded folder once the road is done and
    // the road's copy removed, so that a large site stands on the disk twice
    // at most; otherwise the road runs on the seeded site itself, which is
    // copied first.
    const QString floorSource =
        fullSite.seeded.isEmpty() ? QDir(folder).filePath(QStringLiteral("floor_source")) : fullSite.seeded;
    if (fullSite.seeded.isEmpty()) {
        copyFolder(fullSite.road, floorSource);
        settleOnDisk();
    }
    // The road's own peak, apart from the seeding and the tenth before it.
    // Peaks are read from this image's own figures: the usage figures of a
    // child carry its parent's peak.
    const double peakBefore = bench::residentPeakMegabytes();
    const bool roadPeakKnown = bench::resetResidentPeak();
    DayChecks checks;
    const Road road = runRoad(fullSite.road, &checks);
    const double roadPeak = bench::residentPeakMegabytes();
    printRoad(fullSite, road, options.counts);
    if (!road.notDone().isEmpty())
        throw Error(QStringLiteral("the road stopped: %1 did not do their work").arg(road.notDone().join(QStringLiteral(", "))));
    const double full = road.total();
    QDir(fullSite.road).removeRecursively();
    const WritesFloors writesFloors = measureWritesFloors(floorSource, QDir(folder).filePath(QStringLiteral("writes_floor")));
    QTemporaryDir floorDir;
    // One sync of a fresh file swings with what else the disk is doing: the
    // floor is the median of three.
    std::vector<double> floors;
    for (int i = 0; i < 3; ++i)
        floors.push_back(measureFloor(floorDir.path(), bench::daysPayments(fullSite.payments)));
    std::sort(floors.begin(), floors.end());
    const double floor = floors[1];
    std::printf("peak memory: %.0f MB\n", std::max(peakBefore, bench::residentPeakMegabytes()));
    if (roadPeakKnown)
        std::printf("road peak memory: %.0f MB\n", roadPeak);
    else
        std::printf("road peak memory: not known (the peak could not be reset)\n");
    for (const QString& scan : plans.scans)
        std::printf("  scan: %s\n", qPrintable(scan));
    std::printf("road statements that scan a growing table: %lld\n", static_cast<long long>(plans.scans.size()));
    std::printf("Improper Processing's check: %.3f s after the extraction (%d FTOs), %.3f s at the next start (%d FTOs)\n",
                checks.extracted.improperCheck, checks.extracted.improperFtos, checks.nextStart.improperCheck,
                checks.nextStart.improperFtos);
    std::printf("extraction's guard for leftover marks: %.3f s after the extraction, %.3f s at the next start\n",
                checks.extracted.guard, checks.nextStart.guard);
    std::printf("floor: %.2f s\n", floor);
    printWritesFloor("floor of the day's writes", writesFloors.keysOnly);
    printWritesFloor("floor of the day's writes with the tool's indexes", writesFloors.toolsIndexes);
    std::printf("growth 10x: %.2f\n", full / tenth);
    std::printf("ratio to floor: %.2f\n", full / floor);
    std::printf("ratio to the writes' floor: %.2f\n", full / writesFloors.keysOnly.total());
    std::printf("ratio to the writes' floor with the tool's indexes: %.2f\n", full / writesFloors.toolsIndexes.total());
}

// Named to run last, so that its ratio is the run's last line.
const bench::Registration registration("workday", measureWorkday);

} // namespace
} // namespace corvalis
