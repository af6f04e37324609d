// The day's end for a large office: writing the TTUM files of 100,000
// credits (20 files of 5,000) and posting their outcome, over a history of
// 1,000,000 credits (--payments N sets the history's size). The plans of
// every statement the two steps ran are checked for scans of the history
// and of WorkerRecords.

#include "bench/bench_support.h"
#include "bench/days_work.h"
#include "context/app_context.h"
#include "db/server_connection.h"
#include "platform/local_store.h"
#include "seed/demo_seeder.h"
#include "seed/server_builder.h"
#include "transfer/ttum_generate.h"
#include "transfer/update_processed.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

namespace corvalis {
namespace {

constexpr int credits = 100000;
constexpr int perFto = 50;
constexpr int perFile = 5000;
const QDate day(2026, 12, 12);

// The day's open work: FTOs extracted today, every payment staged as a
// numbered credit.
void addTodaysCredits(SqlConnection& c)
{
    const QString lastCredit = QString::number(credits - 1);
    c.execute(Sql("DELETE FROM dedaridiz.FinacleTrantemp"));
    c.execute(Sql("UPDATE dedaridiz.Poinfo SET Sol_id = '12345678' WHERE POCategory = 'H'"));
    // Serials as scattered as real ones, through a keyed table that the
    // payments find their FTO's in by its number.
    c.execute(Sql("CREATE TEMP TABLE bench_serial (k INTEGER PRIMARY KEY, serial TEXT NOT NULL)"));
    c.execute(Sql("INSERT INTO temp.bench_serial (k, serial) SELECT CAST(key AS INTEGER), value FROM json_each(?)",
                  {boundList(bench::scatteredSerials(credits / perFto, 2))}));
    c.execute(Sql(QStringLiteral("INSERT INTO dedaridiz.FilesReceived (Tdate, MsgSerial, NumberRecd, AmountRecd,"
                                 " RcdChk, DateUpd, AgencyName, FTONumber) SELECT '2026-12-01 00:00:00', s.serial, ")
                  + QString::number(perFto)
                  + QStringLiteral(", 0, 0, '2026-12-12 00:00:00', 'Bench',"
                                   " printf('Sign_MP1726006_011226FTO_%06d_p2w.xml', s.k) FROM temp.bench_serial s"
                                   " ORDER BY s.k")));
    c.execute(Sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ")
                  + lastCredit
                  + QStringLiteral(") INSERT INTO dedaridiz.WorkerRecords (MsgSerial, TransDate, ReferenceNo,"
                                   " WorkerName, pocode, Poname, Address, Amount, RcdChk, WorkerAccount, sopincode)"
                                   " SELECT s.serial, '10/12/2026', printf('BREF%07d', n.i), 'Worker', 'SO1', 'Bench SO',"
                                   " '', 10000 + n.i % 997, 0, printf('OLD%07d', n.i), '388120'"
                                   " FROM n JOIN temp.bench_serial s ON s.k = n.i / ")
                  + QString::number(perFto) + QStringLiteral(" ORDER BY n.i")));
    c.execute(Sql("DROP TABLE temp.bench_serial"));
    c.execute(Sql("UPDATE dedaridiz.FilesReceived SET AmountRecd = (SELECT sum(w.Amount) FROM dedaridiz.WorkerRecords w"
                  " WHERE w.MsgSerial = FilesReceived.MsgSerial) WHERE FTONumber LIKE 'Sign_MP1726006_%'"));
    c.execute(Sql(QStringLiteral("INSERT INTO dedaridiz.FinacleTrantemp (MeridalNo, FinacleNumber, CIF_ID, Sol_ID,"
                                 " TransDate, Msgserial, ReferenceNo, pocode, Amount, FTONumber, PreparedDate, Status,"
                                 " filenumber) SELECT w.WorkerAccount, printf('%010d', w.rowid), 'C1',"
                                 " printf('1234%04d', w.rowid % 30), w.TransDate, w.MsgSerial, w.ReferenceNo, w.pocode,"
                                 " w.Amount, substr(f.FTONumber, 18, 21), '2026-12-12 00:00:00', 'E',"
                                 " (CAST(substr(w.ReferenceNo, 5) AS INTEGER) / ")
                  + QString::number(perFile)
                  + QStringLiteral(") + 1 FROM dedaridiz.WorkerRecords w JOIN dedaridiz.FilesReceived f ON f.MsgSerial ="
                                   " w.MsgSerial WHERE w.ReferenceNo LIKE 'BREF%'")));
    // Refused credits, as Finacle returns some every day.
    c.execute(Sql("UPDATE dedaridiz.FinacleTrantemp SET Status = 'I', Remarks = 'Account Closed'"
                  " WHERE CAST(substr(ReferenceNo, 5) AS INTEGER) % 1000 = 7"));
}

void measureTtumDay(const bench::RunOptions& options)
{
    const int history = options.payments > 0 ? int(options.payments) : 1000000;
    QTemporaryDir dir;
    const QString folder = bench::measurementFolder(options, QStringLiteral("ttum day"), dir);
    FixedClock clock(QDateTime(day, QTime(17, 30)));
    FixedLocaleInfo locale(QStringLiteral("dd/MM/yyyy"), QStringLiteral("bench"));
    bench::YesPrompter prompter;
    bench::NoWindows windows;
    LocalStore::create(folder);
    {
        seed::ServerBuilder builder(folder, bench::serverName, bench::password, HashCost::Minimum);
        seed::SeedOptions seedOptions;
        seedOptions.date = day;
        seedOptions.payments = 2000;
        seedOptions.offices = 30;
        seedOptions.history = history;
        const double seeding = bench::secondsOf([&] {
            seed::seedHeadOffice(builder, seedOptions);
            addTodaysCredits(builder.connection());
        });
        std::printf("TTUM day: seeded %d history credits and %d credits of the day in %.1f s\n", history, credits,
                    seeding);
    }
    AppContext context(folder, clock, prompter, locale, windows, QDir(folder).filePath(QStringLiteral("bench.key")));
    context.serverName = bench::serverName;
    context.saPassword = bench::password;
    ConnectServer(context);
    bench::StatementTrace trace(context.connection());

    QStringList files;
    const double writing =
        bench::secondsOf([&] { files = ttum::writeTtumFiles(context, day, QDateTime(day, QTime(0, 0))); });
    std::printf("TTUM files for %d credits (%lld files): %.2f s\n", credits, static_cast<long long>(files.size()),
                writing);
    trace.printSlowest(3);
    posting::Result result = posting::Result::Failed;
    const double posting = bench::secondsOf([&] { result = posting::postDay(context, posting::Source::Staging, day); });
    std::printf("posting the day's outcome on a %d-credit history: %.2f s (%s)\n", history, posting,
                result == posting::Result::Completed ? "completed" : "NOT completed");
    trace.printSlowest(6);
    const int scans = trace.reportScans({QStringLiteral("FinacleTransactions"), QStringLiteral("WorkerRecords")});
    std::printf("statements run: %lld, scans of the history or WorkerRecords: %d\n",
                static_cast<long long>(trace.statements().size()), scans);
    std::printf("peak memory: %.0f MB\n", bench::peakMegabytes());
}

const bench::Registration registration("ttum day", measureTtumDay);

} // namespace
} // namespace corvalis
