/*
 * Tests the processed-credits and pending-credits reports over rows inserted into
 * dedaridiz.FinacleTransactions. The FinacleCredits fixture turns each Credit into one row and
 * fills the columns the reports don't vary with fixed values. addProcessingDay seeds credits at
 * the edges of 05/12/2026, and run reports that day with a chosen outcome and order. Each test
 * checks the returned result and the text in Fin_processed.txt or Fin_unprocessed.txt, either
 * against a golden file or by column slices. It also checks what the prompter and the report
 * windows received.
 */
#include "reports/pending_credits.h"
#include "reports/processed_credits.h"

#include "reports_fixture.h"

namespace corvalis {
namespace {

using reports::CreditOrder;
using reports::CreditOutcome;
using reports::PendingCreditOrder;
using reports::ProcessedCredits;
using test::stamp;

// Credits of FinacleTransactions around the processing day 05/12/2026,
// prepared at its first moment and in its last minute, and on the days
// either side of it.
class FinacleCredits : public test::ReportsTest {
protected:
    // One FinacleTransactions row as the tests vary it. finacle, processed and remarks are
    // QVariant, so a case can store SQL NULL with QVariant() in place of a value. prepared is an
    // already formatted date-time string, and the other text fields are Latin-1 literals that add
    // converts.
    struct Credit {
        const char* reference;
        const char* meridal;
        QVariant finacle;
        const char* sol;
        const char* transDate;
        const char* fto;
        qint64 paise;
        QString prepared;
        const char* status;
        QVariant processed;
        QVariant remarks;
    };

    void add(const Credit& c)
    {
        // Values bind in column order, not field order: a fresh Msgserial GUID comes before
        // reference, and paise lands in Amount before fto. CIF_ID, pocode and filenumber are
        // fixed, so no test can tell rows apart by them.
        db().execute(Sql("INSERT INTO dedaridiz.FinacleTransactions (MeridalNo, FinacleNumber, CIF_ID, Sol_ID,"
                         " TransDate, Msgserial, ReferenceNo, pocode, Amount, FTONumber, PreparedDate, Status,"
                         " ProcessedDate, Remarks, filenumber) VALUES (?, ?, 'C1', ?, ?, ?, ?, 'SO1', ?, ?, ?, ?, ?, ?, 1)",
                         {QString::fromLatin1(c.meridal), c.finacle, QString::fromLatin1(c.sol),
                          QString::fromLatin1(c.transDate), sqlvalue::newGuid(), QString::fromLatin1(c.reference),
                          c.paise, QString::fromLatin1(c.fto), c.prepared, QString::fromLatin1(c.status), c.processed,
                          c.remarks}));
    }

    // Six credits around the day: R1 posted (P), R2 and R3 with other statuses (I, R), and R4
    // still waiting (E, no processed date). R5 and R6 are prepared on the neighbouring days, so a
    // report of 05/12/2026 must leave them out.
    void addProcessingDay()
    {
        const QString day = stamp(2026, 12, 5);
        // Thirty seconds before midnight, so R2 checks that the whole last minute still belongs to
        // the day; R5 uses the same moment on the day before.
        const QString lastMinute = sqlvalue::dateTime(QDateTime(QDate(2026, 12, 5), QTime(23, 59, 30)));
        add({"R1", "3880000003", QStringLiteral("1000000003"), "38812000", "01/12/2026", "FTO_A", 150000, day, "P",
             stamp(2026, 12, 5, 10), QStringLiteral("")});
        // R2 has no Finacle number, so in Finacle-number order it sorts ahead of the numbered
        // credits. Its processed date is weeks after the day, which shows that selection goes by
        // the prepared date.
        add({"R2", "3880000001", QVariant(), "38812000", "02/12/2026", "FTO_A", 50, lastMinute, "I",
             stamp(2026, 12, 25, 9), QStringLiteral("Invalid AC Number - closed")});
        add({"R3", "3880000002", QStringLiteral("1000000002"), "38813000", "03/12/2026", "FTO_B", 20000, day, "R",
             stamp(2026, 12, 6, 8), QStringLiteral("Account frozen")});
        // Still waiting, and posted the day before and the day after.
        add({"R4", "3880000004", QStringLiteral("1000000004"), "38812000", "01/12/2026", "FTO_C", 10000, day, "E",
             QVariant(), QVariant()});
        // R5 is processed on the day itself but prepared the day before, and it is absent from
        // every list the tests check.
        add({"R5", "3880000005", QStringLiteral("1000000005"), "38812000", "01/12/2026", "FTO_C", 10000,
             sqlvalue::dateTime(QDateTime(QDate(2026, 12, 4), QTime(23, 59, 30))), "I", stamp(2026, 12, 5),
             QStringLiteral("x")});
        // R6 is posted (P) but prepared at the first moment of the next day, so no Processed list
        // includes it.
        add({"R6", "3880000006", QStringLiteral("1000000006"), "38812000", "01/12/2026", "FTO_C", 10000,
             stamp(2026, 12, 6), "P", stamp(2026, 12, 6), QStringLiteral("")});
    }

    ProcessedCredits run(std::optional<CreditOutcome> outcome, std::optional<CreditOrder> order)
    {
        // Every run through this helper reports 05/12/2026; tests that need another day call
        // runProcessedCreditsReport directly.
        return reports::runProcessedCreditsReport(context(), outcome, order, QDate(2026, 12, 5));
    }
};

TEST_F(FinacleCredits, BothOutcomesOfficewiseStartABlockAtEachSolId)
{
    addProcessingDay();
    // Shown means the report wrote its file and opened it. The golden file fixes the whole layout,
    // including a new block at each SOL ID.
    EXPECT_EQ(run(CreditOutcome::Both, CreditOrder::Officewise), ProcessedCredits::Shown);
    test::expectMatchesGolden(file("Fin_processed.txt"), QStringLiteral("Fin_processed_all_solidwise.txt"));
    expectShown("Fin_processed.txt");
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(FinacleCredits, PostedCreditsOfficewiseUseTheSingleOutcomeBlocks)
{
    addProcessingDay();
    // R7 is posted in office 38813000 while R1 is in 38812000, so the Processed outcome has
    // credits in two offices.
    add({"R7", "3880000000", QStringLiteral("1000000001"), "38813000", "01/12/2026", "FTO_D", 100,
         stamp(2026, 12, 5), "P", stamp(2026, 12, 5), QStringLiteral("")});
    EXPECT_EQ(run(CreditOutcome::Processed, CreditOrder::Officewise), ProcessedCredits::Shown);
    test::expectMatchesGolden(file("Fin_processed.txt"), QStringLiteral("Fin_processed_processed_solidwise.txt"));
}

// A SOL ID is one office whatever its letter case and trailing blanks, as
// the server ordered it: its credits stand together in Finacle number order
// under one block.
TEST_F(FinacleCredits, OfficewiseKeepsEachSolIdTogetherWhateverItsCaseAndTrailingBlanks)
{
    const QString day = stamp(2026, 12, 5);
    // Three spellings of 3881200 (one with a trailing blank), a neighbour 3881201, and abc1
    // against ABC1 with a trailing blank. Finacle numbers run against Meridal order, so the order
    // within an office is visible.
    const Credit credits[] = {
        {"K1", "3880000001", QStringLiteral("1000000003"), "3881200", "01/12/2026", "FTO_K", 100, day, "P", day, {}},
        {"K2", "3880000002", QStringLiteral("1000000001"), "3881200 ", "01/12/2026", "FTO_K", 100, day, "P", day, {}},
        {"K3", "3880000003", QStringLiteral("1000000002"), "3881200", "01/12/2026", "FTO_K", 100, day, "P", day, {}},
        {"K4", "3880000004", QStringLiteral("1000000000"), "3881201", "01/12/2026", "FTO_K", 100, day, "P", day, {}},
        {"K5", "3880000005", QStringLiteral("1000000005"), "abc1", "01/12/2026", "FTO_K", 100, day, "P", day, {}},
        {"K6", "3880000006", QStringLiteral("1000000004"), "ABC1 ", "01/12/2026", "FTO_K", 100, day, "P", day, {}},
    };
    for (const Credit& c : credits)
        add(c);

    ASSERT_EQ(run(CreditOutcome::Processed, CreditOrder::Officewise), ProcessedCredits::Shown);

    const QStringList out = readTextFile(file("Fin_processed.txt"));
    QStringList meridal;
    // Credit lines carry the Meridal number at column 45, and matching its first nine digits picks
    // them out from the heading and total lines.
    for (const QString& line : out)
        if (line.mid(45, 9) == QLatin1String("388000000"))
            meridal << line.mid(45, 16).trimmed();
    // Office 3881200 holds K2, K3 and K1 by Finacle numbers ...001, ...002 and ...003. Then comes
    // 3881201 with K4, then abc1 with K6 (...004) before K5 (...005). The digit-led SOL IDs come
    // before the letter one.
    EXPECT_EQ(meridal, (QStringList{"3880000002", "3880000003", "3880000001", "3880000004", "3880000006", "3880000005"}));
    // The first heading block, then one block for each of the two later SOL IDs.
    EXPECT_EQ(out.filter(QStringLiteral("Order By Solidwise")).size(), 3);
}

TEST_F(FinacleCredits, RejectedTakesEveryOtherStatusAndLeavesTheReasonBlank)
{
    addProcessingDay();
    // The golden file fixes which seeded statuses count as rejected, and that their reason column
    // stays blank.
    EXPECT_EQ(run(CreditOutcome::Rejected, CreditOrder::MeridalNo), ProcessedCredits::Shown);
    test::expectMatchesGolden(file("Fin_processed.txt"), QStringLiteral("Fin_processed_rejected_meridalwise.txt"));
}

TEST_F(FinacleCredits, OutcomeAndOrderChooseTheCredits)
{
    addProcessingDay();
    // This is the same R7 as in the officewise test: posted on the day, with the lowest Meridal
    // and Finacle numbers.
    add({"R7", "3880000000", QStringLiteral("1000000001"), "38813000", "01/12/2026", "FTO_D", 100,
         stamp(2026, 12, 5), "P", stamp(2026, 12, 5), QStringLiteral("")});
    struct Case {
        CreditOutcome outcome;
        CreditOrder order;
        QStringList meridalNumbers;
    };
    // Processed selects R7 and R1 only, and both orders agree because R7 is lower in Meridal and
    // in Finacle number. Both adds R2 (I) and R3 (R) but not R4, whose status E is still waiting.
    // R2's missing Finacle number puts it first.
    const Case cases[] = {
        {CreditOutcome::Processed, CreditOrder::MeridalNo, {QStringLiteral("3880000000"), QStringLiteral("3880000003")}},
        {CreditOutcome::Processed, CreditOrder::FinacleNo, {QStringLiteral("3880000000"), QStringLiteral("3880000003")}},
        {CreditOutcome::Both, CreditOrder::FinacleNo,
         {QStringLiteral("3880000001"), QStringLiteral("3880000000"), QStringLiteral("3880000002"),
          QStringLiteral("3880000003")}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.outcome, c.order), ProcessedCredits::Shown);
        const QStringList out = readTextFile(file("Fin_processed.txt"));
        QStringList numbers;
        // Credit lines start at index 6 and the last three lines close the report, so this slice
        // holds exactly the credit lines.
        for (int i = 6; i < out.size() - 3; ++i)
            numbers << out[i].mid(45, 16).trimmed();
        EXPECT_EQ(numbers, c.meridalNumbers);
        // Orders other than Officewise must not print the officewise heading.
        EXPECT_FALSE(out.join(QLatin1Char('\n')).contains(QStringLiteral("in FincaleKestal Tool  on 05/12/2026 Order By Solidwise")));
    }
}

TEST_F(FinacleCredits, MissingChoicesAreAskedForInOrderAndAnEmptyDayEmptiesTheFile)
{
    // A stale file shows whether each failing run leaves it alone or replaces it.
    writeTextFile(file("Fin_processed.txt"), {QStringLiteral("earlier")});
    addProcessingDay();
    struct Case {
        std::optional<CreditOutcome> outcome;
        std::optional<CreditOrder> order;
        QDate day;
        ProcessedCredits result;
        const char* message;
    };
    // The outcome is checked before the order, so with neither choice, or with only the order, the
    // Filter By message comes. Only with an outcome chosen does a missing order raise Sort By. The
    // last case has both choices but a day with no prepared credits. Each message text includes
    // its trailing blank.
    const Case cases[] = {
        {{}, {}, QDate(2026, 12, 5), ProcessedCredits::NoFilter, "Kindly select any one option in Filter By "},
        {{}, CreditOrder::MeridalNo, QDate(2026, 12, 5), ProcessedCredits::NoFilter,
         "Kindly select any one option in Filter By "},
        {CreditOutcome::Processed, {}, QDate(2026, 12, 5), ProcessedCredits::NoSort,
         "Kindly select any one option in Sort By "},
        {CreditOutcome::Rejected, CreditOrder::MeridalNo, QDate(2026, 12, 7), ProcessedCredits::NoRows,
         "No data found for this date"},
    };
    for (const Case& c : cases) {
        // Clearing per case makes messages() hold only this run's message.
        env.prompter().clear();
        EXPECT_EQ(reports::runProcessedCreditsReport(context(), c.outcome, c.order, c.day), c.result);
        EXPECT_EQ(messages(), QStringList{QString::fromLatin1(c.message)});
        // Every one of these messages goes out with an empty title.
        EXPECT_TRUE(env.prompter().messages()[0].title.isEmpty());
        // The two missing-choice results leave "earlier" in the file untouched.
        if (c.result != ProcessedCredits::NoRows) {
            EXPECT_EQ(readTextFile(file("Fin_processed.txt")), QStringList{QStringLiteral("earlier")});
        }
    }
    // The NoRows run has emptied the file, and none of the four runs opened a report window.
    EXPECT_TRUE(readTextFile(file("Fin_processed.txt")).isEmpty());
    EXPECT_TRUE(env.windows().reports.isEmpty());
}

TEST_F(FinacleCredits, PendingListsWaitingCreditsUpToTodayWhateverThePickerSays)
{
    // The clock reads 12/12/2026.
    add({"P1", "3880000011", QStringLiteral("1000000011"), "38812000", "10/12/2026", "FTO_E", 12345, stamp(2026, 12, 12),
         "E", QVariant(), QVariant()});
    // P2 is prepared in the last minute of yesterday and has no Finacle number, so in Finacle
    // order it still comes first.
    add({"P2", "3880000012", QVariant(), "38813000", "09/12/2026", "FTO_F", 99,
         sqlvalue::dateTime(QDateTime(QDate(2026, 12, 11), QTime(23, 59, 30))), "E", QVariant(), QVariant()});
    // P3 is waiting but prepared the day after the clock's day, so it is left out.
    add({"P3", "3880000013", QStringLiteral("1000000013"), "38812000", "12/12/2026", "FTO_G", 100, stamp(2026, 12, 13),
         "E", QVariant(), QVariant()});
    // P4 is posted, so the pending report never lists it.
    add({"P4", "3880000014", QStringLiteral("1000000014"), "38812000", "01/12/2026", "FTO_H", 100, stamp(2026, 12, 1),
         "P", stamp(2026, 12, 2), QStringLiteral("")});

    // The picker's 01/12/2026 is passed but not used for selection. P4, prepared that day, is
    // absent, while P1, prepared on the clock's day, is listed.
    EXPECT_TRUE(reports::runPendingCreditsReport(context(), PendingCreditOrder::PreparedDate, QDate(2026, 12, 1)));
    test::expectMatchesGolden(file("Fin_unprocessed.txt"), QStringLiteral("Fin_unprocessed_datewise.txt"));
    expectShown("Fin_unprocessed.txt");

    ASSERT_TRUE(reports::runPendingCreditsReport(context(), PendingCreditOrder::FinacleNo, QDate(2026, 12, 1)));
    const QStringList out = readTextFile(file("Fin_unprocessed.txt"));
    // Six heading lines, then P2 and P1; P3 and P4 add nothing.
    ASSERT_EQ(out.size(), 8);
    EXPECT_TRUE(out[1].endsWith(QStringLiteral(" Order By Finacle Account Numberwise")));
    // Each credit line begins with the prepared date as dd/MM/yyyy, three blanks, then the FTO
    // number.
    EXPECT_TRUE(out[6].startsWith(QStringLiteral("11/12/2026   FTO_F")));
    EXPECT_TRUE(out[7].startsWith(QStringLiteral("12/12/2026   FTO_E")));
}

TEST_F(FinacleCredits, PendingWithoutWaitingCreditsSaysSoAndShowsNothing)
{
    add({"P4", "3880000014", QStringLiteral("1000000014"), "38812000", "01/12/2026", "FTO_H", 100, stamp(2026, 12, 1),
         "P", stamp(2026, 12, 2), QStringLiteral("")});
    // With no waiting credit the run returns false after its single message and opens no window.
    EXPECT_FALSE(reports::runPendingCreditsReport(context(), PendingCreditOrder::PreparedDate, QDate(2026, 12, 12)));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("No data found for this date")});
    EXPECT_TRUE(env.windows().reports.isEmpty());
}

} // namespace
} // namespace corvalis
