/*
 * Tests the account correction, which re-matches rejected credits against the account mappings,
 * sends those now matched back to be paid, numbers today's credits to pay into batch files of at
 * most 5000, and reports the credits still rejected. Each test stages rows through the daily-work
 * fixture, runs the correction once or twice, and compares the staging table, read as pipe-joined
 * columns, and the prompter's messages with what is expected. The batch tests stage thousands of
 * credits in bulk with a recursive SQL statement. The others stage a handful of rows with mappings
 * and an FTO, and one checks that a failure rolls every row back.
 */
#include "transfer/account_correction.h"

#include "support/golden.h"
#include "transfer/staging_day.h"
#include "daily_work_fixture.h"
#include "support/plan_scans.h"

namespace corvalis {
namespace {

using transfer::AccountCorrection;

const QString infoData = QStringLiteral("Info Data");
// Midnight of the day before, for rows that must be left out because they were not prepared today.
const QString yesterday = test::midnightOf(2026, 12, 11);

class AccountCorrectionTest : public test::DailyWorkTest {
protected:
    // Each call builds a new correction on the fixture's context and runs it once, so tests can
    // run it twice against changed data.
    AccountCorrection::Outcome correct() { return AccountCorrection(context()).run(); }

    // n credits to pay today over two SOL IDs, staged in an order that is
    // not the batches' order.
    void stageCreditsToPay(int n)
    {
        // The recursive statement always yields at least its first row, so zero credits must
        // return here or one credit would be staged.
        if (n == 0)
            return;
        // Row i alternates between two SOL IDs by the parity of i and gets reference R followed by
        // n - i, so references fall as i rises: with n = 3, rows 1, 2 and 3 get R000002, R000001
        // and R000000. Every row is a credit to pay, Status E, prepared today, with filenumber
        // left out of the insert.
        db().execute(Sql("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < ?)"
                         " INSERT INTO dedaridiz.FinacleTrantemp (MeridalNo, FinacleNumber, CIF_ID, Sol_ID, TransDate,"
                         " Msgserial, ReferenceNo, pocode, Amount, FTONumber, PreparedDate, Status)"
                         " SELECT 'A' || i, printf('%010d', (i * 7919) % 100000), 'C', CASE i % 2 WHEN 0 THEN '38812000'"
                         " ELSE '38800100' END, '01/12/2026', '00000000-0000-0000-0000-000000000001',"
                         " printf('R%06d', n - i), 'SO1', 100, 'FTO', ?, 'E' FROM k, (SELECT ? AS n)",
                         {n, today(), n}));
    }
    QStringList filesAndSizes()
    {
        // One entry per file number, as number and count, so 5001 credits give 1|5000 and 2|1.
        return column("SELECT filenumber, count(*) FROM dedaridiz.FinacleTrantemp GROUP BY filenumber ORDER BY filenumber");
    }
};

// One parameter set: the credits to stage, the expected files and the single message the clerk
// gets.
struct BatchCase {
    int credits;
    QStringList files; // "number|credits"
    QString message;
};

class BatchNumbering : public AccountCorrectionTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(BatchNumbering, SplitsTheDaysCreditsIntoFilesOfAtMost5000)
{
    // Exactly one information message is expected whatever the size; once more than one file is
    // needed, the split warning takes the place of the success message.
    const BatchCase& c = GetParam();
    stageCreditsToPay(c.credits);

    EXPECT_EQ(correct(), AccountCorrection::Outcome::Completed);

    EXPECT_EQ(filesAndSizes(), c.files);
    ASSERT_EQ(prompter().messages().size(), 1u);
    EXPECT_EQ(prompter().messages()[0].text, c.message);
    EXPECT_EQ(prompter().messages()[0].title, infoData);
    EXPECT_EQ(prompter().messages()[0].icon, MessageIcon::Information);
}

// The sizes sit on both sides of the 5000 limit: 5000 fits one file, 5001 spills one credit into a
// second, and 10001 needs a third. Zero credits still complete, with the success message and no
// files.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BatchNumbering,
    ::testing::Values(BatchCase{0, {}, QStringLiteral("Completed successfully...")},
                      BatchCase{4999, {QStringLiteral("1|4999")}, QStringLiteral("Completed successfully...")},
                      BatchCase{5000, {QStringLiteral("1|5000")}, QStringLiteral("Completed successfully...")},
                      BatchCase{5001, {QStringLiteral("1|5000"), QStringLiteral("2|1")},
                                QStringLiteral("TTUM file will be splitted into 2 files because of huge size...")},
                      BatchCase{10001, {QStringLiteral("1|5000"), QStringLiteral("2|5000"), QStringLiteral("3|1")},
                                QStringLiteral("TTUM file will be splitted into 3 files because of huge size...")}));

TEST_F(AccountCorrectionTest, BatchesFollowSolIdFinacleAccountAndReference)
{
    // 5001 credits leave exactly one for file 2, so that credit must be the greatest by SOL ID,
    // account and reference.
    stageCreditsToPay(5001);
    correct();
    // The one credit of file 2 is the last in that order.
    EXPECT_EQ(column("SELECT Sol_ID, FinacleNumber FROM dedaridiz.FinacleTrantemp WHERE filenumber = 2"),
              column("SELECT Sol_ID, FinacleNumber FROM dedaridiz.FinacleTrantemp"
                     " ORDER BY Sol_ID DESC, FinacleNumber DESC, ReferenceNo DESC LIMIT 1"));
    // Counts credits of file 1 that sort after some credit of file 2 under the same row-value
    // order. Zero means the batches are cuts of one ordered list and never interleave.
    EXPECT_EQ(db().scalar(Sql("SELECT count(*) FROM dedaridiz.FinacleTrantemp f1 WHERE filenumber = 1 AND EXISTS"
                              " (SELECT 1 FROM dedaridiz.FinacleTrantemp f2 WHERE f2.filenumber = 2 AND"
                              " (f2.Sol_ID, f2.FinacleNumber, f2.ReferenceNo) < (f1.Sol_ID, f1.FinacleNumber, f1.ReferenceNo))"))
                  .toInt(),
              0);
}

// Only today's credits to pay whose file number is still NULL get a batch number. A numbered
// credit keeps its number, and every other NULL row is set to 0.
TEST_F(AccountCorrectionTest, OnlyTodaysUnnumberedCreditsToPayGetBatchNumbers)
{
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("E-TODAY"), {});
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("E-NUMBERED"), {{QStringLiteral("filenumber"), 4}});
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("E-ZERO"), {{QStringLiteral("filenumber"), 0}});
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("E-YESTERDAY"), {{QStringLiteral("PreparedDate"), yesterday}});
    // Its old account is one no mapping can match, so the re-match cannot turn it into a credit to
    // pay.
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("I-TODAY"),
          {{QStringLiteral("Status"), QStringLiteral("I")}, {QStringLiteral("MeridalNo"), QStringLiteral("NOWHERE")}});
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("P-TODAY"),
          {{QStringLiteral("ProcessedDate"), today()}, {QStringLiteral("Status"), QStringLiteral("P")}});

    correct();

    EXPECT_EQ(column("SELECT ReferenceNo, filenumber FROM dedaridiz.FinacleTrantemp ORDER BY ReferenceNo"),
              (QStringList{QStringLiteral("E-NUMBERED|4"), QStringLiteral("E-TODAY|1"), QStringLiteral("E-YESTERDAY|0"),
                           QStringLiteral("E-ZERO|0"), QStringLiteral("I-TODAY|0"), QStringLiteral("P-TODAY|0")}));
}

TEST_F(AccountCorrectionTest, RejectedCreditsThatNowMatchGoBackToBePaid)
{
    // Two old accounts get mappings; 3880000003 gets none and so stays rejected.
    addMapping(QStringLiteral("3880000001"), QStringLiteral("1000000001"), QString::fromLatin1(soSol), QStringLiteral("CA"));
    addMapping(QStringLiteral("3880000002"), QStringLiteral("1000000002"), QString::fromLatin1(soSol), QStringLiteral("CB"));
    addMapping(QStringLiteral("9"), QStringLiteral("1000000004"), QString::fromLatin1(soSol), QStringLiteral("CD"));
    // REF00002's account is written here and staged with leading zeros, yet it still matches the
    // mapping of 3880000002 and is paid as 1000000002.
    const QString serial = addFto({{QStringLiteral("3880000001")},
                                   {QStringLiteral("003880000002")},
                                   {QStringLiteral("3880000003"), QStringLiteral("SO1"), 20049, QStringLiteral("Sita Devi")},
                                   {QStringLiteral("1000000004")}},
                                  {.dateUpd = today()});
    // Stages a credit rejected as Invalid AC Number under the given old account on the FTO's
    // serial. Values in more replace or add columns.
    const auto rejected = [&](const QString& reference, const QString& account, const QVariantMap& more = {}) {
        QVariantMap values{{QStringLiteral("MeridalNo"), account}, {QStringLiteral("Msgserial"), serial},
                           {QStringLiteral("Status"), QStringLiteral("I")},
                           {QStringLiteral("Remarks"), QStringLiteral("Invalid AC Number")},
                           {QStringLiteral("FTONumber"), QStringLiteral("FTO000001")}};
        values.insert(more);
        stage(QStringLiteral("FinacleTrantemp"), reference, values);
    };
    rejected(QStringLiteral("REF00001"), QStringLiteral("3880000001"));
    rejected(QStringLiteral("REF00002"), QStringLiteral("003880000002"));
    rejected(QStringLiteral("REF00003"), QStringLiteral("3880000003"), {{QStringLiteral("Amount"), 20049}});
    // Finacle refused this credit: it keeps its refusal.
    rejected(QStringLiteral("REF00004"), QStringLiteral("1000000004"),
             {{QStringLiteral("FinacleNumber"), QStringLiteral("1000000004")}, {QStringLiteral("CIF_ID"), QStringLiteral("CD")},
              {QStringLiteral("Remarks"), QStringLiteral("Account Closed")}});

    EXPECT_EQ(correct(), AccountCorrection::Outcome::Completed);

    // Matched credits take the mapped account and CIF, become E with no remarks, and go into file
    // 1. REF00003 keeps its NULL account and its remark, and REF00004, refused under an account,
    // is left as it was.
    EXPECT_EQ(column("SELECT ReferenceNo, FinacleNumber, CIF_ID, Status, Remarks, filenumber"
                     " FROM dedaridiz.FinacleTrantemp ORDER BY ReferenceNo"),
              (QStringList{QStringLiteral("REF00001|1000000001|CA|E||1"), QStringLiteral("REF00002|1000000002|CB|E||1"),
                           QStringLiteral("REF00003|<null>|<null>|I|Invalid AC Number|0"),
                           QStringLiteral("REF00004|1000000004|CD|I|Account Closed|0")}));
    // Exactly one report, listing the credits still rejected; its full text is kept in a golden
    // file.
    ASSERT_EQ(env.windows().reports.size(), 1);
    test::expectMatchesGolden(env.windows().reports[0], QStringLiteral("invalid_ac_no_correction.txt"));
    EXPECT_EQ(prompter().texts(), QStringList{QStringLiteral("Completed successfully...")});
}

// A credit Finacle refused was sent under its Finacle account: the
// re-match leaves that account, its CIF and the refusal together, whatever
// the mappings imported since say.
TEST_F(AccountCorrectionTest, TheRematchTakesOnlyCreditsThatHadNoAccount)
{
    const QString sol = QString::fromLatin1(soSol);
    addMapping(QStringLiteral("3880000005"), QStringLiteral("2000000005"), sol, QStringLiteral("CN"));
    addMapping(QStringLiteral("7"), QStringLiteral("2000000006"), sol, QStringLiteral("CP"));
    addMapping(QStringLiteral("3880000007"), QStringLiteral("1000000007"), sol, QStringLiteral("CR"));
    addMapping(QStringLiteral("3880000008"), QStringLiteral("1000000008"), sol, QStringLiteral("CS"));
    // This mapping points at 3880000008 itself, so REF00004's first match is chained to a second
    // one.
    addMapping(QStringLiteral("8"), QStringLiteral("3880000008"), sol, QStringLiteral("CT"));
    const QString serial = addFto({{QStringLiteral("3880000005")}, {QStringLiteral("2000000006")},
                                   {QStringLiteral("3880000007")}, {QStringLiteral("3880000008")}},
                                  {.dateUpd = today()});
    const auto rejected = [&](const QString& reference, const QString& account, const QVariantMap& more) {
        QVariantMap values{{QStringLiteral("MeridalNo"), account}, {QStringLiteral("Msgserial"), serial},
                           {QStringLiteral("Status"), QStringLiteral("I")},
                           {QStringLiteral("FTONumber"), QStringLiteral("FTO000001")}};
        values.insert(more);
        stage(QStringLiteral("FinacleTrantemp"), reference, values);
    };
    // Refused under another account than its old account maps to now.
    rejected(QStringLiteral("REF00001"), QStringLiteral("3880000005"),
             {{QStringLiteral("FinacleNumber"), QStringLiteral("1000000005")},
              {QStringLiteral("CIF_ID"), QStringLiteral("CO")},
              {QStringLiteral("Remarks"), QStringLiteral("Account Closed")}});
    // Refused under its own Finacle account, whose CIF has changed since.
    rejected(QStringLiteral("REF00002"), QStringLiteral("2000000006"),
             {{QStringLiteral("FinacleNumber"), QStringLiteral("2000000006")},
              {QStringLiteral("CIF_ID"), QStringLiteral("CQ")},
              {QStringLiteral("Remarks"), QStringLiteral("Silent AC")}});
    // Without an account at the extraction: matched now.
    rejected(QStringLiteral("REF00003"), QStringLiteral("3880000007"),
             {{QStringLiteral("Remarks"), QStringLiteral("Invalid AC Number")}});
    // Matched by its old account, then, as the later rule wins, as a
    // Finacle account itself.
    rejected(QStringLiteral("REF00004"), QStringLiteral("3880000008"),
             {{QStringLiteral("Remarks"), QStringLiteral("Invalid AC Number")}});

    EXPECT_EQ(correct(), AccountCorrection::Outcome::Completed);

    // REF00001 and REF00002 already had an account, so neither is touched although the mappings
    // now point elsewhere or carry another CIF. Only REF00003 and REF00004, which had none, move
    // to file 1.
    EXPECT_EQ(column("SELECT ReferenceNo, FinacleNumber, CIF_ID, Status, Remarks, filenumber"
                     " FROM dedaridiz.FinacleTrantemp ORDER BY ReferenceNo"),
              (QStringList{QStringLiteral("REF00001|1000000005|CO|I|Account Closed|0"),
                           QStringLiteral("REF00002|2000000006|CQ|I|Silent AC|0"),
                           QStringLiteral("REF00003|1000000007|CR|E||1"),
                           QStringLiteral("REF00004|3880000008|CT|E||1")}));
}

// A mapping imported without its CIF cannot send a credit back to be paid.
// The credit stays rejected without an account, so that a later correction,
// once the CIF has been supplied, matches it; a refusal of Finacle under an
// account whose CIF was missing keeps its account and its refusal.
TEST_F(AccountCorrectionTest, ACreditWhoseMappingLackedItsCifIsMatchedOnceTheCifIsThere)
{
    const QString sol = QString::fromLatin1(soSol);
    // The mappings are added with an empty CIF, and the update below makes the CIF NULL in every
    // mapping row.
    addMapping(QStringLiteral("4000072"), QStringLiteral("3620000072"), sol, QString());
    addMapping(QStringLiteral("4000073"), QStringLiteral("3620000073"), sol, QString());
    db().execute(Sql("UPDATE dedaridiz.Finaclemaster SET CIF_ID = NULL"));
    const QString serial = addFto({{QStringLiteral("4000072")}, {QStringLiteral("4000073")}}, {.dateUpd = today()});
    const auto rejected = [&](const QString& reference, const QString& account, const QVariantMap& more) {
        QVariantMap values{{QStringLiteral("MeridalNo"), account}, {QStringLiteral("Msgserial"), serial},
                           {QStringLiteral("Status"), QStringLiteral("I")}};
        values.insert(more);
        stage(QStringLiteral("FinacleTrantemp"), reference, values);
    };
    rejected(QStringLiteral("REF00001"), QStringLiteral("4000072"),
             {{QStringLiteral("Remarks"), QStringLiteral("Invalid AC Number")}});
    // A refusal under an account, already in file 1: its account and refusal must survive both
    // runs.
    rejected(QStringLiteral("REF00002"), QStringLiteral("4000073"),
             {{QStringLiteral("FinacleNumber"), QStringLiteral("3620000073")},
              {QStringLiteral("Remarks"), QStringLiteral("Account Closed")},
              {QStringLiteral("filenumber"), 1}});
    const auto credits = [&] {
        return column("SELECT ReferenceNo, FinacleNumber, CIF_ID, Status, Remarks FROM dedaridiz.FinacleTrantemp"
                      " ORDER BY ReferenceNo");
    };

    EXPECT_EQ(correct(), AccountCorrection::Outcome::Completed);
    // Without a CIF, REF00001 stays rejected with no account instead of being sent to be paid
    // half-matched.
    EXPECT_EQ(credits(), (QStringList{QStringLiteral("REF00001|<null>|<null>|I|Invalid AC Number"),
                                      QStringLiteral("REF00002|3620000073|<null>|I|Account Closed")}));

    // Once the CIF is there, the second run matches REF00001 and makes it a credit to pay.
    // REF00002 keeps its NULL CIF because a row that has an account is not re-matched.
    db().execute(Sql("UPDATE dedaridiz.Finaclemaster SET CIF_ID = 'C72'"));
    EXPECT_EQ(correct(), AccountCorrection::Outcome::Completed);
    EXPECT_EQ(credits(), (QStringList{QStringLiteral("REF00001|3620000072|C72|E|"),
                                      QStringLiteral("REF00002|3620000073|<null>|I|Account Closed")}));
}

// The report of the credits still rejected is written once the correction
// has committed. Should it fail, the credits stay matched and numbered: the
// clerk is told so, then which file could not be written and why.
TEST_F(AccountCorrectionTest, AReportThatCannotBeWrittenIsToldAfterWhatWasDone)
{
    addMapping(QStringLiteral("3880000001"), QStringLiteral("1000000001"), QString::fromLatin1(soSol), QStringLiteral("CA"));
    const QString serial = addFto({{QStringLiteral("3880000001")}, {QStringLiteral("3880000002")}}, {.dateUpd = today()});
    for (const char* account : {"3880000001", "3880000002"})
        stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("REF0000") + QString::fromLatin1(account).right(1),
              {{QStringLiteral("MeridalNo"), QString::fromLatin1(account)}, {QStringLiteral("Msgserial"), serial},
               {QStringLiteral("Status"), QStringLiteral("I")},
               {QStringLiteral("Remarks"), QStringLiteral("Invalid AC Number")}});
    const QString report = env.path(QStringLiteral("invalid_ac_no_121220261030.txt"));
    // A folder made at the report's path makes writing the report fail with a directory error.
    ASSERT_TRUE(QDir().mkdir(report));

    // The correction still counts as completed: the failure to write comes after the commit.
    EXPECT_EQ(correct(), AccountCorrection::Outcome::Completed);

    // REF00001 is matched and numbered, and REF00002 stays rejected with no account.
    EXPECT_EQ(column("SELECT ReferenceNo, FinacleNumber, Status, filenumber FROM dedaridiz.FinacleTrantemp"
                     " ORDER BY ReferenceNo"),
              (QStringList{QStringLiteral("REF00001|1000000001|E|1"), QStringLiteral("REF00002|<null>|I|0")}));
    // First the success message, then a critical one that names the file with native separators
    // and gives the reason.
    ASSERT_EQ(prompter().messages().size(), 2u) << prompter().texts().join('\n').toStdString();
    EXPECT_EQ(prompter().messages()[0].text, QStringLiteral("Completed successfully..."));
    EXPECT_EQ(prompter().messages()[0].title, infoData);
    EXPECT_EQ(prompter().messages()[1].text, QStringLiteral("The file %1 cannot be written: Filename refers to a directory")
                                                 .arg(QDir::toNativeSeparators(report)));
    EXPECT_EQ(prompter().messages()[1].title, QStringLiteral("Meridal - Utility"));
    EXPECT_EQ(prompter().messages()[1].icon, MessageIcon::Critical);
    // No report reaches the windows once writing has failed.
    EXPECT_TRUE(env.windows().reports.isEmpty());
}

TEST_F(AccountCorrectionTest, NoRejectedCreditsNoReport)
{
    // One credit to pay and nothing rejected: no report is shown and no file with the report's
    // prefix is left.
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("E1"), {});
    correct();
    EXPECT_TRUE(env.windows().reports.isEmpty());
    EXPECT_TRUE(reportFiles(QStringLiteral("invalid_ac_no_")).isEmpty());
}

TEST_F(AccountCorrectionTest, AFailureLeavesEveryCreditAsItWas)
{
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("E1"), {});
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("E2"), {{QStringLiteral("PreparedDate"), yesterday}});
    // The leftovers' step is refused after the batches were numbered.
    db().execute(Sql("CREATE TRIGGER dedaridiz.no_zero BEFORE UPDATE OF filenumber ON FinacleTrantemp"
                     " WHEN NEW.filenumber = 0 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Taken before the run: the rollback must also undo E1's batch number, which is set before
    // E2's step to 0 is refused.
    const QStringList before = snapshot();

    // The trigger refuses the step that sets leftover rows to 0, so the whole correction fails and
    // is rolled back.
    EXPECT_EQ(correct(), AccountCorrection::Outcome::Failed);

    ASSERT_EQ(prompter().messages().size(), 1u);
    EXPECT_EQ(prompter().messages()[0].title, QStringLiteral("Meridal - Utility"));
    // The message is the refused statement followed directly by the SQLite error text, here
    // refused.
    EXPECT_TRUE(prompter().messages()[0].text.startsWith(
        QStringLiteral("UPDATE dedaridiz.FinacleTrantemp SET filenumber = 0 WHERE filenumber IS NULLrefused")))
        << prompter().messages()[0].text.toStdString();
    EXPECT_EQ(snapshot(), before);
}

// However many batches the day needs, they are numbered by the same
// statements: the credits are ordered once and each written once.
TEST_F(AccountCorrectionTest, EveryBatchIsNumberedByTheSameStatements)
{
    std::vector<QStringList> statements;
    // The table is emptied before each size so that only that size's credits are staged and
    // numbered.
    for (const int credits : {1, 10001}) {
        db().execute(Sql("DELETE FROM dedaridiz.FinacleTrantemp"));
        stageCreditsToPay(credits);
        // Numbering is called directly for the staging day, and every statement it runs is
        // recorded.
        statements.push_back(test::statementsDuring(db(), [&] { transfer::numberBatches(db(), transfer::StagingDay(QDate(2026, 12, 12))); }));
    }
    // The same number of statements for 1 credit and for 10001, so the count does not grow with
    // the number of batches.
    EXPECT_EQ(statements[0].size(), statements[1].size()) << statements[1].join('\n').toStdString();
    // The table left by the second, larger run: two full files and one credit in a third.
    EXPECT_EQ(filesAndSizes(), (QStringList{QStringLiteral("1|5000"), QStringLiteral("2|5000"), QStringLiteral("3|1")}));
}

} // namespace
} // namespace corvalis
