// The FTO tracking and exception reports over years of history: each report
// on a million payments of some 220,000 FTOs, and the seal verification of
// 200,000 closed FTOs with their payments. (These reports never read the
// Finacle credit history, so its size does not enter here.)

#include "bench/bench_support.h"
#include "context/app_context.h"
#include "context/settings.h"
#include "platform/sql_connection.h"
#include "reports/fto_status.h"
#include "reports/fully_processed_ftos.h"
#include "reports/incomplete_ftos.h"
#include "reports/junk_accounts.h"
#include "reports/ledger_lookup.h"
#include "reports/received_data.h"
#include "reports/regenerated_ftos.h"
#include "seed/fto_history.h"

#include <QDate>
#include <cstdio>

namespace corvalis {
namespace {

// The history holds 220,000 FTOs of 5 payments each, 1,100,000 payments in all, which are the
// counts print shows.
constexpr int closedFtos = 200000;
constexpr int openFtos = 20000;
constexpr int paymentsPerFto = 5;

// FTO i of the history: closed and sealed, or (past closedFtos) still open.
// One FTO in a thousand has a junk account, one in five hundred a
// re-generated payment; a few seals are broken after sealing.
seed::FtoHistory history()
{
    seed::FtoHistory h;
    h.ftos = closedFtos + openFtos;
    h.paymentsPerFto = paymentsPerFto;
    h.openFtos = openFtos;
    h.rejectedPayment = 4;
    // Every FTO is dated from this first day.
    h.firstDay = QDate(2026, 11, 1);
    h.ftoNumber = [](int i) { return QStringLiteral("BENCH%1FTO_%1").arg(i, 6, 10, QLatin1Char('0')); };
    h.reference = [](int i, int j) { return QStringLiteral("BR%1_%2").arg(i, 7, 10, QLatin1Char('0')).arg(j); };
    h.offices = {QStringLiteral("SO1")};
    h.junkEvery = 1000;
    h.regeneratedEvery = 500;
    h.brokenFtoSeals = {10000, 20000, 30000};
    h.brokenPaymentSeals = {40000, 50000, 60000};
    return h;
}

// The counts come from the constants, not from what a report read.
void print(const char* what, double seconds)
{
    std::printf("%s over %d FTOs and %d payments: %.3f s\n", what, closedFtos + openFtos,
                (closedFtos + openFtos) * paymentsPerFto, seconds);
    std::fflush(stdout);
}

void measureReports(const bench::RunOptions&)
{
    bench::SeededSite s(2000);
    AppContext& c = *s.context;
    // h is kept so that the ledger lookup can derive an account from h.paymentNumber.
    const seed::FtoHistory h = history();
    // Growing the history is timed apart from the reports and printed on its own.
    const double grow =
        bench::secondsOf([&] { seed::writeFtoHistory(c.connection(), h, c.setting(setting::sealSalt)); });
    std::printf("reports: history grown in %.1f s\n", grow);
    // FTO 123456 is below closedFtos, so the search finds a closed FTO. FTO 210000, used later, is
    // past 200,000 and so is still open.
    const QString serial = seed::historySerial(123456);
    print("FTO status by serial", bench::secondsOf([&] {
              reports::runFtoStatusReport(c, reports::FtoSearch::BySerial, serial);
          }));
    // The search text is the start of FTO 123456's number, BENCH123456FTO_123456. The lambda picks
    // the first match's serial whenever several match.
    print("FTO status by FTO number", bench::secondsOf([&] {
              reports::runFtoStatusReport(c, reports::FtoSearch::ByFtoNumber, QStringLiteral("BENCH123456"),
                                          [](const auto& m) { return std::optional<QString>(m.front().msgSerial); });
          }));
    print("FTO status by bank statement", bench::secondsOf([&] {
              reports::runFtoStatusReport(c, reports::FtoSearch::ByBankStatement, QStringLiteral("FTO_12345"));
          }));
    print("FTO status by PFMS bank statement", bench::secondsOf([&] {
              reports::runFtoStatusReport(c, reports::FtoSearch::ByPfmsBankStatement, QStringLiteral("FTO_12345"));
          }));
    // The seal check of every closed FTO runs inside this report, so the broken seals set in
    // history() are part of what it goes over.
    print("incomplete FTOs with the seal verification of 200000 closed FTOs", bench::secondsOf([&] {
              reports::runIncompleteFtoReport(c, reports::IncompleteOrder::FtoNumber, c.clock.today());
          }));
    print("re-generated FTOs to track", bench::secondsOf([&] { reports::regeneratedFtosToTrack(c); }));
    print("re-generated FTO status", bench::secondsOf([&] {
              reports::runRegeneratedFtoStatus(c, seed::historySerial(210000));
          }));
    print("re-generated FTO summary",
          bench::secondsOf([&] { reports::runRegeneratedFtoSummary(c, c.clock.today()); }));
    print("ledger lookup by beneficiary ID", bench::secondsOf([&] {
              // BR0123456 is the reference prefix of FTO 123456's payments.
              reports::runLedgerLookup(c, reports::LedgerKey::BeneficiaryId, QStringLiteral("BR0123456"), c.clock.today());
          }));
    print("ledger lookup by Meridal account", bench::secondsOf([&] {
              // The account of the first payment of FTO 123456.
              reports::runLedgerLookup(c, reports::LedgerKey::MeridalAccount,
                                       seed::historyAccount(h.paymentNumber(123456, 0)), c.clock.today());
          }));
    print("data received for processing", bench::secondsOf([&] { reports::runReceivedDataReport(c); }));
    print("junk accounts listed, replaced and re-sealed",
          bench::secondsOf([&] { reports::runJunkAccountReport(c, c.clock.today()); }));
    // The closed FTOs transmitted, processed over two years.
    c.connection().execute(Sql("UPDATE dedaridiz.FilesReceived SET MsgSerial2 = MsgSerial,"
                               " DateUpd = datetime('2024-12-01', '+' || (rowid % 730) || ' days')"
                               " WHERE FTONumber LIKE 'BENCH%' AND Flag = 'P'"));
    // The update above runs after every other report, so those reports measured closed FTOs
    // without a second serial. It gives closed FTOs dates spread over 730 days from rowid, and
    // this report reads November 2026 from them.
    print("fully processed FTOs of a month", bench::secondsOf([&] {
              reports::runFullyProcessedReport(c, QDate(2026, 11, 1), QDate(2026, 11, 30),
                                               reports::IncompleteOrder::ReceivedDate);
          }));
}

// Registered under this name.
const bench::Registration registration("reports", measureReports);

} // namespace
} // namespace corvalis
