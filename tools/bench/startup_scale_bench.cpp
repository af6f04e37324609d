// The whole start-up a clerk waits for after logging in (connection, checks,
// schema check, repairs, pending lists, SQL login set-up) on the same open
// work over a tenth of the history and over all of it: the cost should follow
// the open work, not the years of history.

#include "context/menu_state.h"
#include "app/startup_sequence.h"
#include "bench/bench_support.h"
#include "context/app_context.h"
#include "platform/local_store.h"
#include "seed/demo_seeder.h"
#include "seed/server_builder.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace corvalis {
namespace {

constexpr int fullHistory = 1000000;
constexpr int openPayments = 20000;
// A start takes a few hundredths of a second, so one busy moment of a
// shared machine moves it by half: the median of many, taken in turn on the
// two sites so that both meet the same moments.
constexpr int startsPerSize = 41;

// A head office with consistent open work and `history` credits of earlier
// days; its password hashes cost what a real site's do.
class HistorySite {
public:
    explicit HistorySite(int history, long long payments)
        : clock_(QDateTime(QDate(2026, 12, 12), QTime(10, 0))),
          locale_(QStringLiteral("dd/MM/yyyy"), QStringLiteral("bench"))
    {
        LocalStore::create(folder_);
        seed::ServerBuilder builder(folder_, bench::serverName, bench::password, HashCost::Interactive);
        seed::SeedOptions options;
        options.date = clock_.today();
        options.payments = int(payments);
        options.offices = 30;
        options.history = history;
        seed::seedHeadOffice(builder, options);
    }

    // One start as the main frame runs it, with a context of its own.
    double start()
    {
        AppContext context(folder_, clock_, prompter_, locale_, windows_,
                           QDir(folder_).filePath(QStringLiteral("bench.key")));
        context.serverName = bench::serverName;
        context.saPassword = bench::password;
        context.typedSaPassword = bench::password;
        context.loggedInUser = QStringLiteral("ANITA");
        MenuState menu;
        return bench::secondsOf([&] { runStartup(context, menu); });
    }

    // Drops the site's files from the operating system's file cache, as
    // after a reboot, without touching anyone else's files.
    void evictFromFileCache()
    {
        QDirIterator files(folder_, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QByteArray path = QFile::encodeName(files.next());
            const int fd = ::open(path.constData(), O_RDONLY);
            if (fd < 0)
                continue;
            ::fdatasync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }

private:
    QTemporaryDir dir_;
    QString folder_ = dir_.path();
    FixedClock clock_;
    FixedLocaleInfo locale_;
    bench::SilentPrompter prompter_;
    bench::NoWindows windows_;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

const bench::Registration startupScale("startup scale", [](const bench::RunOptions& options) {
    const long long payments = options.payments > 0 ? options.payments : openPayments;
    const int sizes[2] = {fullHistory / 10, fullHistory};
    HistorySite tenth(sizes[0], payments);
    HistorySite full(sizes[1], payments);
    HistorySite* sites[2] = {&tenth, &full};
    // The first start finds the data as the seeder left it; the warm starts
    // after it find what a clerk meets each day.
    for (HistorySite* site : sites)
        site->start();
    std::vector<double> seconds[2];
    for (int n = 0; n < startsPerSize; ++n)
        for (int i = 0; i < 2; ++i)
            seconds[i].push_back(sites[i]->start());
    double medians[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        medians[i] = median(seconds[i]);
        std::printf("start-up at %d history rows: %.3f s\n", sizes[i], medians[i]);
        sites[i]->evictFromFileCache();
        std::printf("start-up with a cold file cache at %d history rows: %.3f s\n", sizes[i], sites[i]->start());
        std::fflush(stdout);
    }
    std::printf("start-up growth 10x: %.2f\n", medians[1] / medians[0]);
});

} // namespace
} // namespace corvalis
