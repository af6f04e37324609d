// corvalis-bench: what a counter clerk waits for, measured on seeded data.
// Run: build/tools/corvalis-bench [--program-folder DIR] [--payments N]
//      [--only NAME] [--benchmark_filter=REGEX]
// The google benchmarks run first, then the measurements that print their
// own lines.

#include "bench/bench_support.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {
// Takes this tool's own options out of argv, leaving google benchmark's.
corvalis::bench::RunOptions takeRunOptions(int& argc, char** argv)
{
    corvalis::bench::RunOptions options;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--program-folder") && hasValue)
            options.programFolder = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--payments") && hasValue)
            options.payments = std::atoll(argv[++i]);
        else if (!std::strcmp(argv[i], "--only") && hasValue)
            options.only = QString::fromLocal8Bit(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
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
