// The Finacle credit reports and the financial-year account reports over
// years of history: a million credits prepared over a year, and a million
// payments of 200,000 electronic-channel FTOs over two financial years.

#include "bench/bench_support.h"
#include "context/app_context.h"
#include "context/settings.h"
#include "platform/sql_connection.h"
#include "reports/account_summary.h"
#include "reports/pending_credits.h"
#include "reports/processed_credits.h"
#include "seed/fto_history.h"

#include <QDate>
#include <cstdio>

namespace corvalis {
namespace {

constexpr int creditCount = 1000000;
constexpr int ftos = 200000;
constexpr int paymentsPerFto = 5;

// Credit i prepared on one of 365 days up to 12/12/2026; one in fifty
// rejected, one in a thousand still waiting.
seed::CreditHistory credits()
{
    seed::CreditHistory h;
    h.credits = creditCount;
    h.lastDay = QDate(2026, 12, 12);
    h.days = 365;
    h.reference = [](int i) { return QStringLiteral("BC%1").arg(i, 8, 10, QLatin1Char('0')); };
    return h;
}

// FTO i processed on one of 730 days from 1 April 2024; its payments on
// the same day, to 200 offices.
seed::FtoHistory payments()
{
    seed::FtoHistory h;
    h.ftos = ftos;
    h.paymentsPerFto = paymentsPerFto;
    h.rejectedPayment = 4;
    h.firstDay = QDate(2024, 4, 1);
    h.days = 730;
    h.closedAfterDays = 0;
    h.ftoNumber = [](int i) { return QStringLiteral("Sign_BENCH%1FTO_%1").arg(i, 6, 10, QLatin1Char('0')); };
    h.reference = [](int i, int j) { return QStringLiteral("BA%1_%2").arg(i, 7, 10, QLatin1Char('0')).arg(j); };
    h.accounts = 150000;
    for (int office = 0; office < 200; ++office)
        h.offices.append(QStringLiteral("SO%1").arg(office, 3, 10, QLatin1Char('0')));
    return h;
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
                    seed::writeCreditHistory(c.connection(), credits());
                    seed::writeFtoHistory(c.connection(), payments(), c.setting(setting::sealSalt));
                }));
    const QDate day(2026, 12, 1);
    print("processed credits of a day, both outcomes, officewise", creditCount, bench::secondsOf([&] {
              reports::runProcessedCreditsReport(c, reports::CreditOutcome::Both, reports::CreditOrder::Officewise, day);
          }));
    print("rejected credits of a day by Meridal account", creditCount, bench::secondsOf([&] {
              reports::runProcessedCreditsReport(c, reports::CreditOutcome::Rejected, reports::CreditOrder::MeridalNo, day);
          }));
    print("pending credits by prepared date", creditCount, bench::secondsOf([&] {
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
