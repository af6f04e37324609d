/*
 * Tests reports::runMissingPostingsReport. For one day, it lists the credits of FTOs processed
 * that day that find no matching posting in their office's ledger database on the server. The list
 * is grouped by office into Diff_pocodewise.txt or by FTO into Diff_FTOwise.txt. The fixture
 * registers offices on the server and in the local office list, adds ledger postings, makes FTOs
 * flagged P with a processing stamp, and pays credits into them. buildDay() seeds one day holding
 * every case at once for the golden files. The other tests each isolate one rule: empty days,
 * totals, code spellings, text comparison, unreadable ledgers and many databases.
 */
#include "reports/missing_postings.h"

#include "compare_fixture.h"
#include "platform/errors.h"
#include "report/report_writer.h"

namespace corvalis {
namespace {

using test::at;
using test::stamp;

// The report day. The processing stamp closedOn() gives an FTO decides whether its credits fall on
// this day.
const QDate day(2026, 12, 3);

class MissingPostings : public test::CompareTest {
protected:
    MissingPostings() { env.server().createMeridal(); }

    // An office with its ledger database on the server and in the local
    // store's office list.
    void office(const QString& pocode, const QString& poname, const QString& dbname, int ob = 1, bool onServer = true)
    {
        // With onServer false, the office is only in the local list. Its ledger database is then
        // absent on the server, which the failing-ledger test relies on.
        if (onServer)
            env.server().addOffice({pocode, poname, QStringLiteral("388001"), QStringLiteral("S"), dbname});
        // ob defaults to 1. buildDay() lists SO4 with ob 0 to show that such an office's credits
        // are left out.
        context().localStore().connection().execute(
            Sql("INSERT INTO main.pos (pocode, poname, dbname, ob) VALUES (?, ?, ?, ?)", {pocode, poname, dbname, ob}));
    }
    // The default remarks "DAZOD wages" and kind "DN" make a posting that counts. Tests change
    // either one to make a posting that does not.
    void posting(const char* database, const char* account, qint64 paise, const QDateTime& lotdate,
                 const char* remarks = "DAZOD wages", const char* type = "DN")
    {
        env.server().addLedgerPosting(QString::fromLatin1(database), QString::fromLatin1(account), paise, lotdate,
                                      QString::fromLatin1(remarks), QString::fromLatin1(type), QStringLiteral("SO1"));
    }
    // The header gets flag P, transaction date 1 Dec 2026, and the given processing stamp as its
    // dateUpd.
    QString closedOn(const QString& number, const QString& processed)
    {
        seed::FtoSpec spec;
        spec.flag = QStringLiteral("P");
        spec.dateUpd = processed;
        return header(number, at(2026, 12, 1), 0, 0, spec);
    }
    // The office defaults to SO1 and the flag to P. A null flag, as for R07, marks a credit not
    // paid.
    void paid(const QString& serial, const char* reference, qint64 paise, const char* name, const char* account,
              const char* pocode = "SO1", const QVariant& flag = QStringLiteral("P"))
    {
        addPayment(serial, QString::fromLatin1(reference), paise, flag,
                   payee(name, account, QString::fromLatin1(pocode)));
    }

    void buildDay()
    {
        office(QStringLiteral("SO1"), QStringLiteral("Vidyanagar SO"), QStringLiteral("so1"));
        office(QStringLiteral("SO2"), QStringLiteral("Anand SO"), QStringLiteral("so2"));
        office(QStringLiteral("SO4"), QStringLiteral("Borsad SO"), QStringLiteral("so4"), 0);

        // Processed at 10:15 on the day. A time of day inside the date still places the FTO on it.
        const QString one = closedOn(QStringLiteral("FTO-1"), stamp(2026, 12, 3, 10, 15));
        paid(one, "R01", 10000, "Ramu Kaka", "3880000011");
        posting("so1", "3880000011", 10000, at(2026, 12, 3));
        paid(one, "R02", 25050, "Lakshmi Ben", "3880000012");
        posting("so1", "3880000012", 25050, at(2026, 12, 3), "DAZOD wages", "CN"); // another kind
        paid(one, "R03", 5000, "Twice Paid", "3880000013");
        paid(one, "R04", 5000, "Twice Paid", "3880000013");
        posting("so1", "3880000013", 5000, at(2026, 12, 3)); // one posting covers both
        paid(one, "R05", 4000, "Worker Day", "3880000014");
        posting("so1", "3880000014", 4000, at(2026, 12, 2)); // another day
        paid(one, "R06", 3000, "Worker Remarks", "3880000015");
        posting("so1", "3880000015", 3000, at(2026, 12, 3), "SALARY"); // not the scheme's
        // A null flag leaves R07 unpaid, so it is not a credit of the day.
        paid(one, "R07", 2000, "Unpaid", "3880000016", "SO1", QVariant());
        paid(one, "R08", 7500, "Gita Ben", "3880000021", "SO2");
        posting("so2", "3880000021", 7499, at(2026, 12, 3)); // one paisa short
        paid(one, "R09", 1000, "Not Listed", "3880000031", "SO3"); // not in the office list
        paid(one, "R10", 1000, "Not Used", "3880000041", "SO4");   // listed, ob 0

        // FTO-2 is moved to the archive. Its credit R11, with no posting in so2, still has to be
        // found there.
        const QString two = closedOn(QStringLiteral("FTO-2"), stamp(2026, 12, 3));
        paid(two, "R11", 12500, "Hari Bhai", "3880000022", "SO2");
        archive(two);

        // FTO-3's header is copied into the archive and kept live. The goldens show whether R12
        // then appears once.
        const QString three = closedOn(QStringLiteral("FTO-3"), stamp(2026, 12, 3, 18, 0));
        paid(three, "R12", 500, "Worker Both", "3880000017");
        copyHeaderToArchive(three); // one number in both tables

        // The same number processed the day before is no part of the day.
        const QString before = closedOn(QStringLiteral("FTO-1"), stamp(2026, 12, 2));
        // R13 has no posting, yet being processed on 2 Dec keeps it out of both files.
        paid(before, "R13", 900, "Day Before", "3880000019");
    }
};

TEST_F(MissingPostings, OfficewiseAndFtoWiseAgainstEachOfficesLedger)
{
    buildDay();
    const struct {
        reports::MissingPostingsGrouping grouping;
        const char* name;
    } cases[] = {{reports::MissingPostingsGrouping::Officewise, "Diff_pocodewise.txt"},
                 {reports::MissingPostingsGrouping::FtoWise, "Diff_FTOwise.txt"}};
    for (const auto& c : cases) {
        // The report returns the path of the file it wrote for the chosen grouping.
        EXPECT_EQ(reports::runMissingPostingsReport(context(), day, c.grouping), file(c.name));
        test::expectMatchesGolden(file(c.name), QString::fromLatin1(c.name));
        expectShown(c.name);
    }
}

TEST_F(MissingPostings, NoCreditPaidOnTheDayGivesAnEmptyFile)
{
    office(QStringLiteral("SO1"), QStringLiteral("Vidyanagar SO"), QStringLiteral("so1"));
    // FTO-9 is processed on 4 Dec, so the day has no credits. The file is written empty and is
    // still shown.
    const QString other = closedOn(QStringLiteral("FTO-9"), stamp(2026, 12, 4));
    paid(other, "R01", 10000, "Ramu Kaka", "3880000011");
    reports::runMissingPostingsReport(context(), day, reports::MissingPostingsGrouping::Officewise);
    EXPECT_EQ(readTextFile(file("Diff_pocodewise.txt")), QStringList());
    expectShown("Diff_pocodewise.txt");
}

TEST_F(MissingPostings, EveryCreditPostedWritesNothingForItsFto)
{
    office(QStringLiteral("SO1"), QStringLiteral("Vidyanagar SO"), QStringLiteral("so1"));
    const QString one = closedOn(QStringLiteral("FTO-1"), stamp(2026, 12, 3));
    paid(one, "R01", 10000, "Ramu Kaka", "3880000011");
    // The only credit is matched by a posting of the same account, amount, day and default texts,
    // so nothing is listed.
    posting("so1", "3880000011", 10000, at(2026, 12, 3));
    reports::runMissingPostingsReport(context(), day, reports::MissingPostingsGrouping::FtoWise);
    EXPECT_EQ(readTextFile(file("Diff_FTOwise.txt")), QStringList());
}

// An FTO's block gets its totals only when its missing credits add up to
// more than nothing; an office's block gets them whatever they add up to.
TEST_F(MissingPostings, AnFtosBlockGetsItsTotalsOnlyAboveNothing)
{
    struct Case {
        const char* what;
        reports::MissingPostingsGrouping grouping;
        const char* name;
        qint64 paise;
        QStringList closing; // the lines after the data line
    };
    // The closing rules are 92 wide for the FTO-wise file and 77 wide for the office-wise file.
    const QString ftoRule = report::rule(92);
    const QString officeRule = report::rule(77);
    const Case cases[] = {
        {"FTO-wise, adding up to nothing", reports::MissingPostingsGrouping::FtoWise, "Diff_FTOwise.txt", 0, {}},
        {"FTO-wise, one paisa", reports::MissingPostingsGrouping::FtoWise, "Diff_FTOwise.txt", 1,
         {ftoRule, QStringLiteral("   No. of Accounts : 1 for Rs. 0.01"), ftoRule}},
        {"office-wise, adding up to nothing", reports::MissingPostingsGrouping::Officewise, "Diff_pocodewise.txt", 0,
         {officeRule, QStringLiteral("   No. of Accounts : 1 for Rs. 0.00"), officeRule}},
    };
    office(QStringLiteral("SO1"), QStringLiteral("Vidyanagar SO"), QStringLiteral("so1"));
    const QString one = closedOn(QStringLiteral("FTO-0"), stamp(2026, 12, 3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The payments are cleared each round, so R01 with this case's amount is the only credit
        // on the reused FTO.
        db().execute(Sql("DELETE FROM dedaridiz.WorkerRecords"));
        paid(one, "R01", c.paise, "Nothing Paid", "3880000011");
        reports::runMissingPostingsReport(context(), day, c.grouping);
        const QStringList lines = readTextFile(file(c.name));
        // Seven lines run up to the single data line at index 6. Only the closing lines differ.
        // With 0 paise FTO-wise, no closing lines follow at all.
        ASSERT_EQ(lines.size(), 7 + c.closing.size());
        // The amount column shows rupees. 1 paisa prints as "0.01" and 0 paise as "0",
        // right-justified in 12.
        EXPECT_TRUE(lines.at(6).endsWith(QStringLiteral("Nothing Paid").leftJustified(37)
                                         + (c.paise ? QStringLiteral("0.01") : QStringLiteral("0")).rightJustified(12)))
            << lines.at(6).toStdString();
        EXPECT_EQ(lines.mid(7), c.closing);
    }
}

// An office code is one office whatever its case and trailing blanks: its
// credits are compared with its ledger once, in one block. A leading blank
// makes another code, which the office list does not give.
TEST_F(MissingPostings, AnOfficeCodeWithTrailingBlanksIsTheSameOffice)
{
    office(QStringLiteral("SO1"), QStringLiteral("Vidyanagar SO"), QStringLiteral("so1"));
    const QString one = closedOn(QStringLiteral("FTO-1"), stamp(2026, 12, 3));
    // SO1, "SO1 " and "so1 " form one office. " SO1" with a leading blank is another code that the
    // office list does not hold, so R04 appears nowhere.
    paid(one, "R01", 10000, "Ramu Kaka", "3880000011", "SO1");
    paid(one, "R02", 20000, "Hari Bhai", "3880000012", "SO1 ");
    paid(one, "R03", 30000, "Gita Ben", "3880000013", "so1 ");
    paid(one, "R04", 40000, "Leading Blank", "3880000014", " SO1");
    // Only R03 is posted. That leaves R01 and R02 listed, 100 + 200 = 300.00 in all.
    posting("so1", "3880000013", 30000, at(2026, 12, 3));
    reports::runMissingPostingsReport(context(), day, reports::MissingPostingsGrouping::Officewise);
    const QStringList lines = readTextFile(file("Diff_pocodewise.txt"));
    EXPECT_EQ(lines.filter(QStringLiteral("FTO's  Processed but not posted in so1")).size(), 1);
    // A data line is the account right-justified in 14, two blanks, the name left-justified in 37,
    // and the amount right-justified in 12. For example, 10000 paise prints as "100".
    const auto line = [](const char* account, const char* name, const char* amount) {
        return QString::fromLatin1(account).rightJustified(14) + QStringLiteral("  ")
            + QString::fromLatin1(name).leftJustified(37) + QString::fromLatin1(amount).rightJustified(12);
    };
    EXPECT_EQ(lines.mid(6, 2), (QStringList{line("3880000011", "Ramu Kaka", "100"), line("3880000012", "Hari Bhai", "200")}));
    EXPECT_EQ(lines.filter(QStringLiteral("   No. of Accounts : 2 for Rs. 300.00")).size(), 1);
}

// FTO numbers are one FTO as the server compared them: letter case aside
// for the ASCII letters only, trailing blanks aside. Blocks come in the
// order of the number.
TEST_F(MissingPostings, FtoNumbersAreOneFtoAsTheServerComparedThem)
{
    office(QStringLiteral("SO1"), QStringLiteral("Vidyanagar SO"), QStringLiteral("so1"));
    const struct {
        const char* reference;
        QString number;
    } ftos[] = {{"R1", QStringLiteral("FTO-\u00e91")}, {"R2", QStringLiteral("FTO-5")},
                {"R3", QStringLiteral("FTO-\u00c91")}, {"R4", QStringLiteral("fto-5  ")}};
    for (const auto& f : ftos)
        paid(closedOn(f.number, stamp(2026, 12, 3)), f.reference, 10000, f.reference, "3880000011");

    reports::runMissingPostingsReport(context(), day, reports::MissingPostingsGrouping::FtoWise);
    const QStringList titles = readTextFile(file("Diff_FTOwise.txt")).filter(QStringLiteral("Posting missing"));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Posting missing  for FTO : FTO-5 for 03/12/2026"),
                                   QStringLiteral("Posting missing  for FTO : FTO-\u00c91 for 03/12/2026"),
                                   QStringLiteral("Posting missing  for FTO : FTO-\u00e91 for 03/12/2026")}));
    EXPECT_EQ(readTextFile(file("Diff_FTOwise.txt")).filter(QStringLiteral("No. of Accounts")),
              (QStringList{QStringLiteral("   No. of Accounts : 2 for Rs. 200.00"),
                           QStringLiteral("   No. of Accounts : 1 for Rs. 100.00"),
                           QStringLiteral("   No. of Accounts : 1 for Rs. 100.00")}));
}

// The ledger's accounts and kinds are Meridal's texts, compared as the
// server compared them: a posting spelt with trailing blanks or in another
// case is the credit's posting, and the credit is not missing. Only the
// credit whose posting is one paisa short is listed.
TEST_F(MissingPostings, LedgerTextsCompareWithoutCaseOrTrailingBlanks)
{
    office(QStringLiteral("SO1"), QStringLiteral("Vidyanagar SO"), QStringLiteral("so1"));
    const QString one = closedOn(QStringLiteral("FTO-1"), stamp(2026, 12, 3));
    const struct {
        const char* what;
        const char* paidTo;
        const char* postedTo;
        const char* remarks;
        const char* type;
    } cases[] = {
        {"account with a trailing blank", "3880000011", "3880000011 ", "DAZOD wages", "DN"},
        {"account with trailing blanks", "3880000012", "3880000012   ", "DAZOD wages", "DN"},
        {"account in another case", "388000001A", "388000001a", "DAZOD wages", "DN"},
        {"kind with a trailing blank", "3880000013", "3880000013", "DAZOD wages", "DN "},
        {"kind in another case", "3880000014", "3880000014", "DAZOD wages", "dn"},
        {"remarks in another case", "3880000015", "3880000015", "dazod wages", "DN"},
    };
    // Numbers the references R1 to R6, one per case.
    int n = 0;
    for (const auto& c : cases) {
        const QByteArray reference = QByteArray("R") + QByteArray::number(++n);
        paid(one, reference.constData(), 279200, c.what, c.paidTo);
        // Each case posts the full 279200 paise at 11:00 on the day, under its altered spelling.
        // None of these six credits may be listed.
        posting("so1", c.postedTo, 279200, at(2026, 12, 3, 11, 0), c.remarks, c.type);
    }
    paid(one, "R99", 453700, "Short Posting", "3880000019");
    // The account's trailing blank is matched away, but 453699 is one paisa short of 453700. R99
    // is therefore listed as 4537 with a total of Rs. 4537.00.
    posting("so1", "3880000019 ", 453699, at(2026, 12, 3, 11, 0));

    reports::runMissingPostingsReport(context(), day, reports::MissingPostingsGrouping::Officewise);
    const QStringList lines = readTextFile(file("Diff_pocodewise.txt"));
    // Six heading lines, the data line, a rule, the total and a rule make ten.
    ASSERT_EQ(lines.size(), 10) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.at(6), QStringLiteral("3880000019").rightJustified(14) + QStringLiteral("  ")
                               + QStringLiteral("Short Posting").leftJustified(37)
                               + QStringLiteral("4537").rightJustified(12));
    EXPECT_EQ(lines.at(8), QStringLiteral("   No. of Accounts : 1 for Rs. 4537.00"));
}

// An office whose ledger cannot be read fails the report: a report without
// its credits would read as if they were posted.
TEST_F(MissingPostings, AMissingLedgerDatabaseOrTableFailsTheReport)
{
    office(QStringLiteral("SO1"), QStringLiteral("Vidyanagar SO"), QStringLiteral("so1"));
    // SO5 exists only in the local list, so the server has no so5 database.
    office(QStringLiteral("SO5"), QStringLiteral("Umreth SO"), QStringLiteral("so5"), 1, false);
    office(QStringLiteral("SO6"), QStringLiteral("Ode SO"), QStringLiteral("so6"));
    {
        // The attachment lives only inside this block, so it is released before the report runs.
        auto ledger = env.server().connection().attach(QStringLiteral("so6"), Access::ReadWrite);
        env.server().connection().execute(Sql("DROP TABLE so6.ledger"));
    }
    struct Case {
        const char* pocode;
        QDate day;
        const char* message;
    };
    // Each case uses its own day. The FTO made for SO5 on 3 Dec is then no part of SO6's run on 4
    // Nov.
    const Case cases[] = {
        {"SO5", QDate(2026, 12, 3), "The ledger database \"so5\" of office SO5 (Umreth SO) does not exist on the server."},
        {"SO6", QDate(2026, 11, 4), "The ledger database \"so6\" of office SO6 (Ode SO) has no table \"ledger\"."},
    };
    const QStringList earlier{QStringLiteral("earlier")};
    for (const Case& c : cases) {
        // A credit of an office that can be compared, then one of the office
        // that cannot.
        const QString fto = closedOn(QStringLiteral("FTO-") + QString::fromLatin1(c.pocode), sqlvalue::dateTime(c.day));
        // A credit of SO1, which can be compared, comes before the failing office's credit. The
        // report must still fail as a whole.
        paid(fto, "R01", 10000, "Ramu Kaka", "3880000011");
        paid(fto, "R02", 20000, "Hari Bhai", "3880000051", c.pocode);
        for (const auto grouping : {reports::MissingPostingsGrouping::Officewise, reports::MissingPostingsGrouping::FtoWise}) {
            // Both files are refilled before each run. Finding them unchanged afterwards shows
            // that a failing run writes neither file.
            writeTextFile(file("Diff_pocodewise.txt"), earlier);
            writeTextFile(file("Diff_FTOwise.txt"), earlier);
            try {
                reports::runMissingPostingsReport(context(), c.day, grouping);
                ADD_FAILURE() << c.pocode << ": no failure";
            } catch (const corvalis::Error& e) {
                // The message names the database, the office code and the office name, and says
                // whether the database or its ledger table is missing.
                EXPECT_EQ(e.description(), QString::fromLatin1(c.message)) << c.pocode;
            }
            EXPECT_EQ(readTextFile(file("Diff_pocodewise.txt")), earlier) << c.pocode;
            EXPECT_EQ(readTextFile(file("Diff_FTOwise.txt")), earlier) << c.pocode;
        }
    }
    EXPECT_TRUE(env.windows().reports.isEmpty());
}

// More ledger databases than SQLite attaches at once: each is attached for
// its own look-up only.
TEST_F(MissingPostings, MoreOfficesThanAttachmentsAtOnce)
{
    // Fourteen offices, each with its own ledger database, is more than SQLite's default limit of
    // ten attached databases.
    constexpr int offices = 14;
    const QString one = closedOn(QStringLiteral("FTO-1"), stamp(2026, 12, 3));
    for (int i = 1; i <= offices; ++i) {
        // Codes S01 to S14 get databases s01 to s14 and accounts 3880000001 to 3880000014. Each
        // has a 100-paise credit and no posting.
        const QString code = QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
        office(code, QStringLiteral("Office ") + code, code.toLower());
        addPayment(one, QStringLiteral("R") + code, 100, QStringLiteral("P"),
                   payee("Worker", QStringLiteral("38800000%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                         code));
    }
    reports::runMissingPostingsReport(context(), day, reports::MissingPostingsGrouping::Officewise);
    const QStringList lines = readTextFile(file("Diff_pocodewise.txt"));
    // Each office block is headed with its lower-case database name. Each closes with one account
    // for Rs. 1.00, fourteen times in all.
    EXPECT_EQ(lines.filter(QStringLiteral("FTO's  Processed but not posted in s")).size(), offices);
    EXPECT_EQ(lines.filter(QStringLiteral("   No. of Accounts : 1 for Rs. 1.00")).size(), offices);
}

} // namespace
} // namespace corvalis
