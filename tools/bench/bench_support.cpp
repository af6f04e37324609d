#include "bench/bench_support.h"

#include "db/server_connection.h"
#include "platform/local_store.h"
#include "seed/demo_seeder.h"
#include "seed/server_builder.h"

#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <map>
#include <sys/resource.h>

namespace corvalis::bench {

SeededSite::SeededSite(int payments)
    : clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0))), locale(QStringLiteral("dd/MM/yyyy"), QStringLiteral("bench"))
{
    LocalStore::create(dir.path());
    seed::ServerBuilder builder(dir.path(), serverName, password, HashCost::Minimum);
    seed::SeedOptions options;
    options.date = clock.today();
    options.payments = payments;
    options.offices = 30;
    options.withRepairs = true;
    seed::seedHeadOffice(builder, options);
    context = std::make_unique<AppContext>(dir.path(), clock, prompter, locale, windows,
                                           QDir(dir.path()).filePath(QStringLiteral("bench.key")));
    context->serverName = serverName;
    context->saPassword = password;
    ConnectServer(*context);
}

namespace {
// The sites close their connections before the application object goes.
std::map<int, std::unique_ptr<SeededSite>>& sites()
{
    static std::map<int, std::unique_ptr<SeededSite>> all;
    return all;
}

std::map<std::string, Measurement>& measurements()
{
    static std::map<std::string, Measurement> all;
    return all;
}

RunOptions& options()
{
    static RunOptions o;
    return o;
}
} // namespace

SeededSite& site(int payments)
{
    auto& s = sites()[payments];
    if (!s)
        s = std::make_unique<SeededSite>(payments);
    return *s;
}

void closeSites() { sites().clear(); }

const RunOptions& runOptions() { return options(); }

Registration::Registration(const char* name, Measurement run) { measurements()[name] = std::move(run); }

double secondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

namespace detail {
void setRunOptions(RunOptions o) { options() = std::move(o); }

void runMeasurements()
{
    for (const auto& [name, run] : measurements()) {
        if (!options().only.isEmpty() && !QString::fromStdString(name).contains(options().only))
            continue;
        run(options());
        std::fflush(stdout);
    }
}
} // namespace detail

} // namespace corvalis::bench
