#include "reports/bo_ledger.h"

#include "platform/errors.h"

#include <QFile>

#include "bo_spellings.h"
#include "reports_fixture.h"
#include "support/plan_scans.h"

namespace corvalis {
namespace {

using test::BoSpelling;
using test::chikhliSpellings;

const QDate day(2026, 12, 3);

QDateTime at(int d, int hh, int mm, int ss) { return QDateTime(QDate(2026, 12, d), QTime(hh, mm, ss)); }

// Meridal's ledger around one day: head-office credits and second-part
// credits (some with the office code inside the remarks) to accounts of
// two BOs, of a BO's other scheme and of no BO.
class BoLedger : public test::ReportsTest {
protected:
    BoLedger()
    {
        env.server().createMeridal();
        env.connect(); // again, now that Meridal's databases are there
        bo("A1", "Anand BO");
        bo("A2", "Anand BO");
        bo("B1", "Borsad BO");
        bo("R1", "Anand BO", "RD");
        depositor("A1", "Ramesh Patel");
        depositor("B1", "Bhavna Shah");
        depositor("A1", "Ramesh Patel (second row)"); // the first row names the account, once
        post("A2", 2550, at(3, 23, 59, 30), "DAZOD - Credit", "DP");
        post("A1", 100000, at(3, 0, 0, 0), "DAZOD - Credit", "DP");
        post("A1", 5000, at(4, 0, 0, 0), "DAZOD - Credit", "DP");
        post("A1", 5100, at(2, 23, 59, 59), "DAZOD - Credit", "DP");
        post("A1", 5200, at(3, 10, 0, 0), "DAZOD - Credit", "DN");
        post("R1", 999, at(3, 10, 0, 0), "DAZOD - Credit", "DP");
        post("B1", 7000, at(3, 10, 0, 0), "DAZOD - Credit Part2", "DN");
        post("B1", 3000, at(3, 11, 0, 0), "SO22DAZOD - Credit Part2", "DN", "SO22 ");
        post("X9", 4000, at(3, 12, 0, 0), "DAZOD - Credit Part2", "DN");
        post("X8", 600, at(3, 13, 0, 0), "SO22DAZOD - Credit Part2", "DN", "SO22");
        post("X7", 800, at(3, 13, 0, 0), "DAZOD - Credit Part2", "DP");
    }
    void bo(const char* account, const char* name, const char* scheme = "SB")
    {
        db().execute(Sql("INSERT INTO post.bo_details (acctno, branch_name, scheme) VALUES (?, ?, ?)",
                         {QString::fromLatin1(account), QString::fromLatin1(name), QString::fromLatin1(scheme)}));
    }
    void depositor(const char* account, const char* name)
    {
        db().execute(Sql("INSERT INTO post.indexreg (acctno, name1) VALUES (?, ?)",
                         {QString::fromLatin1(account), QString::fromLatin1(name)}));
    }
    void post(const char* account, qint64 paise, const QDateTime& lotdate, const char* remarks, const char* type,
              const char* pocode = "HO1")
    {
        env.server().addLedgerPosting(QStringLiteral("post"), QString::fromLatin1(account), paise, lotdate,
                                      QString::fromLatin1(remarks), QString::fromLatin1(type), QString::fromLatin1(pocode));
    }
    // The summary's first line: one BO (or 'SO') and its sum.
    static QString firstSummaryLine(const char* name, const char* sum)
    {
        return QStringLiteral("      1  ") + QString::fromLatin1(name).leftJustified(37)
            + QString::fromLatin1(sum).rightJustified(15);
    }
    void emptyMeridalTables()
    {
        for (const char* table : {"ledger", "bo_details", "indexreg"})
            db().execute(Sql(QStringLiteral("DELETE FROM post.%1").arg(QLatin1String(table))));
    }
    void ownOffice(const char* category)
    {
        db().execute(Sql("DELETE FROM post.default_po_name"));
        db().execute(Sql("INSERT INTO post.default_po_name (pocode, poname, pocategory) VALUES ('HO1', 'Anand HO', ?)",
                         {QString::fromLatin1(category)}));
    }
};

TEST_F(BoLedger, TheListTakesTheCreditsOfTheOfficesKind)
{
    struct Case {
        const char* category;
        QDate day;
        QStringList bos;
    };
    const Case cases[] = {
        {"H", day, {QStringLiteral("Anand BO")}},
        {"H", QDate(2026, 12, 4), {QStringLiteral("Anand BO")}},
        {"H", QDate(2026, 12, 5), {}},
        {"h", day, {QStringLiteral("Anand BO")}}, // a head office, as the server compared the category
        {"S", day, {QStringLiteral("Borsad BO")}},
        {"S", QDate(2026, 12, 4), {}},
    };
    for (const Case& c : cases) {
        ownOffice(c.category);
        EXPECT_EQ(reports::ledgerCreditBos(context(), c.day), c.bos) << c.category << " " << qPrintable(c.day.toString());
    }
}

TEST_F(BoLedger, TheDetailListsEachCreditedAccountNamedOrNot)
{
    ownOffice("H");
    reports::runLedgerBoDetail(context(), day, QStringLiteral("Anand BO"));
    test::expectMatchesGolden(file("bodetailed.txt"), QStringLiteral("bodetailed_ledger.txt"));
    expectShown("bodetailed.txt");
}

TEST_F(BoLedger, TheSummaryAddsTheOfficesOwnSecondPartCreditsAsSo)
{
    struct Case {
        const char* category;
        const char* golden;
    };
    for (const Case& c : {Case{"H", "bosummary_ledger_head.txt"}, Case{"S", "bosummary_ledger_sub.txt"}}) {
        ownOffice(c.category);
        reports::runLedgerBoSummary(context(), day);
        test::expectMatchesGolden(file("bosummary.txt"), QString::fromLatin1(c.golden));
    }
    expectShown("bosummary.txt");
}

TEST_F(BoLedger, TheSummaryHasNoSoRowWhenEverySecondPartCreditGoesToABo)
{
    ownOffice("S");
    db().execute(Sql("DELETE FROM post.ledger WHERE acctno IN ('X9', 'X8')"));
    reports::runLedgerBoSummary(context(), day);
    const QStringList lines = readTextFile(file("bosummary.txt"));
    ASSERT_EQ(lines.size(), 11);
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("      1  Borsad BO ")));
    EXPECT_TRUE(lines[9].endsWith(QStringLiteral(" 100.00")));
}

// A BO's accounts may spell its name in another case or with trailing
// blanks: list, detail and summary still take it as one BO, shown in its
// smallest spelling.
TEST_F(BoLedger, ABoIsOneWhateverTheCaseAndTrailingBlanksOfItsName)
{
    ownOffice("H");
    db().execute(Sql("DELETE FROM post.ledger"));
    for (const BoSpelling& c : chikhliSpellings) {
        bo(c.account, c.name);
        post(c.account, c.paise, at(3, 10, 0, 0), "DAZOD - Credit", "DP");
    }
    EXPECT_EQ(reports::ledgerCreditBos(context(), day),
              (QStringList{QStringLiteral("CHIKHLI BO"), QStringLiteral("Chikhli BOX")}));

    reports::runLedgerBoSummary(context(), day);
    QStringList lines = readTextFile(file("bosummary.txt"));
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[7], QStringLiteral("      1  ") + QStringLiteral("CHIKHLI BO").leftJustified(37)
                            + QStringLiteral("105").rightJustified(15));
    EXPECT_EQ(lines[8], QStringLiteral("      2  ") + QStringLiteral("Chikhli BOX").leftJustified(37)
                            + QStringLiteral("7").rightJustified(15));

    for (const char* typed : {"Chikhli BO", "chikhli bo ", "CHIKHLI BO   "}) {
        QFile::remove(file("bodetailed.txt"));
        reports::runLedgerBoDetail(context(), day, QString::fromLatin1(typed));
        lines = readTextFile(file("bodetailed.txt"));
        ASSERT_EQ(lines.size(), 15) << typed;
        EXPECT_EQ(lines[13], QString(24, QLatin1Char(' ')) + QStringLiteral("105.00").rightJustified(15)) << typed;
    }
}

// Meridal's texts compared as the server compared them, without regard to
// case or trailing blanks: each case is a credit of 1,000.00 to a BO's
// account that only one such comparison lets into the list, the detail with
// its depositor's name, and the summary.
TEST_F(BoLedger, MeridalsTextsCompareWithoutCaseOrTrailingBlanks)
{
    struct Case {
        const char* what;
        const char* category;
        const char* ledgerAccount;
        const char* remarks;
        const char* type;
        const char* pocode;
        const char* boAccount;
        const char* scheme;
        const char* depositorAccount;
    };
    const Case cases[] = {
        {"remarks with a trailing blank", "H", "K1", "DAZOD - Credit ", "DP", "HO1", "K1", "SB", "K1"},
        {"remarks in another case", "H", "K1", "Dazod - CREDIT", "DP", "HO1", "K1", "SB", "K1"},
        {"kind with a trailing blank", "H", "K1", "DAZOD - Credit", "DP ", "HO1", "K1", "SB", "K1"},
        {"kind in another case", "H", "K1", "DAZOD - Credit", "dp", "HO1", "K1", "SB", "K1"},
        {"remarks without the code end in a blank", "S", "K1", "SO22DAZOD - Credit Part2 ", "DN", "SO22", "K1", "SB",
         "K1"},
        {"the code in the remarks in another case", "S", "K1", "so22DAZOD - Credit Part2", "DN", "SO22", "K1", "SB",
         "K1"},
        {"second-part kind with a trailing blank", "S", "K1", "DAZOD - Credit Part2", "DN  ", "SO22", "K1", "SB", "K1"},
        {"ledger account with a trailing blank", "H", "K1 ", "DAZOD - Credit", "DP", "HO1", "K1", "SB", "K1"},
        {"BO account with a trailing blank", "H", "K1", "DAZOD - Credit", "DP", "HO1", "K1  ", "SB", "K1"},
        {"BO account in another case", "H", "k1", "DAZOD - Credit", "DP", "HO1", "K1", "SB", "K1"},
        {"scheme with a trailing blank", "H", "K1", "DAZOD - Credit", "DP", "HO1", "K1", "SB ", "K1"},
        {"scheme in another case", "H", "K1", "DAZOD - Credit", "DP", "HO1", "K1", "sb", "K1"},
        {"depositor's account with a trailing blank", "H", "K1", "DAZOD - Credit", "DP", "HO1", "K1", "SB", "K1 "},
        {"depositor's account in another case", "H", "K1", "DAZOD - Credit", "DP", "HO1", "K1", "SB", "k1"},
    };
    // Each case runs whole: a failed assertion ends only its own lambda. The
    // files of the case before are gone first: a case without a credit
    // writes none.
    for (const Case& c : cases) [&] {
        SCOPED_TRACE(c.what);
        QFile::remove(file("bodetailed.txt"));
        QFile::remove(file("bosummary.txt"));
        ownOffice(c.category);
        emptyMeridalTables();
        bo(c.boAccount, "Kheda BO", c.scheme);
        depositor(c.depositorAccount, "Kanu Desai");
        post(c.ledgerAccount, 100000, at(3, 10, 0, 0), c.remarks, c.type, c.pocode);

        EXPECT_EQ(reports::ledgerCreditBos(context(), day), QStringList{QStringLiteral("Kheda BO")});

        reports::runLedgerBoDetail(context(), day, QStringLiteral("Kheda BO"));
        QStringList lines = readTextFile(file("bodetailed.txt"));
        ASSERT_EQ(lines.size(), 12);
        EXPECT_EQ(lines[8], QStringLiteral("      1")
                                + QString::fromLatin1(c.ledgerAccount).trimmed().rightJustified(16)
                                + QStringLiteral("  ") + QStringLiteral("Kanu Desai").leftJustified(37)
                                + QStringLiteral("1000").rightJustified(16));
        EXPECT_EQ(lines[10], QString(24, QLatin1Char(' ')) + QStringLiteral("1000.00").rightJustified(15));

        reports::runLedgerBoSummary(context(), day);
        lines = readTextFile(file("bosummary.txt"));
        ASSERT_EQ(lines.size(), 11);
        EXPECT_EQ(lines[7], firstSummaryLine("Kheda BO", "1000"));
    }();
}

// The office's own second-part credits (to no BO) are found however the
// ledger spells their remarks and kind, and a credit to a BO's account
// stored with a trailing blank is the BO's, not the office's own.
TEST_F(BoLedger, TheOfficesOwnShareComparesMeridalsTextsAsTheServerDid)
{
    struct Case {
        const char* what;
        const char* category;
        const char* ledgerAccount;
        const char* remarks;
        const char* type;
        const char* boAccount;
        QString firstLine;
    };
    const QString kheda = firstSummaryLine("Kheda BO", "1000");
    const QString so = firstSummaryLine("SO", "1000");
    const Case cases[] = {
        {"remarks with a trailing blank", "H", "X1", "DAZOD - Credit Part2 ", "DN", "K1", so},
        {"kind with a trailing blank", "H", "X1", "DAZOD - Credit Part2", "DN ", "K1", so},
        {"remarks without the code end in a blank", "S", "X1", "SO22DAZOD - Credit Part2 ", "DN", "K1", so},
        {"a BO account spelt with a trailing blank", "S", "K1 ", "DAZOD - Credit Part2", "DN", "k1", kheda},
    };
    for (const Case& c : cases) [&] {
        SCOPED_TRACE(c.what);
        QFile::remove(file("bosummary.txt"));
        ownOffice(c.category);
        emptyMeridalTables();
        bo(c.boAccount, "Kheda BO");
        post(c.ledgerAccount, 100000, at(3, 10, 0, 0), c.remarks, c.type, "SO22");
        reports::runLedgerBoSummary(context(), day);
        const QStringList lines = readTextFile(file("bosummary.txt"));
        ASSERT_EQ(lines.size(), 11);
        EXPECT_EQ(lines[7], c.firstLine);
        EXPECT_EQ(lines[9], QString(46, QLatin1Char(' ')) + QStringLiteral("1000.00").rightJustified(15));
    }();
}

// Keyed on Meridal's texts, the day's credits are still found through the
// ledger's index, not by reading the whole ledger.
TEST_F(BoLedger, TheDaysCreditsAreFoundThroughTheLedgersIndex)
{
    for (const char* category : {"H", "S"}) {
        ownOffice(category);
        const QStringList scans = test::scansDuring(context().connection(), {QStringLiteral("ledger")}, [&] {
            reports::ledgerCreditBos(context(), day);
            reports::runLedgerBoDetail(context(), day, QStringLiteral("Anand BO"));
            reports::runLedgerBoSummary(context(), day);
        });
        EXPECT_TRUE(scans.isEmpty()) << category << ": " << scans.join(QLatin1Char('\n')).toStdString();
    }
}

// A report without a credit writes nothing, shows nothing and says
// nothing: an earlier file of its name stays as it was.
TEST_F(BoLedger, NoCreditWritesNothingShowsNothingAndSaysNothing)
{
    ownOffice("H");
    const QStringList earlier{QStringLiteral("earlier")};
    writeTextFile(file("bodetailed.txt"), earlier);
    writeTextFile(file("bosummary.txt"), earlier);
    // Borsad BO has only a second-part credit, which a head office does not count.
    reports::runLedgerBoDetail(context(), day, QStringLiteral("Borsad BO"));
    reports::runLedgerBoDetail(context(), QDate(2026, 12, 5), QStringLiteral("Anand BO"));
    reports::runLedgerBoSummary(context(), QDate(2026, 12, 5));
    EXPECT_EQ(readTextFile(file("bodetailed.txt")), earlier);
    EXPECT_EQ(readTextFile(file("bosummary.txt")), earlier);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(env.windows().reports.isEmpty());
}

TEST_F(BoLedger, MeridalsOwnOfficeMissingIsAnError)
{
    db().execute(Sql("DELETE FROM post.default_po_name"));
    EXPECT_THROW(reports::ledgerCreditBos(context(), day), corvalis::Error);
}

} // namespace
} // namespace corvalis
