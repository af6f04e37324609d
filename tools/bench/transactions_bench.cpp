// The day and period transaction reports over a year of history: a million
// payments of 200,000 FTOs settled on 365 days, each with its credit.

#include "bench/bench_support.h"
#include "context/app_context.h"
#include "context/settings.h"
#include "platform/sql_connection.h"
#include "reports/transactions_day.h"
#include "reports/transactions_period.h"
#include "seed/fto_history.h"

#include <QDate>
#include <cstdio>

namespace corvalis {
namespace {

constexpr int ftos = 200000;
constexpr int paymentsPerFto = 5;

// FTO i settled on one of the 365 days up to 12/12/2026, its fifth payment
// rejected; every payment credited the same day in one of ten files.
seed::FtoHistory settlements()
{
    seed::FtoHistory h;
    h.ftos = ftos;
    h.paymentsPerFto = paymentsPerFto;
    h.rejectedPayment = 4;
    h.firstDay = QDate(2026, 12, 12).addDays(-364);
    h.days = 365;
    h.closedAfterDays = 0;
    h.ftoNumber = [](int i) { return QStringLiteral("Sign_BENCHT%1FTO_%1").arg(i, 6, 10, QLatin1Char('0')); };
    h.reference = [](int i, int j) { return QStringLiteral("BT%1_%2").arg(i, 7, 10, QLatin1Char('0')).arg(j); };
    h.accounts = 150000;
    for (int office = 0; office < 200; ++office)
        h.offices.append(QStringLiteral("SO%1").arg(office, 3, 10, QLatin1Char('0')));
    h.creditFiles = 10;
    return h;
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
                bench::secondsOf([&] {
                    seed::writeFtoHistory(c.connection(), settlements(), c.setting(setting::sealSalt));
                }));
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
