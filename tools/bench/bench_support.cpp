/*
 * Builds seeded head-office sites for the benchmarks, picks a folder per measurement, and supplies
 * timing, memory and SQL statement-trace helpers. site() caches one SeededSite per payment count,
 * so measurements of the same size share its server and context, and closeSites() empties that
 * cache. runApart starts the benchmark binary again with the same options and an environment
 * marker, so that a measurement's memory peak belongs to it alone. StatementTrace installs
 * sqlite's trace callback to collect statements and their times, which reportScans and
 * printSlowest then consume.
 */
#include "bench/bench_support.h"

#include "db/server_connection.h"
#include "platform/errors.h"
#include "plan_check/plan_check.h"
#include "platform/local_store.h"
#include "seed/demo_seeder.h"
#include "seed/server_builder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <sqlite3.h>
#include <sys/resource.h>

namespace corvalis::bench {

// The order matters: the local store and the server are seeded in the temporary folder before the
// AppContext is built over it, and the server name and password are set on the context before
// ConnectServer. The fixed clock makes every run's today the same day, and that day is the seed
// date.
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
} // namespace

SeededSite& site(int payments)
{
    // operator[] inserts an empty pointer for a new size, which the check then fills; if the
    // constructor throws, the entry stays null and the next call tries again.
    auto& s = sites()[payments];
    if (!s)
        s = std::make_unique<SeededSite>(payments);
    return *s;
}

void closeSites() { sites().clear(); }

QString measurementFolder(const RunOptions& options, const QString& name, const QTemporaryDir& temporary)
{
    // Without --program-folder the caller's temporary folder is used and nothing is checked.
    if (options.programFolder.isEmpty())
        return temporary.path();
    QString base = name.toLower();
    // Lowercases the name and turns each run of other characters into one dash: "BO-wise and NIC
    // reports" becomes "bo-wise-and-nic-reports".
    base.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    const QString folder = QDir(options.programFolder).filePath(base);
    // Only a fresh run rejects a folder with contents; an empty or missing folder is accepted and
    // made below.
    if (!options.reuse && QDir(folder).exists() && !QDir(folder).isEmpty())
        throw Error(QStringLiteral("%1 holds the files of an earlier run: give an empty program folder, or --reuse it"
                                   " to run the road again on its sites.")
                        .arg(QDir::toNativeSeparators(folder)));
    // mkpath also succeeds when the folder already exists, so a --reuse of an existing folder
    // passes.
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Cannot make the folder %1.").arg(QDir::toNativeSeparators(folder)));
    return folder;
}

double secondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    // Nanoseconds over 1e9: 1,500,000,000 ns gives 1.5 s.
    return double(timer.nsecsElapsed()) / 1e9;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kilobytes on Linux, so this is MB. It is the whole process's peak since
    // start and is not affected by resetResidentPeak.
    return double(usage.ru_maxrss) / 1024.0;
}

bool runApart(const RunOptions& options, const QString& name)
{
    static const QString apart = QStringLiteral("CORVALIS_BENCH_APART");
    // In the child the marker is set, so it returns false and measures instead of starting yet
    // another process.
    if (qEnvironmentVariableIsSet(qPrintable(apart)))
        return false;
    // Only the options the child needs are passed back; --only with this name makes it run just
    // this measurement.
    QStringList arguments{QStringLiteral("--only"), name};
    if (!options.programFolder.isEmpty())
        arguments << (options.reuse ? QStringLiteral("--reuse") : QStringLiteral("--program-folder"))
                  << options.programFolder;
    if (options.payments > 0)
        arguments << QStringLiteral("--payments") << QString::number(options.payments);
    if (options.counts)
        arguments << QStringLiteral("--counts");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(apart, QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // With forwarded channels the child writes straight to this process's stdout and stderr.
    // stdout is flushed before the start so that earlier lines are not printed after the child's.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    std::fflush(stdout);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // Waits without a timeout. A crash or a failed start is reported as abnormal, and a nonzero
    // exit code is reported with its number.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit)
        reportFailure(name, QStringLiteral("its process ended abnormally"));
    else if (child.exitCode() != 0)
        reportFailure(name, QStringLiteral("its process ended with exit code %1").arg(child.exitCode()));
    // True in the parent whatever the child's outcome, so the caller does not measure here as
    // well.
    return true;
}

bool resetResidentPeak()
{
    // Hands free heap memory back first, so the restarted peak begins from a smaller resident
    // size.
    malloc_trim(0);
    // "5" resets the peak resident size the kernel keeps for the process.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // True only when the file opens and its single byte is written.
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

double residentPeakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // VmHWM is given in kB: "VmHWM:   204800 kB" gives 204800 / 1024 = 200 MB. No such line gives
    // 0.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

MessageAnswer YesPrompter::show(const Message& m)
{
    // Printed text is cut to 120 characters.
    if (everyMessage_ || m.icon == MessageIcon::Critical)
        std::printf("  message: %s\n", qPrintable(m.text.left(120)));
    // Yes for a yes/no question, Ok for every other set of buttons.
    return m.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

namespace {
int traceStatement(unsigned event, void* trace, void* statement, void* detail)
{
    // The statement text with its bound values filled in, allocated by sqlite and freed below; on
    // null nothing is recorded.
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    if (!sql)
        return 0;
    auto* statements = static_cast<StatementTrace*>(trace);
    // STMT events arrive as a statement starts and record its text; PROFILE events carry
    // nanoseconds in `detail`, stored as seconds.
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
    // The callback receives `this`, so the trace must stay in place while it is installed; the
    // destructor removes it.
    sqlite3_trace_v2(connection_.handle(), SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, traceStatement, this);
}

StatementTrace::~StatementTrace() { sqlite3_trace_v2(connection_.handle(), 0, nullptr, nullptr); }

int StatementTrace::reportScans(const QStringList& tables)
{
    // Tracing stops here, so statements run on the connection afterwards, including any that
    // scansOf runs, are not recorded.
    sqlite3_trace_v2(connection_.handle(), 0, nullptr, nullptr);
    const plancheck::Scans found = plancheck::scansOf(connection_, statements_, tables);
    for (const plancheck::Scan& scan : found.scans)
        std::printf("  scan: %s (%s)\n    in: %s\n", qPrintable(scan.step), qPrintable(scan.table),
                    qPrintable(scan.statement.left(200)));
    return int(found.scans.size());
}

void StatementTrace::printSlowest(int count)
{
    // Sorted by seconds, slowest first; the list is cleared after printing, so the next call
    // covers only later statements.
    std::sort(times_.begin(), times_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (int i = 0; i < count && i < int(times_.size()); ++i)
        std::printf("  %.2f s: %s\n", times_[std::size_t(i)].first, qPrintable(times_[std::size_t(i)].second.left(110)));
    times_.clear();
}

} // namespace corvalis::bench
