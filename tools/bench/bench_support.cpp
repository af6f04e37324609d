#include "bench/bench_support.h"

#include "db/server_connection.h"
#include "plan_check/plan_check.h"
#include "platform/local_store.h"
#include "seed/demo_seeder.h"
#include "seed/server_builder.h"

#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <sqlite3.h>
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

MessageAnswer YesPrompter::show(const Message& m)
{
    if (everyMessage_ || m.icon == MessageIcon::Critical)
        std::printf("  message: %s\n", qPrintable(m.text.left(120)));
    return m.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

namespace {
int traceStatement(unsigned event, void* trace, void* statement, void* detail)
{
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    if (!sql)
        return 0;
    auto* statements = static_cast<StatementTrace*>(trace);
    if (event == SQLITE_TRACE_STMT)
        statements->record(QString::fromUtf8(sql));
    else
        statements->recordTime(double(*static_cast<sqlite3_int64*>(detail)) / 1e9, QString::fromUtf8(sql));
    sqlite3_free(sql);
    return 0;
}

} // namespace

StatementTrace::StatementTrace(SqlConnection& connection) : connection_(connection)
{
    sqlite3_trace_v2(connection_.handle(), SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, traceStatement, this);
}

StatementTrace::~StatementTrace() { sqlite3_trace_v2(connection_.handle(), 0, nullptr, nullptr); }

int StatementTrace::reportScans(const QStringList& tables)
{
    sqlite3_trace_v2(connection_.handle(), 0, nullptr, nullptr);
    const plancheck::Scans found = plancheck::scansOf(connection_, statements_, tables);
    for (const plancheck::Scan& scan : found.scans)
        std::printf("  scan: %s (%s)\n    in: %s\n", qPrintable(scan.step), qPrintable(scan.table),
                    qPrintable(scan.statement.left(200)));
    return int(found.scans.size());
}

void StatementTrace::printSlowest(int count)
{
    std::sort(times_.begin(), times_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (int i = 0; i < count && i < int(times_.size()); ++i)
        std::printf("  %.2f s: %s\n", times_[std::size_t(i)].first, qPrintable(times_[std::size_t(i)].second.left(110)));
    times_.clear();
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
