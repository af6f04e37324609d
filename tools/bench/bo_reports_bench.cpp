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

// Sizes go in by replace(), not arg(): the statements hold printf formats.
Sql sized(QString sql, QVariantList binds = {})
{
    return Sql(sql.replace(QStringLiteral("$CREDITS"), QString::number(credits))
                   .replace(QStringLiteral("$POSTINGS"), QString::number(postings))
                   .replace(QStringLiteral("$ACCOUNTS"), QString::number(accounts))
                   .replace(QStringLiteral("$BOACCOUNTS"), QString::number(boAccounts))
                   .replace(QStringLiteral("$BOS"), QString::number(bos))
                   .replace(QStringLiteral("$OFFICES"), QString::number(offices))
                   .replace(QStringLiteral("$NIC"), QString::number(nicAccounts)),
               std::move(binds));
}

// Meridal's account registers: every account has its depositor but one in a
// thousand; the first BOACCOUNTS are savings accounts of the BOs (names
// padded as the server keeps them), and 10,000 more BO accounts are of
// another scheme.
void growRegisters(SqlConnection& db)
{
    db.execute(sized(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < $ACCOUNTS - 1)"
        " INSERT INTO post.indexreg (acctno, name1) SELECT printf('%010d', i), 'Depositor ' || i FROM n"
        " WHERE i % 1000 <> 7")));
    db.execute(sized(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < $BOACCOUNTS + 10000 - 1)"
        " INSERT INTO post.bo_details (acctno, branch_name, scheme)"
        " SELECT printf('%010d', i), printf('Bench BO %02d B.O   ', i / 7 % $BOS), CASE WHEN i < $BOACCOUNTS THEN 'SB' ELSE 'RD' END"
        " FROM n")));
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

// The head office's ledger: posting i on day i * 365 / POSTINGS of the year
// up to 12/12/2026; half are the head office's credits, three in ten second-part
// credits (a third of them carrying the office code in the remarks), the
// rest other deposits and withdrawals.
void growLedger(SqlConnection& db)
{
    db.execute(sized(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $POSTINGS)"
        " INSERT INTO post.ledger (acctno, Amount, lotdate, remarks, transtype, pocode)"
        " SELECT printf('%010d', i * 11 % $ACCOUNTS), 10000 + i % 13,"
        " date('2026-12-12', '-' || (365 - i * 365 / $POSTINGS) || ' days') || ' 00:00:00',"
        " CASE i % 10 WHEN 0 THEN 'DAZOD - Credit' WHEN 1 THEN 'DAZOD - Credit' WHEN 2 THEN 'DAZOD - Credit'"
        "  WHEN 3 THEN 'DAZOD - Credit' WHEN 4 THEN 'DAZOD - Credit' WHEN 5 THEN 'DAZOD - Credit Part2'"
        "  WHEN 6 THEN 'DAZOD - Credit Part2' WHEN 7 THEN '1270700DAZOD - Credit Part2' WHEN 8 THEN 'By cash' ELSE 'By withdrawal' END,"
        " CASE WHEN i % 10 < 5 THEN 'DP' WHEN i % 10 < 8 THEN 'DN' WHEN i % 10 = 8 THEN 'DP' ELSE 'WD' END, '1270700' FROM n")));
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
    builder.addNicTable(nicTable, {});
    SqlConnection& admin = builder.connection();
    auto nic = admin.attach(reports::nicDatabase, Access::ReadWrite);
    Transaction transaction(admin);
    admin.execute(sized(QStringLiteral(
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $NIC)"
                            " INSERT INTO %1 (meridal_code, ho_code, account_no)"
                            " SELECT CASE WHEN i % 1000 = 0 THEN NULL ELSE printf('12707%03d', 1 + i % ($OFFICES + 10)) END,"
                            " CASE i / ($OFFICES + 10) % 10 WHEN 9 THEN 571999 WHEN 8 THEN '571401 ' ELSE 571401 END,"
                            " printf('NIC%09d', i) FROM n")
                            .replace(QStringLiteral("%1"),
                                     quoteIdentifier(nic.alias()) + QLatin1Char('.') + quoteIdentifier(nicTable))));
    transaction.commit();
    nic.close();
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
                        Transaction transaction(builder.connection());
                        growRegisters(builder.connection());
                        growLedger(builder.connection());
                        transaction.commit();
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
