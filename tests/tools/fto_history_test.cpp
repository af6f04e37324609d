/*
 * Tests for the seed writers that fill a scratch server with FTO history, credit history, account
 * mappings, ledger postings, account registers and history serials. Each fixture instance builds a
 * fresh server in its own temporary folder, with the money-order and tool tables created before
 * any test writes. Each test writes one history and then checks row counts and single values,
 * which follow from the history's numbers. The seal test recomputes each row's seal with the same
 * salt the writer was given.
 */
#include "platform/errors.h"
#include "seed/fto_history.h"
#include "seed/ledger_history.h"
#include "seed/server_builder.h"
#include "support/count_cases.h"
#include "support/seal_check.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace corvalis {
namespace {

namespace sealcheck = test::sealcheck;

// Given to every write and to every seal check, so a recomputed seal matches only if both use this
// same value.
const QString salt = QStringLiteral("HISTORY#SALT");

// FTOs 7..12 with three payments each, received from 5 March 2026 over four
// days: 7 and 8 archived, 7..10 closed, 11 and 12 waiting.
seed::FtoHistory smallHistory()
{
    // Six FTOs of three payments each give 18 payment rows, the count the first test expects.
    seed::FtoHistory h;
    h.first = 7;
    h.ftos = 6;
    h.paymentsPerFto = 3;
    h.openFtos = 2;
    h.archivedFtos = 2;
    h.transmitted = true;
    // The payment at index 2 of each closed FTO is refused: FTOs 9 and 10 give the two live 'I'
    // rows ending "_2", and FTOs 7 to 10 give the four 'Invalid AC Number' credits.
    h.rejectedPayment = 2;
    h.firstDay = QDate(2026, 3, 5);
    h.days = 4;
    h.closedAfterDays = 2;
    h.ftoNumber = [](int i) { return QStringLiteral("HIST_FTO_%1").arg(i); };
    h.reference = [](int i, int j) { return QStringLiteral("R%1_%2").arg(i).arg(j); };
    // Even FTOs are PFMS ones: 10 and 12 stay live with DrName set, and 8 is in the archive.
    h.pfms = [](int i) { return i % 2 == 0; };
    h.offices = {QStringLiteral("SO1"), QStringLiteral("SO2")};
    h.junkEvery = 3;
    // With payment n = (i - 7) * 3 + j, R8_1 is n = 4 and R12_1 is n = 16, the two re-generated
    // payments the tests look for.
    h.regeneratedEvery = 4;
    h.doublePaidEvery = 5;
    h.creditFiles = 2;
    // Only FTO 10's seal is broken, so one of the two live closed FTOs (9 and 10) still checks
    // fresh.
    h.brokenFtoSeals = {10};
    // Breaks a seal among FTO 9's payments; the seal test finds R9_2 as the one stale payment.
    h.brokenPaymentSeals = {9};
    return h;
}

class FtoHistoryTest : public ::testing::Test {
protected:
    // The tables must exist before any writer runs; each test gets its own folder, so nothing is
    // shared between tests.
    FtoHistoryTest() : builder(dir.path(), QStringLiteral("HIST"), QStringLiteral("Hist#1"), HashCost::Minimum)
    {
        builder.createMoneyOrderTables(true);
        builder.createToolTables();
    }
    SqlConnection& db() { return builder.connection(); }
    // Most checks here count rows, so this reads the single scalar as a 64-bit number.
    qint64 count(const QString& sql, const QVariantList& binds = {})
    {
        return db().scalar(Sql(sql, binds)).toLongLong();
    }
    QVariant value(const QString& sql, const QVariantList& binds = {}) { return db().scalar(Sql(sql, binds)); }

    QTemporaryDir dir;
    seed::ServerBuilder builder;
};

TEST_F(FtoHistoryTest, WritesEachFtoInItsStateAndTable)
{
    // The returned counts let the test check totals without querying every table.
    const seed::HistoryCount written = seed::writeFtoHistory(db(), smallHistory(), salt);
    EXPECT_EQ(written.ftos, 6);
    EXPECT_EQ(written.payments, 18);
    EXPECT_EQ(written.credits, 11); // FTO 10's first payment, paid twice, has FTO 9's credit
    // FTOs 7 and 8 (six payments) go to the archive, 9 and 10 stay closed in the live tables, and
    // 11 and 12 stay open with their processing columns unset. The 11 credits split into 7
    // processed and 4 refused, and open FTO 11 gets none.
    test::expectCounts(db(), {
        {"SELECT count(*) FROM dedaridiz.FilesReceived_archive WHERE Flag = 'P'", 2},
        {"SELECT count(*) FROM dedaridiz.WorkerRecords_archive", 6},
        {"SELECT count(*) FROM dedaridiz.FilesReceived WHERE Flag = 'P' AND MsgSerial2 = MsgSerial", 2},
        {"SELECT count(*) FROM dedaridiz.FilesReceived WHERE Flag IS NULL AND DateUpd IS NULL AND MsgSerial2 IS NULL"
         " AND cntrname IS NULL",
         2},
        {"SELECT count(*) FROM dedaridiz.WorkerRecords WHERE Flag = 'P'", 4},
        {"SELECT count(*) FROM dedaridiz.WorkerRecords WHERE Flag = 'I' AND ReferenceNo LIKE '%\\_2' ESCAPE '\\'", 2},
        {"SELECT count(*) FROM dedaridiz.WorkerRecords WHERE Flag IS NULL AND ProcessDate IS NULL"
         " AND UpdateChk IS NULL AND Formno IS NULL",
         6},
        {"SELECT count(*) FROM dedaridiz.FilesReceived WHERE DrName IS NOT NULL", 2},         // 10, 12
        {"SELECT count(*) FROM dedaridiz.FilesReceived_archive WHERE DrName IS NOT NULL", 1}, // 8
        {"SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE Status = 'P'", 7},
        {"SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE Status = 'I' AND Remarks = 'Invalid AC Number'", 4},
        {"SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE filenumber NOT IN (1, 2)", 0},
        {"SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE ReferenceNo LIKE 'R11%'", 0},
    });
    // Two payment rows carry R9_0, but its credit exists only once, under FTO 9's serial.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE ReferenceNo = 'R9_0' AND Msgserial = ?",
                    {seed::historySerial(9)}),
              1);
}

TEST_F(FtoHistoryTest, DaysAccountsAndReferencesFollowTheFtoNumber)
{
    seed::writeFtoHistory(db(), smallHistory(), salt);
    // FTO 9, the third of six over four days: received on the second day, closed two days later.
    const QString serial9 = seed::historySerial(9);
    // Tdate and DateUpd are compared as stored text, so their format is part of what is checked.
    EXPECT_EQ(value("SELECT Tdate FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {serial9}).toString(),
              QStringLiteral("2026-03-06 10:00:00"));
    EXPECT_EQ(value("SELECT DateUpd FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {serial9}).toString(),
              QStringLiteral("2026-03-08 00:00:00"));
    EXPECT_EQ(value("SELECT AmountRecd FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {serial9}).toLongLong(),
              30003);
    // Payment n = (i - first) * 3 + j at the offices in turn; junk, re-generated
    // and twice-paid payments where their period falls.
    struct Case {
        const char* reference;
        const char* column;
        const char* expected;
    };
    // Traced with n = (i - 7) * 3 + j: R9_1 is n = 7, which gives account 0000000007 and office
    // SO2 because odd n takes the second office; R9_2 is n = 8, office SO1; R12_0 is n = 15, a
    // multiple of three, so it is junk.
    const Case cases[] = {
        {"R9_1", "WorkerAccount", "0000000007"},
        {"R9_1", "pocode", "SO2"},
        {"R9_2", "pocode", "SO1"},
        {"R12_0", "WorkerAccount", "JUNK12"},
        {"R12_1", "OldFTONumber", "OLD12"},
        {"R12_1", "OldReferenceNo", "OR12"},
        {"R9_1", "ProcessDate", "2026-03-08 00:00:00"},
    };
    // Column names cannot be bound, so each one is spliced into the query text, and only the
    // reference is bound.
    for (const Case& c : cases)
        EXPECT_EQ(value(QStringLiteral("SELECT %1 FROM dedaridiz.WorkerRecords WHERE ReferenceNo = ?")
                            .arg(QLatin1String(c.column)),
                        {QString::fromLatin1(c.reference)})
                      .toString(),
                  QString::fromLatin1(c.expected))
            << c.reference << " " << c.column;
    // R11_1 is n = 13, not a multiple of four, so it has no old FTO number.
    EXPECT_TRUE(value("SELECT OldFTONumber FROM dedaridiz.WorkerRecords WHERE ReferenceNo = 'R11_1'").isNull());
    // FTO 10's first payment carries FTO 9's reference: paid twice.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE ReferenceNo = 'R9_0'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE ReferenceNo = 'R10_0'"), 0);
    // FTO 8's second payment is re-generated too, in the archive.
    EXPECT_EQ(value("SELECT OldFTONumber FROM dedaridiz.WorkerRecords_archive WHERE ReferenceNo = 'R8_1'").toString(),
              QStringLiteral("OLD8"));
}

TEST_F(FtoHistoryTest, EverySealMatchesARecomputationButTheBrokenOnes)
{
    seed::writeFtoHistory(db(), smallHistory(), salt);
    // Only closed rows (Flag 'P') carry a seal to check; live that is FTOs 9 and 10.
    const auto live = sealcheck::count(db(), sealcheck::fto(), salt, QStringLiteral("Flag = 'P'"));
    EXPECT_EQ(live.rows, 2);
    EXPECT_EQ(live.fresh, 1);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FilesReceived WHERE cntrname = 'Counter'"), 1);
    const auto archived =
        sealcheck::count(db(), sealcheck::fto(QStringLiteral("FilesReceived_archive")), salt, QStringLiteral("Flag = 'P'"));
    EXPECT_EQ(archived.rows, 2);
    EXPECT_EQ(archived.fresh, 2);
    // The six payments of the live closed FTOs 9 and 10, both processed and refused.
    const auto payments = sealcheck::count(db(), sealcheck::payment(), salt, QStringLiteral("Flag IN ('P', 'I')"));
    EXPECT_EQ(payments.rows, 6);
    EXPECT_EQ(payments.stale(), 1);
    EXPECT_EQ(sealcheck::count(db(), sealcheck::payment(), salt, QStringLiteral("ReferenceNo = 'R9_2'"))
                  .stale(),
              1);
}

TEST_F(FtoHistoryTest, StagesTheCreditsOfFtosExtractedToday)
{
    seed::FtoHistory h;
    h.first = 0;
    h.ftos = 4;
    h.paymentsPerFto = 5;
    h.openFtos = 4;
    h.firstDay = QDate(2026, 12, 1);
    h.extractedOn = QDate(2026, 12, 12);
    h.ftoNumber = [](int i) { return QStringLiteral("Sign_MP1726006_011226FTO_%1_p2w.xml").arg(i, 6, 10, QLatin1Char('0')); };
    h.reference = [](int i, int j) { return QStringLiteral("T%1_%2").arg(i).arg(j); };
    h.offices = {QStringLiteral("SO1")};
    h.stagedPerFile = 8;
    h.stagedSolIds = {QStringLiteral("12340000"), QStringLiteral("12340001")};
    h.stagedRefusedEvery = 7;
    // Four FTOs of five payments each make 20 staged credits.
    EXPECT_EQ(seed::writeFtoHistory(db(), h, salt).staged, 20);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FilesReceived WHERE DateUpd = '2026-12-12 00:00:00'"
                    " AND Flag IS NULL AND UpdChk IS NULL"),
              4);
    // At eight per file, the 20 credits fill files 1 and 2 and leave four for file 3. Counting n
    // from 0, credits 6 and 13 are refused, which leaves 18 'E'.
    test::expectCounts(db(), {
        {"SELECT count(*) FROM dedaridiz.FinacleTrantemp WHERE filenumber = 1", 8},
        {"SELECT count(*) FROM dedaridiz.FinacleTrantemp WHERE filenumber = 3", 4},
        {"SELECT count(*) FROM dedaridiz.FinacleTrantemp WHERE Status = 'I' AND Remarks = 'Account Closed'", 2}, // n = 6, 13
        {"SELECT count(*) FROM dedaridiz.FinacleTrantemp WHERE Status = 'E' AND Remarks IS NULL", 18},
        {"SELECT count(*) FROM dedaridiz.FinacleTrantemp WHERE Sol_ID = '12340001'", 10},
        {"SELECT count(*) FROM dedaridiz.FinacleTrantemp WHERE FTONumber = '1226FTO_000002_p2w.xm'"
         " AND PreparedDate = '2026-12-12 00:00:00'",
         5},
    });
    // T1_1 is n = 1 * 5 + 1 = 6, the first refused credit.
    EXPECT_EQ(value("SELECT Status FROM dedaridiz.FinacleTrantemp WHERE ReferenceNo = 'T1_1'").toString(),
              QStringLiteral("I"));
}

TEST_F(FtoHistoryTest, CreditsWithoutFtosSpreadOverTheirDays)
{
    seed::CreditHistory h;
    // 2000 credits over 30 days is 66 a day with 20 left over.
    h.credits = 2000;
    h.lastDay = QDate(2026, 12, 12);
    h.days = 30;
    h.files = 3;
    h.reference = [](int i) { return QStringLiteral("C%1").arg(i); };
    EXPECT_EQ(seed::writeCreditHistory(db(), h), 2000);
    // The first day, 13 November, is the 30th day counting back from 12 December and holds 67
    // credits. The check on 'I' rows across all 30 days shows the remainders are spread out rather
    // than bunched at one end.
    test::expectCounts(db(), {
        {"SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE Status = 'E' AND ProcessedDate IS NULL", 2},
        {"SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE Status = 'I'", 38},
        {"SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE Status = 'P'", 1960},
        // Credit 1 on the first of the thirty days, 1999 on the last.
        {"SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE ReferenceNo = 'C1'"
         " AND PreparedDate = '2026-11-13 00:00:00' AND ProcessedDate = '2026-11-13 10:00:00' AND filenumber = 2",
         1},
        {"SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE ReferenceNo = 'C1999'"
         " AND PreparedDate = '2026-12-12 00:00:00' AND TransDate = '12/12/2026'",
         1},
        {"SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE PreparedDate < '2026-11-13 00:00:00'", 0},
        {"SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE PreparedDate < '2026-11-14 00:00:00'", 67},
        {"SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE PreparedDate >= '2026-12-13 00:00:00'", 0},
        // The remainders go with every day, not with some days alone.
        {"SELECT count(DISTINCT substr(PreparedDate, 1, 10)) FROM dedaridiz.FinacleTransactions WHERE Status = 'I'", 30},
    });
}

TEST_F(FtoHistoryTest, MapsTheAccountsItKeeps)
{
    seed::AccountMappings m;
    m.accounts = 20;
    // Accounts 9 and 19 are not mapped, so 18 of the 20 are written.
    m.mapped = [](int k) { return k % 10 != 9; };
    m.oldAccount = [](int k) { return QStringLiteral("%1").arg(k, 9, 10, QLatin1Char('0')); };
    m.solId = [](int k) { return QStringLiteral("4000%1").arg(k % 4, 4, 10, QLatin1Char('0')); };
    EXPECT_EQ(seed::writeAccountMappings(db(), m), 18);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.Finaclemaster WHERE Meridal_Account_Number IN ('000000009',"
                    " '000000019')"),
              0);
    // For k = 13 the SOL ID is 4000 followed by 13 % 4 = 1 padded to four digits, and the F_
    // number joins that SOL ID, SB and the old account.
    EXPECT_EQ(value("SELECT F_Meridal_Account_Number || ' ' || Finacle_Account_Number || ' ' || SOL_ID"
                    " FROM dedaridiz.Finaclemaster WHERE Meridal_Account_Number = '000000013'")
                  .toString(),
              QStringLiteral("40000001SB000000013 7000000013 40000001"));
}

TEST_F(FtoHistoryTest, RefusesAHistoryWithoutItsNamesOrDays)
{
    seed::FtoHistory h = smallHistory();
    h.reference = nullptr;
    // A missing reference generator is refused with an Error before anything is written.
    EXPECT_THROW(seed::writeFtoHistory(db(), h, salt), Error);
    h = smallHistory();
    h.stagedPerFile = 10;
    EXPECT_THROW(seed::writeFtoHistory(db(), h, salt), Error);
    // Checked after both refusals: neither left an FTO row behind.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FilesReceived"), 0);
}

TEST_F(FtoHistoryTest, LedgerPostingsAndRegistersFollowTheirNumbers)
{
    builder.createMeridal();
    seed::LedgerHistory ledger;
    ledger.postings = 100;
    ledger.firstDay = QDate(2026, 6, 1);
    ledger.days = 30;
    ledger.pocode = QStringLiteral("1270700");
    // Posting 31 uses account 31 * 11 % 40 = 21 and amount 10000 + 31 % 13 = 10005.
    ledger.account = [](int i) { return seed::historyAccount(i * 11 % 40); };
    ledger.amount = [](int i) { return qint64(10000 + i % 13); };
    ledger.transtype = [](int i) { return i % 10 < 5 ? QStringLiteral("DP") : QStringLiteral("WD"); };
    EXPECT_EQ(seed::writeLedgerHistory(db(), QStringLiteral("post.ledger"), ledger), 100);
    // The checked days fit posting i falling on day i * 30 / 100: posting 31 gives 9.3, the tenth
    // day (10 June), and postings 97 to 99 fall on 30 June.
    test::expectCounts(db(), {
        {"SELECT count(*) FROM post.ledger WHERE pocode = '1270700' AND remarks = 'DAZOD wages'", 100},
        {"SELECT count(*) FROM post.ledger WHERE transtype = 'DP'", 50},
        // Posting 31 on 10 June, the tenth of the thirty days.
        {"SELECT count(*) FROM post.ledger WHERE lotdate = '2026-06-10 00:00:00' AND acctno = '0000000021'"
         " AND Amount = 10005",
         1},
        {"SELECT count(*) FROM post.ledger WHERE lotdate >= '2026-07-01 00:00:00'", 0},
        {"SELECT count(*) FROM post.ledger WHERE lotdate = '2026-06-30 00:00:00'", 3},
    });

    seed::AccountRegisters registers;
    registers.accounts = 30;
    registers.account = [](int k) { return seed::historyAccount(k); };
    // Accounts 7, 17 and 27 have no depositor, so the index register keeps 27 of 30.
    registers.hasDepositor = [](int k) { return k % 10 != 7; };
    registers.boAccounts = 12;
    registers.branch = [](int k) { return QStringLiteral("BO %1").arg(k / 5); };
    registers.scheme = [](int k) { return k < 10 ? QStringLiteral("SB") : QStringLiteral("RD"); };
    seed::writeAccountRegisters(db(), registers);
    EXPECT_EQ(count("SELECT count(*) FROM post.indexreg"), 27);
    EXPECT_EQ(count("SELECT count(*) FROM post.indexreg WHERE acctno = '0000000017'"), 0);
    EXPECT_EQ(value("SELECT name1 FROM post.indexreg WHERE acctno = '0000000016'").toString(),
              QStringLiteral("Depositor 16"));
    EXPECT_EQ(count("SELECT count(*) FROM post.bo_details"), 12);
    // With twelve BO accounts numbered 0 to 11, only 10 and 11 fall in RD. Account 11's branch is
    // BO 11 / 5 = BO 2.
    EXPECT_EQ(count("SELECT count(*) FROM post.bo_details WHERE scheme = 'RD'"), 2);
    EXPECT_EQ(value("SELECT branch_name FROM post.bo_details WHERE acctno = '0000000011'").toString(),
              QStringLiteral("BO 2"));
}

TEST(HistorySerial, IsAnUpperCaseGuidScatteredInItsHeadWithTheNumberInItsTail)
{
    // Upper-case version-4 UUID form: a 4 opening the third group and 8, 9, A or B opening the
    // fourth.
    const QRegularExpression guid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    QSet<QString> heads;
    for (int i = 1; i <= 1000; ++i) {
        const QString serial = seed::historySerial(i);
        EXPECT_TRUE(guid.match(serial).hasMatch()) << serial.toStdString();
        heads.insert(serial.left(2));
    }
    // Neighbours begin anywhere: a thousand serials use nearly every first byte.
    EXPECT_GE(heads.size(), 200);
    // 123456 is 1E240 in hexadecimal, zero-padded to the twelve digits of the last group.
    EXPECT_EQ(seed::historySerial(123456).right(12), QStringLiteral("00000001E240"));
    EXPECT_EQ(seed::historySerial(1).left(8), QStringLiteral("9E3779B1"));
}

} // namespace
} // namespace corvalis
