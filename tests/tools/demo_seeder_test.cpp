/*
 * Runs the demo seeder, seed::seedHeadOffice, on a fresh program-folder fixture and checks the
 * head-office data it writes through plain SQL over the attached schemas. The tests cover FTO
 * headers in each state and their backup tray, payments that agree with their headers, and seals
 * that agree with a recomputation. They also cover closed and historic credits, credits staged by
 * the extraction, the environment and login lists, the office ledgers and the mapping workbook.
 * The repair-case table holds queries that count what start-up or extraction would change: a
 * default seed must give zero for each, and the repair options at least one. Further tests check
 * that one seed gives the same data, that bad options are refused, and that the local office list
 * is filled once.
 */
#include "app/password_transform.h"
#include "db/states.h"
#include "platform/errors.h"
#include "platform/local_store.h"
#include "platform/xls_reader.h"
#include "seed/demo_seeder.h"
#include "support/fixtures.h"
#include "support/seal_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace corvalis {
namespace {

using seed::SeedOptions;
using seed::SeedSummary;
namespace seedstate = seed::seedstate;

// The seed day of smallOptions() in the stored timestamp form; comparisons such as DateUpd < today
// are text comparisons, which work because this form sorts in time order.
const QString today = QStringLiteral("2026-12-12 00:00:00");
// The salts' values, written out here apart from the settings that hold them.
const QString sealSalt = QStringLiteral("QM48TRAVL@BKZWD");
// Passed with sc::record() for the UpdateChk seals of rejected payments, while sealSalt serves the
// FTO and payment seals.
const QString recordSalt = QStringLiteral("HOLVDRKEN@PZQ");

// Small but complete: 4 sub offices plus the head office give the 5 Poinfo rows, and 400 payments
// over 16 FTOs make 25 an FTO.
SeedOptions smallOptions()
{
    SeedOptions o;
    o.date = QDate(2026, 12, 12);
    o.offices = 4;
    o.ftos = 16;
    o.payments = 400;
    o.seed = 7;
    return o;
}

class SeederTest : public ::testing::Test {
protected:
    // With no workbook named, the seeder writes it to mapping.xls in the fixture's folder.
    SeedSummary seedWith(SeedOptions options)
    {
        if (options.workbook.isEmpty())
            options.workbook = fx.path(QStringLiteral("mapping.xls"));
        return seed::seedHeadOffice(fx.server(), options);
    }
    SqlConnection& db() { return fx.server().connection(); }
    qint64 count(const QString& sql, const QVariantList& binds = {}) { return db().scalar(Sql(sql, binds)).toLongLong(); }
    // A state the seeder made none of is absent from the map and counts 0.
    int stateCount(const SeedSummary& s, const QString& state)
    {
        const auto it = s.ftosByState.find(state);
        return it == s.ftosByState.end() ? 0 : it->second;
    }

    test::ProgramFolderFixture fx;
};

TEST_F(SeederTest, EveryFtoStateIsPresentAsTheToolsPredicatesSeeIt)
{
    const SeedSummary s = seedWith(smallOptions());
    // Each of these states must occur at least once with the small options; partly processed FTOs
    // appear only when withPartlyProcessed asks for them.
    for (const QString& state : {seedstate::pending, seedstate::inBackupTray, seedstate::extracted,
                                 seedstate::processed, seedstate::transmitted})
        EXPECT_GE(stateCount(s, state), 1) << state.toStdString();
    EXPECT_EQ(stateCount(s, seedstate::partlyProcessed), 0);

    const auto ftosWhere = [&](const QString& predicate) {
        return count(QStringLiteral("SELECT count(*) FROM dedaridiz.FilesReceived f WHERE ") + predicate);
    };
    // The seeder's own tally must agree with the predicates the tool uses for each state.
    EXPECT_EQ(ftosWhere(states::ftoPending(QStringLiteral("f"))), stateCount(s, seedstate::pending));
    // Extracted: dated by the extraction, neither sealed, flagged nor transmitted.
    EXPECT_EQ(ftosWhere(QStringLiteral("f.DateUpd = '") + today
                        + "' AND f.UpdChk IS NULL AND f.Flag IS NULL AND f.MsgSerial2 IS NULL"),
              stateCount(s, seedstate::extracted));
    EXPECT_EQ(ftosWhere(QStringLiteral("f.Flag = 'P' AND f.UpdChk IS NOT NULL AND f.MsgSerial2 IS NULL AND f.DateUpd < '")
                        + today + "'"),
              stateCount(s, seedstate::processed));
    EXPECT_EQ(ftosWhere(states::ftoTransmitted(QStringLiteral("f")) + QStringLiteral(" AND f.Flag = 'P' AND f.UpdChk IS NOT NULL")),
              stateCount(s, seedstate::transmitted));
    // "1" counts every header in FilesReceived; backup-tray FTOs are in FilesReceivedback instead,
    // hence the subtraction.
    EXPECT_EQ(ftosWhere(QStringLiteral("1")), s.ftos() - stateCount(s, seedstate::inBackupTray));
    EXPECT_EQ(s.ftos(), 16);
    EXPECT_EQ(s.payments, 400);

    // The backup tray: header and payments there and nowhere else, all open.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FilesReceivedback"), stateCount(s, seedstate::inBackupTray));
    // No backup serial may also appear among the live headers or payments.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FilesReceivedback b WHERE EXISTS (SELECT 1 FROM dedaridiz.FilesReceived f"
                    " WHERE f.MsgSerial = b.MsgSerial) OR EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w"
                    " WHERE w.MsgSerial = b.MsgSerial)"),
              0);
    // Payments in the backup tray carry neither an outcome flag nor a seal.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.WorkerRecordsback WHERE Flag IS NOT NULL OR UpdateChk IS NOT NULL"), 0);
    EXPECT_GT(count("SELECT count(*) FROM dedaridiz.WorkerRecordsback"), 0);
}

TEST_F(SeederTest, HeadersAgreeWithTheirPaymentsAndTextsHaveTheirForms)
{
    seedWith(smallOptions());
    // The same header-to-payments checks run on the live pair and on the backup pair.
    for (const char* pair : {"FilesReceived/WorkerRecords", "FilesReceivedback/WorkerRecordsback"}) {
        const QStringList t = QString::fromLatin1(pair).split(QLatin1Char('/'));
        // A header's NumberRecd and AmountRecd must equal the count and sum of its payments.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dedaridiz.%1 f WHERE f.NumberRecd <>"
                                       " (SELECT count(*) FROM dedaridiz.%2 w WHERE w.MsgSerial = f.MsgSerial)"
                                       " OR f.AmountRecd <> (SELECT sum(Amount) FROM dedaridiz.%2 w WHERE w.MsgSerial = f.MsgSerial)")
                          .arg(t[0], t[1])),
                  0)
            << pair;
    }
    // Reference numbers are unique over live and backup payments together.
    EXPECT_EQ(count("SELECT count(*) - count(DISTINCT ReferenceNo) FROM (SELECT ReferenceNo FROM dedaridiz.WorkerRecords"
                    " UNION ALL SELECT ReferenceNo FROM dedaridiz.WorkerRecordsback)"),
              0);
    // TransDate is stored as two-digit day, two-digit month and four-digit year, separated by
    // slashes.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE TransDate NOT GLOB"
                    " '[0-3][0-9]/[01][0-9]/20[0-9][0-9]'"),
              0);
    // The staging tables keep characters 18 to 38 of the number: they must tell FTOs apart.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FilesReceived WHERE length(FTONumber) < 38"), 0);
    // substr(FTONumber, 18, 21) takes characters 18 to 38; no two FTOs may share them.
    EXPECT_EQ(count("SELECT count(*) - count(DISTINCT substr(FTONumber, 18, 21)) FROM dedaridiz.FilesReceived"), 0);
    // Each staged credit must hold exactly that slice of its FTO's number.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTransactions t JOIN dedaridiz.FilesReceived f"
                    " ON f.MsgSerial = t.Msgserial WHERE t.FTONumber <> substr(f.FTONumber, 18, 21)"),
              0);
    // Amounts are whole paise, never REAL.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE typeof(Amount) <> 'integer'"), 0);
    // Re-generated payments name a rejected payment of an earlier FTO.
    EXPECT_GE(count("SELECT count(*) FROM dedaridiz.WorkerRecords n JOIN dedaridiz.WorkerRecords o"
                    " ON o.ReferenceNo = n.OldReferenceNo JOIN dedaridiz.FilesReceived f ON f.MsgSerial = o.MsgSerial"
                    " WHERE f.FTONumber = n.OldFTONumber AND o.Flag = 'I' AND n.Flag IS NULL"),
              1);
    // Junk account numbers wait in open payments only.
    EXPECT_GE(count("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE Flag IS NULL AND (length(WorkerAccount) > 10"
                    " OR WorkerAccount GLOB '*[^0-9]*')"),
              1);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE Flag IS NOT NULL AND (length(WorkerAccount) > 10"
                    " OR WorkerAccount GLOB '*[^0-9]*')"),
              0);
}

TEST_F(SeederTest, StoredSealsMatchARecomputation)
{
    namespace sc = test::sealcheck;
    seedWith(smallOptions());
    // Seals of closed FTOs, recomputed with sealSalt.
    const sc::Count closed = sc::count(db(), sc::fto(), sealSalt, QStringLiteral("Flag = 'P'"));
    EXPECT_GE(closed.rows, 2);
    EXPECT_EQ(closed.stale(), 0);
    const sc::Count withOutcome = sc::count(db(), sc::payment(), sealSalt, QStringLiteral("Flag IN ('P', 'I')"));
    EXPECT_GE(withOutcome.rows, 10);
    EXPECT_EQ(withOutcome.stale(), 0);
    const QString invalidOffice = QStringLiteral("RejectionReason = 'Invalid PO Code'");
    // Rejected-for-office payments carry a record seal in UpdateChk, checked with recordSalt.
    const sc::Count rejected = sc::count(db(), sc::record(QStringLiteral("UpdateChk")), recordSalt, invalidOffice);
    EXPECT_GE(rejected.rows, 1);
    EXPECT_EQ(rejected.stale(), 0);
    // IS NOT 'R' also counts rows whose Flag is NULL, so this reason appears on 'R' rows alone.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE Flag IS NOT 'R' AND ") + invalidOffice),
              0);
    // Open rows carry no seal; a paid payment's reason is the empty text, not null.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE Flag IS NULL AND UpdateChk IS NOT NULL"), 0);
    // IS NOT '' counts NULL reasons as well as non-empty ones.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE Flag = 'P' AND RejectionReason IS NOT ''"), 0);
}

TEST_F(SeederTest, ClosedFtosHaveTheirHistoryAndNothingIsLeftUnposted)
{
    seedWith(smallOptions());
    // Payments with an outcome in FTOs closed with cntrname 'Kestal'.
    const QString closedByTool = QStringLiteral(
        "FROM dedaridiz.WorkerRecords w JOIN dedaridiz.FilesReceived f ON f.MsgSerial = w.MsgSerial"
        " WHERE f.Flag = 'P' AND f.cntrname = 'Kestal' AND w.Flag IN ('P', 'I')");
    const qint64 credits = count(QStringLiteral("SELECT count(*) ") + closedByTool);
    EXPECT_GT(credits, 0);
    // Every such payment must have a credit row that repeats its status, dates, reason, account
    // and amount, prepared before today.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) ") + closedByTool
                    + QStringLiteral(" AND EXISTS (SELECT 1 FROM dedaridiz.FinacleTransactions t WHERE t.ReferenceNo = w.ReferenceNo"
                                     " AND t.Msgserial = w.MsgSerial AND t.Status = w.Flag AND t.ProcessedDate = w.ProcessDate"
                                     " AND t.Remarks = w.RejectionReason AND t.MeridalNo = w.WorkerAccount"
                                     " AND t.Amount = w.Amount AND t.PreparedDate < ?)"),
                    {today}),
              credits);
    // Settled by hand: no credits of this tool.
    EXPECT_GE(count("SELECT count(*) FROM dedaridiz.FilesReceived WHERE cntrname = 'Counter'"), 1);
    // FTOs closed with cntrname 'Counter' have no credit rows at all.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTransactions t JOIN dedaridiz.FilesReceived f"
                    " ON f.MsgSerial = t.Msgserial WHERE f.cntrname = 'Counter'"),
              0);
    // Closed FTOs: before today, by a clerk, every payment numbered.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FilesReceived WHERE Flag = 'P' AND (DateUpd >= ? OR Formno <> 1"
                    " OR clerkname NOT IN ('ANITA', 'RAMESH KUMAR') OR RejectionReason IS NOT '')",
                    {today}),
              0);
    // IS NOT 1 also catches a NULL Formno.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.WorkerRecords w JOIN dedaridiz.FilesReceived f ON f.MsgSerial = w.MsgSerial"
                    " WHERE f.Flag = 'P' AND (w.Formno IS NOT 1 OR w.Flag IS NULL OR w.ProcessDate IS NULL)"),
              0);
    // Rejections of every kind are there, and only the day's rejected-at-extraction rows are outside a file.
    EXPECT_GE(count("SELECT count(DISTINCT Remarks) FROM dedaridiz.FinacleTransactions WHERE Status = 'I'"), 2);
    // A credit is 'P' exactly when it has a positive filenumber, except for 'I' rows that carry a
    // FinacleNumber.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE (Status = 'P') <> (filenumber > 0)"
                    " AND NOT (Status = 'I' AND FinacleNumber IS NOT NULL)"),
              0);
    // Nothing unposted from an earlier day (it would lock the Tools menu), nothing posted today.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE Status = 'E' OR ProcessedDate IS NULL"), 0);
    // Nothing was prepared today, so the day starts with no credits of its own.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE PreparedDate >= ?", {today}), 0);
}

TEST_F(SeederTest, ExtractedCreditsMatchTheMappingsTheWayTheExtractionDoes)
{
    // Staging must hold exactly the payments of today's extracted, unsealed FTOs at offices with a
    // SOL ID.
    const SeedSummary s = seedWith(smallOptions());
    // Every payment of an extracted FTO at a mapped office is staged, no other payment.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTrantemp"),
              count("SELECT count(*) FROM dedaridiz.WorkerRecords w JOIN dedaridiz.FilesReceived f ON f.MsgSerial = w.MsgSerial"
                    " JOIN dedaridiz.Poinfo p ON p.Pocode = w.pocode"
                    " WHERE f.DateUpd = ? AND f.UpdChk IS NULL AND p.Sol_id IS NOT NULL",
                    {today}));
    // Each staged row repeats an open payment's account, amount and date, with its office's SOL
    // ID.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTrantemp t WHERE NOT EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w"
                    " JOIN dedaridiz.Poinfo p ON p.Pocode = w.pocode WHERE w.ReferenceNo = t.ReferenceNo"
                    " AND w.MsgSerial = t.Msgserial AND w.WorkerAccount = t.MeridalNo AND w.Amount = t.Amount"
                    " AND w.TransDate = t.TransDate AND p.Sol_id = t.Sol_ID AND w.Flag IS NULL)"),
              0);
    // Staged rows are prepared today and not yet processed or put in a file.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTrantemp WHERE PreparedDate <> ? OR ProcessedDate IS NOT NULL"
                    " OR filenumber IS NOT NULL",
                    {today}),
              0);
    // The three matching rules of the extraction, on the same SOL ID.
    const QString matches = QStringLiteral(
        "EXISTS (SELECT 1 FROM dedaridiz.Finaclemaster m WHERE m.SOL_ID = t.Sol_ID AND (m.Meridal_Account_Number = t.MeridalNo"
        " OR m.Meridal_Account_Number = ltrim(t.MeridalNo, '0 ') OR m.Finacle_Account_Number = t.MeridalNo)");
    // 'E' rows are the staged credits that found a mapping.
    const qint64 staged = count("SELECT count(*) FROM dedaridiz.FinacleTrantemp WHERE Status = 'E'");
    EXPECT_GT(staged, 0);
    // Matched rows carry the mapping's account and CIF ID; the appended text closes the EXISTS.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dedaridiz.FinacleTrantemp t WHERE t.Status = 'E' AND ")
                    + matches + QStringLiteral(" AND m.Finacle_Account_Number = t.FinacleNumber AND m.CIF_ID = t.CIF_ID)")),
              staged);
    const qint64 rejected = count("SELECT count(*) FROM dedaridiz.FinacleTrantemp WHERE Status = 'I'");
    // Rejected rows have the 'Invalid AC Number' reason, no FinacleNumber, and no mapping under
    // any of the three rules.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dedaridiz.FinacleTrantemp t WHERE t.Status = 'I'"
                                   " AND t.Remarks = 'Invalid AC Number' AND t.FinacleNumber IS NULL AND NOT ")
                    + matches + QStringLiteral(")")),
              rejected);
    // The mapping of every kind the matching meets.
    EXPECT_GE(count("SELECT count(*) FROM dedaridiz.Finaclemaster m JOIN dedaridiz.WorkerRecords w"
                    " ON w.WorkerAccount = '00' || m.Meridal_Account_Number"),
              1);
    // Covers the rule that matches the new account number itself.
    EXPECT_GE(count("SELECT count(*) FROM dedaridiz.Finaclemaster m JOIN dedaridiz.WorkerRecords w"
                    " ON w.WorkerAccount = m.Finacle_Account_Number"),
              1);
    EXPECT_GE(count("SELECT count(*) FROM dedaridiz.Finacle_delete"), 1);
    // Every mapping has a 10-character new account, and F_Meridal_Account_Number joins SOL_ID,
    // "SB" and the old number.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.Finaclemaster WHERE length(Finacle_Account_Number) <> 10"
                    " OR F_Meridal_Account_Number <> SOL_ID || 'SB' || Meridal_Account_Number"),
              0);
    EXPECT_EQ(s.finacleAccounts, count("SELECT count(*) FROM dedaridiz.Finaclemaster"));
}

// One check of the repair table: a label for the failure message and a counting query.
struct RepairCase {
    const char* name;
    const char* query; // counts what the start-up (or the extraction) would change or report
};

// The only placeholder is "CLOSABLE", which caseQuery() replaces with states::closableFtoQuery();
// one date is written out in the "unposted from an earlier day" query.
const RepairCase repairCases[] = {
    {"back tray with outcomes",
     "SELECT count(*) FROM dedaridiz.FilesReceivedback b WHERE EXISTS (SELECT 1 FROM dedaridiz.WorkerRecordsback w"
     " WHERE w.MsgSerial = b.MsgSerial AND w.Flag IS NOT NULL)"},
    {"lost extraction mark",
     "SELECT count(*) FROM dedaridiz.FilesReceived f WHERE f.DateUpd IS NULL AND f.MsgSerial2 IS NULL AND EXISTS"
     " (SELECT 1 FROM dedaridiz.FinacleTransactions t WHERE t.Msgserial = f.MsgSerial AND t.ProcessedDate IS NULL)"},
    {"mapping without old account",
     "SELECT count(*) FROM dedaridiz.Finaclemaster WHERE Meridal_Account_Number IS NULL OR Meridal_Account_Number = ''"},
    {"mapping with swapped columns", "SELECT count(*) FROM dedaridiz.Finaclemaster WHERE Meridal_Account_Number = SOL_ID"},
    {"closed, part numbered",
     "SELECT count(*) FROM dedaridiz.FilesReceived f WHERE f.MsgSerial2 IS NULL AND f.Flag IS NOT NULL AND EXISTS"
     " (SELECT 1 FROM dedaridiz.WorkerRecords w WHERE w.MsgSerial = f.MsgSerial AND w.Formno IS NULL)"},
    {"transmitted, unnumbered",
     "SELECT count(*) FROM dedaridiz.WorkerRecords w JOIN dedaridiz.FilesReceived f ON f.MsgSerial = w.MsgSerial"
     " WHERE w.UpdateChk IS NOT NULL AND w.Formno IS NULL AND w.Flag <> 'E' AND f.MsgSerial2 IS NOT NULL"
     " AND f.UpdChk IS NOT NULL AND f.DateUpd IS NOT NULL"},
    {"transmitted without outcome",
     "SELECT count(*) FROM dedaridiz.FilesReceived WHERE MsgSerial2 IS NOT NULL AND Flag IS NULL"},
    {"complete, not closed", "SELECT count(*) FROM (CLOSABLE)"},
    {"closed without seal or date",
     "SELECT count(*) FROM dedaridiz.FilesReceived WHERE MsgSerial2 IS NULL AND Flag IS NOT NULL"
     " AND (DateUpd IS NULL OR UpdChk IS NULL)"},
    {"numbered payments without seals",
     "SELECT count(*) FROM dedaridiz.WorkerRecords WHERE Formno IS NOT NULL AND UpdateChk IS NULL AND Flag IS NOT NULL"},
    {"header sealed, not closed",
     "SELECT count(*) FROM dedaridiz.FilesReceived WHERE DateUpd IS NULL AND UpdChk IS NOT NULL AND Flag IS NULL"},
    {"open payment sealed", "SELECT count(*) FROM dedaridiz.WorkerRecords WHERE Flag IS NULL AND UpdateChk IS NOT NULL"},
    {"held up", "SELECT count(*) FROM dedaridiz.FilesReceived WHERE DateUpd = '1900-01-01 00:00:00'"},
    {"pending in Meridal",
     "SELECT count(*) FROM dedaridiz.FilesReceived f WHERE f.MsgSerial2 IS NULL AND EXISTS (SELECT 1 FROM"
     " dedaridiz.WorkerRecords w WHERE w.MsgSerial = f.MsgSerial AND w.Flag IS NOT NULL AND w.Formno IS NULL)"},
    {"unposted from an earlier day",
     "SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE PreparedDate < '2026-12-12 00:00:00'"
     " AND (Status = 'E' OR ProcessedDate IS NULL)"},
};

// Queries without the placeholder are returned unchanged.
QString caseQuery(const RepairCase& c)
{
    return QString::fromLatin1(c.query).replace(QStringLiteral("CLOSABLE"), states::closableFtoQuery());
}

// A default seed must trip none of the repair checks.
TEST_F(SeederTest, ADemoStartsCleanlyWithNothingToRepair)
{
    seedWith(smallOptions());
    for (const RepairCase& c : repairCases)
        EXPECT_EQ(count(caseQuery(c)), 0) << c.name;
}

// The three options together must trip every repair check at least once.
TEST_F(SeederTest, OptionsAddEveryCaseTheStartUpRepairs)
{
    SeedOptions o = smallOptions();
    o.withRepairs = true;
    o.withPartlyProcessed = true;
    o.withUnpostedEarlierDay = true;
    const SeedSummary s = seedWith(o);
    for (const RepairCase& c : repairCases)
        EXPECT_GE(count(caseQuery(c)), 1) << c.name;
    EXPECT_EQ(stateCount(s, seedstate::partlyProcessed), 1);
    EXPECT_EQ(stateCount(s, seedstate::unposted), 1);
    // The repair cases are counted under their own state keys in the summary.
    EXPECT_EQ(stateCount(s, QStringLiteral("Repair:CompleteNotClosed")), 1);
    // The asked-for FTOs stay as many; the cases come on top.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FilesReceived") + count("SELECT count(*) FROM dedaridiz.FilesReceivedback"),
              s.ftos());
}

TEST_F(SeederTest, PartlyProcessedFtoWaitsForMeridalAtOfficesWithoutSolId)
{
    SeedOptions o = smallOptions();
    o.withPartlyProcessed = true;
    seedWith(o);
    // A header still fully open, yet with some payment already flagged.
    const QString partly = QStringLiteral(
        "FROM dedaridiz.WorkerRecords w JOIN dedaridiz.FilesReceived f ON f.MsgSerial = w.MsgSerial"
        " JOIN dedaridiz.Poinfo p ON p.Pocode = w.pocode"
        " WHERE f.Flag IS NULL AND f.UpdChk IS NULL AND f.DateUpd IS NULL AND f.MsgSerial2 IS NULL"
        " AND EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords x WHERE x.MsgSerial = f.MsgSerial AND x.Flag IS NOT NULL)");
    // At offices with a SOL ID, its payments are flagged and sealed but not yet numbered.
    EXPECT_GE(count(QStringLiteral("SELECT count(*) ") + partly + " AND p.Sol_id IS NOT NULL"), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) ") + partly
                    + " AND p.Sol_id IS NOT NULL AND (w.Flag IS NULL OR w.UpdateChk IS NULL OR w.Formno IS NOT NULL)"),
              0);
    // At offices without a SOL ID, its payments are still open.
    EXPECT_GE(count(QStringLiteral("SELECT count(*) ") + partly + " AND p.Sol_id IS NULL"), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) ") + partly + " AND p.Sol_id IS NULL AND w.Flag IS NOT NULL"), 0);
}

TEST_F(SeederTest, MeridalAndTheEnvironmentDescribeOneHeadOffice)
{
    const SeedSummary s = seedWith(smallOptions());
    // One working-day row, with day begun, whose working dates are both today.
    const auto day = db().firstRow(Sql("SELECT workingdate, daybegin, workingdate2 FROM post.last_working_day"));
    ASSERT_TRUE(day);
    EXPECT_EQ(*day, (Row{today, QStringLiteral("Y"), today}));
    EXPECT_EQ(db().rows(Sql("SELECT a.pocode, a.pocategory, b.pincode FROM post.default_po_name a"
                            " JOIN post.poinfo b ON b.pocode = a.pocode")),
              (std::vector<Row>{{s.headOffice, QStringLiteral("H"), QStringLiteral("571401")}}));
    // Pocode must be stored as an integer, not as text.
    EXPECT_EQ(db().rows(Sql("SELECT Pocode, typeof(Pocode), Computername, ovrapath, pocode1, flag FROM dedaridiz.Environment")),
              (std::vector<Row>{{571401, QStringLiteral("integer"), QString(""), QString(""), s.headOffice, 3}}));

    // Offices: the head office 'POST', mapped ones with 8-digit SOL IDs, one or two left to map.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.Poinfo"), 5);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.Poinfo WHERE POCategory = 'H' AND DBName = 'POST' AND Status = 'Y'"), 1);
    // Status 'Y' goes with an eight-digit SOL ID, and Status NULL with no SOL ID; anything else
    // counts.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.Poinfo WHERE (Status = 'Y') <> (Sol_id GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]')"
                    " OR (Status IS NULL) <> (Sol_id IS NULL)"),
              0);
    const qint64 unmapped = count("SELECT count(*) FROM dedaridiz.Poinfo WHERE Status IS NULL");
    EXPECT_TRUE(unmapped == 1 || unmapped == 2) << unmapped;
    // Each listed office database must exist on the server.
    for (const Row& office : db().rows(Sql("SELECT dbname FROM post.sodb_name")))
        EXPECT_TRUE(db().server().hasDatabase(office.value(0).toString())) << office.value(0).toString().toStdString();

    // The login list: counter and REPORTS users' persons that are not disabled.
    QStringList listed;
    // Persons of counter or REPORTS users who are not disabled, sorted to compare with the
    // summary's names.
    for (const Row& r : db().rows(Sql("SELECT DISTINCT p.person_name FROM bpro.person_table p"
                                      " JOIN bpro.person_user_mapping_table m ON m.person_name = p.person_name"
                                      " JOIN bpro.user_table u ON u.user_name = m.user_name"
                                      " WHERE u.user_class IN ('counter', 'REPORTS') AND p.person_name NOT IN"
                                      " (SELECT person_name FROM bpro.disabled_person_table) ORDER BY 1")))
        listed.append(r.value(0).toString());
    QStringList expected = s.personNames;
    expected.sort();
    EXPECT_EQ(listed, expected);
    // Exactly one person is disabled, and exactly one has two users of those classes.
    EXPECT_EQ(count("SELECT count(*) FROM bpro.disabled_person_table"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM (SELECT m.person_name FROM bpro.person_user_mapping_table m"
                    " JOIN bpro.user_table u ON u.user_name = m.user_name WHERE u.user_class IN ('counter', 'REPORTS')"
                    " GROUP BY m.person_name HAVING count(*) = 2)"),
              1);
    // Every person stores the same password form, that of seed::demoPassword.
    EXPECT_EQ(count("SELECT count(*) FROM bpro.person_table WHERE person_password <> ?",
                    {storedPasswordForm(seed::demoPassword)}),
              0);
    EXPECT_EQ(count("SELECT count(*) - count(DISTINCT person_name) FROM bpro.person_table"), 0);
}

TEST_F(SeederTest, PaidCreditsArePostedInTheirOfficesLedger)
{
    seedWith(smallOptions());
    qint64 paid = 0;
    qint64 posted = 0;
    // The head office's ledger is the "post" database; other offices attach under their own
    // DBName, read-only.
    for (const Row& office : db().rows(Sql("SELECT Pocode, DBName FROM dedaridiz.Poinfo"))) {
        const QString dbname = office.value(1).toString();
        auto ledger = db().attach(dbname.compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0 ? QStringLiteral("post") : dbname,
                                  Access::ReadOnly);
        const QString paidHere = QStringLiteral(
            "FROM dedaridiz.WorkerRecords w WHERE w.Flag = 'P' AND w.pocode = ?");
        paid += count(QStringLiteral("SELECT count(*) ") + paidHere, {office.value(0)});
        // A paid payment counts as posted when its office ledger holds a 'DN' row for the same
        // account, amount and process day, with remarks starting "DAZOD".
        posted += count(QStringLiteral("SELECT count(*) ") + paidHere
                            + QStringLiteral(" AND EXISTS (SELECT 1 FROM %1.ledger l WHERE l.acctno = w.WorkerAccount"
                                             " AND l.Amount = w.Amount AND l.lotdate = substr(w.ProcessDate, 1, 10) || ' 00:00:00'"
                                             " AND l.transtype = 'DN' AND substr(l.remarks, 1, 5) = 'DAZOD' AND l.pocode = w.pocode)")
                                  .arg(quoteIdentifier(ledger.alias())),
                        {office.value(0)});
    }
    EXPECT_GT(paid, 50);
    // Nearly all: a few are left missing for the missing-postings report.
    EXPECT_GE(posted * 100, paid * 90);
    EXPECT_LE(posted, paid);
}

TEST_F(SeederTest, WorkbookHoldsNewMappingsOfOneOffice)
{
    SeedOptions o = smallOptions();
    o.workbook = fx.path(QStringLiteral("ho mapping.xls"));
    const SeedSummary s = seedWith(o);
    // Reads the sheet the seeder wrote, named "Sheet1$".
    const XlsSheet sheet = readXlsSheet(o.workbook, QStringLiteral("Sheet1$"));
    EXPECT_EQ(sheet.columns,
              (QStringList{QStringLiteral("meridal_account_number"), QStringLiteral("Finacle_Account_number"),
                           QStringLiteral("Cif_id"), QStringLiteral("Product_name"), QStringLiteral("product_type"),
                           QStringLiteral("sol_id"), QStringLiteral("name")}));
    ASSERT_EQ(int(sheet.rows.size()), s.workbookRows);
    int savingsRows = 0;
    for (const QVariantList& row : sheet.rows) {
        const QString key = row[0].toString();
        const QString finacle = row[1].toString();
        EXPECT_EQ(row[5].toLongLong(), s.workbookSolId.toLongLong());
        // Each key starts with the workbook's SOL ID and holds more after it.
        EXPECT_TRUE(key.startsWith(s.workbookSolId)) << key.toStdString();
        EXPECT_GE(key.size(), 11);
        EXPECT_EQ(finacle.size(), 10);
        EXPECT_LE(row[2].toString().size(), 9);
        if (row[3].toString().startsWith(QLatin1String("SB"))) {
            ++savingsRows;
            // Not mapped yet, so the import takes it.
            EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.Finaclemaster WHERE Finacle_Account_Number = ?"
                            " OR Meridal_Account_Number = ?",
                            {finacle, key.mid(10)}),
                      0);
        }
    }
    // Both savings rows and others must be present.
    EXPECT_GE(savingsRows, 1);
    EXPECT_LT(savingsRows, s.workbookRows);
}

TEST_F(SeederTest, OneSeedGivesTheSameData)
{
    // One line per header in rowid order, fields joined by "|".
    const auto dump = [](SqlConnection& c) {
        QStringList lines;
        c.forEachRow(Sql("SELECT MsgSerial, FTONumber, AmountRecd, DateUpd FROM dedaridiz.FilesReceived ORDER BY rowid"),
                     [&](const Row& r) {
                         QStringList fields;
                         for (const QVariant& v : r)
                             fields.append(v.toString());
                         lines.append(fields.join(QLatin1Char('|')));
                     });
        return lines;
    };
    seedWith(smallOptions());
    // A second folder seeded with the same options must give identical headers.
    test::ProgramFolderFixture same;
    SeedOptions o = smallOptions();
    o.workbook = same.path(QStringLiteral("m.xls"));
    seed::seedHeadOffice(same.server(), o);
    EXPECT_EQ(dump(db()), dump(same.server().connection()));

    test::ProgramFolderFixture other;
    // Changing only the seed must change the data.
    o.seed = 8;
    o.workbook = other.path(QStringLiteral("m.xls"));
    seed::seedHeadOffice(other.server(), o);
    EXPECT_NE(dump(db()), dump(other.server().connection()));
}

TEST_F(SeederTest, HistorySpreadsOverTwoFinancialYearsAndLeavesTheOpenWorkAsItIs)
{
    SeedOptions o = smallOptions();
    o.history = 3000;
    const SeedSummary s = seedWith(o);
    EXPECT_EQ(s.historyRows, 3000);

    // The history: credits of transmitted FTOs closed from Finacle's results,
    // older than every FTO of the open work, from April of last year on.
    const QString historyRows = QStringLiteral(
        "FROM dedaridiz.FinacleTransactions t JOIN dedaridiz.FilesReceived f ON f.MsgSerial = t.Msgserial"
        " WHERE f.Tdate < '2026-11-26'");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) ") + historyRows), 3000);
    // All history credits are transmitted, closed by 'Kestal', and processed with 'P' or 'I' from
    // April of last year on.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) ") + historyRows
                    + QStringLiteral(" AND (f.MsgSerial2 IS NULL OR f.cntrname <> 'Kestal' OR t.ProcessedDate IS NULL"
                                     " OR t.Status NOT IN ('P', 'I') OR t.ProcessedDate < '2025-04-01')")),
              0);
    // Both financial years have credits: April 2025 to March 2026, and April 2026 on.
    for (const char* range : {"t.ProcessedDate < '2026-04-01'", "t.ProcessedDate >= '2026-04-01'"})
        EXPECT_GT(count(QStringLiteral("SELECT count(*) ") + historyRows + QStringLiteral(" AND ") + QLatin1String(range)),
                  600)
            << range;
    // About fifty credits an FTO.
    const qint64 historyFtos = count(QStringLiteral("SELECT count(DISTINCT t.Msgserial) ") + historyRows);
    // Bounds around fifty credits an FTO: 3000 / 75 = 40 and 3000 / 25 + 1 = 121.
    EXPECT_GE(historyFtos, 3000 / 75);
    EXPECT_LE(historyFtos, 3000 / 25 + 1);
    // Every old header has history credits; none is left without them.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FilesReceived WHERE Tdate < '2026-11-26'"), historyFtos);

    // Closed and sealed like any other closed FTO: nothing for the start-up to repair.
    for (const RepairCase& c : repairCases)
        EXPECT_EQ(count(caseQuery(c)), 0) << c.name;
    EXPECT_EQ(test::sealcheck::count(db(), test::sealcheck::payment(), sealSalt, QStringLiteral("Flag IN ('P', 'I')"))
                  .stale(),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE (Status = 'P') <> (filenumber > 0)"
                    " AND NOT (Status = 'I' AND FinacleNumber IS NOT NULL)"),
              0);

    // The open work is the same as without a history.
    const auto openWork = [](SqlConnection& c) {
        QStringList lines;
        c.forEachRow(Sql("SELECT f.MsgSerial, f.FTONumber, f.DateUpd, count(w.ReferenceNo), sum(w.Amount)"
                         " FROM dedaridiz.FilesReceived f JOIN dedaridiz.WorkerRecords w ON w.MsgSerial = f.MsgSerial"
                         " WHERE f.Tdate >= '2026-11-26' GROUP BY f.MsgSerial ORDER BY f.rowid"),
                     [&](const Row& r) {
                         QStringList fields;
                         for (const QVariant& v : r)
                             fields.append(v.toString());
                         lines.append(fields.join(QLatin1Char('|')));
                     });
        return lines;
    };
    test::ProgramFolderFixture without;
    o.history = 0;
    o.workbook = without.path(QStringLiteral("m.xls"));
    const SeedSummary plain = seed::seedHeadOffice(without.server(), o);
    EXPECT_EQ(openWork(db()), openWork(without.server().connection()));
    // History adds exactly its 3000 payments and leaves the open work unchanged.
    EXPECT_EQ(s.payments, plain.payments + 3000);
    // The open work holds every live FTO of the plain seed, i.e. all but the backup tray.
    EXPECT_EQ(openWork(db()).size(), plain.ftos() - stateCount(plain, seedstate::inBackupTray));
}

TEST_F(SeederTest, RefusesWhatItCannotHonour)
{
    // Copies the small options and changes one field, so each case breaks a single rule.
    const auto withChange = [](auto change) {
        SeedOptions o = smallOptions();
        change(o);
        return o;
    };
    const std::pair<const char*, SeedOptions> cases[] = {
        {"no day", withChange([](SeedOptions& o) { o.date = QDate(); })},
        {"one sub office", withChange([](SeedOptions& o) { o.offices = 1; })},
        {"fewer FTOs than states", withChange([](SeedOptions& o) { o.ftos = 5; })},
        {"fewer than two payments an FTO", withChange([](SeedOptions& o) { o.payments = 31; })},
        {"a negative history", withChange([](SeedOptions& o) { o.history = -1; })},
    };
    for (const auto& [name, options] : cases) {
        EXPECT_THROW(seedWith(options), Error) << name;
        // A refused seed must leave no "post" database behind.
        EXPECT_FALSE(fx.server().server().hasDatabase(QStringLiteral("post"))) << name << ": nothing is written";
    }
    seedWith(smallOptions());
    // Seeding a server that already has data is refused.
    EXPECT_THROW(seedWith(smallOptions()), Error) << "a server with data";
}

TEST_F(SeederTest, LocalOfficeListIsFilledOnce)
{
    seedWith(smallOptions());
    // The first call adds the 5 offices; the second finds them present and adds none.
    EXPECT_EQ(seed::fillLocalOfficeList(fx.server(), fx.folder()), 5);
    EXPECT_EQ(seed::fillLocalOfficeList(fx.server(), fx.folder()), 0);
    auto store = LocalStore::open(fx.folder());
    // The head office is stored as text pocode "1270700" with ob 1.
    EXPECT_EQ(store->connection().rows(Sql("SELECT pocode, dbname, ob FROM main.pos WHERE dbname = 'POST'")),
              (std::vector<Row>{{QStringLiteral("1270700"), QStringLiteral("POST"), 1}}));
}

} // namespace
} // namespace corvalis
