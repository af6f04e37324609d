// The counter's whole working day, run through the tasks themselves, with
// what each step leaves checked before the next one starts.

#include "workday_fixture.h"

#include "app/main_menu.h"
#include "app/startup_sequence.h"
#include "db/fto_changes.h"
#include "context/menu_state.h"
#include "platform/errors.h"
#include "reports/junk_accounts.h"
#include "trays/backup_restore.h"
#include "transfer/account_correction.h"
#include "transfer/account_import.h"
#include "transfer/extraction.h"
#include "transfer/fto_reset.h"
#include "transfer/manual_settlement.h"
#include "transfer/office_mapping.h"
#include "transfer/reject_transactions.h"
#include "transfer/ttum_generate.h"
#include "transfer/update_processed.h"

namespace corvalis::test {
namespace {

using transfer::Extraction;

// The working day and the day after it, matching the 12/12/2026 the fixture sets on the clock;
// day1 is passed to Generate, rejection, posting and settlement, while day2 is used after the
// clock moves on.
const QDate day1(2026, 12, 12);
const QDate day2(2026, 12, 13);
// The PreparedDate and DateUpd value of day one's staged rows and headers, and the ProcessDate a
// hand settlement on day1 gets: the date with a zero time, whatever the clock reads.
const QString noon1 = QStringLiteral("2026-12-12 00:00:00");

// Prefix of messages titled "Info Data", in the "title: text" form that takeMessages produces.
const QString infoData = QStringLiteral("Info Data: ");

// Adds the day's steps and table readers to the fixture; each reader joins a row's columns with
// '|' and orders by reference or FTO number, so whole tables can be compared as string lists.
class WorkingDay : public WorkdayTest {
public:
    // Maps HO1 and then SO1 the way the menu does, through choose before map; SO2 is left
    // unmapped, so its Poinfo row keeps a null Sol_id and Status.
    void mapOffices()
    {
        transfer::OfficeMapping mapping(context());
        // A sub office waits for its head office.
        EXPECT_FALSE(mapping.choose(QStringLiteral("SO1")));
        // Choosing SO1 before any head office is mapped is refused with this one message;
        // takeMessages also empties the prompter, so later checks see only new messages.
        EXPECT_EQ(takeMessages(), QStringList{"Message: First Map the HO and then map SOs..."});
        ASSERT_TRUE(mapping.choose(QStringLiteral("HO1")));
        ASSERT_EQ(mapping.map(QStringLiteral("HO1"), QString::fromLatin1(hoSol)),
                  transfer::OfficeMapping::Outcome::Mapped);
        ASSERT_TRUE(mapping.choose(QStringLiteral("SO1")));
        ASSERT_EQ(mapping.map(QStringLiteral("SO1"), QString::fromLatin1(soSol)),
                  transfer::OfficeMapping::Outcome::Mapped);
        // One success message per map call; an accepted choose adds none.
        EXPECT_EQ(takeMessages(), (QStringList{infoData + "Updated Sucessfully..", infoData + "Updated Sucessfully.."}));
        // Both mapped offices get Status Y next to their SOL ID.
        EXPECT_EQ(rows("SELECT Pocode, Sol_id, Status FROM dedaridiz.Poinfo ORDER BY Pocode"),
                  (QStringList{"HO1|38800100|Y", "SO1|38812000|Y", "SO2|<null>|<null>"}));
    }

    // Imports a sheet of SO1 accounts, built by workbook, with the last flag false.
    void importAccounts(const QString& file, const std::vector<std::pair<QString, QString>>& accounts)
    {
        const auto outcome = transfer::AccountImport(context()).run(
            {QStringLiteral("SO1"), QStringLiteral("Vidyanagar SO"), workbook(file, accounts), false});
        EXPECT_EQ(outcome, transfer::AccountImport::Outcome::Imported);
        // The leading ": " comes from a message with an empty title.
        EXPECT_EQ(takeMessages(), QStringList{": Finacle  data imported Successfully....."});
    }

    QStringList staging()
    {
        return rows("SELECT ReferenceNo, MeridalNo, FinacleNumber, Sol_ID, Amount, FTONumber, PreparedDate, Status,"
                    " Remarks, ProcessedDate, filenumber FROM dedaridiz.FinacleTrantemp ORDER BY ReferenceNo");
    }
    QStringList history()
    {
        // FinacleTransactions receives the staged rows when a day is posted.
        return rows("SELECT ReferenceNo, FinacleNumber, Amount, PreparedDate, Status, Remarks, ProcessedDate, filenumber"
                    " FROM dedaridiz.FinacleTransactions ORDER BY ReferenceNo");
    }
    QStringList payments()
    {
        // The last column is 1 when the payment row carries its UpdateChk seal.
        return rows("SELECT ReferenceNo, Flag, ProcessDate, RejectionReason, UpdateChk IS NOT NULL"
                    " FROM dedaridiz.WorkerRecords ORDER BY ReferenceNo");
    }
    QStringList headers()
    {
        // Position 18 onwards of the FTO number drops the 17-character prefix the builder gives
        // every FTO, so "GJ3806001_0112261FTO000001" shows as "FTO000001"; the last two columns
        // tell whether the header is sealed and whether MsgSerial2 (its transmission) is set.
        return rows("SELECT substr(FTONumber, 18), Flag, DateUpd, RejectionReason, cntrname, clerkname,"
                    " UpdChk IS NOT NULL, MsgSerial2 IS NOT NULL FROM dedaridiz.FilesReceived ORDER BY FTONumber");
    }
    // A seal is stale when the value recomputed from the stored columns and the salt differs from
    // the one stored; only rows with a seal are counted.
    void expectSealsVerify()
    {
        EXPECT_EQ(staleFtoSeals(), 0);
        EXPECT_EQ(stalePaymentSeals(), 0);
    }

    // Posts one day through the offer the menu would show, and expects it to come from staging and
    // cover exactly that day.
    posting::Result postDay(const QDate& day)
    {
        const auto offer = posting::loadOffer(context());
        EXPECT_TRUE(offer);
        // Without an offer the step returns Refused rather than dereferencing it, so the caller's
        // expectation fails.
        if (!offer)
            return posting::Result::Refused;
        EXPECT_EQ(offer->source, posting::Source::Staging);
        EXPECT_EQ(offer->days, std::vector<QDate>{day});
        // Two Yes answers are queued for the two confirmations the posting asks; the scripted
        // prompter must hold them before the call.
        prompter().answer(MessageAnswer::Yes);
        prompter().answer(MessageAnswer::Yes);
        return posting::postDay(context(), offer->source, day);
    }

    // The posting at 16:00 of day one gives the one payment of the one FTO
    // (REF00001, 150.50 to 1000000001) its outcome, sealed.
    void expectTheOneCreditPostedAtFour()
    {
        // ProcessedDate and DateUpd take the clock's time, so setting it to 16:00 gives this
        // value.
        const QString posted = QStringLiteral("2026-12-12 16:00:00");
        env.clock().set(QDateTime(day1, QTime(16, 0)));
        EXPECT_EQ(postDay(day1), posting::Result::Completed);
        // Amount stays in paise (15050 for 150.50); Status P, an empty Remarks and filenumber 1
        // from the correction.
        EXPECT_EQ(history(), QStringList{"REF00001|1000000001|15050|" + noon1 + "|P||" + posted + "|1"});
        EXPECT_EQ(payments(), QStringList{"REF00001|P|" + posted + "||1"});
        // cntrname is Kestal and clerkname the logged-in user; the header is sealed but not yet
        // transmitted.
        EXPECT_EQ(headers(), QStringList{"FTO000001|P|" + posted + "||Kestal|Ravi Kumar|1|0"});
        expectSealsVerify();
    }
};

// Runs one counter's day end to end and then a second day; every step checks what it leaves before
// the next step runs.
TEST_F(WorkingDay, FromMappingToTheNextStartAndASecondDay)
{
    // ---- Set-up: offices, the bank's sheet, FTOs in several states.
    mapOffices();
    importAccounts(QStringLiteral("so1.xls"), {{"38812000SB0000001", "1000000001"},
                                               {"38812000SB0000002", "1000000002"},
                                               {"38812000SB0000003", "1000000003"}});
    // References are handed out in the order payments are added: fto1 gets REF00001 and REF00002,
    // fto2 REF00003 and REF00004, fto3 REF00005 and REF00006, old REF00007, so day two's FTO later
    // gets REF00008.
    const QString fto1 = addFto({{"SO1", "0000001", 15050}, {"SO1", "0000002", 20000}});
    const QString fto2 = addFto({{"SO1", "0000003", 30000}, {"SO1", "0000009", 40000}});
    // Half at an office without a SOL ID: that half stays for Meridal.
    const QString fto3 = addFto({{"SO1", "0000001", 5000}, {"SO2", "7777777", 6000}});
    // Sent on an earlier day and transmitted: nothing of today touches it.
    const QString old = addFto({{"SO1", "0000002", 1000}});
    // Marks the old FTO's payments as processed on an earlier date, so extraction does not stage
    // them.
    db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET Flag = 'P', ProcessDate = '2026-11-30 00:00:00', Formno = 1"
                     " WHERE MsgSerial = ?",
                     {old}));
    // Its header is marked processed and given a MsgSerial2, i.e. already transmitted.
    db().execute(Sql("UPDATE dedaridiz.FilesReceived SET Flag = 'P', cntrname = 'Kestal', clerkname = 'Asha',"
                     " DateUpd = '2026-11-30 00:00:00', MsgSerial2 = '99999999-9999-9999-9999-999999999999'"
                     " WHERE MsgSerial = ?",
                     {old}));
    {
        // Seals are computed after the updates, inside one transaction, so they cover the changed
        // columns and the seal check counts the old FTO from here on.
        Transaction sealing(db());
        fto::sealFtos(db(), {old}, salt());
        fto::sealPayments(db(), {old}, salt());
        sealing.commit();
    }
    expectSealsVerify();

    // ---- Extraction: the SO1 payments are staged, one account is unknown.
    {
        SCOPED_TRACE("extraction");
        EXPECT_EQ(Extraction(context()).run(), Extraction::Outcome::Extracted);
        EXPECT_EQ(takeMessages(),
                  QStringList{infoData + "Some Transactions are rejected.Check the rejection is correct otherwise upload "
                                         "the Finacle account details in the required format using Import Finacle "
                                         "Accounts option and then use Update Correct Account Status ..."});
        ASSERT_EQ(env.windows().reports.size(), 1);
        // The report's name carries the clock's time as ddMMyyyyhhmm: 12/12/2026 10:30 gives
        // 121220261030.
        EXPECT_TRUE(QFileInfo(env.windows().reports[0]).fileName().startsWith("invalid_ac_no_121220261030"));
        // REF00006 is at SO2, which has no SOL ID, so it is not staged; REF00004 has no Finacle
        // number yet.
        EXPECT_EQ(staging(),
                  (QStringList{"REF00001|0000001|1000000001|38812000|15050|FTO000001|" + noon1 + "|E|<null>|<null>|<null>",
                               "REF00002|0000002|1000000002|38812000|20000|FTO000001|" + noon1 + "|E|<null>|<null>|<null>",
                               "REF00003|0000003|1000000003|38812000|30000|FTO000002|" + noon1 + "|E|<null>|<null>|<null>",
                               "REF00004|0000009|<null>|38812000|40000|FTO000002|" + noon1
                                   + "|I|Invalid AC Number|<null>|<null>",
                               "REF00005|0000001|1000000001|38812000|5000|FTO000003|" + noon1
                                   + "|E|<null>|<null>|<null>"}));
        // The old FTO keeps its earlier flag, date, names, seal and transmission.
        EXPECT_EQ(headers(),
                  (QStringList{"FTO000001|<null>|" + noon1 + "|<null>|<null>|<null>|0|0",
                               "FTO000002|<null>|" + noon1 + "|<null>|<null>|<null>|0|0",
                               "FTO000003|<null>|" + noon1 + "|<null>|<null>|<null>|0|0",
                               "FTO000004|P|2026-11-30 00:00:00|<null>|Kestal|Asha|1|1"}));
        // Only the old FTO's single payment has a Flag; extraction sets none.
        EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE Flag IS NOT NULL"), 1);
    }

    // ---- The missing mapping is imported; the correction numbers the day.
    {
        SCOPED_TRACE("correction");
        // The second sheet supplies the mapping for 0000009.
        importAccounts(QStringLiteral("so1-more.xls"), {{"38812000SB0000009", "1000000009"}});
        EXPECT_EQ(transfer::AccountCorrection(context()).run(), transfer::AccountCorrection::Outcome::Completed);
        EXPECT_EQ(takeMessages(), QStringList{infoData + "Completed successfully..."});
        // The correction fills REF00004's Finacle number and turns it to E with an empty, not
        // null, Remarks, and gives every row filenumber 1, the batch number in the file name.
        EXPECT_EQ(rows("SELECT ReferenceNo, FinacleNumber, Status, Remarks, filenumber FROM dedaridiz.FinacleTrantemp"
                       " ORDER BY ReferenceNo"),
                  (QStringList{"REF00001|1000000001|E|<null>|1", "REF00002|1000000002|E|<null>|1",
                               "REF00003|1000000003|E|<null>|1", "REF00004|1000000009|E||1",
                               "REF00005|1000000001|E|<null>|1"}));
    }

    // ---- The TTUM file of batch 1.
    {
        SCOPED_TRACE("generate");
        // One file per head office and batch, named SOL ID, "dazod", batch number and the given
        // time as ddMMyyyyhhmm.
        const QStringList written = ttum::writeTtumFiles(context(), day1, QDateTime(day1, QTime(10, 30)));
        EXPECT_EQ(ttumFiles(), QStringList{"38800100_dazod_1_121220261030.txt"});
        EXPECT_EQ(written.size(), 1);
        EXPECT_EQ(takeMessages().size(), 1);
        // By SOL ID, Finacle account, then reference; the debit balances them.
        EXPECT_EQ(ttumLines("38800100_dazod_1_121220261030.txt"),
                  (QStringList{"1000000001|38812000|C|150.50|38800100-FTO000001",
                               "1000000001|38812000|C|50.00|38800100-FTO000003",
                               "1000000002|38812000|C|200.00|38800100-FTO000001",
                               "1000000003|38812000|C|300.00|38800100-FTO000002",
                               "1000000009|38812000|C|400.00|38800100-FTO000002",
                               "debit:388001000410|38800100|D|1100.50|Dazod_for_12122026"}));
        const TtumContent content = readTtumFile(env.path("38800100_dazod_1_121220261030.txt"));
        // The debit sums the credits: 15050 + 5000 + 20000 + 30000 + 40000 = 110050 paise, written
        // as 1100.50.
        EXPECT_EQ(content.debit.paise, 110050);
        EXPECT_EQ(content.debit.narration, "Dazod_for_12122026");
        EXPECT_EQ(content.debit.mark, "D");
    }

    // ---- Finacle refused one account: recorded, and the file written again.
    {
        SCOPED_TRACE("rejection");
        // Looks up today's staged credit by its Finacle number and reports its Meridal number and
        // amount in rupees.
        const reject::NumberCheck check = reject::checkNumber(context(), day1, QStringLiteral("1000000002"));
        EXPECT_TRUE(check.found);
        EXPECT_EQ(check.meridalNo, "0000002");
        EXPECT_EQ(check.amount, "200.00");
        // Expects 1, with a single staged row holding that Finacle number.
        EXPECT_EQ(reject::rejectNumber(context(), day1, QStringLiteral("1000000002"), reject::reasons().first()), 1);
        EXPECT_EQ(takeMessages(), QStringList{"Message: Reason for 1000000002 Updated sucessfully..."});
        EXPECT_EQ(rows("SELECT Status, Remarks FROM dedaridiz.FinacleTrantemp WHERE ReferenceNo = 'REF00002'"),
                  QStringList{"I|" + reject::reasons().first()});

        // The rewritten file takes the clock's time, so moving it to 11:45 changes the name.
        env.clock().set(QDateTime(day1, QTime(11, 45)));
        reject::rewriteTtumFiles(context(), day1);
        takeMessages();
        // Only the rewritten file is left, without the refused credit.
        EXPECT_EQ(ttumFiles(), QStringList{"38800100_dazod_1_121220261145.txt"});
        const TtumContent content = readTtumFile(env.path("38800100_dazod_1_121220261145.txt"));
        QStringList accounts;
        for (const TtumLine& c : content.credits)
            accounts << c.account + '|' + c.amount;
        EXPECT_EQ(accounts, (QStringList{"1000000001|150.50", "1000000001|50.00", "1000000003|300.00",
                                         "1000000009|400.00"}));
        // 110050 less the refused 20000 gives 90050 paise.
        EXPECT_EQ(content.debit.paise, 90050);
    }

    // ---- Leaving before the day is posted is warned about.
    {
        SCOPED_TRACE("exit check before posting");
        // Nothing is in the history yet, so there is nothing to warn about.
        EXPECT_THROW(exitCheck(context()), ProgramEnded);
        EXPECT_EQ(takeMessages(), QStringList{});
    }

    // ---- Update Processed Data.
    const QString posted = QStringLiteral("2026-12-12 16:00:00");
    {
        SCOPED_TRACE("update processed data");
        env.clock().set(QDateTime(day1, QTime(16, 0)));
        EXPECT_EQ(postDay(day1), posting::Result::Completed);
        const QStringList messages = takeMessages();
        // The posting shows three messages; only the last, the completion notice, is compared.
        ASSERT_EQ(messages.size(), 3);
        EXPECT_EQ(messages[2], infoData + "Updatad sucessfully. Don't forget to process the Pending Transactions in "
                                          "the FTOs through Meridal for Non Financle Offices");
        EXPECT_EQ(staging(), QStringList{});
        EXPECT_EQ(history(),
                  (QStringList{"REF00001|1000000001|15050|" + noon1 + "|P||" + posted + "|1",
                               "REF00002|1000000002|20000|" + noon1 + "|I|" + reject::reasons().first() + "|" + posted + "|1",
                               "REF00003|1000000003|30000|" + noon1 + "|P||" + posted + "|1",
                               "REF00004|1000000009|40000|" + noon1 + "|P||" + posted + "|1",
                               "REF00005|1000000001|5000|" + noon1 + "|P||" + posted + "|1"}));
        // Payments take the staged outcome and a seal; REF00006 at SO2 is not touched.
        EXPECT_EQ(rows("SELECT ReferenceNo, Flag, ProcessDate, UpdateChk IS NOT NULL FROM dedaridiz.WorkerRecords"
                       " WHERE MsgSerial <> ? ORDER BY ReferenceNo",
                       {old}),
                  (QStringList{"REF00001|P|" + posted + "|1", "REF00002|I|" + posted + "|1",
                               "REF00003|P|" + posted + "|1", "REF00004|P|" + posted + "|1",
                               "REF00005|P|" + posted + "|1", "REF00006|<null>|<null>|0"}));
        // FTO 1 and 2 are closed by the tool; FTO 3 waits for its SO2 payment.
        const QStringList h = headers();
        // Four headers: three from today plus the old one.
        ASSERT_EQ(h.size(), 4);
        EXPECT_EQ(h[0], "FTO000001|P|" + posted + "||Kestal|Ravi Kumar|1|0");
        EXPECT_EQ(h[1], "FTO000002|P|" + posted + "||Kestal|Ravi Kumar|1|0");
        // FTO 3 keeps nulls and no seal because its REF00006 payment is still open.
        EXPECT_EQ(h[2], "FTO000003|<null>|<null>|<null>|<null>|<null>|0|0");
        expectSealsVerify();
    }

    // ---- The exit check is quiet once everything is posted.
    {
        SCOPED_TRACE("exit check");
        EXPECT_THROW(exitCheck(context()), ProgramEnded);
        EXPECT_EQ(takeMessages(), QStringList{});
    }

    // ---- The money-order side transmits the closed FTOs; one is sent again.
    {
        SCOPED_TRACE("transmission and reset");
        // Stands in for the money-order side's transmission: every processed header not yet sent
        // gets a MsgSerial2.
        db().execute(Sql("UPDATE dedaridiz.FilesReceived SET MsgSerial2 = upper(MsgSerial) WHERE Flag = 'P'"
                         " AND MsgSerial2 IS NULL"));
        // Resetting FTO 2 clears its MsgSerial2 so it is sent again; FTO 3 was never processed and
        // stays untransmitted.
        EXPECT_EQ(fto_reset::resetFto(context(), QStringLiteral("FTO000002")), fto_reset::Outcome::Reset);
        const QStringList resetMessages = takeMessages();
        EXPECT_EQ(resetMessages.size(), 1) << resetMessages.join("\n").toStdString();
        EXPECT_EQ(rows("SELECT substr(FTONumber, 18), MsgSerial2 IS NOT NULL FROM dedaridiz.FilesReceived"
                       " ORDER BY FTONumber"),
                  (QStringList{"FTO000001|1", "FTO000002|0", "FTO000003|0", "FTO000004|1"}));
        expectSealsVerify();
    }

    // ---- The held-up FTO's open payment is settled by hand.
    {
        SCOPED_TRACE("manual settlement");
        // FTO 3 is the only one whose remaining payment is not bound for Finacle.
        EXPECT_EQ(manual::heldUpFtos(context()), QStringList{"GJ3806001_0112261FTO000003"});
        const auto fetched = manual::fetch(context(), QStringLiteral("GJ3806001_0112261FTO000003"));
        ASSERT_TRUE(fetched);
        ASSERT_EQ(fetched->payments.size(), 1u);
        EXPECT_EQ(fetched->payments[0].referenceNo, "REF00006");
        // The settlement date passed is day1, so the stored ProcessDate is noon1 although the
        // clock reads 17:00.
        env.clock().set(QDateTime(day1, QTime(17, 0)));
        ASSERT_TRUE(manual::acceptDate(context(), day1, fetched->ftoDate));
        // Answers the "can't modify" confirmation that settle asks before writing.
        prompter().answer(MessageAnswer::Yes);
        EXPECT_EQ(manual::settle(context(), fetched->serial, day1, {{QStringLiteral("REF00006"), QString()}}),
                  manual::Settled::Done);
        takeMessages();
        EXPECT_EQ(rows("SELECT Flag, ProcessDate, RejectionReason, UpdateChk IS NOT NULL FROM dedaridiz.WorkerRecords"
                       " WHERE ReferenceNo = 'REF00006'"),
                  QStringList{"P|" + noon1 + "||1"});
        // Compares fields 0 to 1, field 4 and fields 6 onward: the FTO closes as P with cntrname
        // Counter, sealed and untransmitted.
        EXPECT_EQ(headers()[2].section('|', 0, 1) + "|" + headers()[2].section('|', 4, 4) + "|"
                      + headers()[2].section('|', 6),
                  "FTO000003|P|Counter|1|0");
        EXPECT_EQ(manual::heldUpFtos(context()), QStringList{});
        expectSealsVerify();
    }

    // ---- The next start: nothing is left to repair or report.
    {
        SCOPED_TRACE("next start");
        // Snapshot of every column of the three tables, to show the startup pass on day two
        // changes none of them.
        const QStringList before = rows("SELECT * FROM dedaridiz.FilesReceived ORDER BY MsgSerial")
                                   + rows("SELECT * FROM dedaridiz.WorkerRecords ORDER BY ReferenceNo")
                                   + rows("SELECT * FROM dedaridiz.FinacleTransactions ORDER BY ReferenceNo");
        env.clock().set(QDateTime(day2, QTime(9, 0)));
        MenuState menu;
        repairAndReportPendingWork(context(), menu);
        // No messages means nothing was found to repair or report.
        EXPECT_EQ(takeMessages(), QStringList{});
        EXPECT_EQ(rows("SELECT * FROM dedaridiz.FilesReceived ORDER BY MsgSerial")
                      + rows("SELECT * FROM dedaridiz.WorkerRecords ORDER BY ReferenceNo")
                      + rows("SELECT * FROM dedaridiz.FinacleTransactions ORDER BY ReferenceNo"),
                  before);
    }

    // ==== Day two: a new FTO; the extraction is begun twice.
    env.windows().reports.clear();
    // Day two's FTO, paying REF00008.
    const QString fto5 = addFto({{"SO1", "0000003", 7000}});
    const QString noon2 = QStringLiteral("2026-12-13 00:00:00");
    {
        SCOPED_TRACE("day two extraction and its redo");
        EXPECT_EQ(Extraction(context()).run(), Extraction::Outcome::Extracted);
        // A first extraction on a new day shows only the hint to generate.
        EXPECT_EQ(takeMessages(), QStringList{infoData + "Use Generate TTUM option to generate finacle upload file ...."});
        // The clerk extracts again before numbering: offered a redo, accepted.
        prompter().answer(MessageAnswer::Yes);
        EXPECT_EQ(Extraction(context()).run(), Extraction::Outcome::Extracted);
        const QStringList messages = takeMessages();
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages[0], "Info: Already FTOs extrated, are you want to redo the process once again ");
        // The redo replaces the staged row instead of adding a second one.
        EXPECT_EQ(staging(), QStringList{"REF00008|0000003|1000000003|38812000|7000|FTO000005|" + noon2
                                         + "|E|<null>|<null>|<null>"});
        // Refusing a redo keeps the extraction as it is.
        prompter().answer(MessageAnswer::No);
        EXPECT_EQ(Extraction(context()).run(), Extraction::Outcome::RedoRefused);
        EXPECT_EQ(takeMessages(),
                  (QStringList{"Info: Already FTOs extrated, are you want to redo the process once again ",
                               "Meridal - Utility: Already FTOs extracted . Use Generate option to generate TTUM File  ...."}));
        EXPECT_EQ(staging().size(), 1);
    }
    {
        SCOPED_TRACE("day two posting");
        // Correction, Generate and posting for day two; the file name carries 09:30 and batch 1
        // again.
        EXPECT_EQ(transfer::AccountCorrection(context()).run(), transfer::AccountCorrection::Outcome::Completed);
        EXPECT_EQ(ttum::writeTtumFiles(context(), day2, QDateTime(day2, QTime(9, 30))).size(), 1);
        EXPECT_TRUE(ttumFiles().contains("38800100_dazod_1_131220260930.txt"));
        env.clock().set(QDateTime(day2, QTime(15, 0)));
        EXPECT_EQ(postDay(day2), posting::Result::Completed);
        takeMessages();
        EXPECT_EQ(rows("SELECT Flag, UpdChk IS NOT NULL FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {fto5}),
                  QStringList{"P|1"});
        // Five rows from day one plus REF00008; the hand-settled REF00006 never reaches this
        // table.
        EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTransactions"), 6);
        expectSealsVerify();
    }
    {
        SCOPED_TRACE("once a day");
        // A new FTO after the day is posted is not extracted: extraction runs once a day.
        const QString late = addFto({{"SO1", "0000001", 1000}});
        EXPECT_EQ(Extraction(context()).run(), Extraction::Outcome::AlreadyPostedToday);
        EXPECT_EQ(takeMessages(), QStringList{"Meridal - Utility: Already FTO extracted for today. As per process FTOs "
                                              "will be extracted only once in a day. Hence exits ...."});
        EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTrantemp"), 0);
        // The late FTO is neither staged nor stamped.
        EXPECT_EQ(rows("SELECT DateUpd FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {late}), QStringList{"<null>"});
    }
    (void)fto1;
    (void)fto2;
    (void)fto3;
}

// A clerk types the number of an FTO whose credit is in today's TTUM file
// into the manual settlement: settling it at the counter as well would pay
// the worker twice once the day is posted.
TEST_F(WorkingDay, AnFtoWhoseCreditWentToFinacleIsNotSettledByHandAndThePostingPaysItOnce)
{
    // An FTO whose only credit is in today's TTUM file is refused by manual settlement, and the
    // later posting still gives it one outcome.
    mapOffices();
    importAccounts(QStringLiteral("so1.xls"), {{"38812000SB0000001", "1000000001"}});
    const QString fto = addFto({{"SO1", "0000001", 15050}});
    ASSERT_EQ(Extraction(context()).run(), Extraction::Outcome::Extracted);
    ASSERT_EQ(transfer::AccountCorrection(context()).run(), transfer::AccountCorrection::Outcome::Completed);
    ASSERT_EQ(ttum::writeTtumFiles(context(), day1, QDateTime(day1, QTime(10, 30))).size(), 1);
    const QString file = env.path(QStringLiteral("38800100_dazod_1_121220261030.txt"));
    ASSERT_EQ(readTtumFile(file).credits.size(), 1u);
    takeMessages();

    // Takes every row of the four tables by rowid and the TTUM file's bytes as hex, so any write
    // by a refused step shows up.
    const auto everything = [&] {
        QStringList out;
        for (const char* table : {"FilesReceived", "WorkerRecords", "FinacleTrantemp", "FinacleTransactions"})
            out << rows(QStringLiteral("SELECT * FROM dedaridiz.%1 ORDER BY rowid").arg(QLatin1String(table)));
        QFile ttum(file);
        EXPECT_TRUE(ttum.open(QIODevice::ReadOnly));
        out << QString::fromLatin1(ttum.readAll().toHex());
        return out;
    };
    const QStringList before = everything();
    const QString refusal = QStringLiteral("Create of File for Manually processed  FTO: This FTO has credits for "
                                           "Finacle that are not posted yet: settling it by hand would pay them twice. "
                                           "Post them with Update Processed Data first.");
    {
        SCOPED_TRACE("settlement by hand");
        // An FTO with a Finacle credit is not listed as held up.
        EXPECT_EQ(manual::heldUpFtos(context()), QStringList{});
        // The number, typed with a leading space, still draws the refusal rather than a silent
        // not-found.
        EXPECT_FALSE(manual::fetch(context(), QStringLiteral(" GJ3806001_0112261FTO000001")));
        EXPECT_EQ(takeMessages(), QStringList{refusal});
        // settle asks its confirmation first and refuses only after the Yes.
        prompter().answer(MessageAnswer::Yes);
        EXPECT_EQ(manual::settle(context(), fto, day1, {{QStringLiteral("REF00001"), QString()}}),
                  manual::Settled::Refused);
        EXPECT_EQ(takeMessages(),
                  (QStringList{"Update Manual Payment: After updating you can't able to modify. Update Now? ", refusal}));
        // The refusals leave the tables and the file byte for byte as they were.
        EXPECT_EQ(everything(), before);
    }
    {
        SCOPED_TRACE("posting");
        expectTheOneCreditPostedAtFour();
    }
}

// The junk account report run between Generate and the posting: an account
// that the matching rules mapped (fifteen characters, its zeros dropped)
// went to Finacle as it stands, and the posting must find its payment by it.
TEST_F(WorkingDay, TheJunkReportBetweenGenerateAndThePostingLeavesNoCreditWithoutItsOutcome)
{
    // An account mapped by the matching rules reaches Finacle under its mapped number, and the
    // junk report run before posting must not cost it its outcome.
    mapOffices();
    importAccounts(QStringLiteral("so1.xls"),
                   {{"38812000SB0000001", "1000000001"}, {"38812000SB4001201", "3610001201"}});
    // The fifteen-character account 000000004001201 maps to the sheet's 38812000SB4001201, i.e.
    // Finacle 3610001201.
    addFto({{"SO1", "000000004001201", 15050}, {"SO1", "0000001", 20000}});
    // At an office without a SOL ID: nothing of it goes to Finacle.
    addFto({{"SO2", "ABC", 3000}});
    ASSERT_EQ(Extraction(context()).run(), Extraction::Outcome::Extracted);
    ASSERT_EQ(transfer::AccountCorrection(context()).run(), transfer::AccountCorrection::Outcome::Completed);
    ASSERT_EQ(ttum::writeTtumFiles(context(), day1, QDateTime(day1, QTime(10, 30))).size(), 1);
    QStringList credited;
    for (const TtumLine& c : readTtumFile(env.path("38800100_dazod_1_121220261030.txt")).credits)
        credited << c.account + '|' + c.amount;
    // Credits are ordered by Finacle account, so 1000000001 precedes 3610001201 although its
    // payment comes second.
    EXPECT_EQ(credited, (QStringList{"1000000001|200.00", "3610001201|150.50"}));
    takeMessages();

    // The report rewrites only REF00003's account ABC to 123456789; the mapped fifteen-character
    // account is kept.
    reports::runJunkAccountReport(context(), day1);
    EXPECT_EQ(takeMessages(),
              QStringList{"Meridal - Utility: Kindly take printout and ask the  State Government authority to correct "
                          "with correct account number. For error handling this account numbers are changed to "
                          "123456789 "});
    EXPECT_EQ(rows("SELECT ReferenceNo, WorkerAccount FROM dedaridiz.WorkerRecords ORDER BY ReferenceNo"),
              (QStringList{"REF00001|000000004001201", "REF00002|0000001", "REF00003|123456789"}));

    const QString posted = QStringLiteral("2026-12-12 16:00:00");
    env.clock().set(QDateTime(day1, QTime(16, 0)));
    EXPECT_EQ(postDay(day1), posting::Result::Completed);
    EXPECT_EQ(takeMessages().last(), infoData + "Updatad sucessfully. Don't forget to process the Pending "
                                                "Transactions in the FTOs through Meridal for Non Financle Offices");
    // The posting finds REF00001's payment through its stored account and gives it P.
    EXPECT_EQ(history(), (QStringList{"REF00001|3610001201|15050|" + noon1 + "|P||" + posted + "|1",
                                      "REF00002|1000000001|20000|" + noon1 + "|P||" + posted + "|1"}));
    // The SO2 payment stays open and unsealed.
    EXPECT_EQ(payments(), (QStringList{"REF00001|P|" + posted + "||1", "REF00002|P|" + posted + "||1",
                                       "REF00003|<null>|<null>|<null>|0"}));
    EXPECT_EQ(headers()[0], "FTO000001|P|" + posted + "||Kestal|Ravi Kumar|1|0");
    expectSealsVerify();

    // The next day's extraction refuses nothing: only the SO2 payment is left.
    env.clock().set(QDateTime(day2, QTime(9, 0)));
    // On day two only the SO2 payment is left, so extraction rejects nothing and shows the
    // non-Finacle hint.
    EXPECT_EQ(Extraction(context()).run(), Extraction::Outcome::Extracted);
    EXPECT_EQ(takeMessages(), QStringList{infoData + "No FTO's  received  for finacle offices . Hence process the FTO "
                                                     "through meridal for non finacle offices ...."});
}

// The trays were filled before another copy of the tool extracted the day:
// a Send of every FTO shown parks only what the extraction left, and the
// extracted FTO goes through correction, Generate and the posting whole.
TEST_F(WorkingDay, AnFtoExtractedByAnotherCopyAfterTheTraysWereFilledStaysForThePosting)
{
    // A Send of trays filled before another copy of the tool extracted leaves the extracted FTO in
    // place for the posting.
    mapOffices();
    importAccounts(QStringLiteral("so1.xls"), {{"38812000SB0000001", "1000000001"}});
    addFto({{"SO1", "0000001", 15050}});
    // Waiting for its funds, at an office the extraction leaves alone.
    const QString waiting = addFto({{"SO2", "7777777", 6000}});
    // Both FTOs are pending when the trays are filled.
    const backuprestore::Trays trays = backuprestore::refillTrays(context());
    ASSERT_EQ(trays.master.size(), 2u);
    {
        // The second copy lives in a scope and extracts FTO 1 under another user before the first
        // copy sends.
        SecondCopy other(env);
        other.context().loggedInUser = QStringLiteral("Asha Patel");
        ASSERT_EQ(Extraction(other.context()).run(), Extraction::Outcome::Extracted);
    }

    QStringList left;
    // send returns the rows it did not move; only the extracted FTO is left, and the SO2 one moves
    // to the back table.
    for (const trays::TrayRow& row : backuprestore::send(context(), trays.master))
        left << row.ftoNumber;
    EXPECT_EQ(left, QStringList{"GJ3806001_0112261FTO000001"});
    EXPECT_EQ(takeMessages(),
              QStringList{"Master To Back: These FTOs were not moved: since the trays were filled they are no longer "
                          "pending in the Master Tray (extracted, settled or moved by another user): "
                          "GJ3806001_0112261FTO000001"});
    EXPECT_EQ(rows("SELECT MsgSerial FROM dedaridiz.FilesReceivedback"), QStringList{waiting});

    // The extracted FTO then goes through correction, Generate and the 16:00 posting.
    ASSERT_EQ(transfer::AccountCorrection(context()).run(), transfer::AccountCorrection::Outcome::Completed);
    ASSERT_EQ(ttum::writeTtumFiles(context(), day1, QDateTime(day1, QTime(10, 30))).size(), 1);
    takeMessages();
    expectTheOneCreditPostedAtFour();
}

} // namespace
} // namespace corvalis::test
