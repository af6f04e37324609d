// The Finacle credit reports and the financial-year account reports over
// years of history: a million credits prepared over a year, and a million
// payments of 200,000 electronic-channel FTOs over two financial years.

#include "bench/bench_support.h"
#include "context/app_context.h"
#include "platform/sql_connection.h"
#include "reports/account_summary.h"
#include "reports/pending_credits.h"
#include "reports/processed_credits.h"

#include <QDate>
#include <cstdio>

namespace corvalis {
namespace {

constexpr int credits = 1000000;
constexpr int ftos = 200000;
constexpr int paymentsPerFto = 5;

// Sizes go in by replace(), not arg(): the statements hold printf formats.
Sql sized(QString sql)
{
    return Sql(sql.replace(QStringLiteral("$CREDITS"), QString::number(credits))
                   .replace(QStringLiteral("$FTOS"), QString::number(ftos))
                   .replace(QStringLiteral("$PER"), QString::number(paymentsPerFto)));
}

// Credit i prepared on one of 365 days up to 12/12/2026; one in fifty
// rejected, one in a thousand still waiting.
void growCredits(SqlConnection& db)
{
    Transaction transaction(db);
    db.execute(sized(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $CREDITS)"
        " INSERT INTO dedaridiz.FinacleTransactions (MeridalNo, FinacleNumber, CIF_ID, Sol_ID, TransDate, Msgserial,"
        " ReferenceNo, pocode, Amount, FTONumber, PreparedDate, Status, ProcessedDate, Remarks, filenumber)"
        " SELECT printf('%010d', i), printf('%010d', i * 7 % 1000000000), 'C1', printf('388%05d', i % 40),"
        " '01/12/2026', printf('%08X-0000-4000-8000-%012X', i / 5, i / 5), printf('BC%08d', i), 'SO1', 10000,"
        " printf('FTO_%06d', i / 5), date('2026-12-12', '-' || (i % 365) || ' days') || ' 00:00:00',"
        " CASE WHEN i % 1000 = 0 THEN 'E' WHEN i % 50 = 0 THEN 'I' ELSE 'P' END,"
        " CASE WHEN i % 1000 <> 0 THEN date('2026-12-12', '-' || (i % 365) || ' days') || ' 10:00:00' END,"
        " CASE WHEN i % 50 = 0 AND i % 1000 <> 0 THEN 'Invalid AC Number' ELSE '' END, 1 FROM n")));
    transaction.commit();
}

// FTO i processed on one of 730 days from 1 April 2024; its payments on
// the same day, to 200 offices.
void growPayments(SqlConnection& db)
{
    Transaction transaction(db);
    db.execute(sized(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $FTOS)"
        " INSERT INTO dedaridiz.FilesReceived (Tdate, MsgSerial, NumberRecd, AmountRecd, RcdChk, DateUpd, UpdChk,"
        " Tdate2, MsgSerial2, Flag, RejectionReason, cntrname, clerkname, Formno, AgencyName, FTONumber)"
        " SELECT '2024-03-01 00:00:00', printf('%08X-0000-4000-8000-%012X', i, i), $PER, $PER * 10000, 0,"
        " date('2024-04-01', '+' || (i % 730) || ' days') || ' 09:00:00', NULL, '2024-03-01 00:00:00', NULL, 'P', '',"
        " 'Kestal', 'ANITA', 1, 'Gram Panchayat', printf('Sign_BENCH%06dFTO_%06d', i, i) FROM n")));
    db.execute(sized(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $FTOS),"
        " k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < $PER - 1)"
        " INSERT INTO dedaridiz.WorkerRecords (MsgSerial, TransDate, ReferenceNo, WorkerName, pocode, Poname, Address,"
        " Amount, RcdChk, Flag, ProcessDate, RejectionReason, UpdateChk, WorkerAccount, sopincode, Formno)"
        " SELECT printf('%08X-0000-4000-8000-%012X', i, i), '01/03/2024', printf('BA%07d_%d', i, j), 'Worker ' || i,"
        " printf('SO%03d', i % 200), 'Office', '', 10000 + j, 0, CASE WHEN j = 4 THEN 'I' ELSE 'P' END,"
        " date('2024-04-01', '+' || (i % 730) || ' days') || ' 09:00:00', '', NULL, printf('%010d', (i * 5 + j) % 150000),"
        " '388120', 1 FROM n, k")));
    transaction.commit();
}

void print(const char* what, int rows, double seconds)
{
    std::printf("%s over %d rows: %.3f s\n", what, rows, seconds);
    std::fflush(stdout);
}

void measureCreditAndAccountReports(const bench::RunOptions&)
{
    bench::SeededSite s(2000);
    AppContext& c = *s.context;
    std::printf("credit and account reports: history grown in %.1f s\n", bench::secondsOf([&] {
                    growCredits(c.connection());
                    growPayments(c.connection());
                }));
    const QDate day(2026, 12, 1);
    print("processed credits of a day, both outcomes, officewise", credits, bench::secondsOf([&] {
              reports::runProcessedCreditsReport(c, reports::CreditOutcome::Both, reports::CreditOrder::Officewise, day);
          }));
    print("rejected credits of a day by Meridal account", credits, bench::secondsOf([&] {
              reports::runProcessedCreditsReport(c, reports::CreditOutcome::Rejected, reports::CreditOrder::MeridalNo, day);
          }));
    print("pending credits by prepared date", credits, bench::secondsOf([&] {
              reports::runPendingCreditsReport(c, reports::PendingCreditOrder::PreparedDate, c.clock.today());
          }));
    print("account summary of a financial year", ftos * paymentsPerFto, bench::secondsOf([&] {
              reports::runAccountReport(c, 2024, reports::AccountReportKind::Summary);
          }));
    print("account detail of a financial year", ftos * paymentsPerFto, bench::secondsOf([&] {
              reports::runAccountReport(c, 2024, reports::AccountReportKind::Detailed);
          }));
    // The same held to one processor: one read of every office.
    print("account summary of a financial year on one processor", ftos * paymentsPerFto, bench::secondsOf([&] {
              reports::runAccountReport(c, 2024, reports::AccountReportKind::Summary, 1);
          }));
    print("account detail of a financial year on one processor", ftos * paymentsPerFto, bench::secondsOf([&] {
              reports::runAccountReport(c, 2024, reports::AccountReportKind::Detailed, 1);
          }));
}

const bench::Registration registration("credit and account reports", measureCreditAndAccountReports);

} // namespace
} // namespace corvalis
