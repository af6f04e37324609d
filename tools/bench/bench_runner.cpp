/*
 * Parses corvalis-bench's own options out of argv, keeps a registry of measurements that print
 * their own lines, and runs them while counting failures for the exit code. takeRunOptions strips
 * the options it knows and leaves the rest, --help included, for google benchmark.
 * detail::setRunOptions must store the result before runMeasurements reads it through options().
 * Registration objects fill the map by name, so the std::map runs them in name order.
 * reportFailure raises one shared counter that both exitCode and runMeasurements read, so failures
 * from child processes and from thrown errors count alike.
 */
#include "bench/bench_runner.h"

#include "platform/errors.h"

#include <QDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <vector>

namespace corvalis::bench {

namespace {

// Printed when --help is seen, while --help is still passed on, so google benchmark's own option
// list follows this text.
const char* const usage =
    "Usage: corvalis-bench [--program-folder DIR | --reuse DIR] [--payments N] [--only NAME] [--counts]\n"
    "                      [google benchmark's --benchmark_... options]\n"
    "\n"
    "  --program-folder DIR  Keep each measurement's site and files in a folder of its own\n"
    "                        under DIR, which must not hold an earlier run's folders.\n"
    "  --reuse DIR           Run the working day's road again on the sites a run with\n"
    "                        --program-folder DIR seeded, so that a change is measured on\n"
    "                        the same data (only the workday measurement, unless --only).\n"
    "  --payments N          The size of the measurements that take one (the working day:\n"
    "                        open payments, default 100000; its history is ten times that).\n"
    "  --only NAME           Run only the measurements whose name contains NAME, and no\n"
    "                        google benchmark unless --benchmark_filter=REGEX chooses some.\n"
    "  --counts              Each step of the working day's road also with the processor\n"
    "                        time and the bytes written it took, steadier than seconds on\n"
    "                        a machine busy with other work.\n"
    "  --help                This text, then google benchmark's own options.\n"
    "\n"
    "The exit code is 0 when every measurement run measured, 1 when one failed.\n"
    "\n";

// A function-local static, so a static Registration in another file, constructed in any order,
// finds the map already built.
std::map<std::string, Measurement>& measurements()
{
    static std::map<std::string, Measurement> all;
    return all;
}

// Default-constructed RunOptions until detail::setRunOptions replaces them.
RunOptions& options()
{
    static RunOptions o;
    return o;
}

// Counts every reportFailure call in this process; nothing resets it.
int& failures()
{
    static int count = 0;
    return count;
}

// Returns true only when argv[i + 1] exists, so the caller may consume it with ++i; otherwise the
// process ends with code 2 and nothing is returned. E.g. argc 3 with --payments at i 2: 3 < 3
// fails and the process exits.
bool takesValue(const char* option, int i, int argc)
{
    if (i + 1 < argc)
        return true;
    std::fprintf(stderr, "corvalis-bench: %s needs a value (see --help).\n", option);
    std::exit(2);
}

// Resolves a relative folder against the working folder at parse time, reading argv in the local
// 8-bit encoding.
QString absoluteFolder(const char* given) { return QDir(QString::fromLocal8Bit(given)).absolutePath(); }

} // namespace

const RunOptions& runOptions() { return options(); }

RunOptions takeRunOptions(int& argc, char** argv)
{
    RunOptions taken;
    // argv[0] stays first, so google benchmark still sees the program name.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        // Because takesValue is tested after the name matches, a known option given last without
        // its value exits instead of falling through to rest. A --payments value without digits
        // gives 0 from atoll, the default size.
        if (!std::strcmp(argv[i], "--program-folder") && takesValue(argv[i], i, argc))
            taken.programFolder = absoluteFolder(argv[++i]);
        else if (!std::strcmp(argv[i], "--reuse") && takesValue(argv[i], i, argc)) {
            // --reuse and --program-folder share one field, so whichever comes last sets the
            // folder, and reuse stays true once set.
            taken.programFolder = absoluteFolder(argv[++i]);
            taken.reuse = true;
        } else if (!std::strcmp(argv[i], "--payments") && takesValue(argv[i], i, argc))
            taken.payments = std::atoll(argv[++i]);
        else if (!std::strcmp(argv[i], "--only") && takesValue(argv[i], i, argc))
            taken.only = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--counts"))
            taken.counts = true;
        else {
            // Any option not matched here is kept for google benchmark, whether or not it is valid
            // there.
            if (!std::strcmp(argv[i], "--help"))
                std::fputs(usage, stdout);
            rest.push_back(argv[i]);
        }
    }
    // --reuse without --only runs just the measurements whose name contains "workday".
    if (taken.reuse && taken.only.isEmpty())
        taken.only = QStringLiteral("workday");
    // A run of chosen measurements is about them: the google benchmarks
    // would seed sites of their own first. --benchmark_filter still adds some.
    taken.googleBenchmarks = taken.only.isEmpty() || std::any_of(rest.begin(), rest.end(), [](const char* a) {
        // A prefix match over 18 characters, the length of "--benchmark_filter", so both the bare
        // option and --benchmark_filter=REGEX count.
        return !std::strncmp(a, "--benchmark_filter", 18);
    });
    // The kept arguments are written back in place; rest never holds more than argc entries, so
    // the argv array has room.
    argc = int(rest.size());
    for (int i = 0; i < argc; ++i)
        argv[i] = rest[std::size_t(i)];
    return taken;
}

// A second registration under the same name replaces the first.
Registration::Registration(const char* name, Measurement run) { measurements()[name] = std::move(run); }

void reportFailure(const QString& name, const QString& text)
{
    ++failures();
    // Flushed at once, so the line keeps its order among the measurement lines and any child's
    // forwarded output.
    std::printf("%s: failed: %s\n", qPrintable(name), qPrintable(text));
    std::fflush(stdout);
}

int exitCode() { return failures() > 0 ? 1 : 0; }

namespace detail {
void setRunOptions(RunOptions o) { options() = std::move(o); }

bool runMeasurements()
{
    // Only this call's failures decide the result: counts from before it do not make it return
    // false.
    const int before = failures();
    for (const auto& [name, run] : measurements()) {
        const QString measurement = QString::fromStdString(name);
        // A case-sensitive substring test: --only workday selects every name containing "workday".
        if (!options().only.isEmpty() && !measurement.contains(options().only))
            continue;
        // Error and std::exception are reported and the loop goes on to the next name; any other
        // thrown type leaves the function.
        try {
            run(options());
        } catch (const Error& e) {
            reportFailure(measurement, e.description());
        } catch (const std::exception& e) {
            reportFailure(measurement, QString::fromLocal8Bit(e.what()));
        }
        std::fflush(stdout);
    }
    return failures() == before;
}
} // namespace detail

} // namespace corvalis::bench
