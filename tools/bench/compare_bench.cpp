// The web-site comparison, PFMS and exception reports over a long history:
// 200,000 FTOs with a million payments (half of them archived), 40 sub
// offices with their ledgers, and a 50,000-line Ovra list to import.

#include "bench/bench_support.h"
#include "context/app_context.h"
#include "context/settings.h"
#include "platform/sql_connection.h"
#include "platform/sql_values.h"
#include "reports/double_payments.h"
#include "reports/double_receipts.h"
#include "reports/missing_postings.h"
#include "reports/non_received_ftos.h"
#include "reports/pending_ftos.h"
#include "reports/pfms_details.h"
#include "reports/web_site_imports.h"
#include "seed/fto_history.h"
#include "seed/ledger_history.h"
#include "seed/server_builder.h"
#include "seed/xls_writer.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace corvalis {
namespace {

// 200,000 FTOs at 5 payments each give the million payments that print() names on every line.
constexpr int ftos = 200000;
constexpr int perFto = 5;
// The first 100,000 FTOs are written to the archive tables, which is why postLedgers reads both
// WorkerRecords and WorkerRecords_archive.
constexpr int archivedFtos = 100000;
constexpr int offices = 40;
// writeOvraCsv lists the last 50,000 FTO numbers, i from 150,001 to 200,000, with some replaced as
// it describes.
constexpr int csvLines = 50000;
const QDate firstReceipt(2026, 6, 1);
// FTO i is received receipt-day i % 190 after firstReceipt, so receipts cover 190 days.
constexpr int receiptDays = 190;
// The day the missing-postings report looks at: the processing day of one
// FTO in every receiptDays.
const QDate postingDay = firstReceipt.addDays(100 + 2);

// history() and writeOvraCsv share this format so the CSV lines name FTOs in the history: i 150001
// gives Sign_GJ_150001_FTO_p2w.xml.
QString ovraFtoNumber(int i) { return QStringLiteral("Sign_GJ_%1_FTO_p2w.xml").arg(i, 6, 10, QLatin1Char('0')); }

// The sub offices of the seeded site and more, up to `offices`, each with a
// ledger database and a row in the local office list.
QStringList fortyOffices(AppContext& c, seed::ServerBuilder& builder)
{
    QStringList codes;
    // Starts from the offices the seeded site already has, in pocode order.
    for (const Row& r : builder.connection().rows(Sql("SELECT pocode FROM post.sodb_name ORDER BY pocode")))
        codes << r.value(0).toString();
    // Adds BX01, BX02 and so on until there are `offices` codes; a site that already has 40 or
    // more gets none.
    for (int n = 1; codes.size() < offices; ++n) {
        const QString code = QStringLiteral("BX%1").arg(n, 2, 10, QLatin1Char('0'));
        builder.addOffice({code, QStringLiteral("Bench Office ") + code, QStringLiteral("388999"), QStringLiteral("S"),
                           code.toLower()});
        codes << code;
    }
    // Every office on the server, old and new, gets a row in the local store's pos table unless it
    // has one, because postLedgers looks up each office's dbname there.
    SqlConnection& store = c.localStore().connection();
    for (const Row& r : builder.connection().rows(
             Sql("SELECT s.pocode, p.poname, s.dbname FROM post.sodb_name s JOIN post.poinfo p ON p.pocode = s.pocode")))
        if (!store.hasRow(Sql("SELECT 1 FROM main.pos WHERE pocode = ?", {r.value(0)})))
            store.execute(Sql("INSERT INTO main.pos (pocode, poname, dbname, ob) VALUES (?, ?, ?, 1)",
                              {r.value(0), r.value(1), r.value(2)}));
    // A site with more than 40 offices is cut to its first 40 by pocode.
    return codes.mid(0, offices);
}

// FTO i: received on day i % receiptDays, closed two days later unless
// among the last 10,000; every tenth a PFMS FTO; pairs of "GPO" numbers and
// of references paid twice here and there. The first archivedFtos FTOs are
// archived.
seed::FtoHistory history(const QStringList& officeCodes)
{
    seed::FtoHistory h;
    h.ftos = ftos;
    h.paymentsPerFto = perFto;
    h.openFtos = 10000;
    h.archivedFtos = archivedFtos;
    h.firstDay = firstReceipt;
    h.days = receiptDays;
    h.closedAfterDays = 2;
    h.pfms = [](int i) { return i % 10 == 0; };
    h.ftoNumber = [](int i) {
        const auto number = [](int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); };
        // The same i % 10 test as the pfms predicate above, so every PFMS FTO gets a PF number and
        // no other FTO does.
        if (i % 10 == 0)
            return QStringLiteral("PF%1-DB%1-CR%1-OV%1").arg(number(i));
        // i % 500 of 1 or 2 share one number: i 501 and 502 both give GPODBL000001, a pair
        // received twice.
        if (i % 500 == 1 || i % 500 == 2)
            return QStringLiteral("GPODBL") + number(i / 500);
        return ovraFtoNumber(i);
    };
    h.reference = [](int i, int j) { return QStringLiteral("BR%1_%2").arg(i, 7, 10, QLatin1Char('0')).arg(j); };
    h.doublePaidEvery = 1000;
    h.offices = officeCodes;
    return h;
}

// Each office's ledger: the day's credits posted but for one in fifty, and
// 20,000 postings of other days.
void postLedgers(AppContext& c, seed::ServerBuilder& builder, const QStringList& officeCodes)
{
    // The bounds of postingDay; `from` is used both as the postings' lotdate and as the inclusive
    // start, `until` as the exclusive end.
    const auto range = sqlvalue::dayRange(postingDay);
    SqlConnection& admin = builder.connection();
    for (const QString& code : officeCodes) {
        // Reads the dbname from the pos rows fortyOffices wrote, so fortyOffices must run first.
        const QString dbname = c.localStore().connection().scalar(Sql("SELECT dbname FROM main.pos WHERE pocode = ?",
                                                                      {code})).toString();
        // Attached read-write; its alias is quoted because it is spliced into SQL text.
        auto ledger = admin.attach(dbname, Access::ReadWrite);
        const QString table = quoteIdentifier(ledger.alias()) + QStringLiteral(".ledger");
        Transaction transaction(admin);
        // One insert on the current tables and one on their archive copies, since part of the
        // history is archived. Accounts whose number is a multiple of 50 are skipped, leaving
        // those credits of the day without a posting.
        for (const QString& pair : {QStringLiteral("WorkerRecords w JOIN dedaridiz.FilesReceived f"),
                                    QStringLiteral("WorkerRecords_archive w JOIN dedaridiz.FilesReceived_archive f")})
            admin.execute(Sql(QStringLiteral("INSERT INTO %1 (acctno, Amount, lotdate, remarks, transtype, pocode)"
                                             " SELECT w.WorkerAccount, w.Amount, ?, 'DAZOD wages', 'DN', w.pocode"
                                             " FROM dedaridiz.%2 ON f.MsgSerial = w.MsgSerial"
                                             " WHERE f.DateUpd >= ? AND f.DateUpd < ? AND w.pocode = ? AND w.Flag = 'P'"
                                             " AND CAST(w.WorkerAccount AS INTEGER) % 50 <> 0")
                                  .arg(table, pair),
                              {range.from, range.from, range.until, code}));
        // Both inserts commit together before writeLedgerHistory adds the other days' postings.
        transaction.commit();
        seed::LedgerHistory otherDays;
        // 20,000 postings spread over 180 days from firstReceipt, on accounts from
        // historyAccount(i).
        otherDays.postings = 20000;
        otherDays.firstDay = firstReceipt;
        otherDays.days = 180;
        otherDays.pocode = code;
        otherDays.account = [](int i) { return seed::historyAccount(i); };
        seed::writeLedgerHistory(admin, table, otherDays);
        // Closed before the next office's ledger is attached.
        ledger.close();
    }
}

// Pending lists of both sites: mostly FTOs the office holds, some it does not.
QString writeOvraCsv(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("NotProcessedFiles.csv"));
    QFile f(path);
    // An unopenable file gives an empty path, and nothing is written.
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // Four heading lines with CRLF line ends come before the data rows.
    f.write("Not Processed Files\r\nState,Gujarat\r\n\r\nFTO Date,Received Date,FTO Number,Message Serial\r\n");
    for (int n = 1; n <= csvLines; ++n) {
        // n 1 gives FTO 150001, while n 100 gives 150100 + 200000 = 350100, a number beyond every
        // FTO in the history.
        const int i = ftos - csvLines + n + (n % 100 == 0 ? ftos : 0); // one in a hundred not received
        // The message serial comes from historySerial(i), the same i that named the FTO.
        f.write(QStringLiteral("01/12/2026,,%1,%2\r\n").arg(ovraFtoNumber(i), seed::historySerial(i)).toLatin1());
    }
    return path;
}

// The scheme site's list of 2,000 FTOs as its users download it: one in
// fifty never reached the office.
QString writeDazodWorkbook(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("dazod_pending.xls"));
    seed::XlsWorkbook book;
    auto& sheet = book.addSheet(QStringLiteral("dazod_pending"));
    const QStringList titles{QStringLiteral("Sl No"),       QStringLiteral("FTO No"),    QStringLiteral("Amount"),
                             QStringLiteral("UTR No"),      QStringLiteral("Credit Date"), QStringLiteral("Sign Date"),
                             QStringLiteral("Reject Status")};
    for (int column = 0; column < titles.size(); ++column)
        sheet.setCell(0, column, titles[column]);
    for (int i = 1; i <= 2000; ++i) {
        // i 1 gives GJ_150007; i 50, a multiple of fifty, gives GJ_900050.
        const int fto = i % 50 == 0 ? 900000 + i : 150000 + i * 7;
        // Five cells are filled against seven titles, so Sign Date and Reject Status stay empty.
        const QVariantList cells{i, QStringLiteral("GJ_%1").arg(fto, 6, 10, QLatin1Char('0')), 1000,
                                 QStringLiteral("UTR%1").arg(i), QStringLiteral("01/12/2026")};
        for (int column = 0; column < cells.size(); ++column)
            sheet.setCell(i, column, cells[column]);
    }
    book.save(path);
    return path;
}

void print(const char* what, double seconds)
{
    // Every line names the same totals: 200000 FTOs and 1000000 payments.
    std::printf("%s over %d FTOs and %d payments: %.3f s\n", what, ftos, ftos * perFto, seconds);
    std::fflush(stdout);
}

void measureComparisonReports(const bench::RunOptions&)
{
    // This site is owned by the function, not taken from the site() cache, so the site and the
    // history grown in it are dropped when the measurement ends.
    bench::SeededSite s(2000);
    AppContext& c = *s.context;
    // The builder works on the same server as the context's connection.
    seed::ServerBuilder builder(c.connection().server());
    // Offices come first, because the FTO history spreads its payments over their codes and the
    // ledgers are posted from those payments.
    const double grow = bench::secondsOf([&] {
        const QStringList codes = fortyOffices(c, builder);
        seed::writeFtoHistory(c.connection(), history(codes), c.setting(setting::sealSalt));
        postLedgers(c, builder, codes);
    });
    std::printf("comparison reports: history grown in %.1f s\n", grow);

    // The CSV and the workbook are written into the site's temporary folder.
    const QString csv = writeOvraCsv(s.dir.path());
    std::printf("import of a %d-line Ovra CSV: %.3f s\n", csvLines,
                bench::secondsOf([&] { reports::importOvraCsv(c, csv); }));
    // A failed import of the scheme's list is reported, but the reports below are still measured.
    if (reports::importDazodSheet(c, writeDazodWorkbook(s.dir.path())) != reports::ImportOutcome::Imported)
        bench::reportFailure(QStringLiteral("comparison reports"), QStringLiteral("the scheme's list was not imported"));
    print("non-received FTO comparison of 50000 Ovra and 2000 scheme FTOs",
          bench::secondsOf([&] { reports::runNonReceivedFtoReport(c, true); }));
    print("PFMS FTO details of a month", bench::secondsOf([&] {
              reports::runPfmsDetailsReport(c, QDate(2026, 7, 1), QDate(2026, 7, 31), reports::PfmsOrder::FtoNumber);
          }));
    std::printf("missing ledger postings officewise over %d offices: %.3f s\n", offices, bench::secondsOf([&] {
                    reports::runMissingPostingsReport(c, postingDay, reports::MissingPostingsGrouping::Officewise);
                }));
    std::printf("missing ledger postings FTO-wise over %d offices: %.3f s\n", offices, bench::secondsOf([&] {
                    reports::runMissingPostingsReport(c, postingDay, reports::MissingPostingsGrouping::FtoWise);
                }));
    print("double payments", bench::secondsOf([&] {
              reports::runDoublePaymentReport(c, reports::DoublePaymentOrder::Account, c.clock.today());
          }));
    // The same report with 1 as its last argument, timed next to the default call above.
    print("double payments on one processor", bench::secondsOf([&] {
              reports::runDoublePaymentReport(c, reports::DoublePaymentOrder::Account, c.clock.today(), 1);
          }));
    QStringList offered;
    print("double receipts offered", bench::secondsOf([&] { offered = reports::doubleReceivedFtos(c); }));
    print("double receipt report", bench::secondsOf([&] {
              // Falls back to GPODBL000399 when none is offered; i 199501 and 199502 give that
              // pair.
              reports::runDoubleReceiptReport(c, offered.isEmpty() ? QStringLiteral("GPODBL000399") : offered.last());
          }));
    print("pending FTOs", bench::secondsOf([&] {
              reports::runPendingFtoReport(c, reports::PendingOrder::ReceivedDate, c.clock.today());
          }));
}

const bench::Registration registration("comparison reports", measureComparisonReports);

} // namespace
} // namespace corvalis
