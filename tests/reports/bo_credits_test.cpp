/*
 * Tests the Finacle BO credit reports: the list of BOs with posted credits on a day, one BO's
 * detail and the per-BO summary. The fixture first creates Meridal's databases and reconnects,
 * then registers BO accounts in post.bo_details and makes one FTO whose serial every seeded credit
 * carries. Each test seeds credits in dedaridiz.FinacleTransactions, runs a report, and checks the
 * returned list, chosen lines of the written file, or the whole file against a golden copy.
 */
#include "reports/bo_credits.h"

#include "bo_spellings.h"
#include "reports_fixture.h"
#include "support/plan_scans.h"

namespace corvalis {
namespace {

using test::BoSpelling;
using test::chikhliSpellings;

// The reporting day most tests use; the seeded credits on the 2nd and 4th lie just outside it.
const QDate day(2026, 12, 3);

// Builds a stored date-time text for day d of December 2026, so credits can sit at the first or
// last second of a day.
QString at(int d, int hh, int mm, int ss) { return sqlvalue::dateTime(QDateTime(QDate(2026, 12, d), QTime(hh, mm, ss))); }

// Posted and unposted Finacle credits around one day, to accounts of two
// BOs, of a BO's other scheme and of no BO.
class BoCredits : public test::ReportsTest {
protected:
    // A1 and A2 register the same BO name, A2 with a trailing blank, so the list must show "Anand
    // BO" once. R1's scheme is "RD", not the default "SB", and a case below expects its detail to
    // come out empty.
    BoCredits()
    {
        env.server().createMeridal();
        env.connect(); // again, now that Meridal's databases are there
        bo("A1", "Anand BO");
        bo("A2", "Anand BO ");
        bo("B1", "Borsad BO");
        bo("R1", "Rasnol BO", "RD");
        fto = addFto({.ftoNumber = QStringLiteral("FTO_1")});
    }
    // Registers one account under a BO name and scheme; the scheme defaults to "SB".
    void bo(const char* account, const char* name, const char* scheme = "SB")
    {
        db().execute(Sql("INSERT INTO post.bo_details (acctno, branch_name, scheme) VALUES (?, ?, ?)",
                         {QString::fromLatin1(account), QString::fromLatin1(name), QString::fromLatin1(scheme)}));
    }
    // Inserts one Finacle credit under the fixture's FTO serial. The status defaults to "P", which
    // these tests treat as posted. Sol_ID, TransDate, pocode, PreparedDate and filenumber are the
    // same for every row, so only the arguments tell credits apart.
    void credit(const char* reference, const char* account, const char* finacle, const char* cif, qint64 paise,
                const char* ftoNumber, const QString& processed, const char* status = "P")
    {
        db().execute(Sql("INSERT INTO dedaridiz.FinacleTransactions (MeridalNo, FinacleNumber, CIF_ID, Sol_ID,"
                         " TransDate, Msgserial, ReferenceNo, pocode, Amount, FTONumber, PreparedDate, Status,"
                         " ProcessedDate, Remarks, filenumber) VALUES (?, ?, ?, '38812000', '01/12/2026', ?, ?, 'SO1',"
                         " ?, ?, '2026-12-02 00:00:00', ?, ?, NULL, 1)",
                         {QString::fromLatin1(account), QString::fromLatin1(finacle), QString::fromLatin1(cif), fto,
                          QString::fromLatin1(reference), paise, QString::fromLatin1(ftoNumber),
                          QString::fromLatin1(status), processed}));
    }
    // On the 3rd, the posted credits are REF01 and REF02 for Anand BO, REF06 for Borsad BO, REF07
    // for an account of no BO and REF08 for Rasnol's RD account. REF03 falls at midnight of the
    // 4th and REF04 a second before the 3rd. REF05 is on the 3rd but has status "E".
    void creditsAroundTheDay()
    {
        credit("REF02", "A2", "1000000002", "C002", 2550, "FTO_2", at(3, 23, 59, 30));
        // The FTO number carries trailing blanks; the credit still counts for Anand BO on the 3rd.
        credit("REF01", "A1", "1000000001", "C001", 150000, "FTO_1   ", at(3, 0, 0, 0));
        credit("REF03", "A1", "1000000003", "C003", 700, "FTO_3", at(4, 0, 0, 0));
        credit("REF04", "A1", "1000000004", "C004", 800, "FTO_4", at(2, 23, 59, 59));
        credit("REF05", "A1", "1000000005", "C005", 900, "FTO_5", at(3, 12, 0, 0), "E");
        credit("REF06", "B1", "1000000006", "C006", 100000, "FTO_6", at(3, 9, 0, 0));
        credit("REF07", "X9", "1000000007", "C007", 300, "FTO_7", at(3, 9, 0, 0));
        credit("REF08", "R1", "1000000008", "C008", 400, "FTO_8", at(3, 9, 0, 0));
    }
    // Serial of the FTO made in the constructor; it is set before any credit is added, and every
    // credit stores it as its Msgserial.
    QString fto;
};

// The 3rd lists both BOs with posted credits. The 4th lists only Anand BO, through REF03 at
// midnight. The 5th has no credits, so its list is empty.
TEST_F(BoCredits, TheListHoldsEachBoWithAPostedCreditOfTheWholeDayOnce)
{
    creditsAroundTheDay();
    EXPECT_EQ(reports::finacleCreditBos(context(), day), (QStringList{QStringLiteral("Anand BO"), QStringLiteral("Borsad BO")}));
    EXPECT_EQ(reports::finacleCreditBos(context(), QDate(2026, 12, 4)), QStringList{QStringLiteral("Anand BO")});
    EXPECT_TRUE(reports::finacleCreditBos(context(), QDate(2026, 12, 5)).isEmpty());
}

TEST_F(BoCredits, TheDetailListsOneBosPostedCreditsOfTheDay)
{
    creditsAroundTheDay();
    reports::runFinacleBoDetail(context(), day, QStringLiteral("Anand BO"));
    test::expectMatchesGolden(file("bodetailed.txt"), QStringLiteral("bodetailed_finacle.txt"));
    expectShown("bodetailed.txt");
}

TEST_F(BoCredits, TheSummarySumsEachBosPostedCreditsOfTheDay)
{
    creditsAroundTheDay();
    reports::runFinacleBoSummary(context(), day);
    test::expectMatchesGolden(file("bosummary.txt"), QStringLiteral("bosummary_finacle.txt"));
    expectShown("bosummary.txt");
}

// Row n of the detail sits on lines[7 + n]. Rows 1 and 10 both end at the same column, while row
// 100 begins where row 10 begins.
TEST_F(BoCredits, RowNumbersBelowTenStandOnePlaceFurtherRight)
{
    for (int i = 1; i <= 100; ++i)
        credit(qPrintable(QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'))), "B1", "1", "C", 100, "F",
               at(3, 10, 0, 0));
    reports::runFinacleBoDetail(context(), day, QStringLiteral("Borsad BO"));
    const QStringList lines = readTextFile(file("bodetailed.txt"));
    EXPECT_TRUE(lines[8].startsWith(QStringLiteral("      1  1 ")));
    EXPECT_TRUE(lines[17].startsWith(QStringLiteral("     10  1 ")));
    EXPECT_TRUE(lines[107].startsWith(QStringLiteral("     100  1 ")));
}

// A BO's accounts may spell its name in another case or with trailing
// blanks: list, detail and summary still take it as one BO, shown in its
// smallest spelling.
TEST_F(BoCredits, ABoIsOneWhateverTheCaseAndTrailingBlanksOfItsName)
{
    // Counts up so that each seeded credit gets its own reference.
    int n = 0;
    for (const BoSpelling& c : chikhliSpellings) {
        bo(c.account, c.name);
        credit(qPrintable(QStringLiteral("REF%1").arg(++n)), c.account, "1000000001", "C001", c.paise, "FTO_1",
               at(3, 10, 0, 0));
    }
    // However many spellings are seeded, the list expects just these two BOs, each shown in its
    // smallest spelling.
    EXPECT_EQ(reports::finacleCreditBos(context(), day),
              (QStringList{QStringLiteral("CHIKHLI BO"), QStringLiteral("Chikhli BOX")}));

    reports::runFinacleBoSummary(context(), day);
    QStringList lines = readTextFile(file("bosummary.txt"));
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[7], QStringLiteral("     1  ") + QStringLiteral("CHIKHLI BO").leftJustified(37)
                            + QStringLiteral("105").rightJustified(15));
    EXPECT_EQ(lines[8], QStringLiteral("     2  ") + QStringLiteral("Chikhli BOX").leftJustified(37)
                            + QStringLiteral("7").rightJustified(15));

    // Each typed name differs only in case or trailing blanks, and each must pick the same BO: the
    // detail is 15 lines long, with the total 105.00 on lines[13].
    for (const char* typed : {"Chikhli BO", "chikhli bo ", "CHIKHLI BO   "}) {
        reports::runFinacleBoDetail(context(), day, QString::fromLatin1(typed));
        lines = readTextFile(file("bodetailed.txt"));
        ASSERT_EQ(lines.size(), 15) << typed;
        EXPECT_EQ(lines[13], QString(32, QLatin1Char(' ')) + QStringLiteral("105.00").rightJustified(15)) << typed;
    }
}

// Meridal's BO register is compared as the server compared it: an account
// or a scheme spelt with trailing blanks or in another case is the same, and
// the credit of 1,000.00 counts for its BO in the list, the detail and the
// summary.
TEST_F(BoCredits, MeridalsAccountsAndSchemesCompareWithoutCaseOrTrailingBlanks)
{
    // Each case changes only one of three texts: the registered BO account, its scheme, or the
    // credited account. The other two keep the spelling the report matches.
    const struct {
        const char* what;
        const char* boAccount;
        const char* scheme;
        const char* credited;
    } cases[] = {
        {"BO account with a trailing blank", "K1 ", "SB", "K1"},
        {"BO account with trailing blanks", "K1   ", "SB", "K1"},
        {"BO account in another case", "k1", "SB", "K1"},
        {"scheme with a trailing blank", "K1", "SB ", "K1"},
        {"scheme in another case", "K1", "sb", "K1"},
        {"credited account with a trailing blank", "K1", "SB", "K1 "},
    };
    // Each case runs whole: a failed assertion ends only its own lambda.
    for (const auto& c : cases) [&] {
        SCOPED_TRACE(c.what);
        // Emptying both tables keeps each case free of the rows seeded by the one before it.
        db().execute(Sql("DELETE FROM post.bo_details"));
        db().execute(Sql("DELETE FROM dedaridiz.FinacleTransactions"));
        bo(c.boAccount, "Kheda BO", c.scheme);
        credit("REF1", c.credited, "1000000001", "C001", 100000, "FTO_1", at(3, 10, 0, 0));

        EXPECT_EQ(reports::finacleCreditBos(context(), day), QStringList{QStringLiteral("Kheda BO")});

        reports::runFinacleBoDetail(context(), day, QStringLiteral("Kheda BO"));
        QStringList lines = readTextFile(file("bodetailed.txt"));
        ASSERT_EQ(lines.size(), 12);
        // The credit of 100000 paise prints as 1000.00 in the detail and as 1000 in the summary
        // line checked below.
        EXPECT_EQ(lines[10], QString(32, QLatin1Char(' ')) + QStringLiteral("1000.00").rightJustified(15));

        reports::runFinacleBoSummary(context(), day);
        lines = readTextFile(file("bosummary.txt"));
        ASSERT_EQ(lines.size(), 11);
        EXPECT_EQ(lines[7], QStringLiteral("     1  ") + QStringLiteral("Kheda BO").leftJustified(37)
                                + QStringLiteral("1000").rightJustified(15));
    }();
}

// Keyed on Meridal's texts, the day's credits are still found by their
// date through the index, not by reading every Finacle credit.
TEST_F(BoCredits, TheDaysCreditsAreFoundThroughTheirDatesIndex)
{
    creditsAroundTheDay();
    // Records any scan that reads all of FinacleTransactions during the three calls; an empty
    // result means each call reached the day's rows through an index.
    const QStringList scans =
        test::scansDuring(context().connection(), {QStringLiteral("FinacleTransactions")}, [&] {
            reports::finacleCreditBos(context(), day);
            reports::runFinacleBoDetail(context(), day, QStringLiteral("Anand BO"));
            reports::runFinacleBoSummary(context(), day);
        });
    EXPECT_TRUE(scans.isEmpty()) << scans.join(QLatin1Char('\n')).toStdString();
}

// The list is read when an option is chosen; should the credits be gone by
// OK (another day, a BO without credits that day), the report is emptied
// and shown empty, without a message: no earlier report stands under its name.
TEST_F(BoCredits, AReportWithoutCreditsIsEmptiedAndShownWithoutAMessage)
{
    // With the day's credits seeded, each case still asks for a report that finds no posted
    // credit.
    creditsAroundTheDay();
    struct Case {
        const char* what;
        const char* file;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a summary of a day without posted credits", "bosummary.txt",
         [&] { reports::runFinacleBoSummary(context(), QDate(2026, 12, 5)); }},
        {"a summary of a day with only a credit not posted", "bosummary.txt",
         [&] {
             // Moves REF05, whose status is "E", to the 6th, so that on the 6th the only credit is
             // one that was not posted.
             db().execute(Sql("UPDATE dedaridiz.FinacleTransactions SET ProcessedDate = ? WHERE ReferenceNo = 'REF05'",
                              {at(6, 10, 0, 0)}));
             reports::runFinacleBoSummary(context(), QDate(2026, 12, 6));
         }},
        {"the detail of a BO whose only credit is of another scheme", "bodetailed.txt",
         [&] { reports::runFinacleBoDetail(context(), day, QStringLiteral("Rasnol BO")); }},
        {"the detail of a BO credited on other days only", "bodetailed.txt",
         [&] { reports::runFinacleBoDetail(context(), QDate(2026, 12, 4), QStringLiteral("Borsad BO")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writing "earlier" first shows that the report emptied the file, not merely left it as it
        // was.
        writeTextFile(file(c.file), {QStringLiteral("earlier")});
        // Clearing the prompter and the shown windows leaves only this case's messages and reports
        // to check.
        env.prompter().clear();
        env.windows().reports.clear();
        c.run();
        EXPECT_TRUE(messages().isEmpty());
        expectShownEmpty(c.file);
    }
}

} // namespace
} // namespace corvalis
