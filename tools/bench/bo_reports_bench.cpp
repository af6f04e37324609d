// The BO-wise reports and the comparison with the scheme's own data over a
// long history: a million Finacle credits and a million postings of the head
// office's ledger over a year to 150,000 accounts, 100,000 of them kept by 40
// BOs; 200,000 FTOs with a million payments over two financial years from
// April 2014; and the scheme's list of 300,000 accounts of 210 offices.

#include "bench/bench_support.h"
#include "context/app_context.h"
#include "context/settings.h"
#include "platform/sql_connection.h"
#include "reports/bo_credits.h"
#include "reports/bo_ledger.h"
#include "reports/nic_comparison.h"
#include "seed/fto_history.h"
#include "seed/ledger_history.h"
#include "seed/server_builder.h"

#include <QDate>
#include <cstdio>

namespace corvalis {
namespace {

constexpr int credits = 1000000;
constexpr int postings = 1000000;
constexpr int accounts = 150000;
constexpr int boAccounts = 100000;
constexpr int bos = 40;
constexpr int ftos = 200000;
constexpr int paymentsPerFto = 5;
constexpr int offices = 200;
constexpr int nicAccounts = 300000;
const QString nicTable = QStringLiteral("nic_accounts_2014_15");

// Meridal's account registers: every account has its depositor but one in a
// thousand; the first boAccounts are savings accounts of the BOs (names
// padded as the server keeps them), and 10,000 more BO accounts are of
// another scheme.
seed::AccountRegisters registers()
{
    seed::AccountRegisters r;
    r.accounts = accounts;
    r.account = [](int k) { return seed::historyAccount(k); };
    r.hasDepositor = [](int k) { return k % 1000 != 7; };
    r.boAccounts = boAccounts + 10000;
    r.branch = [](int k) { return QStringLiteral("Bench BO %1 B.O   ").arg(k / 7 % bos, 2, 10, QLatin1Char('0')); };
    r.scheme = [](int k) { return k < boAccounts ? QStringLiteral("SB") : QStringLiteral("RD"); };
    return r;
}

// Credit i posted on one of the 365 days up to 12/12/2026, to account
// i * 7 % ACCOUNTS; one in fifty rejected, one in a thousand still waiting.
seed::CreditHistory creditHistory()
{
    seed::CreditHistory h;
    h.credits = credits;
    h.lastDay = QDate(2026, 12, 12);
    h.days = 365;
    h.files = 10;
    h.account = [](int i) { return seed::historyAccount(qint64(i) * 7 % accounts); };
    h.finacleAccount = [](int i) { return QStringLiteral("36%1").arg(qint64(i) * 7 % accounts, 8, 10, QLatin1Char('0')); };
    h.reference = [](int i) { return QStringLiteral("BO%1").arg(i, 8, 10, QLatin1Char('0')); };
    h.amount = [](int i) { return qint64(10000 + i % 7); };
    return h;
}

// The head office's ledger: posting i on one of the 365 days up to
// 12/12/2026; half are the head office's credits, three in ten second-part
// credits (a third of them carrying the office code in the remarks), the
// rest other deposits and withdrawals.
seed::LedgerHistory headOfficeLedger()
{
    seed::LedgerHistory h;
    h.postings = postings;
    h.firstDay = QDate(2026, 12, 12).addDays(-364);
    h.days = 365;
    h.pocode = QStringLiteral("1270700");
    h.account = [](int i) { return seed::historyAccount(qint64(i) * 11 % accounts); };
    h.amount = [](int i) { return qint64(10000 + i % 13); };
    h.remarks = [](int i) {
        const int kind = i % 10;
        return kind < 5    ? QStringLiteral("DAZOD - Credit")
               : kind < 7  ? QStringLiteral("DAZOD - Credit Part2")
               : kind == 7 ? QStringLiteral("1270700DAZOD - Credit Part2")
               : kind == 8 ? QStringLiteral("By cash")
                           : QStringLiteral("By withdrawal");
    };
    h.transtype = [](int i) {
        const int kind = i % 10;
        return kind < 5 || kind == 8 ? QStringLiteral("DP") : kind < 8 ? QStringLiteral("DN") : QStringLiteral("WD");
    };
    return h;
}

// FTO i processed on one of 730 days from 1 April 2014, nine in ten of the
// electronic channel; its payments to 200 offices, the fifth rejected.
seed::FtoHistory paymentHistory()
{
    seed::FtoHistory h;
    h.ftos = ftos;
    h.paymentsPerFto = paymentsPerFto;
    h.rejectedPayment = 4;
    h.firstDay = QDate(2014, 4, 1);
    h.days = 730;
    h.closedAfterDays = 0;
    h.ftoNumber = [](int i) {
        return i / offices % 10 == 0 ? QStringLiteral("GPO_%1").arg(i, 6, 10, QLatin1Char('0'))
                                     : QStringLiteral("Sign_BENCH%1FTO_%1").arg(i, 6, 10, QLatin1Char('0'));
    };
    h.reference = [](int i, int j) { return QStringLiteral("BN%1_%2").arg(i, 7, 10, QLatin1Char('0')).arg(j); };
    h.accounts = 300000;
    for (int office = 1; office <= offices; ++office)
        h.offices.append(QStringLiteral("12707%1").arg(office, 3, 10, QLatin1Char('0')));
    return h;
}

// The scheme's list as the office restores it: accounts of the 200 offices
// and of ten that only the scheme knows, nine in ten under this head office
// (some of its codes as padded text), one in a thousand without an office.
void growNicTable(seed::ServerBuilder& builder)
{
    std::vector<seed::NicAccountSpec> list;
    list.reserve(nicAccounts);
    for (int i = 1; i <= nicAccounts; ++i) {
        const QString office = QStringLiteral("12707%1").arg(1 + i % (offices + 10), 3, 10, QLatin1Char('0'));
        const int group = i / (offices + 10) % 10;
        list.push_back({i % 1000 == 0 ? QVariant() : QVariant(office),
                        group == 9   ? QVariant(571999)
                        : group == 8 ? QVariant(QStringLiteral("571401 "))
                                     : QVariant(571401),
                        QStringLiteral("NIC%1").arg(i, 9, 10, QLatin1Char('0'))});
    }
    builder.addNicTable(nicTable, list);
}

void print(const char* what, int rows, double seconds)
{
    std::printf("%s over %d rows: %.3f s\n", what, rows, seconds);
    std::fflush(stdout);
}

void measureLedgerReports(AppContext& c, const QDate& day, const char* office)
{
    QStringList names;
    const QString flavour = QString::fromLatin1(office);
    print(qPrintable(QStringLiteral("BO-wise ledger list of a day, %1").arg(flavour)), postings,
          bench::secondsOf([&] { names = reports::ledgerCreditBos(c, day); }));
    print(qPrintable(QStringLiteral("BO-wise ledger detail of a BO, %1").arg(flavour)), postings, bench::secondsOf([&] {
              reports::runLedgerBoDetail(c, day, names.value(0));
          }));
    print(qPrintable(QStringLiteral("BO-wise ledger summary of a day, %1").arg(flavour)), postings,
          bench::secondsOf([&] { reports::runLedgerBoSummary(c, day); }));
}

void measureBoReports(const bench::RunOptions&)
{
    bench::SeededSite s(2000);
    AppContext& c = *s.context;
    // Meridal's tables and the scheme's are read-only to the tool: the
    // server's administrator writes them.
    seed::ServerBuilder builder(c.connection().server());
    std::printf("BO-wise and NIC reports: history grown in %.1f s\n", bench::secondsOf([&] {
                    {
                        seed::writeAccountRegisters(builder.connection(), registers());
                        seed::writeLedgerHistory(builder.connection(), QStringLiteral("post.ledger"), headOfficeLedger());
                    }
                    {
                        seed::writeCreditHistory(c.connection(), creditHistory());
                        seed::writeFtoHistory(c.connection(), paymentHistory(), c.setting(setting::sealSalt));
                    }
                    growNicTable(builder);
                }));
    const QDate day(2026, 12, 1);
    QStringList names;
    print("BO-wise credits list of a day", credits, bench::secondsOf([&] { names = reports::finacleCreditBos(c, day); }));
    print("BO-wise credits detail of a BO", credits,
          bench::secondsOf([&] { reports::runFinacleBoDetail(c, day, names.value(0)); }));
    print("BO-wise credits summary of a day", credits,
          bench::secondsOf([&] { reports::runFinacleBoSummary(c, day); }));

    measureLedgerReports(c, day, "head office");
    builder.connection().execute(Sql("UPDATE post.default_po_name SET pocategory = 'S'"));
    measureLedgerReports(c, day, "sub office");
    builder.connection().execute(Sql("UPDATE post.default_po_name SET pocategory = 'H'"));

    print("NIC tables listed", nicAccounts, bench::secondsOf([&] { reports::nicTables(c); }));
    print("NIC comparison of 2014-15", ftos * paymentsPerFto + nicAccounts,
          bench::secondsOf([&] { reports::runNicComparison(c, nicTable, c.clock.today()); }));
}

const bench::Registration registration("BO-wise and NIC reports", measureBoReports);

} // namespace
} // namespace corvalis
