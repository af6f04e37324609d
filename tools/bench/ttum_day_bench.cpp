// The day's end for a large office: writing the TTUM files of 100,000
// credits (20 files of 5,000) and posting their outcome, over a history of
// 1,000,000 credits (--payments N sets the history's size). The plans of
// every statement the two steps ran are checked for scans of the history
// and of WorkerRecords.

#include "bench/bench_support.h"
#include "bench/days_work.h"
#include "context/app_context.h"
#include "db/server_connection.h"
#include "platform/local_store.h"
#include "seed/demo_seeder.h"
#include "seed/fto_history.h"
#include "seed/server_builder.h"
#include "transfer/ttum_generate.h"
#include "transfer/update_processed.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

namespace corvalis {
namespace {

// 100,000 credits at 50 a FTO make 2,000 FTOs; at 5,000 a file they make 20 TTUM files.
constexpr int credits = 100000;
constexpr int perFto = 50;
constexpr int perFile = 5000;
// Also the clock's date, at 17:30.
const QDate day(2026, 12, 12);

// The day's open work: FTOs extracted today, every payment staged as a
// numbered credit, one in a thousand refused as Finacle refuses some every
// day.
void addTodaysCredits(SqlConnection& c, const QString& sealSalt)
{
    // Emptied first, so that the staging holds only the credits written below.
    c.execute(Sql("DELETE FROM dedaridiz.FinacleTrantemp"));
    c.execute(Sql("UPDATE dedaridiz.Poinfo SET Sol_id = '12345678' WHERE POCategory = 'H'"));
    seed::FtoHistory today;
    today.first = 0;
    today.ftos = credits / perFto;
    today.paymentsPerFto = perFto;
    today.openFtos = today.ftos;
    today.firstDay = QDate(2026, 12, 1);
    today.extractedOn = day;
    // Captured by value: the lambda looks up FTO i's serial in its own copy of the list.
    const QStringList serials = bench::scatteredSerials(today.ftos, 2);
    today.serial = [serials](int i) { return serials.at(i); };
    today.ftoNumber = [](int i) {
        return QStringLiteral("Sign_MP1726006_011226FTO_%1_p2w.xml").arg(i, 6, 10, QLatin1Char('0'));
    };
    // These lambdas capture `today` by reference, so they are valid only inside this function,
    // during writeFtoHistory below, and must not be kept.
    today.reference = [&today](int i, int j) {
        return QStringLiteral("BREF%1").arg(today.paymentNumber(i, j), 7, 10, QLatin1Char('0'));
    };
    today.account = [&today](int i, int j) {
        return QStringLiteral("OLD%1").arg(today.paymentNumber(i, j), 7, 10, QLatin1Char('0'));
    };
    today.offices = {QStringLiteral("SO1")};
    // Amounts range from 10000 to 10996.
    today.amount = [&today](int i, int j) { return qint64(10000 + today.paymentNumber(i, j) % 997); };
    today.stagedPerFile = perFile;
    // Thirty Sol ids, "12340000" to "12340029".
    for (int k = 0; k < 30; ++k)
        today.stagedSolIds.append(QStringLiteral("1234%1").arg(k, 4, 10, QLatin1Char('0')));
    seed::writeFtoHistory(c, today, sealSalt);
}

void measureTtumDay(const bench::RunOptions& options)
{
    const int history = options.payments > 0 ? int(options.payments) : 1000000;
    QTemporaryDir dir;
    const QString folder = bench::measurementFolder(options, QStringLiteral("ttum day"), dir);
    FixedClock clock(QDateTime(day, QTime(17, 30)));
    FixedLocaleInfo locale(QStringLiteral("dd/MM/yyyy"), QStringLiteral("bench"));
    bench::YesPrompter prompter;
    bench::NoWindows windows;
    LocalStore::create(folder);
    {
        seed::ServerBuilder builder(folder, bench::serverName, bench::password, HashCost::Minimum);
        seed::SeedOptions seedOptions;
        seedOptions.date = day;
        // The head office's own open payments; the 100,000 credits of the day come from
        // addTodaysCredits.
        seedOptions.payments = 2000;
        seedOptions.offices = 30;
        seedOptions.history = history;
        const double seeding = bench::secondsOf([&] {
            seed::seedHeadOffice(builder, seedOptions);
            // Takes the seed options' salt, so the day's credits are sealed as the seeded history
            // is.
            addTodaysCredits(builder.connection(), seedOptions.sealSalt);
        });
        std::printf("TTUM day: seeded %d history credits and %d credits of the day in %.1f s\n", history, credits,
                    seeding);
    }
    AppContext context(folder, clock, prompter, locale, windows, QDir(folder).filePath(QStringLiteral("bench.key")));
    context.serverName = bench::serverName;
    context.saPassword = bench::password;
    ConnectServer(context);
    // Attached after the seeding and the connection, so it sees only the statements of the TTUM
    // files and the posting.
    bench::StatementTrace trace(context.connection());

    QStringList files;
    const double writing =
        bench::secondsOf([&] { files = ttum::writeTtumFiles(context, day, QDateTime(day, QTime(0, 0))); });
    std::printf("TTUM files for %d credits (%lld files): %.2f s\n", credits, static_cast<long long>(files.size()),
                writing);
    trace.printSlowest(3);
    posting::Result result = posting::Result::Failed;
    const double posting = bench::secondsOf([&] { result = posting::postDay(context, posting::Source::Staging, day); });
    std::printf("posting the day's outcome on a %d-credit history: %.2f s (%s)\n", history, posting,
                result == posting::Result::Completed ? "completed" : "NOT completed");
    // Reported, but the slowest statements and the scans are still printed below.
    if (result != posting::Result::Completed)
        bench::reportFailure(QStringLiteral("ttum day"), QStringLiteral("the posting did not complete"));
    trace.printSlowest(6);
    // Only these two tables are looked for in the plans.
    const int scans = trace.reportScans({QStringLiteral("FinacleTransactions"), QStringLiteral("WorkerRecords")});
    std::printf("statements run: %lld, scans of the history or WorkerRecords: %d\n",
                static_cast<long long>(trace.statements().size()), scans);
    std::printf("peak memory: %.0f MB\n", bench::peakMegabytes());
}

const bench::Registration registration("ttum day", measureTtumDay);

} // namespace
} // namespace corvalis
