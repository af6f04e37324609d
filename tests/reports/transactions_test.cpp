/*
 * Runs the day and period transaction reports over the fixture's settlements and checks the
 * written files. The checks compare against golden copies, read the title line and reference
 * column, read the file-number list offered for a day, and check paging. Most tests seed through
 * settleAroundMarchEnd(), so their expected references and file numbers follow from that table.
 * Each check uses messages() and expectShown() to confirm that no unexpected message appeared and
 * that the report's window was shown.
 */
#include "reports/transactions_day.h"
#include "reports/transactions_period.h"

#include "transactions_fixture.h"

#include <functional>

namespace corvalis {
namespace {

using reports::TransactionKind;

using test::in2026;

// Empty subclass that gives these tests their own suite name over the shared fixture.
class Transactions : public test::TransactionsTest {};

TEST_F(Transactions, ADayReportListsPaymentsBothTablesSettledWithinTheWholeDay)
{
    settleAroundMarchEnd();

    // The Processed and Both kinds write different files, so each run is compared with its own
    // golden copy.
    reports::runDayTransactionsReport(context(), marchEnd, TransactionKind::Processed, QStringLiteral("All"));
    test::expectMatchesGolden(file("Processed_tran_day.txt"), QStringLiteral("Processed_tran_day.txt"));
    expectShown("Processed_tran_day.txt");

    reports::runDayTransactionsReport(context(), marchEnd, TransactionKind::Both, QStringLiteral("All"));
    test::expectMatchesGolden(file("Process_reject_tran_day.txt"), QStringLiteral("Process_reject_tran_day.txt"));
    expectShown("Process_reject_tran_day.txt");
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(Transactions, APeriodReportEndsWithTheWholeToDay)
{
    settleAroundMarchEnd();

    // The period is 31 March to 1 April inclusive. It writes the same Processed_tran_day.txt as
    // the day report, compared here with the period's golden copy.
    reports::runPeriodTransactionsReport(context(), marchEnd, QDate(2026, 4, 1), TransactionKind::Processed);

    test::expectMatchesGolden(file("Processed_tran_day.txt"), QStringLiteral("Processed_tran_period.txt"));
    expectShown("Processed_tran_day.txt");
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(Transactions, EachKindWritesItsFileWithItsTitle)
{
    settleAroundMarchEnd();
    struct Case {
        bool period;
        TransactionKind kind;
        const char* file;
        const char* title;
        QStringList references;
    };
    // The period Both list is R01 to R13 less R05, R07 and R10, in the report's own order. The
    // rejected lists hold only R08, in both the day and the period report.
    const Case cases[] = {
        {false, TransactionKind::Rejected, "Rejected_tran_day.txt",
         "Report on details transactions rejected on 31/03/2026", {QStringLiteral("R08")}},
        {true, TransactionKind::Rejected, "Rejected_tran_day.txt",
         "Report on details transactions rejected for a period from  31/03/2026 To 01/04/2026",
         {QStringLiteral("R08")}},
        {true, TransactionKind::Both, "Process_reject_tran_day.txt",
         "Report on details transactions Processed / Rejected for a period from  31/03/2026 to 01/04/2026",
         {"R08", "R03", "R04", "R06", "R11", "R12", "R13", "R02", "R01", "R09"}},
    };
    for (const Case& c : cases) {
        if (c.period)
            reports::runPeriodTransactionsReport(context(), marchEnd, QDate(2026, 4, 1), c.kind);
        else
            reports::runDayTransactionsReport(context(), marchEnd, c.kind, QStringLiteral("All"));
        expectShown(c.file);
        EXPECT_EQ(readTextFile(file(c.file)).value(3), QString::fromLatin1(c.title));
        // Period reports give the reference a 37-character column and day reports 30.
        EXPECT_EQ(references(c.file, c.period ? 37 : 30), c.references) << c.title;
    }
}

TEST_F(Transactions, TheFileNumberListHoldsTheDaysNumbersThenTheUnnumberedThenAll)
{
    settleAroundMarchEnd();
    struct Case {
        QDate day;
        TransactionKind kind;
        QStringList entries;
    };
    // On 31 March the processed credits carry files 1, 2 and 3, and R03 has none, so the list ends
    // with "No Number" and then "All". The only rejected credit is in file 3. On 2 April only R10
    // exists, in the default file 1 and processed, so its rejected list is empty.
    const Case cases[] = {
        {marchEnd, TransactionKind::Processed, {"1", "2", "3", "No Number", "All"}},
        {marchEnd, TransactionKind::Rejected, {"3", "All"}},
        {marchEnd, TransactionKind::Both, {"1", "2", "3", "No Number", "All"}},
        {QDate(2026, 4, 2), TransactionKind::Processed, {"1", "All"}},
        {QDate(2026, 4, 2), TransactionKind::Rejected, {}},
    };
    for (const Case& c : cases) {
        // Cleared each round so that messages() holds only this call's messages. An empty list
        // must come with exactly the one "No Transactions" message.
        env.prompter().clear();
        EXPECT_EQ(reports::transactionFileNumbers(context(), c.day, c.kind), c.entries);
        EXPECT_EQ(messages(), c.entries.isEmpty() ? QStringList{QStringLiteral("No Transactions is avaialble for this date...")}
                                                  : QStringList{});
    }
    // Only the last round shows a message, and its clear ran just before, so entry 0 is that
    // message and carries this title.
    EXPECT_EQ(env.prompter().messages().at(0).title, QStringLiteral("Export NIC Data"));
}

TEST_F(Transactions, TheChosenFileNumberFiltersTheCredits)
{
    settleAroundMarchEnd();
    struct Case {
        const char* entry;
        QStringList references;
    };
    // Entries are matched after trimming, so " 2 " picks file 2 (R01). "No Number" picks R03, and
    // "All" lists the three credits paid and credited within the day.
    const Case cases[] = {
        {"1", {QStringLiteral("R02")}},
        {" 2 ", {QStringLiteral("R01")}},
        {"No Number", {QStringLiteral("R03")}},
        {"All", {QStringLiteral("R03"), QStringLiteral("R02"), QStringLiteral("R01")}},
    };
    for (const Case& c : cases) {
        reports::runDayTransactionsReport(context(), marchEnd, TransactionKind::Processed, QString::fromLatin1(c.entry));
        EXPECT_EQ(references("Processed_tran_day.txt", 30), c.references) << c.entry;
    }
    EXPECT_TRUE(messages().isEmpty());
}

// No payment, or a From date after the To date, leaves the kind's file
// empty (no heading, no totals) in place of the earlier report and shows it
// empty, without a message.
TEST_F(Transactions, NoRowsOrFromAfterToEmptyTheFileAndShowItWithoutAMessage)
{
    settleAroundMarchEnd();
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    // Each pair of dates yields its own closure. It captures this so that context() is taken when
    // the case runs.
    const auto period = [&](const QDate& from, const QDate& to) {
        return [this, from, to] { reports::runPeriodTransactionsReport(context(), from, to, TransactionKind::Processed); };
    };
    const Case cases[] = {
        // File 3 holds only a credit whose payment was rejected.
        {"a day's file without such a payment",
         [&] { reports::runDayTransactionsReport(context(), marchEnd, TransactionKind::Processed, QStringLiteral("3")); }},
        {"a period without payments", period(QDate(2026, 3, 1), QDate(2026, 3, 29))},
        {"From after To", period(QDate(2026, 4, 1), marchEnd)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Seeding the file with "earlier" proves the run overwrites it with nothing, rather than
        // leaving the last report in place.
        writeTextFile(file("Processed_tran_day.txt"), {QStringLiteral("earlier")});
        env.prompter().clear();
        // Clearing the recorded windows lets expectShown() see only this run's window.
        env.windows().reports.clear();
        c.run();
        EXPECT_TRUE(messages().isEmpty());
        expectShown("Processed_tran_day.txt");
        QFile written(file("Processed_tran_day.txt"));
        ASSERT_TRUE(written.exists());
        // Zero bytes: neither the heading block nor the totals are written.
        EXPECT_EQ(written.size(), 0);
    }
}

TEST_F(Transactions, TheHeadingBlockComesBackAfterEverySixtySixRows)
{
    // 67 settlements, one more than a page of 66 rows. All have the default file 1, 10000 paise
    // and sol 38812000, at 08:00 on 31 March.
    for (int i = 1; i <= 67; ++i) {
        // References L001 to L067 and accounts 3880000001 to 3880000067, zero-padded so that every
        // one is distinct and of equal width.
        const QByteArray reference = QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1();
        const QByteArray account = QStringLiteral("38800%1").arg(i, 5, 10, QLatin1Char('0')).toLatin1();
        // The byte arrays outlive this call, and settle() converts the texts to QString while they
        // are alive.
        settle({reference.constData(), account.constData(), in2026(3, 31, 8)});
    }

    reports::runDayTransactionsReport(context(), marchEnd, TransactionKind::Processed, QStringLiteral("1"));

    const QStringList lines = readTextFile(file("Processed_tran_day.txt"));
    // 8 heading lines, 66 rows, the heading again in 8 lines, the 67th row, then 3 closing lines,
    // for 86 in all.
    ASSERT_EQ(lines.size(), 8 + 66 + 8 + 1 + 3);
    EXPECT_EQ(lines.mid(74, 8), lines.mid(0, 8));
    EXPECT_TRUE(lines[73].startsWith(QStringLiteral("38812000")));
    EXPECT_EQ(lines[82].mid(67, 30).trimmed(), QStringLiteral("L067"));
    EXPECT_EQ(lines[84], QString(90, QLatin1Char(' ')) + QStringLiteral("        6700.00"));
}

} // namespace
} // namespace corvalis
