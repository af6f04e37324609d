#include "reports/account_summary.h"

#include "db/tables.h"
#include "reports_fixture.h"

namespace corvalis {
namespace {

using reports::AccountReport;
using reports::AccountReportKind;
using test::stamp;

// Payments around the financial year 2025-26: its first moment, its last
// minute, 31 March before it and 1 April after it, in the current and the
// archive tables, of electronic-channel FTOs and of one settled by hand.
// An account has two equal payments on one day, one in each table: each
// counts.
class AccountSummary : public test::ReportsTest {
protected:
    QString fto(const char* number, const QString& dateUpd)
    {
        return addFto({.ftoNumber = QString::fromLatin1(number), .tdate = test::at(2025, 3, 1), .dateUpd = dateUpd});
    }

    void paid(const QString& serial, const char* reference, const char* office, const char* account, qint64 paise,
              const QString& processDate, const char* flag = "P")
    {
        seed::PaymentSpec p;
        p.pocode = QString::fromLatin1(office);
        p.workerAccount = QString::fromLatin1(account);
        p.processDate = processDate;
        addPayment(serial, QString::fromLatin1(reference), paise, QString::fromLatin1(flag), p);
    }

    void archive(const QString& serial)
    {
        const QString headers = tables::filesReceived().columnNames().join(QStringLiteral(", "));
        const QString payments = tables::workerRecords()
                                     .firstColumns(tables::workerRecordsMoneyOrderColumns())
                                     .columnNames()
                                     .join(QStringLiteral(", "));
        db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.FilesReceived_archive (%1) SELECT %1 FROM"
                                        " dedaridiz.FilesReceived WHERE MsgSerial = ?")
                             .arg(headers),
                         {serial}));
        db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.WorkerRecords_archive (%1) SELECT %1 FROM"
                                        " dedaridiz.WorkerRecords WHERE MsgSerial = ?")
                             .arg(payments),
                         {serial}));
        db().execute(Sql("DELETE FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?", {serial}));
        db().execute(Sql("DELETE FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {serial}));
    }

    static QString lastMinute(int y, int m, int d)
    {
        return sqlvalue::dateTime(QDateTime(QDate(y, m, d), QTime(23, 59, 30)));
    }

    void addYear()
    {
        const QString f1 = fto("Sign_AP1_010425FTO_1", stamp(2025, 4, 1));
        paid(f1, "A1", "SO1", "3880000001", 65000, stamp(2025, 4, 1));
        paid(f1, "A2", "SO1", "3880000002", 25050, lastMinute(2026, 3, 31));
        paid(f1, "A3", "SO1", "3880000001", 50000, stamp(2025, 5, 1), "I");
        paid(f1, "A4", "SO1", "3880000003", 10000, lastMinute(2025, 3, 31));
        paid(f1, "A5", "SO1", "3880000003", 10000, stamp(2026, 4, 1));
        const QString f2 = fto("Sign_AP1_101225FTO_2", stamp(2025, 12, 10));
        paid(f2, "B1", "SO1", "3880000001", 65000, stamp(2025, 4, 1));
        paid(f2, "B2", "SO2", "3880000009", 7500, stamp(2025, 12, 10));
        archive(f2);
        const QString manual = fto("FTO_MANUAL_1", stamp(2025, 6, 1));
        paid(manual, "C1", "SO1", "3880000004", 99900, stamp(2025, 6, 1));
        // Paid within the year, but the FTO was processed outside it.
        const QString late = fto("Sign_AP1_010426FTO_3", stamp(2026, 4, 1));
        paid(late, "D1", "SO1", "3880000005", 100, stamp(2026, 3, 31, 10));
        const QString early = fto("Sign_AP1_310325FTO_4", lastMinute(2025, 3, 31));
        paid(early, "E1", "SO1", "3880000006", 100, stamp(2025, 4, 2));
    }
};

// The offices are read in ranges side by side when there are several parts:
// the report is the same however many.
class AccountSummaryInParts : public AccountSummary, public ::testing::WithParamInterface<int> {};

TEST_P(AccountSummaryInParts, SummaryCountsEachAccountOnceAcrossBothHalves)
{
    addYear();
    EXPECT_EQ(reports::runAccountReport(context(), 2025, AccountReportKind::Summary, GetParam()), AccountReport::Shown);
    test::expectMatchesGolden(file("accountsummary.txt"), QStringLiteral("accountsummary.txt"));
    expectShown("accountsummary.txt");
    EXPECT_TRUE(messages().isEmpty());
}

TEST_P(AccountSummaryInParts, DetailCountsPaymentsPerAccountAndLinesInTheTotal)
{
    addYear();
    EXPECT_EQ(reports::runAccountReport(context(), 2025, AccountReportKind::Detailed, GetParam()), AccountReport::Shown);
    test::expectMatchesGolden(file("accountdetailed.txt"), QStringLiteral("accountdetailed.txt"));
    expectShown("accountdetailed.txt");
}

INSTANTIATE_TEST_SUITE_P(Parts, AccountSummaryInParts, ::testing::Values(1, 3));

// Offices and accounts group and sort as their columns compare, letter case
// aside: each group shows the spelling read first, the live table before
// the archive. An account with a trailing blank is an account of its own,
// shown trimmed. '_' sorts before letters as they fold to lower case, in
// short accounts and in long ones alike.
class AccountSpellings : public AccountSummary, public ::testing::WithParamInterface<int> {
protected:
    void addSpellings()
    {
        const QString live = fto("Sign_AP1_020525FTO_7", stamp(2025, 5, 2));
        paid(live, "S1", "SOA", "ab12", 100, stamp(2025, 5, 3));
        paid(live, "S2", "soa", "AB12", 200, stamp(2025, 5, 4));
        paid(live, "S3", "SOA", "ab12 ", 400, stamp(2025, 5, 5));
        paid(live, "S4", "So_B", "cd34", 800, stamp(2025, 5, 6));
        paid(live, "S5", "SOA1", "ab12", 1600, stamp(2025, 5, 7));
        paid(live, "S6", "SOA", "abcdefghijklmnopQ2", 12800, stamp(2025, 5, 8));
        paid(live, "S7", "SOA", "ABCDEFGHIJKLMNOPq1", 25600, stamp(2025, 5, 9));
        paid(live, "S8", "soa", "abcdefghijklmnopQ1", 51200, stamp(2025, 5, 10));
        paid(live, "S9", "SOA", "abcdefghijklmnop_1", 102400, stamp(2025, 5, 11));
        const QString archived = fto("Sign_AP1_030625FTO_8", stamp(2025, 6, 3));
        paid(archived, "T1", "sOa", "Ab12", 3200, stamp(2025, 6, 3));
        paid(archived, "T2", "so_b", "CD34", 6400, stamp(2025, 6, 4));
        archive(archived);
    }
};

TEST_P(AccountSpellings, SummaryCountsAccountsWithoutRegardToCase)
{
    addSpellings();
    EXPECT_EQ(reports::runAccountReport(context(), 2025, AccountReportKind::Summary, GetParam()), AccountReport::Shown);
    test::expectMatchesGolden(file("accountsummary.txt"), QStringLiteral("accountsummary_spellings.txt"));
}

TEST_P(AccountSpellings, DetailGroupsAccountsWithoutRegardToCase)
{
    addSpellings();
    EXPECT_EQ(reports::runAccountReport(context(), 2025, AccountReportKind::Detailed, GetParam()), AccountReport::Shown);
    test::expectMatchesGolden(file("accountdetailed.txt"), QStringLiteral("accountdetailed_spellings.txt"));
}

// The server compares two texts no further than a nul, then by their
// lengths: "ab" and "ab" with a nul after it are two accounts, three that
// part only after a nul are one.
TEST_P(AccountSpellings, AccountsAreToldApartAsTheServerComparesTextsWithANul)
{
    const QString serial = fto("Sign_AP1_020525FTO_9", stamp(2025, 5, 2));
    const QChar nul(0);
    const QString accounts[] = {QStringLiteral("ab"), QStringLiteral("ab") + nul, QStringLiteral("12") + nul + 'x',
                                QStringLiteral("12") + nul + 'y', QStringLiteral("12") + nul + 'z'};
    qint64 paise = 100;
    for (const QString& account : accounts) {
        seed::PaymentSpec p;
        p.pocode = QStringLiteral("SOZ");
        p.workerAccount = account;
        p.processDate = stamp(2025, 5, 3);
        addPayment(serial, QStringLiteral("N%1").arg(paise), paise, QStringLiteral("P"), p);
        paise *= 2;
    }
    ASSERT_EQ(db().scalar(Sql("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE length(CAST(WorkerAccount AS BLOB)) > 2"))
                  .toInt(),
              4);

    EXPECT_EQ(reports::runAccountReport(context(), 2025, AccountReportKind::Summary, GetParam()), AccountReport::Shown);
    const QStringList lines = readTextFile(file("accountsummary.txt"));
    const QString office = QStringLiteral("SOZ") + QString(13, ' ');
    EXPECT_TRUE(lines.contains(office + QString(10, ' ') + '3' + QString(13, ' ') + QStringLiteral("31")))
        << lines.join('\n').toStdString();
}

// An office code with trailing blanks is the same office, as the server
// grouped it: one line, an account paid under both spellings counted once.
// Three parts cut the offices between the two spellings.
TEST_P(AccountSpellings, AnOfficeCodeWithTrailingBlanksIsTheSameOffice)
{
    const QString serial = fto("Sign_AP1_020525FTO_9", stamp(2025, 5, 2));
    paid(serial, "P1", "12707003", "3880000001", 10000, stamp(2025, 5, 3));
    paid(serial, "P2", "12707003", "3880000002", 20000, stamp(2025, 5, 3));
    paid(serial, "P3", "12707003 ", "3880000002", 40000, stamp(2025, 5, 4));
    paid(serial, "P4", "12707003 ", "3880000003", 80000, stamp(2025, 5, 4));
    paid(serial, "P5", "SO9", "3880000004", 160000, stamp(2025, 5, 4));
    const QString blanks = QString(8, QLatin1Char(' '));
    struct Case {
        AccountReportKind kind;
        const char* file;
        QStringList lines;
    };
    const Case cases[] = {
        {AccountReportKind::Summary, "accountsummary.txt",
         {QStringLiteral("12707003") + blanks + QStringLiteral("          3           1500"),
          QStringLiteral("SO9") + blanks + QStringLiteral("     ") + QStringLiteral("          1           1600")}},
        {AccountReportKind::Detailed, "accountdetailed.txt",
         {QStringLiteral("12707003") + blanks + QStringLiteral("           3880000001              1            100"),
          QStringLiteral("12707003") + blanks + QStringLiteral("           3880000002              2            600"),
          QStringLiteral("12707003") + blanks + QStringLiteral("           3880000003              1            800"),
          QStringLiteral("SO9") + blanks + QStringLiteral("     ")
              + QStringLiteral("           3880000004              1           1600")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(reports::runAccountReport(context(), 2025, c.kind, GetParam()), AccountReport::Shown);
        const QStringList lines = readTextFile(file(c.file));
        ASSERT_GE(lines.size(), 8 + c.lines.size());
        EXPECT_EQ(lines.mid(8, c.lines.size()), c.lines);
        EXPECT_TRUE(lines.value(8 + c.lines.size()).startsWith(QLatin1Char('-')));
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, AccountSpellings, ::testing::Values(1, 3));

// A stored value that is no whole number of paise, or sums past the 64-bit
// range, stops either report with the reason and writes no file: cut to
// whole paise or wrapped round, it would print a wrong amount.
TEST_F(AccountSummary, AnAmountThatIsNoAmountFailsTheReport)
{
    struct Case {
        const char* what;
        const char* amounts; // the two payments' stored amounts, as SQL
        const char* reason;
    };
    const Case cases[] = {
        {"fractional paise", "10.5", "is not a stored amount"},
        {"text", "'ten'", "is not a stored amount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().execute(Sql("DELETE FROM dedaridiz.WorkerRecords"));
        db().execute(Sql("DELETE FROM dedaridiz.FilesReceived"));
        const QString f = fto("Sign_AP1_010525FTO_9", stamp(2025, 5, 1));
        paid(f, "F1", "SO1", "3880000001", 100, stamp(2025, 5, 2));
        paid(f, "F2", "SO1", "3880000001", 100, stamp(2025, 5, 3));
        db().execute(Sql(QStringLiteral("UPDATE dedaridiz.WorkerRecords SET Amount = %1").arg(QString::fromLatin1(c.amounts))));
        for (const AccountReportKind kind : {AccountReportKind::Summary, AccountReportKind::Detailed}) {
            try {
                reports::runAccountReport(context(), 2025, kind);
                ADD_FAILURE() << "the report ran";
            } catch (const Error& e) {
                EXPECT_TRUE(e.description().contains(QString::fromLatin1(c.reason))) << e.description().toStdString();
            }
        }
        EXPECT_FALSE(QFile::exists(file("accountsummary.txt")));
        EXPECT_FALSE(QFile::exists(file("accountdetailed.txt")));
    }
}

// Sums past the range of an amount, an account's, an office's and the
// report's, are printed whole: never wrapped round, never refused. Wider
// than its column, an amount keeps one blank after the count before it.
TEST_F(AccountSummary, SumsPastTheRangeOfAnAmountArePrintedWhole)
{
    constexpr qint64 nearTheTop = 9223372036854775000; // 92233720368547750 rupees
    const QString f = fto("Sign_AP1_010525FTO_9", stamp(2025, 5, 1));
    paid(f, "F1", "SO1", "3880000001", nearTheTop, stamp(2025, 5, 2));
    paid(f, "F2", "SO1", "3880000001", nearTheTop, stamp(2025, 5, 3));
    paid(f, "F3", "SO2", "3880000009", nearTheTop, stamp(2025, 5, 4));

    ASSERT_EQ(reports::runAccountReport(context(), 2025, AccountReportKind::Summary), AccountReport::Shown);
    test::expectMatchesGolden(file("accountsummary.txt"), QStringLiteral("accountsummary_past_range.txt"));

    ASSERT_EQ(reports::runAccountReport(context(), 2025, AccountReportKind::Detailed), AccountReport::Shown);
    test::expectMatchesGolden(file("accountdetailed.txt"), QStringLiteral("accountdetailed_past_range.txt"));
}

// A payment belongs to its FTO only when their MsgSerials are the same
// text byte for byte: no serial, the same bytes stored as a blob, or the
// serial in other letters' case belongs to no FTO of the year.
TEST_F(AccountSummary, APaymentBelongsToTheFtoWithExactlyItsSerial)
{
    const QString f = fto("Sign_AP1_010525FTO_9", stamp(2025, 5, 1));
    ASSERT_NE(f.toLower(), f);
    struct Case {
        const char* office;
        const char* serial; // as SQL, of the FTO's serial %1
    };
    const Case cases[] = {{"SO1", "%1"}, {"SO2", "NULLIF(%1, %1)"}, {"SO3", "CAST(%1 AS BLOB)"}, {"SO4", "lower(%1)"}};
    for (const Case& c : cases) {
        paid(f, c.office, c.office, "3880000001", 100, stamp(2025, 5, 2));
        db().execute(Sql(QStringLiteral("UPDATE dedaridiz.WorkerRecords SET MsgSerial = %1 WHERE pocode = ?")
                             .arg(QString::fromLatin1(c.serial).arg(QStringLiteral("MsgSerial"))),
                         {QString::fromLatin1(c.office)}));
    }
    const QString blanks = QStringLiteral("             ");
    const QString only = QStringLiteral("SO1") + blanks + QStringLiteral("          1              1");
    for (const int parts : {1, 3}) {
        SCOPED_TRACE(parts);
        EXPECT_EQ(reports::runAccountReport(context(), 2025, AccountReportKind::Summary, parts), AccountReport::Shown);
        const QStringList lines = readTextFile(file("accountsummary.txt"));
        ASSERT_GE(lines.size(), 9);
        EXPECT_EQ(lines.mid(8, 3), (QStringList{only, QString(86, QLatin1Char('-')),
                                                QStringLiteral("Total ") + QString(20, QLatin1Char(' '))
                                                    + QStringLiteral("1              1")}));
    }
}

TEST_F(AccountSummary, AYearWithoutElectronicPaymentsSaysSoAndWritesNoFile)
{
    addYear();
    for (const AccountReportKind kind : {AccountReportKind::Summary, AccountReportKind::Detailed}) {
        env.prompter().clear();
        EXPECT_EQ(reports::runAccountReport(context(), 2017, kind), AccountReport::NoRows);
        EXPECT_EQ(messages(), QStringList{QStringLiteral("No data avaialble for this finacial year...")});
        EXPECT_EQ(env.prompter().messages()[0].title, QStringLiteral("Message"));
    }
    EXPECT_FALSE(QFile::exists(file("accountsummary.txt")));
    EXPECT_FALSE(QFile::exists(file("accountdetailed.txt")));
    EXPECT_TRUE(env.windows().reports.isEmpty());
}

// The years offered run from 2012 to the financial year (April to March)
// today falls in, and never end before 2017.
TEST(AccountSummaryYears, RunUpToTheFinancialYearOfToday)
{
    struct Case {
        QDate today;
        const char* last;
    };
    const Case cases[] = {
        {QDate(2026, 12, 3), "2026"}, {QDate(2026, 4, 1), "2026"}, {QDate(2026, 3, 31), "2025"},
        {QDate(2018, 4, 1), "2018"},  {QDate(2018, 3, 31), "2017"}, {QDate(2015, 6, 10), "2017"},
    };
    for (const Case& c : cases) {
        const QStringList years = reports::offeredFinancialYears(c.today);
        ASSERT_FALSE(years.isEmpty());
        EXPECT_EQ(years.first(), QStringLiteral("2012")) << qPrintable(c.today.toString(Qt::ISODate));
        EXPECT_EQ(years.last(), QString::fromLatin1(c.last)) << qPrintable(c.today.toString(Qt::ISODate));
        EXPECT_EQ(years.size(), years.last().toInt() - 2011) << qPrintable(c.today.toString(Qt::ISODate));
    }
}

} // namespace
} // namespace corvalis
