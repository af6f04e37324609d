#include "transfer/update_processed.h"

#include "posting_fixture.h"
#include "support/foreign_lock.h"
#include "support/plan_scans.h"
#include "support/seal_check.h"

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <tuple>

namespace corvalis::test {
namespace {

using posting::Result;
using posting::Source;

const QDate day(2026, 12, 12);
const QString now = "2026-12-12 10:30:00";
const QString updated = "Updatad sucessfully. Don't forget to process the Pending Transactions in the FTOs through "
                        "Meridal for Non Financle Offices";
const QString notUpdated = "Update not happened correctly contact tarnel brenmoor for solution ";

class UpdateProcessedTest : public PostingTest {
public:
    void answerYesTwice()
    {
        prompter().answer(MessageAnswer::Yes);
        prompter().answer(MessageAnswer::Yes);
    }
    QString dedaridizFile() { return env.server().server().databaseFile(QStringLiteral("dedaridiz")); }
};

TEST_F(UpdateProcessedTest, StagingRunPostsWritesBackSealsAndClosesCompleteFtos)
{
    // A: one credit paid, one refused. B: an office without SOL ID keeps a
    // payment out of the staging table. C: accounts that are Finacle numbers.
    // D: a credit one paisa short of its payment pays some other payment.
    const QString a = builder.addFto({.dateUpd = stamp(day)}, {{}, {}});
    const QString b = builder.addFto({.dateUpd = stamp(day)}, {{}, {}, {}});
    const QString c = builder.addFto({.dateUpd = stamp(day)}, {{}});
    const QString d = builder.addFto({.dateUpd = stamp(day)}, {{}});
    stageFto(a, {}, "FinacleTrantemp", {"REF00001"});
    stageFto(a, {.status = "I", .remarks = "Account Closed", .filenumber = 0}, "FinacleTrantemp", {"REF00002"});
    stageFto(b, {}, "FinacleTrantemp", {"REF00003", "REF00004"});
    stageFto(c, {.byFinacleAccount = true});
    // A reason left from a rejection that was taken back goes when it is paid.
    stageFto(d, {.remarks = "Silent AC"});
    db().execute(Sql("UPDATE dedaridiz.FinacleTrantemp SET Amount = Amount - 1 WHERE ReferenceNo = 'REF00007'"));
    answerYesTwice();

    ASSERT_EQ(posting::postDay(context(), Source::Staging, day), Result::Completed);

    EXPECT_EQ(prompter().texts().last(), updated);
    EXPECT_EQ(paymentRows(a), (QStringList{"REF00001|P||" + now + "|1", "REF00002|I|Account Closed|" + now + "|1"}));
    EXPECT_EQ(header(a), "P||" + now + "|Kestal|Ravi Kumar|1");
    EXPECT_TRUE(builder.ftoSealFresh(a));
    EXPECT_EQ(builder.freshPaymentSeals(a), 2);

    EXPECT_EQ(paymentRows(b), (QStringList{"REF00003|P||" + now + "|<null>", "REF00004|P||" + now + "|<null>",
                                           "REF00005|<null>|<null>|<null>|<null>"}));
    EXPECT_EQ(header(b), "<null>|<null>|<null>|<null>|<null>|<null>");
    EXPECT_EQ(builder.freshPaymentSeals(b), 2);

    EXPECT_EQ(header(c), "P||" + now + "|Kestal|Ravi Kumar|1");
    EXPECT_TRUE(builder.ftoSealFresh(c));

    EXPECT_EQ(paymentRows(d), QStringList{"REF00007|<null>|<null>|<null>|<null>"});
    EXPECT_EQ(header(d), "<null>|<null>|<null>|<null>|<null>|<null>");

    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTrantemp"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE ProcessedDate = '2026-12-12 10:30:00'"),
              6);
    QStringList history;
    for (const Row& row : db().rows(Sql("SELECT ReferenceNo, Status, Remarks, ProcessedDate, filenumber"
                                        " FROM dedaridiz.FinacleTransactions ORDER BY ReferenceNo")))
        history << texts(row).join(QLatin1Char('|'));
    const QString paid = "|P||2026-12-12 10:30:00|1";
    EXPECT_EQ(history, (QStringList{"REF00001" + paid, "REF00002|I|Account Closed|2026-12-12 10:30:00|0",
                                    "REF00003" + paid, "REF00004" + paid, "REF00006" + paid, "REF00007" + paid}));
}

TEST_F(UpdateProcessedTest, AnotherDaysCreditsStopTheRunAndTheHistoryRunCompletesIt)
{
    const QString a = builder.addFto({.dateUpd = stamp(day)}, {{}});
    const QString b = builder.addFto({.dateUpd = stamp(day.addDays(-1))}, {{}});
    stageFto(a, {});
    stageFto(b, {.prepared = day.addDays(-1), .filenumber = 2});
    answerYesTwice();

    EXPECT_EQ(posting::postDay(context(), Source::Staging, day), Result::Incomplete);
    EXPECT_EQ(prompter().texts().last(), notUpdated);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTransactions"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTrantemp"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE Flag IS NOT NULL"), 0);
    EXPECT_EQ(header(a), "<null>|<null>|<null>|<null>|<null>|<null>");

    const auto offer = posting::loadOffer(context());
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->source, Source::History);
    EXPECT_EQ(offer->days, std::vector<QDate>{day.addDays(-1)});

    env.clock().set(QDateTime(day, QTime(11, 0)));
    answerYesTwice();
    EXPECT_EQ(posting::postDay(context(), Source::History, day.addDays(-1)), Result::Completed);
    EXPECT_EQ(paymentRows(a), QStringList{"REF00001|P||" + now + "|1"});
    EXPECT_EQ(paymentRows(b), QStringList{"REF00002|P||2026-12-12 11:00:00|1"});
    EXPECT_TRUE(builder.ftoSealFresh(a));
    EXPECT_TRUE(builder.ftoSealFresh(b));
    EXPECT_EQ(builder.freshPaymentSeals(a) + builder.freshPaymentSeals(b), 2);
}

TEST_F(UpdateProcessedTest, TheHistoryRunReachesFinacleAccountsOnlyInItsSecondPass)
{
    const QString a = builder.addFto({}, {{}});
    stageFto(a, {.byFinacleAccount = true}, "FinacleTransactions");
    answerYesTwice();
    EXPECT_EQ(posting::postDay(context(), Source::History, day), Result::Completed);
    EXPECT_EQ(paymentRows(a), QStringList{"REF00001|P||" + now + "|1"});
    EXPECT_EQ(builder.freshPaymentSeals(a), 1);
    EXPECT_TRUE(builder.ftoSealFresh(a));
}

TEST_F(UpdateProcessedTest, ASealedPaymentKeepsItsOutcome)
{
    const QString a = builder.addFto({}, {{.flag = "R", .processDate = stamp(day.addDays(-3))}});
    builder.seal(a);
    stageFto(a, {});
    answerYesTwice();
    posting::postDay(context(), Source::Staging, day);
    EXPECT_EQ(paymentRows(a), QStringList{"REF00001|R|<null>|2026-12-09 00:00:00|1"});
    EXPECT_EQ(builder.freshPaymentSeals(a), 1);
}

TEST_F(UpdateProcessedTest, OnlyOpenFtosLoseTheirDateWhenTheirCreditsArePosted)
{
    for (const Source source : {Source::Staging, Source::History}) {
        const QString table = source == Source::Staging ? "FinacleTrantemp" : "FinacleTransactions";
        // Closed by hand and sealed, yet a credit of it is staged.
        const QString closed =
            builder.addFto({.dateUpd = stamp(day.addDays(-3)), .flag = "P", .cntrname = "Counter", .clerkname = "Asha"},
                           {{.flag = "P", .processDate = stamp(day.addDays(-3)), .formno = 1}});
        builder.seal(closed);
        stageFto(closed, {}, table);
        // Open with a staged credit; its second payment is at an office
        // without a SOL ID, so it stays open.
        const QString open = builder.addFto({.dateUpd = stamp(day)}, {{}, {}});
        stageFto(open, {}, table, {builder.payments(open, "ReferenceNo")[0].value(0).toString()});
        // Open, nothing staged.
        const QString untouched = builder.addFto({.dateUpd = stamp(day.addDays(-1))}, {{}});
        const QString closedBefore = header(closed);
        const qint64 sealBefore = builder.fto(closed, "UpdChk").value(0).toLongLong();
        prompter().clear();
        answerYesTwice();

        ASSERT_EQ(posting::postDay(context(), source, day), Result::Completed) << table.toStdString();

        EXPECT_EQ(header(closed), closedBefore) << table.toStdString();
        EXPECT_EQ(builder.fto(closed, "UpdChk").value(0).toLongLong(), sealBefore) << table.toStdString();
        EXPECT_TRUE(builder.ftoSealFresh(closed)) << table.toStdString();
        EXPECT_TRUE(builder.fto(open, "DateUpd").value(0).isNull()) << table.toStdString();
        EXPECT_EQ(builder.fto(untouched, "DateUpd").value(0).toString(), stamp(day.addDays(-1))) << table.toStdString();
    }
}

// Whether a payment takes Formno 1 depends on its FTO as a whole once every
// outcome is written: the last one may come from an earlier day's credit or
// have been written before; an FTO that stays open keeps its payments' numbers.
TEST_F(UpdateProcessedTest, OnlyThePaymentsOfClosedFtosAreNumbered)
{
    const auto refs = [&](const QString& serial) {
        QStringList out;
        for (const Row& r : builder.payments(serial, "ReferenceNo"))
            out << r.value(0).toString();
        return out;
    };
    const QString paidNow = "|P||" + now + "|";
    for (const Source source : {Source::Staging, Source::History}) {
        const QString table = source == Source::Staging ? "FinacleTrantemp" : "FinacleTransactions";
        const std::string what = table.toStdString();
        // Settled and sealed two days ago; paid today; paid yesterday, in
        // the history; refused today.
        const QString closes = builder.addFto(
            {.dateUpd = stamp(day)}, {{.flag = "P", .processDate = stamp(day.addDays(-2))}, {}, {}, {}});
        const QStringList c = refs(closes);
        sealcheck::write(db(), sealcheck::payment(), builder.salt(), "ReferenceNo = ?", {c[0]});
        stageFto(closes, {}, table, {c[1]});
        stageFto(closes, {.status = "P", .prepared = day.addDays(-1), .processed = stamp(day.addDays(-1)), .remarks = ""},
                 "FinacleTransactions", {c[2]});
        stageFto(closes, {.status = "I", .remarks = "Account Closed", .filenumber = 0}, table, {c[3]});
        // Its second payment is at an office without a SOL ID.
        const QString open = builder.addFto({.dateUpd = stamp(day)}, {{}, {}});
        const QStringList o = refs(open);
        stageFto(open, {}, table, {o[0]});
        // Numbered before: fewer unnumbered payments with an outcome than received.
        const QString numbered = builder.addFto({.dateUpd = stamp(day)}, {{.formno = 7}, {}});
        const QStringList n = refs(numbered);
        stageFto(numbered, {}, table);
        const QString transmitted = builder.addFto({.msgSerial2 = "5D0C4E21-7B3A-4F19-8C62-0A9E3B71D2F4"}, {{}});
        const QStringList t = refs(transmitted);
        stageFto(transmitted, {}, table);
        prompter().clear();
        answerYesTwice();

        ASSERT_EQ(posting::postDay(context(), source, day), Result::Completed) << what;

        EXPECT_EQ(paymentRows(closes), (QStringList{c[0] + "|P|<null>|2026-12-10 00:00:00|1", c[1] + paidNow + "1",
                                                     c[2] + "|P||2026-12-11 00:00:00|1",
                                                     c[3] + "|I|Account Closed|" + now + "|1"}))
            << what;
        EXPECT_EQ(builder.freshPaymentSeals(closes), 4) << what;
        EXPECT_EQ(header(closes), "P||" + now + "|Kestal|Ravi Kumar|1") << what;
        EXPECT_TRUE(builder.ftoSealFresh(closes)) << what;

        EXPECT_EQ(paymentRows(open), (QStringList{o[0] + paidNow + "<null>", o[1] + "|<null>|<null>|<null>|<null>"}))
            << what;
        EXPECT_EQ(builder.freshPaymentSeals(open), 1) << what;
        EXPECT_EQ(paymentRows(numbered), (QStringList{n[0] + paidNow + "7", n[1] + paidNow + "<null>"})) << what;
        EXPECT_EQ(builder.freshPaymentSeals(numbered), 2) << what;
        EXPECT_EQ(paymentRows(transmitted), QStringList{t[0] + paidNow + "<null>"}) << what;
        EXPECT_EQ(builder.freshPaymentSeals(transmitted), 1) << what;
        for (const QString& serial : {open, numbered, transmitted}) {
            EXPECT_EQ(header(serial), "<null>|<null>|<null>|<null>|<null>|<null>") << what;
            EXPECT_TRUE(builder.fto(serial, "UpdChk").value(0).isNull()) << what;
        }
    }
}

// A posting's outcomes are few beside the payments of every earlier day:
// the payments are reached from them, never read whole.
TEST_F(UpdateProcessedTest, TheDaysPaymentsAreReachedThroughIndexes)
{
    const QString a = builder.addFto({.dateUpd = stamp(day)}, {{}, {}});
    stageFto(a, {});
    answerYesTwice();
    const QStringList scans = scansDuring(context().connection(), {"WorkerRecords", "FinacleTransactions"}, [&] {
        EXPECT_EQ(posting::postDay(context(), Source::Staging, day), Result::Completed);
    });
    EXPECT_TRUE(scans.isEmpty()) << scans.join('\n').toStdString();
    EXPECT_EQ(paymentRows(a), (QStringList{"REF00001|P||" + now + "|1", "REF00002|P||" + now + "|1"}));
}

// The history takes a day's credits in the order of their reference
// numbers, whatever order they were staged in, on a complete run and on
// one stopped by another day's credits alike.
class HistoryOrderTest : public UpdateProcessedTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HistoryOrderTest, TheHistoryTakesTheCreditsInReferenceOrder)
{
    const bool otherDayStaged = GetParam();
    const QString a = builder.addFto({.dateUpd = stamp(day)}, {{}, {}});
    const QString b = builder.addFto({.dateUpd = stamp(day)}, {{}, {}});
    stageFto(b, {}, "FinacleTrantemp", {"REF00004"});
    stageFto(a, {});
    stageFto(b, {.prepared = otherDayStaged ? day.addDays(-1) : day}, "FinacleTrantemp", {"REF00003"});
    answerYesTwice();

    EXPECT_EQ(posting::postDay(context(), Source::Staging, day), otherDayStaged ? Result::Incomplete : Result::Completed);

    QStringList history;
    for (const Row& r : db().rows(Sql("SELECT ReferenceNo, Status FROM dedaridiz.FinacleTransactions ORDER BY rowid")))
        history << texts(r).join('|');
    const QString third = otherDayStaged ? "REF00003|E" : "REF00003|P";
    EXPECT_EQ(history, (QStringList{"REF00001|P", "REF00002|P", third, "REF00004|P"}));
}

INSTANTIATE_TEST_SUITE_P(CompleteOrStopped, HistoryOrderTest, ::testing::Bool());

TEST_F(UpdateProcessedTest, TheClerkIsCutToTheColumnsTwentyCharacters)
{
    context().loggedInUser = "  Abcdefghijklmnopqrstuvwxyz ";
    const QString a = builder.addFto({}, {{}});
    stageFto(a, {});
    answerYesTwice();
    posting::postDay(context(), Source::Staging, day);
    EXPECT_EQ(builder.fto(a, "clerkname").value(0).toString(), "Abcdefghijklmnopqrst");
    EXPECT_TRUE(builder.ftoSealFresh(a));
}

TEST_F(UpdateProcessedTest, RefusalsChangeNothing)
{
    const QString a = builder.addFto({.dateUpd = stamp(day)}, {{}, {}});
    stageFto(a, {});
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::vector<MessageAnswer> answers;
        QStringList messages;
    };
    const QString q1 = "Before using this option kindly ensure that TTUM files were succesfully uploaded  ";
    const QString q2 = "After Updation you can't able to generate TTUM files";
    const Case cases[] = {
        {"a credit without file number",
         [&] { db().execute(Sql("UPDATE dedaridiz.FinacleTrantemp SET filenumber = NULL WHERE ReferenceNo = 'REF00002'")); },
         {},
         {"Use Correct Update A/c Status , Generate TTUM File and then use this option.."}},
        {"No to the first question", [] {}, {MessageAnswer::No}, {q1}},
        {"No to the second question", [] {}, {MessageAnswer::Yes, MessageAnswer::No}, {q1, q2}},
        {"nothing staged or refused",
         [&] { db().execute(Sql("UPDATE dedaridiz.FinacleTrantemp SET Status = 'P'")); },
         {MessageAnswer::Yes, MessageAnswer::Yes},
         {q1, q2, "No Data exists for updation.."}},
    };
    // Every question and refusal comes while another copy could write: none
    // waits on this one's lock while a message box is open.
    QStringList shownUnderLock;
    prompter().onShow = [&](const Message& m) {
        if (!writeLockFree(dedaridizFile()))
            shownUnderLock << m.text;
    };
    for (const Case& c : cases) {
        db().execute(Sql("UPDATE dedaridiz.FinacleTrantemp SET filenumber = 1, Status = 'E'"));
        c.arrange();
        const QStringList before = everything();
        prompter().clear();
        for (MessageAnswer answer : c.answers)
            prompter().answer(answer);
        EXPECT_EQ(posting::postDay(context(), Source::Staging, day), Result::Refused) << c.what;
        EXPECT_EQ(prompter().texts(), c.messages) << c.what;
        EXPECT_EQ(everything(), before) << c.what;
        EXPECT_EQ(shownUnderLock, QStringList()) << c.what;
        shownUnderLock.clear();
    }
}

// Another copy takes a credit's file number away (its correction or
// Re_Generate ran again) while this one's questions are open. The credits
// are looked at again once this copy holds the lock: the run is refused as
// it would have been had it started then, and the refusal is told once the
// lock is given back.
TEST_F(UpdateProcessedTest, ACreditUnnumberedWhileTheQuestionsAreOpenStopsTheRun)
{
    const QString a = builder.addFto({.dateUpd = stamp(day)}, {{}, {}});
    stageFto(a, {});
    const QString q1 = "Before using this option kindly ensure that TTUM files were succesfully uploaded  ";
    const QString q2 = "After Updation you can't able to generate TTUM files";
    const QString unnumbered = "Use Correct Update A/c Status , Generate TTUM File and then use this option..";
    QStringList asAnotherCopyLeftThem;
    QStringList shownUnderLock;
    prompter().onShow = [&](const Message& m) {
        if (m.text == q2) {
            db().execute(Sql("UPDATE dedaridiz.FinacleTrantemp SET filenumber = NULL WHERE ReferenceNo = 'REF00002'"));
            asAnotherCopyLeftThem = everything();
        }
        if (!writeLockFree(dedaridizFile()))
            shownUnderLock << m.text;
    };
    answerYesTwice();

    EXPECT_EQ(posting::postDay(context(), Source::Staging, day), Result::Refused);

    EXPECT_EQ(prompter().texts(), (QStringList{q1, q2, unnumbered}));
    EXPECT_EQ(shownUnderLock, QStringList());
    EXPECT_EQ(everything(), asAnotherCopyLeftThem);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTransactions"), 0);
}

TEST_F(UpdateProcessedTest, AFailedStatementLeavesEveryTableAsItWas)
{
    const QString a = builder.addFto({.dateUpd = stamp(day)}, {{}, {}});
    stageFto(a, {});
    // Already in the history: the copy fails on its key.
    stageFto(a, {.status = "P", .prepared = day.addDays(-1), .processed = stamp(day.addDays(-1))},
             "FinacleTransactions", {"REF00002"});
    const QStringList before = everything();
    answerYesTwice();

    EXPECT_EQ(posting::postDay(context(), Source::Staging, day), Result::Failed);
    const Message& m = prompter().messages().back();
    EXPECT_EQ(m.title, "Meridal - Utility");
    EXPECT_EQ(m.icon, MessageIcon::Critical);
    EXPECT_TRUE(m.text.contains("INSERT INTO dedaridiz.FinacleTransactions")) << m.text.toStdString();
    EXPECT_TRUE(m.text.endsWith("contact tarnel, brenmoor for solution")) << m.text.toStdString();
    EXPECT_EQ(everything(), before);
}

// A site whose staging table is declared wider than its history (the
// upgrade widens the history's columns, never the staging table's), or
// whose history is declared narrower: a staged value too wide for the
// history is refused by the history's own check, as the checked copy always
// refused it, and the posting is undone whole, on a complete run and on one
// stopped by another day's credits alike.
struct DeclaredOtherwise {
    const char* what;
    const TableDef& table;
    const char* column;
    const char* declared;
    const char* widened; // the staged credit's column that takes the value
    QString value;
    const char* refusal; // the history's check that refuses it
};

void PrintTo(const DeclaredOtherwise& site, std::ostream* out) { *out << site.what; }

class PostingDeclaredOtherwise : public UpdateProcessedTest,
                                 public ::testing::WithParamInterface<std::tuple<DeclaredOtherwise, bool>> {};

TEST_P(PostingDeclaredOtherwise, ATooWideValueIsRefusedAndNothingIsPosted)
{
    const auto& [site, otherDayStaged] = GetParam();
    rebuildTable(db(), tables::database,
                 site.table.withColumnType(QString::fromLatin1(site.column), QString::fromLatin1(site.declared)),
                 tables::indexes());
    const QString a = builder.addFto({.dateUpd = stamp(day)}, {{}, {}});
    stageFto(a, {}, "FinacleTrantemp", {"REF00001"});
    stageFto(a, {.prepared = otherDayStaged ? day.addDays(-1) : day}, "FinacleTrantemp", {"REF00002"});
    db().execute(Sql(QStringLiteral("UPDATE dedaridiz.FinacleTrantemp SET %1 = ? WHERE ReferenceNo = 'REF00002'")
                         .arg(QString::fromLatin1(site.widened)),
                     {site.value}));
    const QStringList before = everything();
    answerYesTwice();

    EXPECT_EQ(posting::postDay(context(), Source::Staging, day), Result::Failed);

    const Message& m = prompter().messages().back();
    EXPECT_EQ(m.title, "Meridal - Utility");
    EXPECT_TRUE(m.text.startsWith(QString::fromLatin1(site.refusal) + "INSERT INTO dedaridiz.FinacleTransactions"))
        << m.text.toStdString();
    EXPECT_TRUE(m.text.endsWith("contact tarnel, brenmoor for solution")) << m.text.toStdString();
    EXPECT_EQ(everything(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Sites, PostingDeclaredOtherwise,
    ::testing::Combine(
        ::testing::Values(
            DeclaredOtherwise{"WiderStagingAccount", tables::finacleTrantemp(), "MeridalNo", "varchar(30)", "MeridalNo",
                              QString(25, QLatin1Char('3')), R"(CHECK constraint failed: length("MeridalNo") <= 20)"},
            DeclaredOtherwise{"WiderStagingFtoNumber", tables::finacleTrantemp(), "FTONumber", "varchar(40)",
                              "FTONumber", QStringLiteral("0112261FTO000101_AGAIN_AND_AGAIN"),
                              R"(CHECK constraint failed: length("FTONumber") <= 21)"},
            DeclaredOtherwise{"NarrowerHistoryAccount", tables::finacleTransactions(), "MeridalNo", "varchar(15)",
                              "MeridalNo", QString(18, QLatin1Char('3')),
                              R"(CHECK constraint failed: length("MeridalNo") <= 15)"}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<DeclaredOtherwise, bool>>& p) {
        return std::string(std::get<0>(p.param).what) + (std::get<1>(p.param) ? "_AnotherDayStaged" : "_Complete");
    });

// The checked copy posts what fits, as the copy without the checks does.
TEST_F(UpdateProcessedTest, ASiteDeclaredOtherwisePostsWhatFits)
{
    rebuildTable(db(), tables::database,
                 tables::finacleTrantemp().withColumnType(QStringLiteral("MeridalNo"), QStringLiteral("varchar(30)")),
                 tables::indexes());
    const QString a = builder.addFto({.dateUpd = stamp(day)}, {{}});
    stageFto(a, {});
    db().execute(Sql("UPDATE dedaridiz.FinacleTrantemp SET MeridalNo = ?", {QString(20, QLatin1Char('3'))}));
    answerYesTwice();

    EXPECT_EQ(posting::postDay(context(), Source::Staging, day), Result::Completed);
    EXPECT_EQ(db().scalar(Sql("SELECT MeridalNo || '|' || Status FROM dedaridiz.FinacleTransactions")).toString(),
              QString(20, QLatin1Char('3')) + "|P");
}

TEST_F(UpdateProcessedTest, TheOfferPrefersTheHistoryAndSaysWhenThereIsNothing)
{
    EXPECT_FALSE(posting::loadOffer(context()));
    EXPECT_EQ(prompter().texts(), QStringList{"No Data exists for this date to Upload .."});

    stage({.referenceNo = "T1", .prepared = day});
    stage({.referenceNo = "T2", .status = "I", .prepared = day.addDays(-2)});
    auto offer = posting::loadOffer(context());
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->source, Source::Staging);
    EXPECT_EQ(offer->days, (std::vector<QDate>{day.addDays(-2), day}));

    stage({.referenceNo = "H1", .status = "P", .prepared = day.addDays(-4), .processed = stamp(day)},
          "FinacleTransactions");
    stage({.referenceNo = "H2", .status = "I", .prepared = day.addDays(-3)}, "FinacleTransactions");
    offer = posting::loadOffer(context());
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->source, Source::History);
    EXPECT_EQ(offer->days, std::vector<QDate>{day.addDays(-3)});
}

// Two copies of the tool press Update for the same day. The other copy's
// posting is held inside its transaction, the lock taken and its changes
// not yet visible, while this one looks at the credits and asks its
// questions; this one then waits for the lock. Met that way or started once
// the other had finished, this copy says what it finds when its turn comes,
// and the tables are as the other left them.
class PostingTwoCopies : public UpdateProcessedTest, public ::testing::WithParamInterface<bool> {
public:
    // The other copy's posting, on a thread of its own with its own
    // connections. `holding`, when given, is told once the posting has begun
    // to copy the staging rows into the history, and the copy goes on a
    // second later.
    Result postInOtherCopy(std::promise<void>* holding, QStringList& said)
    {
        test::SecondCopy other(env);
        other.context().loggedInUser = QStringLiteral("Ravi Kumar");
        other.prompter().answer(MessageAnswer::Yes);
        other.prompter().answer(MessageAnswer::Yes);
        struct Hold {
            std::promise<void>* holding;
            bool fired = false;
        } hold{holding};
        sqlite3* handle = other.context().connection().handle();
        if (holding)
            sqlite3_trace_v2(
                handle, SQLITE_TRACE_STMT,
                [](unsigned, void* arg, void*, void* sql) {
                    auto* h = static_cast<Hold*>(arg);
                    if (!h->fired
                        && std::strncmp(static_cast<const char*>(sql), "INSERT INTO dedaridiz.FinacleTransactions", 41)
                               == 0) {
                        h->fired = true;
                        h->holding->set_value();
                        std::this_thread::sleep_for(std::chrono::seconds(1));
                    }
                    return 0;
                },
                &hold);
        const Result result = posting::postDay(other.context(), Source::Staging, day);
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        said = other.prompter().texts();
        return result;
    }
};

TEST_P(PostingTwoCopies, TheCopyThatWaitedSaysWhatItFindsOnceItHasTheLock)
{
    const bool meetMidPosting = GetParam();
    const QString a = builder.addFto({.dateUpd = stamp(day)}, {{}, {}});
    stageFto(a, {});
    answerYesTwice();
    const QString q1 = "Before using this option kindly ensure that TTUM files were succesfully uploaded  ";
    const QString q2 = "After Updation you can't able to generate TTUM files";

    Result otherResult = Result::Failed;
    QStringList otherSaid;
    Result result = Result::Failed;
    if (meetMidPosting) {
        std::promise<void> holding;
        auto held = holding.get_future();
        std::thread other([&] { otherResult = postInOtherCopy(&holding, otherSaid); });
        const bool reached = held.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        EXPECT_TRUE(reached) << "the other copy never began to post";
        if (reached)
            result = posting::postDay(context(), Source::Staging, day);
        other.join();
    } else {
        std::thread other([&] { otherResult = postInOtherCopy(nullptr, otherSaid); });
        other.join();
        result = posting::postDay(context(), Source::Staging, day);
    }

    EXPECT_EQ(otherResult, Result::Completed);
    EXPECT_EQ(otherSaid, (QStringList{q1, q2, updated}));
    EXPECT_EQ(result, Result::Refused);
    EXPECT_EQ(prompter().texts(), (QStringList{q1, q2, "No Data exists for updation.."}));
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTrantemp"), 0);
    QStringList history;
    for (const Row& row : db().rows(Sql("SELECT ReferenceNo, Status, ProcessedDate FROM dedaridiz.FinacleTransactions"
                                        " ORDER BY ReferenceNo")))
        history << texts(row).join(QLatin1Char('|'));
    EXPECT_EQ(history, (QStringList{"REF00001|P|" + now, "REF00002|P|" + now}));
    EXPECT_EQ(header(a), "P||" + now + "|Kestal|Ravi Kumar|1");
    EXPECT_TRUE(builder.ftoSealFresh(a));
}

INSTANTIATE_TEST_SUITE_P(Orders, PostingTwoCopies, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "MetMidPosting" : "StartedAfter");
                         });

} // namespace
} // namespace corvalis::test
