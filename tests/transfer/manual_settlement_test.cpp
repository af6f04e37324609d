/*
 * Tests manual settlement: listing held-up FTOs, fetching one FTO's open payments, checking the
 * processed date, and settling the payments with a date and a reason each so that the FTO is
 * closed and sealed. Tests build FTOs with builder, put their credits in the staging table
 * FinacleTrantemp or the history FinacleTransactions with stageFto, and compare paymentRows,
 * header and everything snapshots before and after. Several tests cover the refusals that keep a
 * payment from being settled twice: credits not yet posted, outcomes written meanwhile by another
 * copy, and a write by another copy that holds the database lock. The last tests check how numbers
 * are matched and that the queries read through indexes.
 */
#include "transfer/manual_settlement.h"

#include "transfer/update_processed.h"

#include "support/foreign_lock.h"
#include "support/plan_scans.h"
#include "posting_fixture.h"

namespace corvalis::test {
namespace {

// Acts as the current date: acceptDate refuses day.addDays(1) and accepts day itself.
const QDate day(2026, 12, 12);
// A non-null MsgSerial2 marks an FTO as transmitted.
const QString transmitted = "AAAAAAAA-0000-0000-0000-000000000001";

class ManualTest : public PostingTest {
public:
    // fetch and heldUpFtos take FTO numbers, not serials, so tests look the number up from the
    // serial.
    QString number(const QString& serial) { return builder.fto(serial, "FTONumber").value(0).toString(); }
};

TEST_F(ManualTest, ReasonsGiveTheirOutcome)
{
    struct Case {
        const char* reason;
        const char* flag;
    };
    const Case cases[] = {{"Invalid A/c", "I"}, {" Invalid POCODE ", "R"}, {"DSC Mismatch", "P"},
                          {"Fund not Received", "P"}, {"", "P"}};
    for (const Case& c : cases)
        EXPECT_EQ(manual::outcomeFlag(c.reason), c.flag) << c.reason;
    EXPECT_EQ(manual::reasons(),
              (QStringList{"Invalid A/c", "Invalid POCODE", "DSC Mismatch", "Fund not Received"}));
}

TEST_F(ManualTest, HeldUpListTakesEachSetAndLeavesOutFtosWithUnpostedCredits)
{
    // Listed: one payment settled, one still open.
    const QString partly = builder.addFto({.dateUpd = stamp(day)}, {{.flag = "P", .processDate = stamp(day)}, {}});
    // Listed even though the header flag is P, because both payments are open.
    const QString closedNothingSettled = builder.addFto({.flag = "P"}, {{}, {}});
    // Listed: sealed, but with no flag.
    const QString sealedNoFlag = builder.addFto({.updChk = 5}, {{}});
    const QString untouched = builder.addFto({}, {{}});
    // Left out: its credit sits unposted in the staging table.
    const QString staged = builder.addFto({}, {{}});
    stageFto(staged, {});
    const QString inHistory = builder.addFto({}, {{}});
    // Left out: refused in the history but without a processed date, so not posted.
    stageFto(inHistory, {.status = "I", .remarks = "Silent AC"}, "FinacleTransactions");
    const QString postedInHistory = builder.addFto({}, {{}});
    // Listed: its history credit is posted with a date.
    stageFto(postedInHistory, {.status = "P", .processed = stamp(day)}, "FinacleTransactions");
    // Posted in the staging table by a run that stopped before writing back.
    const QString postedInStaging = builder.addFto({}, {{}});
    stageFto(postedInStaging, {.status = "P", .processed = stamp(day)});
    const QString processed = builder.addFto({.dateUpd = stamp(day), .flag = "P"}, {{.flag = "P", .processDate = stamp(day)}});
    // Left out: closed, every payment settled, and sealed.
    builder.seal(processed);
    const QString transmittedDone =
        builder.addFto({.dateUpd = stamp(day), .msgSerial2 = transmitted, .flag = "P"}, {{.flag = "P"}});

    QStringList expected;
    for (const QString& s : {partly, closedNothingSettled, sealedNoFlag, untouched, postedInHistory})
        expected << number(s);
    // heldUpFtos returns its numbers sorted.
    expected.sort();
    EXPECT_EQ(manual::heldUpFtos(context()), expected);

    // An 'E' payment counts as open for the first list, not for the list
    // built again after an update: there the count of open ones falls short.
    const QString withE = builder.addFto({.flag = "P"}, {{}, {.flag = "E"}});
    EXPECT_FALSE(manual::heldUpFtos(context()).contains(number(withE)));
    EXPECT_TRUE(manual::heldUpFtos(context(), true).contains(number(withE)));
    (void)transmittedDone;
}

TEST_F(ManualTest, FetchListsTheOpenPaymentsOrSaysThereIsNothing)
{
    // Three payments: REF00001 settled, REF00002 open for 15050 paise, and REF00003 with flag E,
    // which fetch still treats as open.
    const QString a = builder.addFto({}, {{.flag = "P", .processDate = stamp(day)}, {.paise = 15050}, {.flag = "E"}});
    // Blanks around the typed number are ignored.
    auto fetched = manual::fetch(context(), "  " + number(a) + " ");
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->serial, a);
    ASSERT_EQ(fetched->payments.size(), 2u);
    EXPECT_EQ(fetched->payments[0].referenceNo, "REF00002");
    // The amount is formatted from paise with two decimals: 15050 becomes "150.50".
    EXPECT_EQ(fetched->payments[0].amount, "150.50");
    EXPECT_EQ(fetched->payments[1].referenceNo, "REF00003");
    EXPECT_EQ(fetched->processedDate, QDate(2026, 12, 1));
    EXPECT_EQ(fetched->ftoDate, QDate(2026, 12, 1));

    // Nothing open but a processed payment: an empty list with its date.
    const QString b = builder.addFto({}, {{.flag = "I", .processDate = "2026-12-05 10:00:00"}});
    // With no open payment left, processedDate is taken from the processed payment's date and
    // ftoDate stays unset.
    fetched = manual::fetch(context(), number(b));
    ASSERT_TRUE(fetched);
    EXPECT_TRUE(fetched->payments.empty());
    EXPECT_EQ(fetched->processedDate, QDate(2026, 12, 5));
    EXPECT_FALSE(fetched->ftoDate);

    EXPECT_FALSE(manual::fetch(context(), "NO SUCH FTO"));
}

// Credits with Finacle that the posting has not carried back: settling their
// FTO by hand would pay the workers a second time when the posting comes.
TEST_F(ManualTest, AnFtoWithCreditsForFinacleNotYetPostedIsNeitherFetchedNorSettled)
{
    // fetch and settle show the same refusal text.
    const QString refusal = "This FTO has credits for Finacle that are not posted yet: settling it by hand would pay "
                            "them twice. Post them with Update Processed Data first.";
    struct Case {
        const char* what;
        StageAs credit;
        const char* table;
        bool refused;
    };
    const Case cases[] = {
        {"staged, to be sent", {}, "FinacleTrantemp", true},
        // Only "any credit of the staging table" lets these through.
        {"posted in the staging table, not written back", {.status = "P", .processed = stamp(day)}, "FinacleTrantemp",
         true},
        {"refused in the staging table, not written back",
         {.status = "I", .processed = stamp(day), .remarks = "Silent AC"},
         "FinacleTrantemp",
         true},
        // Only the status lets this one through, only the date the next.
        {"in the history, still to be posted", {.status = "E", .processed = stamp(day)}, "FinacleTransactions", true},
        {"in the history, refused without a processed date",
         {.status = "I", .remarks = "Silent AC"},
         "FinacleTransactions",
         true},
        {"in the history, posted", {.status = "P", .processed = stamp(day)}, "FinacleTransactions", false},
        {"no credit at all", {}, nullptr, false},
    };
    // Another FTO's staged credit refuses nothing of these.
    stageFto(builder.addFto({}, {{}}), {});
    for (const Case& c : cases) {
        const QString serial = builder.addFto({}, {{}, {}});
        if (c.table)
            stageFto(serial, c.credit, c.table);
        // The snapshot lets a refused case prove that nothing in the tables changed.
        const QStringList before = everything();
        prompter().clear();

        const auto fetched = manual::fetch(context(), number(serial));
        EXPECT_EQ(!fetched, c.refused) << c.what;
        if (c.refused) {
            ASSERT_EQ(prompter().messages().size(), 1u) << c.what;
            EXPECT_EQ(prompter().messages()[0].text, refusal) << c.what;
            EXPECT_EQ(prompter().messages()[0].title, "Create of File for Manually processed  FTO") << c.what;
        } else {
            EXPECT_TRUE(prompter().messages().empty()) << c.what;
            EXPECT_EQ(fetched->payments.size(), 2u) << c.what;
        }

        // Update on the FTO as fetched before its credits were staged.
        prompter().clear();
        prompter().answer(MessageAnswer::Yes);
        std::vector<manual::Row> rows;
        for (const Row& p : builder.payments(serial, "ReferenceNo"))
            rows.push_back({p.value(0).toString(), QString()});
        // settle is called on every case, the refused ones too, so it must check the credits
        // itself rather than rely on an earlier fetch.
        const auto settled = manual::settle(context(), serial, day, rows);
        if (c.refused) {
            EXPECT_EQ(settled, manual::Settled::Refused) << c.what;
            EXPECT_EQ(prompter().texts().last(), refusal) << c.what;
            EXPECT_EQ(prompter().messages().back().title, "Create of File for Manually processed  FTO") << c.what;
            EXPECT_EQ(everything(), before) << c.what;
        } else {
            EXPECT_EQ(settled, manual::Settled::Done) << c.what;
            // A header starting with "P|" means the FTO was closed.
            EXPECT_EQ(header(serial).left(2), "P|") << c.what;
        }
    }
}

TEST_F(ManualTest, DatesBeforeTheFtoAfterTodayOrUnsetAreRefused)
{
    struct Case {
        QDate date;
        const char* message;
    };
    // 1900-01-01 also lies before the FTO date but gets the "correct date" message, so an unset
    // date is checked first. The FTO date itself, 2026-12-01, is accepted, and so is the current
    // date.
    const Case cases[] = {
        {QDate(1900, 1, 1), "Enter the correct Processed Date.."},
        {day.addDays(1), "Processed Date should not be greater than current date.."},
        {QDate(2026, 11, 30), "Processed Date should not be less than the FTO generate date.."},
        {QDate(2026, 12, 1), nullptr},
        {day, nullptr},
    };
    for (const Case& c : cases) {
        prompter().clear();
        // The third argument is the FTO's generate date, which is the lower bound.
        EXPECT_EQ(manual::acceptDate(context(), c.date, QDate(2026, 12, 1)), c.message == nullptr)
            << c.date.toString().toStdString();
        if (c.message) {
            EXPECT_EQ(prompter().texts(), QStringList{c.message});
            EXPECT_EQ(prompter().messages()[0].title, "FTO Manual Payment");
        }
    }
}

TEST_F(ManualTest, SettlementWritesOutcomesOnTheFetchedFtoOnlyAndClosesItByTheCounter)
{
    // Five payments, the last already settled nine days before day, which is 2026-12-03.
    const QString a = builder.addFto({}, {{}, {}, {}, {}, {.flag = "P", .processDate = stamp(day.addDays(-9))}});
    // Another FTO carrying one of the same reference numbers stays open.
    const QString other = builder.addFto({}, {{}});
    // Giving the other FTO REF00001 checks that settle matches payments by serial as well as by
    // reference.
    db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET ReferenceNo = 'REF00001' WHERE MsgSerial = ?", {other}));
    prompter().answer(MessageAnswer::Yes);

    // REF00002's reason has a leading blank, and REF00004's reason is a null QString.
    ASSERT_EQ(manual::settle(context(), a, QDate(2026, 12, 10),
                             {{"REF00001", "Invalid A/c"}, {"REF00002", " Invalid POCODE"},
                              {"REF00003", "DSC Mismatch"}, {"REF00004", QString()}}),
              manual::Settled::Done);

    const QString date = "2026-12-10 00:00:00";
    // Reasons are stored trimmed; a null reason is stored as an empty remark, not NULL. REF00005
    // keeps its flag and earlier date, yet every row, itself included, carries the last column 1.
    EXPECT_EQ(paymentRows(a), (QStringList{"REF00001|I|Invalid A/c|" + date + "|1",
                                           "REF00002|R|Invalid POCODE|" + date + "|1",
                                           "REF00003|P|DSC Mismatch|" + date + "|1", "REF00004|P||" + date + "|1",
                                           "REF00005|P|<null>|2026-12-03 00:00:00|1"}));
    // The FTO had no counter and no clerk, so Counter and the fixture's clerk name are filled in.
    // The header date is the processed date entered.
    EXPECT_EQ(header(a), "P||" + date + "|Counter|Ravi Kumar|1");
    EXPECT_TRUE(builder.ftoSealFresh(a));
    // All five payments are sealed again, the one already settled too.
    EXPECT_EQ(builder.freshPaymentSeals(a), 5);
    // The other FTO's payment with the same reference stays entirely NULL.
    EXPECT_EQ(paymentRows(other), QStringList{"REF00001|<null>|<null>|<null>|<null>"});
    EXPECT_EQ(prompter().texts().last(), "Updated sucessfully. Run the ovra communication and check in the ovra "
                                         "website after two hours to know the FTO update status..");
}

// Fetched with three open payments; before Update, another copy of the tool
// staged their credits and posted them, Finacle refusing all three. Nothing
// is left to settle by hand, and the clerk is told so.
TEST_F(ManualTest, AnUpdateAfterThePostingGaveEveryListedPaymentItsOutcomeSaysNothingWasSettled)
{
    const QString a = builder.addFto({}, {{}, {}, {}});
    const auto fetched = manual::fetch(context(), number(a));
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched->payments.size(), 3u);
    {
        // The second copy lives only in this block, so it has finished before settle runs.
        SecondCopy other(env);
        other.context().loggedInUser = QStringLiteral("Asha Patel");
        stageFto(a, {.status = "I", .remarks = "Invalid AC Number"});
        other.prompter().answer(MessageAnswer::Yes);
        // postDay is answered Yes twice, once for each question it asks.
        other.prompter().answer(MessageAnswer::Yes);
        ASSERT_EQ(posting::postDay(other.context(), posting::Source::Staging, day), posting::Result::Completed);
    }
    const QStringList posted = paymentRows(a);
    ASSERT_EQ(posted.size(), 3);
    ASSERT_TRUE(posted[0].startsWith("REF00001|I|")) << posted[0].toStdString();
    const QStringList before = everything();
    prompter().clear();
    prompter().answer(MessageAnswer::Yes);

    std::vector<manual::Row> rows;
    for (const manual::OpenPayment& p : fetched->payments)
        rows.push_back({p.referenceNo, QString()});
    // A reason on one row changes nothing: the outcome comes from what happened meanwhile.
    rows[1].reason = QStringLiteral("Invalid POCODE");
    // The stale list from fetch is passed on purpose; none of its payments is open any longer.
    EXPECT_EQ(manual::settle(context(), fetched->serial, day, rows), manual::Settled::SettledMeanwhile);

    EXPECT_EQ(prompter().texts().last(), "Nothing was settled by hand: since the FTO was fetched, every listed payment "
                                         "has got its outcome (0 paid, 3 rejected). Fetch the FTO again to see where "
                                         "it stands.");
    EXPECT_EQ(prompter().messages().back().title, "FTO Manual Payment");
    EXPECT_EQ(everything(), before);
}

// One listed payment still open is settled as usual; the others keep the
// outcome they got meanwhile.
TEST_F(ManualTest, AnUpdateWithOneListedPaymentStillOpenSettlesIt)
{
    const QString a = builder.addFto({}, {{}, {.flag = "P", .processDate = stamp(day)}, {}});
    db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET Flag = 'I', ProcessDate = ? WHERE ReferenceNo = 'REF00001'",
                     {stamp(day)}));
    prompter().answer(MessageAnswer::Yes);
    EXPECT_EQ(manual::settle(context(), a, day, {{"REF00001", ""}, {"REF00002", ""}, {"REF00003", ""}}),
              manual::Settled::Done);
    // Row 2 is REF00003, settled as P on day and sealed.
    EXPECT_EQ(paymentRows(a).at(2), "REF00003|P||" + stamp(day) + "|1");
    EXPECT_EQ(prompter().texts().last(), "Updated sucessfully. Run the ovra communication and check in the ovra "
                                         "website after two hours to know the FTO update status..");
}

// Another copy of the tool is staging the fetched FTO's credits, or writing
// the posting's outcomes on its payments, when Update is pressed: the
// settlement waits for the lock and looks at the FTO once it holds it, and
// says why it settled nothing once the lock is given back.
TEST_F(ManualTest, AnUpdateLooksAtTheFtoOnceItHoldsTheLock)
{
    const QString refusal = "This FTO has credits for Finacle that are not posted yet: settling it by hand would pay "
                            "them twice. Post them with Update Processed Data first.";
    const QString settledElsewhere = "Nothing was settled by hand: since the FTO was fetched, every listed payment has "
                                     "got its outcome (0 paid, 2 rejected). Fetch the FTO again to see where it stands.";
    struct Case {
        const char* what;
        const char* meanwhile; // %1: the FTO's serial
        manual::Settled settled;
        QString said;
        const char* flags; // each payment's flag afterwards
    };
    const Case cases[] = {
        {"credits staged",
         "INSERT INTO FinacleTrantemp (MeridalNo, Sol_ID, TransDate, Msgserial, ReferenceNo, pocode, Amount, FTONumber,"
         " PreparedDate, Status) SELECT WorkerAccount, '38812000', TransDate, MsgSerial, ReferenceNo, pocode, Amount,"
         " 'ELSEWHERE', '2026-12-12 00:00:00', 'E' FROM WorkerRecords WHERE MsgSerial = '%1'",
         manual::Settled::Refused, refusal, "<null>"},
        {"outcomes written", "UPDATE WorkerRecords SET Flag = 'I', ProcessDate = '2026-12-12 00:00:00' WHERE MsgSerial = '%1'",
         manual::Settled::SettledMeanwhile, settledElsewhere, "I"},
    };
    // The database file's path lets the foreign writer open it directly, outside this copy's
    // connection.
    const QString dedaridiz = env.server().server().databaseFile(QStringLiteral("dedaridiz"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString serial = builder.addFto({}, {{}, {}});
        const auto fetched = manual::fetch(context(), number(serial));
        ASSERT_TRUE(fetched);
        std::vector<manual::Row> rows;
        for (const manual::OpenPayment& p : fetched->payments)
            rows.push_back({p.referenceNo, QString()});
        prompter().clear();
        prompter().answer(MessageAnswer::Yes);
        // The other copy begins its write while the question is open.
        std::optional<ForeignWriteUnderWay> other;
        QStringList shownUnderLock;
        // The hook runs on each message the prompter shows; the first one is settle's confirmation
        // question.
        prompter().onShow = [&](const Message& m) {
            // Any message shown while the other copy holds the write lock is collected, and the
            // test requires there to be none.
            if (!writeLockFree(dedaridiz))
                shownUnderLock << m.text;
            // Only the first message starts the other copy's write, so the result message does not
            // start a second one.
            if (!other)
                other.emplace(dedaridiz, QString::fromLatin1(c.meanwhile).arg(serial).toUtf8());
        };

        const manual::Settled settled = manual::settle(context(), serial, day, rows);
        // The question must have been shown, or the other write never happened.
        ASSERT_TRUE(other);
        other->finish();

        EXPECT_EQ(settled, c.settled);
        // Two texts: the question, then the outcome.
        EXPECT_EQ(prompter().texts().size(), 2);
        EXPECT_EQ(prompter().texts().last(), c.said);
        EXPECT_EQ(shownUnderLock, QStringList());
        // Nothing settled by hand: the FTO stays open, its payments as the other copy left them.
        EXPECT_FALSE(header(serial).startsWith("P|")) << header(serial).toStdString();
        // Staged credits leave the payments open (NULL flag); written outcomes leave them I.
        for (const QString& payment : paymentRows(serial))
            EXPECT_EQ(payment.section('|', 1, 1), QString::fromLatin1(c.flags)) << payment.toStdString();
        // The hook is cleared so the next case starts without a writer.
        prompter().onShow = nullptr;
    }
}

TEST_F(ManualTest, AnFtoWithADateAndAClerkKeepsThem)
{
    // The FTO already has a date, a counter and a clerk name.
    const QString a = builder.addFto({.dateUpd = stamp(day.addDays(-2)), .cntrname = "Kestal", .clerkname = "Asha"},
                                     {{}});
    prompter().answer(MessageAnswer::Yes);
    ASSERT_EQ(manual::settle(context(), a, day, {{"REF00001", ""}}), manual::Settled::Done);
    // The header keeps its own date, two days before the date passed to settle, along with its
    // counter and clerk.
    EXPECT_EQ(header(a), "P||" + stamp(day.addDays(-2)) + "|Kestal|Asha|1");
    EXPECT_TRUE(builder.ftoSealFresh(a));
}

TEST_F(ManualTest, NoToTheQuestionOrAFailedStatementChangesNothing)
{
    const QString a = builder.addFto({}, {{}, {}});
    const QStringList before = everything();

    prompter().answer(MessageAnswer::No);
    // Answering No returns Declined and writes nothing.
    EXPECT_EQ(manual::settle(context(), a, day, {{"REF00001", ""}, {"REF00002", ""}}), manual::Settled::Declined);
    EXPECT_EQ(prompter().texts().last(), "No Data is available for Updating....");
    EXPECT_EQ(prompter().messages().back().title, "FTO Manual processing");
    EXPECT_EQ(everything(), before);

    // The trigger aborts the update of the header's flag, which closes the FTO; the payment
    // updates made before it must be undone as well.
    db().execute(Sql("CREATE TRIGGER dedaridiz.refuse_close BEFORE UPDATE OF Flag ON FilesReceived"
                     " BEGIN SELECT RAISE(ABORT, 'close refused'); END"));
    prompter().clear();
    prompter().answer(MessageAnswer::Yes);
    EXPECT_EQ(manual::settle(context(), a, day, {{"REF00001", ""}, {"REF00002", ""}}), manual::Settled::Failed);
    const Message& m = prompter().messages().back();
    EXPECT_EQ(m.title, "Meridal - Utility");
    // The message begins with the server's own error text.
    EXPECT_TRUE(m.text.startsWith("close refused")) << m.text.toStdString();
    EXPECT_EQ(everything(), before);
}

} // namespace
} // namespace corvalis::test

namespace corvalis::test {
namespace {

TEST_F(ManualTest, FetchFindsTheNumberWhateverItsCaseAndTheBlanksAfterIt)
{
    // Stored with trailing blanks.
    const QString blanks = builder.addFto({.ftoNumber = "GJ3806001_011226FTO_777777   "}, {{}});
    const QString lower = builder.addFto({.ftoNumber = "gj3806001_011226fto_888888"}, {{}});
    // Its number continues after the blank, so the match may not stop at the blank.
    builder.addFto({.ftoNumber = "GJ3806001_011226FTO_999999 X"}, {{}});
    struct Case {
        const char* typed;
        QString serial; // empty: not found
    };
    const Case cases[] = {
        {"GJ3806001_011226FTO_777777", blanks},
        {" GJ3806001_011226FTO_777777 ", blanks},
        {"gj3806001_011226fto_777777", blanks},   // typed in lower case
        {"Gj3806001_011226Fto_777777  ", blanks}, // both
        {"GJ3806001_011226FTO_888888", lower},    // stored in lower case
        {"GJ3806001_011226FTO_999999", {}},       // another character after the blank
        {"GJ3806001_011226FTO_77777", {}},
    };
    for (const Case& c : cases) {
        const auto fetched = manual::fetch(context(), c.typed);
        EXPECT_EQ(fetched ? fetched->serial : QString(), c.serial) << c.typed;
    }
}

TEST_F(ManualTest, TheHeldUpListOffersANumberOnceWhateverItsCaseAndBlanks)
{
    builder.addFto({.ftoNumber = "GJ3806001_011226FTO_777777 "}, {{}});
    builder.addFto({.ftoNumber = "gj3806001_011226fto_777777"}, {{}});
    builder.addFto({.ftoNumber = "GJ3806001_011226FTO_777778"}, {{}});
    // The stored number with a trailing blank and its lower-case copy appear as a single entry.
    EXPECT_EQ(manual::heldUpFtos(context()),
              (QStringList{"GJ3806001_011226FTO_777777", "GJ3806001_011226FTO_777778"}));
}

TEST_F(ManualTest, TheHeldUpListAndFetchReadHeadersAndPaymentsThroughIndexes)
{
    const QString a = builder.addFto({.dateUpd = stamp(day)}, {{.flag = "P", .processDate = stamp(day)}, {}});
    builder.addFto({}, {{}});
    // scansDuring collects every full scan of the named tables while the lambda runs; both list
    // modes and fetch run inside it.
    const QStringList scans = scansDuring(context().connection(), {"FilesReceived", "WorkerRecords", "FinacleTransactions"}, [&] {
        manual::heldUpFtos(context());
        manual::heldUpFtos(context(), true);
        manual::fetch(context(), number(a));
    });
    EXPECT_TRUE(scans.isEmpty()) << scans.join('\n').toStdString();
}

} // namespace
} // namespace corvalis::test
