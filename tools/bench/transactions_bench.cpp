// The day and period transaction reports over a year of history: a million
// payments of 200,000 FTOs settled on 365 days, each with its credit.

#include "bench/bench_support.h"
#include "context/app_context.h"
#include "platform/sql_connection.h"
#include "reports/transactions_day.h"
#include "reports/transactions_period.h"

#include <QDate>
#include <cstdio>

namespace corvalis {
namespace {

constexpr int ftos = 200000;
constexpr int paymentsPerFto = 5;

Sql sized(QString sql)
{
    return Sql(sql.replace(QStringLiteral("$FTOS"), QString::number(ftos))
                   .replace(QStringLiteral("$PER"), QString::number(paymentsPerFto)));
}

// FTO i settled on one of the 365 days up to 12/12/2026, its fifth payment
// rejected; every payment credited the same day in one of ten files.
void growSettlements(SqlConnection& db)
{
    Transaction transaction(db);
    db.execute(sized(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $FTOS),"
        " k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < $PER - 1)"
        " INSERT INTO dedaridiz.WorkerRecords (MsgSerial, TransDate, ReferenceNo, WorkerName, pocode, Poname, Address,"
        " Amount, RcdChk, Flag, ProcessDate, RejectionReason, UpdateChk, WorkerAccount, sopincode, Formno)"
        " SELECT printf('%08X-0000-4000-8000-%012X', i, i), '01/03/2026', printf('BT%07d_%d', i, j), 'Worker ' || i,"
        " printf('SO%03d', i % 200), 'Office', '', 10000 + j, 0, CASE WHEN j = 4 THEN 'I' ELSE 'P' END,"
        " date('2026-12-12', '-' || (i % 365) || ' days') || ' 10:00:00', '', NULL,"
        " printf('%010d', (i * 5 + j) % 150000), '388120', 1 FROM n, k")));
    db.execute(Sql(
        "INSERT INTO dedaridiz.FinacleTransactions (MeridalNo, FinacleNumber, CIF_ID, Sol_ID, TransDate, Msgserial,"
        " ReferenceNo, pocode, Amount, FTONumber, PreparedDate, Status, ProcessedDate, Remarks, filenumber)"
        " SELECT WorkerAccount, substr(WorkerAccount, 1, 10), 'C1', '388' || substr(pocode, 3), TransDate, MsgSerial,"
        " ReferenceNo, pocode, Amount, 'FTO', ProcessDate, Flag, ProcessDate, '', rowid % 10"
        " FROM dedaridiz.WorkerRecords WHERE ReferenceNo LIKE 'BT%'"));
    transaction.commit();
}

void print(const char* what, double seconds)
{
    std::printf("%s over %d settled payments: %.3f s\n", what, ftos * paymentsPerFto, seconds);
    std::fflush(stdout);
}

void measureTransactionReports(const bench::RunOptions&)
{
    bench::SeededSite s(2000);
    AppContext& c = *s.context;
    std::printf("transaction reports: history grown in %.1f s\n",
                bench::secondsOf([&] { growSettlements(c.connection()); }));
    const QDate day(2026, 12, 1);
    print("file numbers of a day, both outcomes", bench::secondsOf([&] {
              reports::transactionFileNumbers(c, day, reports::TransactionKind::Both);
          }));
    print("transactions of a day, both outcomes, all files", bench::secondsOf([&] {
              reports::runDayTransactionsReport(c, day, reports::TransactionKind::Both, reports::allFileNumbers);
          }));
    print("processed transactions of a week", bench::secondsOf([&] {
              reports::runPeriodTransactionsReport(c, day.addDays(-6), day, reports::TransactionKind::Processed);
          }));
}

const bench::Registration registration("transaction reports", measureTransactionReports);

} // namespace
} // namespace corvalis
