// Benchmarks of what a counter clerk waits for every day: the start-up
// sequence's repairs over a grown database, and writing a large report.

#include "bench/bench_support.h"
#include "context/menu_state.h"
#include "app/startup_sequence.h"
#include "context/app_context.h"
#include "db/server_connection.h"
#include "platform/local_store.h"
#include "seed/demo_seeder.h"
#include "seed/server_builder.h"
#include "report/report_writer.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace corvalis {
namespace {

using bench::site;
using bench::SeededSite;

// The repairs and pending-work queries of one start; after the first
// iteration the data is consistent, which is what a clerk meets each day.
void BM_StartupRepairs(benchmark::State& state)
{
    SeededSite& s = site(int(state.range(0)));
    AppContext& c = *s.context;
    MenuState menu;
    for (auto _ : state) {
        repairAndReportPendingWork(c, menu);
    }
    state.counters["payments"] = double(state.range(0));
}
BENCHMARK(BM_StartupRepairs)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A report of about 50 MB: 400,000 lines of 127 characters.
void BM_FiftyMegabyteReport(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString line = report::field(QStringLiteral("27070002"), 10) + report::field(QStringLiteral("1234567890"), 12)
        + report::field(QStringLiteral("KA123456789"), 20) + report::field(QStringLiteral("ASHA DEVI"), 25)
        + report::field(QStringLiteral("KA2707003/2026/000123"), 30) + report::field(QStringLiteral("27070002"), 20)
        + report::field(QStringLiteral("1500.00"), 10, report::Align::Right);
    for (auto _ : state) {
        report::ReportFile file(dir.path(), QStringLiteral("Processed_tran_day.txt"));
        file.setHeader(report::headers::threeBlankLines(QStringLiteral("Report"), report::rule(120), {}, report::rule(120)));
        for (int i = 0; i < 400000; ++i)
            file.addRow(line);
        file.commit();
    }
    state.SetBytesProcessed(state.iterations() * 400000 * (line.size() + 2));
}
BENCHMARK(BM_FiftyMegabyteReport)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace corvalis
