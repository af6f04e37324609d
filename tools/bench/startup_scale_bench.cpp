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

namespace corvalis {
namespace {

constexpr int fullHistory = 1000000;
constexpr int openPayments = 20000;
constexpr int startsPerSize = 7;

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

// The best of a few warm starts after a first one that finds the data as
// the seeder left it.
double warmStart(HistorySite& site)
{
    site.start();
    double best = 1e9;
    for (int i = 0; i < startsPerSize; ++i)
        best = std::min(best, site.start());
    return best;
}

const bench::Registration startupScale("startup scale", [](const bench::RunOptions& options) {
    const long long payments = options.payments > 0 ? options.payments : openPayments;
    double seconds[2] = {0, 0};
    const int sizes[2] = {fullHistory / 10, fullHistory};
    for (int i = 0; i < 2; ++i) {
        HistorySite site(sizes[i], payments);
        seconds[i] = warmStart(site);
        std::printf("start-up at %d history rows: %.3f s\n", sizes[i], seconds[i]);
        site.evictFromFileCache();
        std::printf("start-up with a cold file cache at %d history rows: %.3f s\n", sizes[i], site.start());
        std::fflush(stdout);
    }
    std::printf("start-up growth 10x: %.2f\n", seconds[1] / seconds[0]);
});

} // namespace
} // namespace corvalis
