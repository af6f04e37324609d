#include "transfer/ttum_generate.h"

#include "platform/errors.h"
#include "platform/parallel_read.h"
#include "support/golden.h"
#include "transfer/account_correction.h"
#include "transfer/staging_day.h"
#include "ttum_fixture.h"

#include <QFile>

namespace corvalis::test {
namespace {

const QDate day(2026, 12, 12);
const QDateTime midnight(day, QTime(0, 0));

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

class TtumGenerateTest : public TransferTest {
protected:
    // Files the run must leave alone, and the TTUM files an earlier run or a
    // clerk left: a batch below zero, a copy, a name in capitals.
    void placeNeighbours()
    {
        for (const char* name : {"12345678_dazod_1_111220260000.txt", "12345678_dazod_-1_111220260000.txt",
                                 "12345678_dazod_3_copy.txt", "12345678_DAZOD_2_111220260000.TXT"})
            touch(env.path(name));
        for (const QString& name : neighbours())
            touch(env.path(name));
    }
    static QStringList neighbours()
    {
        return {"12345678_dazod_1_121220260000.txt.bak", "87654321_dazod_1_121220260000.txt",
                "heldup_FTOs121220260930.txt"};
    }
};

TEST_F(TtumGenerateTest, OneFilePerBatchInBatchOrderEachWithItsOwnSum)
{
    stage({.referenceNo = "B1-2", .finacleNumber = "2000000002", .solId = "12345679", .paise = 9999});
    stage({.referenceNo = "B1-1", .paise = 120000});
    stage({.referenceNo = "B0", .finacleNumber = "3000000003", .paise = 2500, .ftoNumber = " FTO_0 ", .filenumber = 0});
    // Batch 2 has rows but none still to be sent: its file is the debit alone.
    stage({.referenceNo = "B2", .paise = 700, .filenumber = 2, .processed = stamp(day)});
    // Never written: a rejected credit, and credits of the day before and
    // of the next midnight.
    stage({.referenceNo = "B1-I", .paise = 500, .status = "I", .remarks = "Account Closed"});
    stage({.referenceNo = "OTHER", .paise = 800, .prepared = day.addDays(-1)});
    stage({.referenceNo = "NEXT", .paise = 900, .prepared = day.addDays(1)});
    placeNeighbours();

    const QStringList written = ttum::writeTtumFiles(context(), day, midnight);

    const QStringList names = {"12345678_dazod_0_121220260000.txt", "12345678_dazod_1_121220260000.txt",
                               "12345678_dazod_2_121220260000.txt"};
    ASSERT_EQ(written.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(written[i], env.path(names[i]));
    expectMatchesGolden(written[0], "ttum_batch_0.txt");
    expectMatchesGolden(written[1], "ttum_batch_1.txt");
    expectMatchesGolden(written[2], "ttum_debit_only.txt");
    for (const QString& file : written)
        readTtumFile(file);

    QStringList expectedMessages;
    for (const QString& name : names)
        expectedMessages << "TTUM File is created in " + QDir::toNativeSeparators(env.path(name));
    EXPECT_EQ(prompter().texts(), expectedMessages);
    EXPECT_EQ(prompter().messages()[0].title, "Info Data");

    // The earlier run's files are gone; files of other kinds and offices stay.
    QStringList expectedFolder = names + neighbours();
    expectedFolder.sort();
    QStringList folder = folderFiles();
    folder.removeAll("pcode.sqlite");
    EXPECT_EQ(folder, expectedFolder);
    // The writer changes no row.
    EXPECT_EQ(db().scalar(Sql("SELECT count(*) FROM dedaridiz.FinacleTrantemp WHERE Status = 'E'")).toInt(), 6);
}

// More batches than there are parts to write them: the files still come
// back in batch order, and of two refusals the one of the earlier batch is
// named, whichever part met its refusal first.
TEST_F(TtumGenerateTest, ManyBatchesComeBackInTheirOrderAndTheEarliestRefusalIsNamed)
{
    constexpr int batches = 12;
    QStringList names;
    for (int batch = 1; batch <= batches; ++batch) {
        stage({.referenceNo = QStringLiteral("R%1").arg(batch), .paise = 100 * batch, .filenumber = batch});
        names << env.path(QStringLiteral("12345678_dazod_%1_121220260000.txt").arg(batch));
    }

    const QStringList written = ttum::writeTtumFiles(context(), day, midnight);

    EXPECT_EQ(written, names);
    for (int batch = 1; batch <= batches; ++batch)
        EXPECT_EQ(readTtumFile(names[batch - 1]).debit.amount, QStringLiteral("%1.00").arg(batch)) << batch;

    const QByteArray before = contentOf(names.last());
    // The later batch's refusal is staged first, and its batch is smaller.
    stage({.referenceNo = "MINUS11", .paise = -1, .filenumber = 11});
    for (int i = 0; i < 200; ++i)
        stage({.referenceNo = QStringLiteral("MORE%1").arg(i), .filenumber = 10});
    stage({.referenceNo = "MINUS10", .paise = -1, .filenumber = 10});
    prompter().clear();

    EXPECT_TRUE(ttum::writeTtumFiles(context(), day, QDateTime(day, QTime(1, 0))).isEmpty());
    ASSERT_EQ(prompter().texts().size(), 1);
    EXPECT_TRUE(prompter().texts()[0].contains("reference number MINUS10")) << prompter().texts()[0].toStdString();
    EXPECT_EQ(ttumFilesInFolder().size(), batches);
    EXPECT_EQ(contentOf(names.last()), before);
}

// "account|amount" of each credit of the day's batch, in the file's order.
QStringList stagedCreditsOf(SqlConnection& db, int batch)
{
    QStringList out;
    for (const Row& r : db.rows(Sql("SELECT FinacleNumber, Amount FROM dedaridiz.FinacleTrantemp WHERE filenumber = ?"
                                    " AND Status = 'E' ORDER BY Sol_ID, FinacleNumber, ReferenceNo",
                                    {batch})))
        out << r.value(0).toString() + '|' + Money::fromPaise(r.value(1).toLongLong()).fixed2();
    return out;
}

QStringList creditsInFile(const QString& path)
{
    QStringList out;
    for (const TtumLine& line : readTtumFile(path).credits)
        out << line.account + '|' + line.amount;
    return out;
}

// A day of 5,001 credits is numbered into a batch of 5,000 and one of one:
// each file, written a share at a time, holds each of its credits once,
// read back line by line.
TEST_F(TtumGenerateTest, FiveThousandAndOneCreditsAreTwoFilesHoldingEachCreditOnce)
{
    {
        Transaction staging(db());
        for (int i = 0; i < transfer::creditsPerFile + 1; ++i)
            stage({.referenceNo = QStringLiteral("R%1").arg(i, 5, 10, QLatin1Char('0')),
                   .finacleNumber = QStringLiteral("3%1").arg((i * 7919) % 100000, 9, 10, QLatin1Char('0')),
                   .solId = i % 3 ? "12345678" : "12345679", .paise = 100 + i, .filenumber = QVariant()});
        staging.commit();
    }
    {
        Transaction numbering(db());
        EXPECT_EQ(transfer::numberBatches(db(), transfer::StagingDay(day)), 2);
        numbering.commit();
    }

    const QStringList written = ttum::writeTtumFiles(context(), day, midnight);

    ASSERT_EQ(written.size(), 2);
    for (int batch = 1; batch <= 2; ++batch) {
        const QStringList staged = stagedCreditsOf(db(), batch);
        EXPECT_EQ(staged.size(), batch == 1 ? transfer::creditsPerFile : 1);
        EXPECT_EQ(creditsInFile(written[batch - 1]), staged) << batch;
    }
}

// One batch more than the parts the day is read in, and one row more: each
// batch has its file, and the row that refuses the run is found wherever
// it stands.
TEST_F(TtumGenerateTest, EveryRowAndBatchIsReadWhicheverPartItFallsIn)
{
    const int rows = parallelReadParts() + 1;
    const auto stageDay = [&](int trigger, const std::function<void(Staged&)>& change) {
        db().execute(Sql("DELETE FROM dedaridiz.FinacleTrantemp"));
        db().execute(Sql("DELETE FROM dedaridiz.FinacleTransactions"));
        for (int i = 0; i < rows; ++i) {
            Staged s{.referenceNo = QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0')),
                     .finacleNumber = QStringLiteral("20000000%1").arg(i, 2, 10, QLatin1Char('0')),
                     .paise = 100 + i, .filenumber = i + 1};
            if (i == trigger)
                change(s);
            stage(s);
        }
    };
    stageDay(-1, nullptr);
    const QStringList written = ttum::writeTtumFiles(context(), day, midnight);
    ASSERT_EQ(written.size(), rows);
    for (int batch = 1; batch <= rows; ++batch)
        EXPECT_EQ(creditsInFile(written[batch - 1]), stagedCreditsOf(db(), batch)) << batch;

    struct Case {
        const char* what;
        std::function<void(Staged&)> change;
        QString said; // the trigger's reference after it, when it ends in "R"
    };
    const Case cases[] = {
        {"a credit without batch number", [](Staged& s) { s.filenumber = QVariant(); },
         "First use Update A/c Status Option and then retry "},
        {"a credit already posted",
         [&](Staged& s) {
             Staged posted = s;
             posted.status = "P";
             posted.processed = stamp(day);
             stage(posted, "FinacleTransactions");
         },
         "Duplicate transactions exists while Generation of TTUM File. Send email to Tarnel, Vossel, Brenmoor "
         "screenshot of the error and with dedaridiz datababse in zip format for solution "},
        {"a credit below zero", [](Staged& s) { s.paise = -1; }, "reference number R"},
    };
    for (const Case& c : cases) {
        for (int trigger = 0; trigger < rows; ++trigger) {
            SCOPED_TRACE(std::string(c.what) + " at row " + std::to_string(trigger));
            stageDay(trigger, c.change);
            prompter().clear();
            EXPECT_TRUE(ttum::writeTtumFiles(context(), day, QDateTime(day, QTime(1, 0))).isEmpty());
            ASSERT_EQ(prompter().texts().size(), 1);
            const QString said = c.said.endsWith('R') ? c.said + QStringLiteral("%1").arg(trigger, 2, 10, QLatin1Char('0'))
                                                        : c.said;
            EXPECT_TRUE(prompter().texts()[0].contains(said)) << prompter().texts()[0].toStdString();
        }
    }
}

// A batch's lines follow the server's order of its NOCASE columns, the
// order numbering gave them: ASCII letters folded and nothing else, other
// characters by their UTF-8 bytes, the shorter of two texts first where one
// begins the other, a null before every text. The amount tells each line.
TEST_F(TtumGenerateTest, ABatchsLinesFollowTheServersOrderOfItsColumns)
{
    struct Row {
        const char* reference;
        QString finacleNumber;
        qint64 paise;
        const char* solId = "12345678";
    };
    // Accounts the file cannot hold (a nul, characters outside its code
    // page) refuse the run; their order is the comparison's own test.
    const Row scrambled[] = {
        {"E-ACUTE", QString::fromUtf8("\u00e9"), 6},    // folded by Qt, not by the server
        {"RB", "C1", 9},                                // binary order would put RB before Ra
        {"PREFIXED", "B1000", 4},
        {"NULL", "n/a", 1},
        {"Ra", "C1", 10},
        {"PREFIX", "B100", 3},
        {"OTHER-SOL", "z", 11, "12345670"},
        {"E-ACUTE-CAP", QString::fromUtf8("\u00c9"), 5},
        {"LOWER", "a300", 2},                           // binary order would put B100 first
    };
    for (const Row& r : scrambled)
        stage({.referenceNo = r.reference, .finacleNumber = r.finacleNumber, .solId = r.solId, .paise = r.paise});
    db().execute(Sql("UPDATE dedaridiz.FinacleTrantemp SET FinacleNumber = NULL WHERE ReferenceNo = 'NULL'"));

    const QStringList written = ttum::writeTtumFiles(context(), day, midnight);

    ASSERT_EQ(written.size(), 1);
    // Read by position: the test reader holds lines to an order of the
    // printed characters, which those printed as '?' do not keep.
    std::vector<qint64> order;
    for (const QByteArray& line : contentOf(written[0]).split('\n'))
        if (line.size() > 45 && line.at(27) == 'C')
            order.push_back(qRound64(line.mid(28, 17).trimmed().toDouble() * 100));
    EXPECT_EQ(order, (std::vector<qint64>{11, 1, 2, 3, 4, 10, 9, 5, 6}));
}

TEST_F(TtumGenerateTest, RunningTwiceOverwritesTheSameNames)
{
    stage({.referenceNo = "R1"});
    ttum::writeTtumFiles(context(), day, midnight);
    db().execute(Sql("UPDATE dedaridiz.FinacleTrantemp SET Amount = 4200"));
    const QStringList written = ttum::writeTtumFiles(context(), day, midnight);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(readTtumFile(written[0]).debit.amount, "42.00");
    EXPECT_EQ(ttumFilesInFolder(), QStringList{"12345678_dazod_1_121220260000.txt"});
}

TEST_F(TtumGenerateTest, RefusalsTouchNoFile)
{
    struct Case {
        const char* what;
        std::function<void(TtumGenerateTest&)> arrange;
        QString message;
    };
    const Case cases[] = {
        {"a staged reference already posted",
         [](TtumGenerateTest& t) {
             t.stage({.referenceNo = "POSTED", .filenumber = 3, .prepared = day.addDays(-5)});
             t.stage({.referenceNo = "POSTED", .status = "P", .prepared = day.addDays(-5), .processed = stamp(day)},
                     "FinacleTransactions");
         },
         "Duplicate transactions exists while Generation of TTUM File. Send email to Tarnel, Vossel, Brenmoor "
         "screenshot of the error and with dedaridiz datababse in zip format for solution "},
        {"a credit of the day without batch number",
         [](TtumGenerateTest& t) { t.stage({.referenceNo = "UNNUMBERED", .filenumber = QVariant()}); },
         "First use Update A/c Status Option and then retry "},
        {"no SOL ID for the head office",
         [](TtumGenerateTest& t) { t.db().execute(Sql("UPDATE dedaridiz.Poinfo SET Sol_id = NULL WHERE Pocode = 'HO1'")); },
         "First Map HO using Mapping Finacle Office and then retry "},
        {"no head office",
         [](TtumGenerateTest& t) { t.db().execute(Sql("UPDATE dedaridiz.Poinfo SET POCategory = 'S'")); },
         "First Map HO using Mapping Finacle Office and then retry "},
        {"a SOL ID that is not eight digits",
         [](TtumGenerateTest& t) {
             t.db().execute(Sql("UPDATE dedaridiz.Poinfo SET Sol_id = '1234567' WHERE Pocode = 'HO1'"));
         },
         "First Map HO using Mapping Finacle Office and then retry "},
    };
    for (const Case& c : cases) {
        TtumGenerateTest& t = *this;
        db().execute(Sql("DELETE FROM dedaridiz.FinacleTrantemp"));
        db().execute(Sql("DELETE FROM dedaridiz.FinacleTransactions"));
        db().execute(Sql("UPDATE dedaridiz.Poinfo SET Sol_id = '12345678', POCategory = 'H' WHERE Pocode = 'HO1'"));
        stage({.referenceNo = "R1"});
        c.arrange(t);
        touch(env.path("12345678_dazod_1_111220260000.txt"), "kept");
        prompter().clear();

        EXPECT_TRUE(ttum::writeTtumFiles(context(), day, midnight).isEmpty()) << c.what;
        EXPECT_EQ(prompter().texts(), QStringList{c.message}) << c.what;
        EXPECT_EQ(ttumFilesInFolder(), QStringList{"12345678_dazod_1_111220260000.txt"}) << c.what;
        EXPECT_EQ(contentOf(env.path("12345678_dazod_1_111220260000.txt")), "kept") << c.what;
    }
}

// Another copy is making the files: this one waits a few seconds for it,
// then says the database is in use, and leaves the folder as it was.
TEST_F(TtumGenerateTest, ACopyThatMeetsAnothersRunSaysTheDatabaseIsInUseAndChangesNothing)
{
    stage({.referenceNo = "R1"});
    touch(env.path("12345678_dazod_1_111220260000.txt"), "kept");
    test::SecondCopy other(env);
    WriteLock othersRun(other.context().connection());
    try {
        ttum::writeTtumFiles(context(), day, midnight);
        ADD_FAILURE() << "the files were written";
    } catch (const DatabaseInUse& e) {
        EXPECT_TRUE(e.description().contains("in use by another program")) << e.description().toStdString();
    }
    EXPECT_TRUE(prompter().texts().isEmpty());
    EXPECT_EQ(ttumFilesInFolder(), QStringList{"12345678_dazod_1_111220260000.txt"});
    EXPECT_EQ(contentOf(env.path("12345678_dazod_1_111220260000.txt")), "kept");
}

TEST_F(TtumGenerateTest, AnAmountTooWideRefusesTheWholeRunNamingItsReference)
{
    stage({.referenceNo = "FINE", .filenumber = 1});
    stage({.referenceNo = "HUGE", .paise = 10000000000000000, .filenumber = 2});
    touch(env.path("12345678_dazod_1_111220260000.txt"), "kept");

    EXPECT_TRUE(ttum::writeTtumFiles(context(), day, midnight).isEmpty());
    ASSERT_EQ(prompter().messages().size(), 1u);
    EXPECT_TRUE(prompter().texts()[0].contains("HUGE")) << prompter().texts()[0].toStdString();
    EXPECT_EQ(ttumFilesInFolder(), QStringList{"12345678_dazod_1_111220260000.txt"});
}

// A staged account holding a line break would make two lines of one
// credit in the upload: the whole run is refused naming the credit, and
// the earlier set stays.
TEST_F(TtumGenerateTest, AnAccountWithALineBreakRefusesTheWholeRunNamingItsReference)
{
    stage({.referenceNo = "FINE", .filenumber = 1});
    stage({.referenceNo = "BROKEN", .finacleNumber = QStringLiteral("12345\r\n678"), .filenumber = 2});
    touch(env.path("12345678_dazod_1_111220260000.txt"), "kept");

    EXPECT_TRUE(ttum::writeTtumFiles(context(), day, midnight).isEmpty());
    ASSERT_EQ(prompter().messages().size(), 1u);
    EXPECT_EQ(prompter().texts()[0],
              "The TTUM line of reference number BROKEN cannot be written: The value \"12345<CR><LF>678\" of field account "
              "holds a carriage return (CR) at position 6, which the file cannot hold. No TTUM file is written.");
    EXPECT_EQ(ttumFilesInFolder(), QStringList{"12345678_dazod_1_111220260000.txt"});
    EXPECT_EQ(contentOf(env.path("12345678_dazod_1_111220260000.txt")), "kept");
}

// Every credit of batch 2 fits its field; their sum passes 64 bits, and a
// sum that wrapped round would have given the batch a debit of 1.00. The
// whole run is refused naming the batch, and the earlier set stays.
TEST_F(TtumGenerateTest, ABatchWhoseSumPassesSixtyFourBitsRefusesTheWholeRunNamingTheBatch)
{
    stage({.referenceNo = "FINE", .filenumber = 1});
    {
        Transaction staging(db());
        for (int i = 0; i < 1844; ++i)
            stage({.referenceNo = QStringLiteral("WIDE%1").arg(i, 4, 10, QLatin1Char('0')),
                   .paise = 9999999999999999, .filenumber = 2});
        // 2^64 + 100 paise in all.
        stage({.referenceNo = "WIDELAST", .paise = 6744073709553560, .filenumber = 2});
        staging.commit();
    }
    touch(env.path("12345678_dazod_1_111220260000.txt"), "kept");

    EXPECT_TRUE(ttum::writeTtumFiles(context(), day, midnight).isEmpty());
    ASSERT_EQ(prompter().texts().size(), 1) << prompter().texts().join('\n').toStdString();
    EXPECT_EQ(prompter().messages()[0].title, "Info Data");
    EXPECT_TRUE(prompter().texts()[0].contains("the debit of batch 2")) << prompter().texts()[0].toStdString();
    EXPECT_EQ(ttumFilesInFolder(), QStringList{"12345678_dazod_1_111220260000.txt"});
    EXPECT_EQ(contentOf(env.path("12345678_dazod_1_111220260000.txt")), "kept");
}

TEST_F(TtumGenerateTest, ANegativeAmountRefusesTheWholeRunNamingItsReference)
{
    stage({.referenceNo = "FINE", .paise = 100000, .filenumber = 1});
    stage({.referenceNo = "MINUS", .paise = -5000, .filenumber = 1});
    touch(env.path("12345678_dazod_1_111220260000.txt"), "kept");

    EXPECT_TRUE(ttum::writeTtumFiles(context(), day, midnight).isEmpty());
    ASSERT_EQ(prompter().messages().size(), 1u);
    EXPECT_EQ(prompter().messages()[0].title, "Info Data");
    EXPECT_TRUE(prompter().texts()[0].contains("reference number MINUS")) << prompter().texts()[0].toStdString();
    EXPECT_EQ(ttumFilesInFolder(), QStringList{"12345678_dazod_1_111220260000.txt"});
    EXPECT_EQ(contentOf(env.path("12345678_dazod_1_111220260000.txt")), "kept");
}

// A stored amount that is no whole number of paise is never cut to one in
// a file: the run fails and the earlier set stays.
TEST_F(TtumGenerateTest, AStoredAmountThatIsNoAmountWritesNoFile)
{
    stage({.referenceNo = "FINE", .filenumber = 1});
    stage({.referenceNo = "HALF", .filenumber = 1});
    db().execute(Sql("UPDATE dedaridiz.FinacleTrantemp SET Amount = 10000.5 WHERE ReferenceNo = 'HALF'"));
    touch(env.path("12345678_dazod_1_111220260000.txt"), "kept");

    try {
        ttum::writeTtumFiles(context(), day, midnight);
        ADD_FAILURE() << "the files were written";
    } catch (const Error& e) {
        EXPECT_EQ(e.description(), "\"10000.5\" is not a stored amount.");
    }
    EXPECT_EQ(ttumFilesInFolder(), QStringList{"12345678_dazod_1_111220260000.txt"});
    EXPECT_EQ(contentOf(env.path("12345678_dazod_1_111220260000.txt")), "kept");
}

// The day's sum is too wide for a debit, each batch's is not: the files
// are written, each batch's debit its own sum.
TEST_F(TtumGenerateTest, BatchesWhoseSumsFitAreWrittenThoughTheDaysSumWouldNot)
{
    stage({.referenceNo = "FIRST", .paise = 6000000000000000, .filenumber = 1});
    stage({.referenceNo = "SECOND", .paise = 6000000000000000, .filenumber = 2});

    const QStringList written = ttum::writeTtumFiles(context(), day, midnight);

    ASSERT_EQ(written.size(), 2);
    for (const QString& file : written)
        EXPECT_EQ(readTtumFile(file).debit.amount, "60000000000000.00") << file.toStdString();
}

TEST_F(TtumGenerateTest, NoBatchLeftRemovesTheEarlierFilesAndSaysSo)
{
    stage({.referenceNo = "R1", .status = "I", .remarks = "Silent AC"});
    touch(env.path("12345678_dazod_1_111220260000.txt"));

    EXPECT_TRUE(ttum::writeTtumFiles(context(), day, midnight).isEmpty());
    EXPECT_EQ(prompter().texts(), QStringList{"No Data exists for generation of TTUM File "});
    EXPECT_TRUE(ttumFilesInFolder().isEmpty());
}

TEST_F(TtumGenerateTest, DaysOfferedAreThoseWithCreditsToSend)
{
    stage({.referenceNo = "A", .prepared = QDate(2026, 12, 12)});
    stage({.referenceNo = "B", .prepared = QDate(2026, 12, 10)});
    stage({.referenceNo = "C", .prepared = QDate(2026, 12, 10)});
    stage({.referenceNo = "D", .status = "I", .prepared = QDate(2026, 12, 11)});
    EXPECT_EQ(ttum::extractionDays(context()), (std::vector<QDate>{QDate(2026, 12, 10), QDate(2026, 12, 12)}));
}

} // namespace
} // namespace corvalis::test
