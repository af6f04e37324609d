// The start of a large office's day: the extraction and the account
// correction of 100,000 open payments in 2,000 FTOs over 40 offices, with
// 100,000 account mappings and a history of 1,000,000 credits (--payments N
// sets the history's size); then the import of the largest workbook an .xls
// sheet holds. The plans of every statement the steps ran are checked for
// scans of the history and of WorkerRecords.

#include "bench/bench_support.h"
#include "bench/days_work.h"
#include "context/app_context.h"
#include "db/server_connection.h"
#include "platform/local_store.h"
#include "seed/demo_seeder.h"
#include "seed/server_builder.h"
#include "seed/xls_writer.h"
#include "transfer/account_correction.h"
#include "transfer/account_import.h"
#include "transfer/extraction.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

namespace corvalis {
namespace {

// The work is sized by `payments` alone: with 50 payments per FTO it yields the 2,000 FTOs
// printed. ftos, offices and mappings are only printed.
constexpr int payments = 100000;
constexpr int ftos = 2000;
constexpr int offices = bench::daysWorkOffices;
constexpr int mappings = payments;
// Both the seeding and the clock use this day, so every run extracts the same day's work.
const QDate day(2026, 12, 12);

// Writes a mapping sheet with seven column names in row 0 and `rows` data rows after it. Each row
// is unique by r: r = 5 gives an account ending in 000000005 and the number 8000000005. The office
// column holds 40000001 in every row.
void writeWorkbook(const QString& path, int rows)
{
    seed::XlsWorkbook book;
    auto& sheet = book.addSheet(QStringLiteral("Sheet1"));
    const QStringList columns = {QStringLiteral("meridal_account_number"), QStringLiteral("Finacle_Account_number"),
                                 QStringLiteral("Cif_id"), QStringLiteral("Product_name"), QStringLiteral("product_type"),
                                 QStringLiteral("sol_id"), QStringLiteral("name")};
    for (int c = 0; c < columns.size(); ++c)
        sheet.setCell(0, c, columns[c]);
    // Data starts at row 1 because row 0 holds the header, so maxRows - 1 data rows fill the sheet
    // exactly.
    for (int r = 1; r <= rows; ++r) {
        sheet.setCell(r, 0, QStringLiteral("40000001SB%1").arg(r, 9, 10, QLatin1Char('0')));
        // Numbers are written as doubles, and 8000000000 + r is held exactly.
        sheet.setCell(r, 1, 8000000000.0 + r);
        sheet.setCell(r, 2, QStringLiteral("CIF%1").arg(r));
        sheet.setCell(r, 3, QStringLiteral("SBGEN"));
        sheet.setCell(r, 4, QStringLiteral("SB"));
        sheet.setCell(r, 5, 40000001.0);
        sheet.setCell(r, 6, QStringLiteral("Holder %1").arg(r));
    }
    book.save(path);
}

void measureDailyExtraction(const bench::RunOptions& options)
{
    // A --payments value above zero sets the history size. Zero or less falls back to a million
    // credits.
    const int history = options.payments > 0 ? int(options.payments) : 1000000;
    QTemporaryDir dir;
    const QString folder = bench::measurementFolder(options, QStringLiteral("daily extraction"), dir);
    // The clock is fixed at 09:30 on `day`, so today's date is the same on every run.
    FixedClock clock(QDateTime(day, QTime(9, 30)));
    FixedLocaleInfo locale(QStringLiteral("dd/MM/yyyy"), QStringLiteral("bench"));
    bench::YesPrompter prompter(true);
    bench::NoWindows windows;
    LocalStore::create(folder);
    {
        seed::ServerBuilder builder(folder, bench::serverName, bench::password, HashCost::Minimum);
        seed::SeedOptions seedOptions;
        seedOptions.date = day;
        // These are the seeder's own payments. addTheDaysWork then closes whatever the seeder left
        // open and adds the day's work.
        seedOptions.payments = 2000;
        seedOptions.history = history;
        // Seeding time is printed on its own and is not part of any measured step.
        const double seeding = bench::secondsOf([&] {
            seed::seedHeadOffice(builder, seedOptions);
            bench::addTheDaysWork(builder.connection(), payments, seedOptions.sealSalt);
        });
        std::printf("daily extraction: seeded %d history credits, %d open payments in %d FTOs over %d offices and"
                    " %d mappings in %.1f s\n",
                    history, payments, ftos, offices, mappings, seeding);
    }
    AppContext context(folder, clock, prompter, locale, windows, QDir(folder).filePath(QStringLiteral("bench.key")));
    context.serverName = bench::serverName;
    context.saPassword = bench::password;
    ConnectServer(context);

    bench::StatementTrace trace(context.connection());
    transfer::Extraction::Outcome extracted{};
    // The staged count is read after the timing, so that query is not in the extraction's time.
    const double extraction = bench::secondsOf([&] { extracted = transfer::Extraction(context).run(); });
    const QVariant staged = context.connection().scalar(Sql("SELECT count(*) FROM dedaridiz.FinacleTrantemp"));
    std::printf("extraction of %d open payments: %.2f s (%s, %lld credits staged)\n", payments, extraction,
                extracted == transfer::Extraction::Outcome::Extracted ? "extracted" : "NOT extracted",
                staged.toLongLong());
    // A failed step is reported and the run goes on, so the later steps still run and print.
    if (extracted != transfer::Extraction::Outcome::Extracted)
        bench::reportFailure(QStringLiteral("daily extraction"), QStringLiteral("the extraction did not extract"));

    // Mappings for the rejected credits arrive, as after an import.
    context.connection().execute(
        Sql("INSERT INTO dedaridiz.Finaclemaster (Meridal_Account_Number, F_Meridal_Account_Number,"
            " Finacle_Account_Number, CIF_ID, Product_Name, Product_Type, SOL_ID, HolderName)"
            " SELECT t.MeridalNo, t.Sol_ID || 'SB' || t.MeridalNo, printf('6%09d', t.rowid), 'C2', 'SB', 'SBGEN', t.Sol_ID,"
            " 'Holder' FROM dedaridiz.FinacleTrantemp t WHERE t.Status = 'I' AND t.rowid % 2 = 0"));
    // The insert above maps only staged rows with Status 'I' and an even rowid, about half of
    // them. The correction therefore meets both mapped rows and rows that are still unmapped.
    transfer::AccountCorrection::Outcome corrected{};
    const double correction = bench::secondsOf([&] { corrected = transfer::AccountCorrection(context).run(); });
    std::printf("correction and numbering of the day: %.2f s (%s)\n", correction,
                corrected == transfer::AccountCorrection::Outcome::Completed ? "completed" : "NOT completed");
    if (corrected != transfer::AccountCorrection::Outcome::Completed)
        bench::reportFailure(QStringLiteral("daily extraction"), QStringLiteral("the correction did not complete"));
    // Only statements traced between the trace's creation and this call are counted: the
    // extraction, the insert and the correction. The import that follows is not included.
    const int scans = trace.reportScans({QStringLiteral("FinacleTransactions"), QStringLiteral("WorkerRecords")});
    std::printf("statements run: %lld, scans of the history or WorkerRecords: %d\n",
                static_cast<long long>(trace.statements().size()), scans);

    // An .xls sheet holds 65,536 rows: the largest workbook the bank can send.
    const int rows = seed::XlsWorkbook::maxRows - 1;
    const QString workbook = QDir(folder).filePath(QStringLiteral("mapping.xls"));
    writeWorkbook(workbook, rows);
    // Gives office BSO01 the same SOL ID that writeWorkbook puts in every row.
    context.connection().execute(Sql("UPDATE dedaridiz.Poinfo SET Sol_id = '40000001' WHERE Pocode = 'BSO01'"));
    transfer::AccountImport::Outcome imported{};
    const double importing = bench::secondsOf([&] {
        imported = transfer::AccountImport(context).run({QStringLiteral("BSO01"), QStringLiteral("Bench SO 01"), workbook, false});
    });
    std::printf("import of a %d-row workbook: %.2f s (%s)\n", rows, importing,
                imported == transfer::AccountImport::Outcome::Imported ? "imported" : "NOT imported");
    if (imported != transfer::AccountImport::Outcome::Imported)
        bench::reportFailure(QStringLiteral("daily extraction"), QStringLiteral("the workbook was not imported"));
    // The peak covers the whole run: seeding, the three steps and the workbook.
    std::printf("peak memory: %.0f MB\n", bench::peakMegabytes());
}

// Registered under this name.
const bench::Registration registration("daily extraction", measureDailyExtraction);

} // namespace
} // namespace corvalis
