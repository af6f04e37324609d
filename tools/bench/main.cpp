// corvalis-bench: what a counter clerk waits for, measured on seeded data.
// The google benchmarks run first (unless --only chooses measurements alone),
// then the measurements that print their own lines; --help lists the
// options. The exit code is not 0 when a measurement failed.

#include "bench/bench_support.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const corvalis::bench::RunOptions options = corvalis::bench::takeRunOptions(argc, argv);
    corvalis::bench::detail::setRunOptions(options);
    benchmark::Initialize(&argc, argv);
    if (options.googleBenchmarks)
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    corvalis::bench::detail::runMeasurements();
    corvalis::bench::closeSites();
    return corvalis::bench::exitCode();
}
