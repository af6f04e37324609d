#pragma once

// What every benchmark of corvalis-bench shares: a seeded program folder
// with its application context, silent windows, a folder of its own for a
// measurement, and the timing and memory figures.

#include "bench/bench_runner.h"
#include "context/app_context.h"
#include "platform/clock.h"
#include "platform/locale_info.h"
#include "platform/prompter.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace corvalis::bench {

class SilentPrompter final : public Prompter {
public:
    MessageAnswer show(const Message&) override { return MessageAnswer::No; }
};

// Answers every question Yes. Errors are printed, so that a run that stopped
// is seen; with `everyMessage`, the other messages too.
class YesPrompter final : public Prompter {
public:
    explicit YesPrompter(bool everyMessage = false) : everyMessage_(everyMessage) {}
    MessageAnswer show(const Message& m) override;

private:
    bool everyMessage_;
};

class NoWindows final : public WindowHost {
public:
    void showReport(const QString&) override {}
    void showServerSettings() override {}
};

inline const QString serverName = QStringLiteral("BENCH");
inline const QString password = QStringLiteral("Bench#1");

// A seeded head office of the given size, made once per size for the run.
struct SeededSite {
    explicit SeededSite(int payments);
    QTemporaryDir dir;
    FixedClock clock;
    FixedLocaleInfo locale;
    SilentPrompter prompter;
    NoWindows windows;
    std::unique_ptr<AppContext> context;
};
SeededSite& site(int payments);
void closeSites();

// Where a measurement keeps its site and files: a folder of its own under
// --program-folder, named after it, else `temporary`. A fresh run refuses a
// folder that holds anything already (an earlier run's server would stop
// the seeding half way); with --reuse it is taken as it is.
QString measurementFolder(const RunOptions& options, const QString& name, const QTemporaryDir& temporary);

// Runs the measurement `name` alone in a child process of this benchmark,
// its lines printed as its own, so that its memory figures are not those of
// the measurements before it; a child that fails fails the run. Returns
// false in that child, which then measures.
bool runApart(const RunOptions& options, const QString& name);

// Seconds of wall time that `work` takes.
double secondsOf(const std::function<void()>& work);
// The process's peak resident memory so far, in MB.
double peakMegabytes();
// Hands freed memory back and restarts the peak that residentPeakMegabytes
// reads, so that it belongs to what runs next alone. False where the system
// does not allow it.
bool resetResidentPeak();
// The peak resident memory since the last reset (or the start), in MB; 0
// where the system does not say.
double residentPeakMegabytes();

// Records the statements run on a connection while it lives, so that their
// query plans can be checked afterwards.
class StatementTrace {
public:
    explicit StatementTrace(SqlConnection& connection);
    ~StatementTrace();
    StatementTrace(const StatementTrace&) = delete;
    StatementTrace& operator=(const StatementTrace&) = delete;
    const QStringList& statements() const { return statements_; }
    void record(const QString& statement) { statements_.append(statement); }
    // Prints every recorded statement whose plan scans one of the tables,
    // once each, and returns how many scans there were.
    int reportScans(const QStringList& tables);
    // Prints the `count` slowest statements run since the last call.
    void printSlowest(int count);
    void recordTime(double seconds, const QString& statement) { times_.emplace_back(seconds, statement); }

private:
    SqlConnection& connection_;
    QStringList statements_;
    std::vector<std::pair<double, QString>> times_;
};

} // namespace corvalis::bench
