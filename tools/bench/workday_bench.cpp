// The whole working day of a large office, run headless through the tasks
// themselves with scripted answers: extraction, correction and numbering,
// the TTUM files, a rejection and the rewrite, Update Processed Data and the
// next start's checks and repairs. It is measured at the given size and at a
// tenth of it, against a floor: what the same number of rows costs to insert
// into SQLite and to write as lines of a file at all.
// Default: 100,000 open payments in 2,000 FTOs over 40 offices, 100,000
// mappings, a history of 1,000,000 credits; --payments N scales all of them.
// With --program-folder DIR both sites are kept under DIR/workday, and
// --reuse DIR runs the road again on them.

#include "app/startup_sequence.h"
#include "bench/bench_support.h"
#include "bench/days_work.h"
#include "platform/errors.h"
#include "context/app_context.h"
#include "context/menu_state.h"
#include "db/server_connection.h"
#include "transfer/account_correction.h"
#include "transfer/extraction.h"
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
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace corvalis {
namespace {

const QDate day(2026, 12, 12);
using bench::historyPerPayment;
constexpr int ttumLineBytes = 988; // 986 characters and CR LF

struct Step {
    const char* name;
    double seconds = 0;
    qint64 rows = 0;
    QString note;
};

struct Road {
    std::vector<Step> steps;
    double total() const
    {
        double t = 0;
        for (const Step& s : steps)
            t += s.seconds;
        return t;
    }
};

qint64 linesIn(const QStringList& files)
{
    qint64 bytes = 0;
    for (const QString& f : files)
        bytes += QFileInfo(f).size();
    return bytes / ttumLineBytes;
}

// Runs one step, counting the rows its statements changed.
Step runStep(AppContext& context, const char* name, const std::function<QString()>& work)
{
    Step step{name};
    sqlite3* db = context.connection().handle();
    const sqlite3_int64 before = sqlite3_total_changes64(db);
    step.seconds = bench::secondsOf([&] { step.note = work(); });
    // A step may open a new connection; its changes are then its own count.
    sqlite3* after = context.connection().handle();
    step.rows = after == db ? sqlite3_total_changes64(db) - before : sqlite3_total_changes64(after);
    return step;
}

Road runRoad(const QString& folder)
{
    FixedClock clock(QDateTime(day, QTime(9, 30)));
    FixedLocaleInfo locale(QStringLiteral("dd/MM/yyyy"), QStringLiteral("bench"));
    bench::YesPrompter prompter;
    bench::NoWindows windows;
    AppContext context(folder, clock, prompter, locale, windows, QDir(folder).filePath(QStringLiteral("bench.key")));
    context.serverName = bench::serverName;
    context.saPassword = bench::password;
    context.loggedInUser = QStringLiteral("Bench Clerk");
    ConnectServer(context);
    SqlConnection& c = context.connection();
    const auto stagedCount = [&] { return c.scalar(Sql("SELECT count(*) FROM dedaridiz.FinacleTrantemp")).toLongLong(); };

    Road road;
    road.steps.push_back(runStep(context, "extraction", [&] {
        const auto outcome = transfer::Extraction(context).run();
        return outcome == transfer::Extraction::Outcome::Extracted
                   ? QStringLiteral("%1 credits staged").arg(stagedCount())
                   : QStringLiteral("NOT extracted");
    }));
    // The bank's mappings for half the refused credits arrive, as an import leaves them.
    c.execute(Sql("INSERT INTO dedaridiz.Finaclemaster (Meridal_Account_Number, F_Meridal_Account_Number,"
                  " Finacle_Account_Number, CIF_ID, Product_Name, Product_Type, SOL_ID, HolderName)"
                  " SELECT t.MeridalNo, t.Sol_ID || 'SB' || t.MeridalNo, printf('6%09d', t.rowid), 'C2', 'SB', 'SBGEN',"
                  " t.Sol_ID, 'Holder' FROM dedaridiz.FinacleTrantemp t WHERE t.Status = 'I' AND t.rowid % 2 = 0"));
    road.steps.push_back(runStep(context, "correction and numbering", [&] {
        return transfer::AccountCorrection(context).run() == transfer::AccountCorrection::Outcome::Completed
                   ? QString()
                   : QStringLiteral("NOT completed");
    }));
    clock.set(QDateTime(day, QTime(10, 0)));
    road.steps.push_back(runStep(context, "TTUM files", [&] {
        const QStringList files = ttum::writeTtumFiles(context, day, clock.now());
        return QStringLiteral("%1 files, %2 lines").arg(files.size()).arg(linesIn(files));
    }));
    clock.set(QDateTime(day, QTime(14, 0)));
    road.steps.push_back(runStep(context, "rejection and rewrite", [&] {
        const QString number =
            c.scalar(Sql("SELECT FinacleNumber FROM dedaridiz.FinacleTrantemp WHERE Status = 'E' ORDER BY ReferenceNo"
                         " LIMIT 1"))
                .toString();
        if (!reject::checkNumber(context, day, number).found)
            return QStringLiteral("NOT found");
        const int refused = reject::rejectNumber(context, day, number, reject::reasons().first());
        const QStringList files = reject::rewriteTtumFiles(context, day);
        return QStringLiteral("%1 credits refused, %2 files, %3 lines").arg(refused).arg(files.size()).arg(linesIn(files));
    }));
    clock.set(QDateTime(day, QTime(17, 0)));
    road.steps.push_back(runStep(context, "Update Processed Data", [&] {
        return posting::postDay(context, posting::Source::Staging, day) == posting::Result::Completed
                   ? QString()
                   : QStringLiteral("NOT completed");
    }));
    clock.set(QDateTime(day.addDays(1), QTime(9, 0)));
    road.steps.push_back(runStep(context, "next start's checks and repairs", [&] {
        MenuState menu;
        repairAndReportPendingWork(context, menu);
        return QString();
    }));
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

        const int fd = ::open(linesPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QByteArray line(ttumLineBytes - 2, ' ');
        line.append("\r\n");
        for (int i = 0; i < payments; ++i)
            if (::write(fd, line.constData(), std::size_t(line.size())) < 0)
                break;
        ::fsync(fd);
        ::close(fd);
    });
}

// A site of the road. Kept under the program folder, it is seeded once into
// "seeded" and copied to "road" for each run, so that a later run (--reuse)
// meets the same data; else it is seeded where the road runs.
struct RoadSite {
    QString road;
    int payments = 0;
    double seeding = -1; // seconds, or -1 when an earlier run seeded it
};

const QString sizeFile = QStringLiteral("payments.txt");

void copyFolder(const QString& from, const QString& to)
{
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
    RoadSite site{QDir(folder).filePath(QStringLiteral("road")), payments};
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
    settleOnDisk();
    return site;
}

void printRoad(const RoadSite& site, const Road& road)
{
    if (site.seeding >= 0)
        std::printf("workday: seeded %d open payments in %d FTOs over %d offices, %d mappings, %d history credits in"
                    " %.1f s\n",
                    site.payments, site.payments / bench::daysWorkPaymentsPerFto, bench::daysWorkOffices, site.payments,
                    site.payments * historyPerPayment, site.seeding);
    else
        std::printf("workday: the site seeded before, %d open payments, %d history credits\n", site.payments,
                    site.payments * historyPerPayment);
    for (const Step& s : road.steps)
        std::printf("%s: %.2f s, %lld rows%s\n", s.name, s.seconds, static_cast<long long>(s.rows),
                    s.note.isEmpty() ? "" : qPrintable(QStringLiteral(" (") + s.note + QStringLiteral(")")));
    std::printf("road: %.2f s\n", road.total());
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
    const double tenth = runRoad(tenthSite.road).total();
    const RoadSite fullSite = prepareSite(sizeFolder("full"), asked, kept, options.reuse);
    // The road's own peak, apart from the seeding and the tenth before it.
    // Peaks are read from this image's own figures: the usage figures of a
    // child carry its parent's peak.
    const double peakBefore = bench::residentPeakMegabytes();
    const bool roadPeakKnown = bench::resetResidentPeak();
    const Road road = runRoad(fullSite.road);
    const double roadPeak = bench::residentPeakMegabytes();
    printRoad(fullSite, road);
    const double full = road.total();
    QTemporaryDir floorDir;
    // One sync of a fresh file swings with what else the disk is doing: the
    // floor is the median of three.
    std::vector<double> floors;
    for (int i = 0; i < 3; ++i)
        floors.push_back(measureFloor(floorDir.path(), fullSite.payments));
    std::sort(floors.begin(), floors.end());
    const double floor = floors[1];
    std::printf("peak memory: %.0f MB\n", std::max(peakBefore, bench::residentPeakMegabytes()));
    if (roadPeakKnown)
        std::printf("road peak memory: %.0f MB\n", roadPeak);
    else
        std::printf("road peak memory: not known (the peak could not be reset)\n");
    std::printf("floor: %.2f s\n", floor);
    std::printf("growth 10x: %.2f\n", full / tenth);
    std::printf("ratio to floor: %.2f\n", full / floor);
}

// Named to run last, so that its ratio is the run's last line.
const bench::Registration registration("workday", measureWorkday);

} // namespace
} // namespace corvalis
