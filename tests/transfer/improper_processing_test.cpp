#include "transfer/improper_processing.h"

#include "platform/errors.h"
#include "support/plan_scans.h"
#include "posting_fixture.h"

namespace corvalis::test {
namespace {

const QDate day(2026, 12, 12);
const QString posted = "2026-12-11 18:00:00";
const QString transmitted = "AAAAAAAA-0000-0000-0000-000000000001";

class ImproperTest : public PostingTest {
public:
    void runExpectingTheEnd()
    {
        EXPECT_THROW(improper::repair(context()), ProgramEnded);
        EXPECT_TRUE(context().quitRequested);
        ASSERT_EQ(prompter().messages().size(), 1u);
        EXPECT_EQ(prompter().texts()[0], "Process completed sucessfully....");
        EXPECT_EQ(prompter().messages()[0].title, "Info Done");
    }
};

TEST_F(ImproperTest, APostingStoppedAfterTheCopyGetsItsOutcomesAndSeals)
{
    // The run copied the credits, posted, into the history and stopped
    // before writing back and emptying the staging table.
    const QString a = builder.addFto({.dateUpd = stamp(day.addDays(-1))}, {{}, {}});
    stageFto(a, {.prepared = day.addDays(-1), .processed = posted}, "FinacleTransactions", {"REF00001"});
    stageFto(a, {.status = "I", .prepared = day.addDays(-1), .processed = posted, .remarks = "Silent AC"},
             "FinacleTransactions", {"REF00002"});
    stageFto(a, {.prepared = day.addDays(-1), .processed = posted});
    db().execute(Sql("UPDATE dedaridiz.FinacleTransactions SET Status = 'P' WHERE ReferenceNo = 'REF00001'"));

    runExpectingTheEnd();

    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTrantemp"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTransactions"), 2);
    EXPECT_EQ(paymentRows(a), (QStringList{"REF00001|P|<null>|" + posted + "|<null>",
                                           "REF00002|I|Silent AC|" + posted + "|<null>"}));
    EXPECT_EQ(builder.freshPaymentSeals(a), 2);
    // The extraction mark goes; the next start closes the FTO.
    EXPECT_EQ(header(a), "<null>|<null>|<null>|<null>|<null>|<null>");
}

TEST_F(ImproperTest, AOneCreditDayLeftInTheStagingTableIsCleared)
{
    const QString a = builder.addFto({}, {{}});
    stageFto(a, {.status = "P", .prepared = day.addDays(-1), .processed = posted}, "FinacleTransactions");
    stageFto(a, {.status = "P", .prepared = day.addDays(-1), .processed = posted});
    stage({.referenceNo = "TODAY", .prepared = day});
    runExpectingTheEnd();
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTrantemp"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTrantemp WHERE ReferenceNo = 'TODAY'"), 1);
}

TEST_F(ImproperTest, SealedFtosWhosePaymentsAddUpOnOneDayAreClosed)
{
    const QString pday = "2026-12-10 00:00:00";
    const Pay settled{.flag = "P", .processDate = "2026-12-10 15:20:00"};
    // B: a date but no flag: closed by the counter with the clerk.
    const QString b = builder.addFto({.dateUpd = stamp(day.addDays(-4))}, {settled, settled});
    // C: neither date nor flag: closed, counter and clerk as they were.
    const QString c = builder.addFto({}, {settled});
    // D: its sealed payments span two days: left alone.
    const QString d = builder.addFto({}, {settled, {.flag = "P", .processDate = "2026-12-11 09:00:00"}});
    // E: the amounts do not add up: left alone.
    const QString e = builder.addFto({.amountPaise = 1}, {settled});
    for (const QString& s : {b, c, d, e})
        builder.seal(s);
    const QString dBefore = header(d), eBefore = header(e);

    runExpectingTheEnd();

    EXPECT_EQ(header(b), "P||" + pday + "|Counter|Ravi Kumar|<null>");
    EXPECT_EQ(header(c), "P||" + pday + "|<null>|<null>|<null>");
    EXPECT_TRUE(builder.ftoSealFresh(b));
    EXPECT_TRUE(builder.ftoSealFresh(c));
    EXPECT_EQ(header(d), dBefore);
    EXPECT_EQ(header(e), eBefore);
}

TEST_F(ImproperTest, UnsealedOutcomesOfSealedFtosAndOpenPaymentsFinacleHasAreWrittenAndSealed)
{
    // F: a sealed FTO with one outcome never sealed.
    const QString f = builder.addFto({.dateUpd = stamp(day.addDays(-2))}, {{.flag = "P", .processDate = posted}});
    builder.seal(f);
    db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET UpdateChk = NULL WHERE MsgSerial = ?", {f}));
    // G: transmitted, yet a payment is open although Finacle has its credit
    // (to the account as its Finacle number).
    const QString g = builder.addFto({.msgSerial2 = transmitted}, {{}});
    stageFto(g, {.status = "P", .prepared = day.addDays(-1), .processed = posted, .byFinacleAccount = true},
             "FinacleTransactions");

    runExpectingTheEnd();

    EXPECT_EQ(builder.freshPaymentSeals(f), 1);
    EXPECT_EQ(paymentRows(g), QStringList{"REF00002|P|<null>|" + posted + "|<null>"});
    EXPECT_EQ(builder.freshPaymentSeals(g), 1);
}

// A transmitted FTO went out with its seal: sealing it again over the
// changed columns would hide the change from every check of the seals.
TEST_F(ImproperTest, ChangedHeadersAreSealedAgainUnlessTransmitted)
{
    const QString t = builder.addFto({.dateUpd = stamp(day.addDays(-3)), .msgSerial2 = transmitted},
                                     {{.flag = "P", .processDate = posted}});
    builder.seal(t);
    const qint64 transmittedSeal = builder.fto(t, "UpdChk").value(0).toLongLong();
    // Untransmitted and sealed, outcomes missing and one payment still
    // open, so not closed: loses its date and is sealed without it.
    const QString u = builder.addFto({.dateUpd = stamp(day.addDays(-2))}, {{}, {}});
    builder.seal(u);
    stageFto(u, {.status = "P", .prepared = day.addDays(-2), .processed = posted}, "FinacleTransactions",
             {builder.payments(u, "ReferenceNo")[0].value(0).toString()});

    runExpectingTheEnd();

    EXPECT_EQ(texts(builder.fto(t, "Flag, RejectionReason")), (QStringList{"P", ""}));
    EXPECT_EQ(builder.fto(t, "UpdChk").value(0).toLongLong(), transmittedSeal);
    EXPECT_FALSE(builder.ftoSealFresh(t));
    EXPECT_TRUE(builder.fto(u, "DateUpd").value(0).isNull());
    EXPECT_TRUE(builder.ftoSealFresh(u));
}

// Step 3 takes the untransmitted FTOs whose serial is on a posted credit of
// the history and that still have a payment open, undated or not yet
// processed. The credit counts wherever its payment now is, in no payments
// table at all too. An FTO taken loses its
// extraction date; nothing else in the run clears it here, since an
// unsealed header is never closed.
TEST_F(ImproperTest, FtosWithAPostedCreditAndAnOpenPaymentAreTakenWhereverTheCreditsPaymentIs)
{
    const Pay open{};
    const Pay settled{.flag = "P", .processDate = posted};
    const auto credit = [&](const QString& set) {
        return [this, set](const QString&, const QString& reference) {
            db().execute(Sql(QStringLiteral("UPDATE dedaridiz.FinacleTransactions SET %1 WHERE ReferenceNo = ?").arg(set),
                             {reference}));
        };
    };
    const auto move = [&](const QString& table) {
        return [this, table](const QString&, const QString& reference) { builder.movePayment(reference, table); };
    };
    struct Case {
        const char* name;
        std::vector<Pay> payments; // the first one's credit is posted
        std::function<void(const QString& serial, const QString& reference)> change;
        bool taken;
        QVariant msgSerial2 = {};
    };
    const std::vector<Case> cases = {
        {"the credit's payment open", {open, open}, {}, true},
        {"the credit's payment archived", {open, open}, move("WorkerRecords_archive"), true},
        {"the credit's payment in the backup tray", {open, open}, move("WorkerRecordsback"), true},
        {"the credit's payment gone", {open, open}, move({}), true},
        {"the credit's serial in small letters", {open, open}, credit("Msgserial = lower(Msgserial)"), false},
        {"the credit of another FTO", {open, open},
         credit("Msgserial = 'BBBBBBBB-0000-0000-0000-000000000009'"), false},
        {"the credit not posted", {open, open}, credit("Status = 'E', ProcessedDate = NULL"), false},
        {"every payment settled and dated", {settled, settled}, {}, false},
        {"a payment settled without a date", {settled, {.flag = "P"}}, {}, true},
        {"a payment not yet processed", {settled, {.flag = "E", .processDate = posted}}, {}, true},
        {"the FTO transmitted", {open, open}, {}, false, transmitted},
    };
    std::vector<QString> serials;
    for (const Case& c : cases) {
        const QString serial =
            builder.addFto({.dateUpd = stamp(day.addDays(-1)), .msgSerial2 = c.msgSerial2}, c.payments);
        const QString reference = builder.payments(serial, "ReferenceNo")[0].value(0).toString();
        stageFto(serial, {.status = "P", .prepared = day.addDays(-1), .processed = posted}, "FinacleTransactions",
                 {reference});
        if (c.change)
            c.change(serial, reference);
        serials.push_back(serial);
    }

    runExpectingTheEnd();

    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(builder.fto(serials[i], "DateUpd").value(0).isNull(), cases[i].taken) << cases[i].name;
}

TEST_F(ImproperTest, AFailedStatementInTheMiddleLeavesTheTablesAsTheyWere)
{
    const QString a = builder.addFto({.dateUpd = stamp(day.addDays(-1))}, {{}, {}});
    stageFto(a, {.status = "P", .prepared = day.addDays(-1), .processed = posted}, "FinacleTransactions");
    stageFto(a, {.status = "P", .prepared = day.addDays(-1), .processed = posted});
    builder.addFto({.msgSerial2 = transmitted}, {{.flag = "P", .processDate = posted}});
    // The last step's update is refused: everything before it must go back.
    db().execute(Sql("CREATE TRIGGER dedaridiz.refuse_flag BEFORE UPDATE OF Flag ON FilesReceived"
                     " BEGIN SELECT RAISE(ABORT, 'flag refused'); END"));
    const QStringList before = everything();

    EXPECT_FALSE(improper::repair(context()));
    EXPECT_FALSE(context().quitRequested);
    ASSERT_EQ(prompter().messages().size(), 1u);
    const Message& m = prompter().messages()[0];
    EXPECT_EQ(m.title, "Meridal - Utility");
    EXPECT_TRUE(m.text.startsWith("UPDATE dedaridiz.FilesReceived SET Flag")) << m.text.toStdString();
    EXPECT_TRUE(m.text.contains("flag refused")) << m.text.toStdString();
    EXPECT_EQ(everything(), before);
}

} // namespace
} // namespace corvalis::test

namespace corvalis::test {
namespace {

// Every statement of the repair, its check of the FTOs with missing
// outcomes and its look for open payments that Finacle has among them,
// finds its rows through indexes: none reads the history or the payments.
TEST_F(ImproperTest, EveryStatementFindsItsRowsThroughIndexes)
{
    const QString a = builder.addFto({}, {{}, {}});
    stageFto(a, {.status = "P", .prepared = day.addDays(-1), .processed = posted}, "FinacleTransactions");
    const QStringList scans = scansDuring(context().connection(),
                                          {"WorkerRecords", "FinacleTransactions", "FilesReceived"}, [&] {
        EXPECT_THROW(improper::repair(context()), ProgramEnded);
    });
    EXPECT_TRUE(scans.isEmpty()) << scans.join('\n').toStdString();
    EXPECT_EQ(paymentRows(a), (QStringList{"REF00001|P|<null>|" + posted + "|<null>",
                                           "REF00002|P|<null>|" + posted + "|<null>"}));
}

// The check looks at every untransmitted FTO, which right after an
// extraction is every FTO of the day: each one's payments and credits are
// asked of indexes that answer alone, without reading a payment.
TEST_F(ImproperTest, TheCheckAsksEachFtoOfIndexesThatAnswerAlone)
{
    const QString a = builder.addFto({}, {{}, {}});
    stageFto(a, {.status = "P", .prepared = day.addDays(-1), .processed = posted}, "FinacleTransactions");
    QStringList steps;
    for (const StatementPlan& plan :
         plansDuring(context().connection(), [&] { EXPECT_EQ(improper::ftosWithMissingOutcomes(context().connection()),
                                                                QStringList{a}); }))
        steps << plan.steps;
    EXPECT_TRUE(steps.contains(QStringLiteral("SEARCH w USING COVERING INDEX IX_WorkerRecords_OpenWork (MsgSerial=?)")))
        << steps.join('\n').toStdString();
    EXPECT_TRUE(steps.contains(QStringLiteral("SEARCH t USING INDEX IX_FinacleTransactions_Msgserial (Msgserial=?)")))
        << steps.join('\n').toStdString();
}

} // namespace
} // namespace corvalis::test
