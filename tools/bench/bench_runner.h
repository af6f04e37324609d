#pragma once

// corvalis-bench's own options and the measurements that print their own
// lines: how they are registered and run, and what the run's exit code
// says. Apart from google benchmark, so that the tests check them.

#include <QString>
#include <functional>

namespace corvalis::bench {

// The options of the run that measurements read (besides google benchmark's).
struct RunOptions {
    QString programFolder;  // --program-folder DIR, made absolute: files stay there after the run
    long long payments = 0; // --payments N: 0 for each measurement's default
    QString only;           // --only NAME: run the measurements whose name contains it
    bool reuse = false;     // --reuse DIR: the road again on the sites an earlier run left in DIR
    bool counts = false;    // --counts: each step of the road's processor time and bytes written too
    bool googleBenchmarks = true; // false when --only chooses measurements and no --benchmark_filter is given
};
const RunOptions& runOptions();

// Takes this tool's own options out of argv, leaving google benchmark's in
// it. A folder given relative to the working folder is made absolute here:
// a measurement may run in a child process or open its files from anywhere.
// An option without its value ends the process with a message, exit code 2.
RunOptions takeRunOptions(int& argc, char** argv);

// A measurement that prints its own lines ("start-up at N history rows: X s").
// Register one per file with a static Registration; they run after the
// google benchmarks, in the order of their names. One that cannot measure
// throws an Error, or calls reportFailure and goes on.
using Measurement = std::function<void(const RunOptions&)>;
struct Registration {
    Registration(const char* name, Measurement run);
};

// Prints "NAME: failed: TEXT" and makes the run end with a failure.
void reportFailure(const QString& name, const QString& text);

// What the process returns: 0 when every measurement measured, else 1.
int exitCode();

namespace detail {
void setRunOptions(RunOptions options);
// Runs the registered measurements that --only chooses; one that fails is
// reported, and the others still run. True when every one of them measured.
bool runMeasurements();
} // namespace detail

} // namespace corvalis::bench
