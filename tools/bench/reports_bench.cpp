// The FTO tracking and exception reports over years of history: each report
// on a million payments of some 220,000 FTOs, and the seal verification of
// 200,000 closed FTOs with their payments. (These reports never read the
// Finacle credit history, so its size does not enter here.)

#include "bench/bench_support.h"
#include "context/app_context.h"
#include "db/seals.h"
#include "context/settings.h"
#include "platform/sql_connection.h"
#include "reports/fto_status.h"
#include "reports/fully_processed_ftos.h"
#include "reports/incomplete_ftos.h"
#include "reports/junk_accounts.h"
#include "reports/ledger_lookup.h"
#include "reports/received_data.h"
#include "reports/regenerated_ftos.h"

#include <QDate>
#include <cstdio>

namespace corvalis {
namespace {

constexpr int closedFtos = 200000;
constexpr int openFtos = 20000;
constexpr int paymentsPerFto = 5;

// FTO i of the history: closed and sealed, or (past closedFtos) still open.
// One FTO in a thousand has a junk account, one in five hundred a
// re-generated payment; a few seals are broken after sealing.
void growHistory(SqlConnection& db, const QString& salt)
{
    const int total = closedFtos + openFtos;
    Transaction transaction(db);
    // The sizes go in by replace(), not arg(): the statements hold printf
    // formats that arg() would take for its own markers.
    const auto sized = [&](QString sql) {
        return Sql(sql.replace(QStringLiteral("$TOTAL"), QString::number(total))
                       .replace(QStringLiteral("$PER"), QString::number(paymentsPerFto))
                       .replace(QStringLiteral("$CLOSED"), QString::number(closedFtos)));
    };
    db.execute(sized(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $TOTAL)"
        " INSERT INTO dedaridiz.FilesReceived (Tdate, MsgSerial, NumberRecd, AmountRecd, RcdChk, DateUpd, UpdChk,"
        " Tdate2, MsgSerial2, Flag, RejectionReason, cntrname, clerkname, Formno, AgencyName, FTONumber)"
        " SELECT '2026-11-01 00:00:00', printf('%08X-0000-4000-8000-%012X', i, i), $PER, $PER * 10002, 0,"
        " CASE WHEN i <= $CLOSED THEN '2026-11-03 00:00:00' END, NULL, '2026-11-01 00:00:00', NULL,"
        " CASE WHEN i <= $CLOSED THEN 'P' END, CASE WHEN i <= $CLOSED THEN '' END, CASE WHEN i <= $CLOSED THEN 'Kestal' END,"
        " CASE WHEN i <= $CLOSED THEN 'ANITA' END, CASE WHEN i <= $CLOSED THEN 1 END, 'Gram Panchayat',"
        " printf('BENCH%06dFTO_%06d', i, i) FROM n")));
    db.execute(sized(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $TOTAL),"
        " k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < $PER - 1)"
        " INSERT INTO dedaridiz.WorkerRecords (MsgSerial, TransDate, ReferenceNo, WorkerName, pocode, Poname, Address,"
        " Amount, RcdChk, Flag, ProcessDate, RejectionReason, UpdateChk, WorkerAccount, sopincode, Formno,"
        " OldFTONumber, OldReferenceNo)"
        " SELECT printf('%08X-0000-4000-8000-%012X', i, i), '01/11/2026', printf('BR%07d_%d', i, j),"
        " 'Worker ' || i, 'SO1', 'Vidyanagar SO', '', 10000 + j, 0,"
        " CASE WHEN i <= $CLOSED THEN CASE WHEN j = 4 THEN 'I' ELSE 'P' END END,"
        " CASE WHEN i <= $CLOSED THEN '2026-11-03 00:00:00' END, CASE WHEN i <= $CLOSED THEN '' END, NULL,"
        " CASE WHEN i % 1000 = 0 AND j = 0 THEN 'JUNK' || i ELSE printf('%010d', i * 5 + j) END, '388120',"
        " CASE WHEN i <= $CLOSED THEN 1 END,"
        " CASE WHEN i % 500 = 0 AND j = 1 THEN 'OLD' || i END, CASE WHEN i % 500 = 0 AND j = 1 THEN 'OR' || i END"
        " FROM n, k")));
    db.execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived SET UpdChk = %1 WHERE FTONumber LIKE 'BENCH%' AND Flag = 'P'")
                       .arg(seals::ftoSealExpression()),
                   {salt}));
    db.execute(Sql(QStringLiteral("UPDATE dedaridiz.WorkerRecords SET UpdateChk = %1"
                                  " WHERE ReferenceNo LIKE 'BR%' AND Flag IS NOT NULL")
                       .arg(seals::workerSealExpression()),
                   {salt}));
    db.execute(Sql("UPDATE dedaridiz.FilesReceived SET cntrname = 'Counter' WHERE FTONumber IN"
                   " ('BENCH010000FTO_010000', 'BENCH020000FTO_020000', 'BENCH030000FTO_030000')"));
    db.execute(Sql("UPDATE dedaridiz.WorkerRecords SET ProcessDate = '2026-11-04 00:00:00' WHERE ReferenceNo IN"
                   " ('BR0040000_2', 'BR0050000_3', 'BR0060000_1')"));
    transaction.commit();
}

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
    const double grow = bench::secondsOf([&] { growHistory(c.connection(), c.setting(setting::sealSalt)); });
    std::printf("reports: history grown in %.1f s\n", grow);
    const QString serial = QStringLiteral("0001E240-0000-4000-8000-00000001E240"); // FTO 123456
    print("FTO status by serial", bench::secondsOf([&] {
              reports::runFtoStatusReport(c, reports::FtoSearch::BySerial, serial);
          }));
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
    print("incomplete FTOs with the seal verification of 200000 closed FTOs", bench::secondsOf([&] {
              reports::runIncompleteFtoReport(c, reports::IncompleteOrder::FtoNumber, c.clock.today());
          }));
    print("re-generated FTOs to track", bench::secondsOf([&] { reports::regeneratedFtosToTrack(c); }));
    print("re-generated FTO status", bench::secondsOf([&] {
              reports::runRegeneratedFtoStatus(c, QStringLiteral("00033450-0000-4000-8000-000000033450")); // 210000
          }));
    print("re-generated FTO summary",
          bench::secondsOf([&] { reports::runRegeneratedFtoSummary(c, c.clock.today()); }));
    print("ledger lookup by beneficiary ID", bench::secondsOf([&] {
              reports::runLedgerLookup(c, reports::LedgerKey::BeneficiaryId, QStringLiteral("BR0123456"), c.clock.today());
          }));
    print("ledger lookup by Meridal account", bench::secondsOf([&] {
              reports::runLedgerLookup(c, reports::LedgerKey::MeridalAccount, QStringLiteral("0000617280"), c.clock.today());
          }));
    print("data received for processing", bench::secondsOf([&] { reports::runReceivedDataReport(c); }));
    print("junk accounts listed, replaced and re-sealed",
          bench::secondsOf([&] { reports::runJunkAccountReport(c, c.clock.today()); }));
    // The closed FTOs transmitted, processed over two years.
    c.connection().execute(Sql("UPDATE dedaridiz.FilesReceived SET MsgSerial2 = MsgSerial,"
                               " DateUpd = datetime('2024-12-01', '+' || (rowid % 730) || ' days')"
                               " WHERE FTONumber LIKE 'BENCH%' AND Flag = 'P'"));
    print("fully processed FTOs of a month", bench::secondsOf([&] {
              reports::runFullyProcessedReport(c, QDate(2026, 11, 1), QDate(2026, 11, 30),
                                               reports::IncompleteOrder::ReceivedDate);
          }));
}

const bench::Registration registration("reports", measureReports);

} // namespace
} // namespace corvalis
