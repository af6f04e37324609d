// corvalis-bench: what a counter clerk waits for, measured on seeded data.
// The google benchmarks run first, then the measurements that print their
// own lines; --help lists the options.

#include "bench/bench_support.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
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
    "  --only NAME           Run only the measurements whose name contains NAME; the\n"
    "                        google benchmarks are chosen with --benchmark_filter=REGEX.\n"
    "  --counts              Each step of the working day's road also with the processor\n"
    "                        time and the bytes written it took, steadier than seconds on\n"
    "                        a machine busy with other work.\n"
    "  --help                This text, then google benchmark's own options.\n"
    "\n";

bool takesValue(const char* option, int i, int argc)
{
    if (i + 1 < argc)
        return true;
    std::fprintf(stderr, "corvalis-bench: %s needs a value (see --help).\n", option);
    std::exit(2);
}

// Takes this tool's own options out of argv, leaving google benchmark's.
corvalis::bench::RunOptions takeRunOptions(int& argc, char** argv)
{
    corvalis::bench::RunOptions options;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--program-folder") && takesValue(argv[i], i, argc))
            options.programFolder = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--reuse") && takesValue(argv[i], i, argc)) {
            options.programFolder = QString::fromLocal8Bit(argv[++i]);
            options.reuse = true;
        } else if (!std::strcmp(argv[i], "--payments") && takesValue(argv[i], i, argc))
            options.payments = std::atoll(argv[++i]);
        else if (!std::strcmp(argv[i], "--only") && takesValue(argv[i], i, argc))
            options.only = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--counts"))
            options.counts = true;
        else {
            if (!std::strcmp(argv[i], "--help"))
                std::fputs(usage, stdout);
            rest.push_back(argv[i]);
        }
    }
    if (options.reuse && options.only.isEmpty())
        options.only = QStringLiteral("workday");
    // A run again on kept sites is about the road: the google benchmarks
    // would seed sites of their own first.
    static char noBenchmarks[] = "--benchmark_filter=^$";
    if (options.reuse && std::none_of(rest.begin(), rest.end(), [](const char* a) {
            return !std::strncmp(a, "--benchmark_filter", 18);
        }))
        rest.push_back(noBenchmarks);
    argc = int(rest.size());
    for (int i = 0; i < argc; ++i)
        argv[i] = rest[std::size_t(i)];
    return options;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    corvalis::bench::detail::setRunOptions(takeRunOptions(argc, argv));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    corvalis::bench::detail::runMeasurements();
    corvalis::bench::closeSites();
    return 0;
}
