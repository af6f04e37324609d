/*
 * Checks how the benchmark runner reads its options and how it reports measurements.
 * takeRunOptions gets an argv built from strings; it must take out its own options, leave the rest
 * for google benchmark and make folders absolute. Four registrations at namespace scope exist only
 * for these tests and are chosen by --only. The runner test sets the options, runs the chosen
 * measurements while capturing standard output, and checks what they printed, whether all of them
 * measured, and the exit code.
 */
#include "bench/bench_runner.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvalis {
namespace {

// argv as main gets it, from strings the test keeps alive.
struct Arguments {
    // The pointers point into the strings' own buffers, so the strings must not change after
    // construction. argc starts as the full count.
    explicit Arguments(std::vector<std::string> given) : strings(std::move(given))
    {
        for (std::string& s : strings)
            pointers.push_back(s.data());
        argc = int(pointers.size());
    }
    // The arguments left after parsing, which the cases expect to be the first argc pointers once
    // the runner's own options are gone.
    std::vector<std::string> rest() const { return {pointers.begin(), pointers.begin() + argc}; }
    std::vector<std::string> strings;
    std::vector<char*> pointers;
    int argc = 0;
};

// --only chooses the measurements alone: no google benchmark runs unless
// --benchmark_filter chooses some.
TEST(BenchRunOptions, FoldersAreTakenAbsoluteAndGoogleBenchmarksOptionsAreLeft)
{
    const QString here = QDir::currentPath();
    struct Case {
        std::vector<std::string> arguments;
        QString folder;
        bool reuse;
        std::vector<std::string> rest;
        bool googleBenchmarks;
    };
    // For example, './runs/../two' becomes the current directory plus '/two', while an absolute
    // path stays as it is. --reuse sets both the folder and the reuse flag. Without --only, google
    // benchmarks run; with --only, they run only when --benchmark_filter is also given.
    const std::vector<Case> cases = {
        {{"bench", "--program-folder", "runs/one", "--only", "workday"}, here + "/runs/one", false, {"bench"}, false},
        {{"bench", "--only", "workday", "--benchmark_filter=BM_", "--program-folder", "five"},
         here + "/five",
         false,
         {"bench", "--benchmark_filter=BM_"},
         true},
        {{"bench", "--program-folder", "./runs/../two"}, here + "/two", false, {"bench"}, true},
        {{"bench", "--program-folder", "/srv/bench/three"}, "/srv/bench/three", false, {"bench"}, true},
        {{"bench", "--reuse", "runs/one"}, here + "/runs/one", true, {"bench"}, false},
        {{"bench", "--benchmark_filter=x", "--reuse", "four", "--payments", "12003"},
         here + "/four",
         true,
         {"bench", "--benchmark_filter=x"},
         true},
        {{"bench", "--payments", "12003"}, QString(), false, {"bench"}, true},
    };
    for (const Case& c : cases) {
        // Each case is traced by its last argument.
        SCOPED_TRACE(c.arguments.back());
        Arguments arguments(c.arguments);
        const bench::RunOptions options = bench::takeRunOptions(arguments.argc, arguments.pointers.data());
        EXPECT_EQ(options.programFolder.toStdString(), c.folder.toStdString());
        EXPECT_EQ(options.reuse, c.reuse);
        EXPECT_EQ(arguments.rest(), c.rest);
        EXPECT_EQ(options.googleBenchmarks, c.googleBenchmarks);
    }
    Arguments sized({"bench", "--payments", "12003", "--only", "work"});
    const bench::RunOptions options = bench::takeRunOptions(sized.argc, sized.pointers.data());
    EXPECT_EQ(options.payments, 12003);
    EXPECT_EQ(options.only, QStringLiteral("work"));
}

// Measurements of this test alone, chosen by --only.
const bench::Registration measures("runner test: measures", [](const bench::RunOptions&) {
    std::printf("runner test: 1.00 s\n");
});
const bench::Registration throwsError("runner test: throws an Error", [](const bench::RunOptions&) {
    throw Error(QStringLiteral("UNIQUE constraint failed"));
});
const bench::Registration throwsOther("runner test: throws another exception", [](const bench::RunOptions&) {
    throw std::runtime_error("out of memory");
});
const bench::Registration reports("runner test: reports a failure and goes on", [](const bench::RunOptions&) {
    bench::reportFailure(QStringLiteral("runner test"), QStringLiteral("NOT extracted"));
});

TEST(BenchRunner, AFailedMeasurementFailsTheRunAndTheOthersStillRun)
{
    // Sets the options the runner reads, runs the chosen measurements, and returns whether they
    // all measured together with what they printed.
    const auto run = [](const char* only) {
        bench::RunOptions options;
        options.only = QString::fromLatin1(only);
        bench::detail::setRunOptions(options);
        testing::internal::CaptureStdout();
        const bool measured = bench::detail::runMeasurements();
        return std::make_pair(measured, testing::internal::GetCapturedStdout());
    };
    const auto [measuredAlone, alone] = run("runner test: measures");
    EXPECT_TRUE(measuredAlone);
    EXPECT_EQ(alone, "runner test: 1.00 s\n");
    // The test expects exitCode to be 0 here and 1 after each run with a failure.
    EXPECT_EQ(bench::exitCode(), 0);

    struct Case {
        const char* only;
        std::string printed;
    };
    // Each failure prints the measurement's name, 'failed' and the message: an Error's text,
    // another exception's what(), or, for reportFailure, the text under the label it was given.
    for (const Case& c : {Case{"runner test: throws an Error", "runner test: throws an Error: failed: UNIQUE constraint failed\n"},
                          Case{"runner test: throws another", "runner test: throws another exception: failed: out of memory\n"},
                          Case{"runner test: reports", "runner test: failed: NOT extracted\n"}}) {
        SCOPED_TRACE(c.only);
        const auto [measured, printed] = run(c.only);
        EXPECT_FALSE(measured);
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(bench::exitCode(), 1);
    }
    // Every one of them in one run: each failure printed, the one that
    // measures still run, and the run failed.
    const auto [measuredAll, printed] = run("runner test");
    EXPECT_FALSE(measuredAll);
    EXPECT_NE(printed.find("throws an Error: failed"), std::string::npos);
    EXPECT_NE(printed.find("another exception: failed"), std::string::npos);
    EXPECT_NE(printed.find("runner test: failed: NOT extracted"), std::string::npos);
    EXPECT_NE(printed.find("runner test: 1.00 s\n"), std::string::npos);
    EXPECT_EQ(bench::exitCode(), 1);
}

} // namespace
} // namespace corvalis
