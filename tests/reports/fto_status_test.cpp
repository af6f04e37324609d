/*
 * Tests the FTO status rules and the FTO status report. The rule tests call ftoStatus,
 * ftoNotProcessed and paymentStatus on fact structs, which fixes the status text for each
 * combination. The report tests build FTOs and payments through the fixture and call
 * runFtoStatusReport with a serial, an FTO number or a bank statement key. They check
 * ftostatus.txt against golden files or line by line, along with the chooser callback, the
 * prompter messages and the shown windows.
 */
#include "reports/fto_status.h"

#include "reports_fixture.h"

namespace corvalis {
namespace {

using reports::FtoSearch;
using namespace reports::fto_status;
using test::at;
using test::stamp;

// FtoFacts is built positionally. With the third flag unset, the first flag gives Processed fully
// whatever the second is, the second alone gives FTO Helpup, and neither gives Not processed. The
// third flag turns any text into ***. ftoNotProcessed is true only when the first two flags are
// both false, whatever the third.
TEST(FtoStatusRules, FtoLineStatus)
{
    struct Case {
        FtoFacts facts;
        const char* status;
        bool notProcessed;
    };
    const Case cases[] = {
        {{true, true, false}, "Processed fully", false},
        {{true, false, false}, "Processed fully", false},
        {{false, false, false}, "Not processed", true},
        {{false, true, false}, "FTO Helpup", false},
        {{true, true, true}, "***", false},
        // The seal wins the text; the payments still follow the FTO's state.
        {{false, false, true}, "***", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ftoStatus(c.facts), QString::fromLatin1(c.status)) << c.status;
        EXPECT_EQ(ftoNotProcessed(c.facts), c.notProcessed) << c.status;
    }
}

TEST(FtoStatusRules, PaymentLineStatus)
{
    struct Case {
        PaymentFacts facts;
        const char* status;
    };
    const QString P = QStringLiteral("P");
    // Flags map case-sensitively, so lower-case p and the waiting E give an empty status. A P
    // payment marked incomplete gives Incomplete Process. ftoNotProcessed outranks incomplete and
    // a null flag and returns the caller's text. sealDiffers outranks every other fact.
    const Case cases[] = {
        {{P, false, false, false}, "Processed"},
        {{QStringLiteral("R"), false, false, false}, "Invalid Meridal Code"},
        {{QStringLiteral("I"), false, false, false}, "Invalid Account Number"},
        {{QStringLiteral("D"), false, false, false}, "Duplicate"},
        {{QStringLiteral("M"), false, false, false}, "Manual Payment"},
        {{QStringLiteral("p"), false, false, false}, ""},
        {{QStringLiteral("E"), false, false, false}, ""},
        {{P, false, true, false}, "Incomplete Process"},
        {{P, true, true, false}, "Not Processed"},
        {{QString(), true, false, false}, "Not Processed"},
        {{P, true, false, true}, "***"},
        {{P, false, true, true}, "***"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paymentStatus(c.facts, QStringLiteral("Not Processed")), QString::fromLatin1(c.status))
            << c.facts.flag.toStdString() << c.facts.ftoNotProcessed << c.facts.incomplete << c.facts.sealDiffers;
    // The not-processed text comes from the caller and is returned unchanged, leading blank
    // included, so each report can supply its own spelling.
    EXPECT_EQ(paymentStatus({P, true, false, false}, QStringLiteral(" Not Processed")), QStringLiteral(" Not Processed"));
}

class FtoStatusReport : public test::ReportsTest {
protected:
    // The report file every test in this fixture reads.
    QStringList lines() { return readTextFile(file("ftostatus.txt")); }
};

TEST_F(FtoStatusReport, BySerialListsTheFtoAndItsPaymentsWithTheirSeals)
{
    // numberRecd and amountPaise agree with the three payments added below: 10000 + 150000 + 25050
    // = 185050 paise.
    const QString serial = addFto({.msgSerial = QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"),
                                   .ftoNumber = QStringLiteral("GJ3806001_011226FTO_000101"),
                                   .tdate2 = at(2026, 12, 1),
                                   .numberRecd = 3,
                                   .amountPaise = 185050});
    addPayment(serial, QStringLiteral("REF00003"), 10000, QStringLiteral("P"),
               {.workerName = QStringLiteral("Kanu Desai"), .workerAccount = QStringLiteral("3880000003")});
    addPayment(serial, QStringLiteral("REF00001"), 150000, QStringLiteral("P"),
               {.workerName = QStringLiteral("Ramesh Patel"), .workerAccount = QStringLiteral("3880000001")});
    // This payment has the longest worker name and office code SO9, which no office matches.
    addPayment(serial, QStringLiteral("REF00002"), 25050, QStringLiteral("I"),
               {.workerName = QStringLiteral("Savitaben Chaturbhai Makwana Parmar"), .pocode = QStringLiteral("SO9"),
                .workerAccount = QStringLiteral("3880000002")});
    close(serial);
    // The FTO is closed before it is transmitted; the UPDATE that follows then makes REF00003
    // differ from what was recorded.
    transmit(serial);
    // Changed after its seal was written.
    db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET ProcessDate = ? WHERE ReferenceNo = 'REF00003'",
                     {stamp(2026, 12, 4)}));

    // Typed in lower case with blanks around it.
    EXPECT_TRUE(reports::runFtoStatusReport(context(), FtoSearch::BySerial,
                                            QStringLiteral("  1b4e28ba-2fa1-11d2-883f-0016d3cca427 ")));

    test::expectMatchesGolden(file("ftostatus.txt"), QStringLiteral("ftostatus_by_serial.txt"));
    expectShown("ftostatus.txt");
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(FtoStatusReport, ByBankStatementListsEveryFtoFoundWithTheirTotalAndEachPaymentByItsOwnFto)
{
    // Two FTOs carry the statement N041621383790 in their numbers. One is closed and given a
    // counter name, the other is sent to the backup tray, so the search must read both trays. The
    // third FTO's number lacks the key.
    const QString closed = addFto({.ftoNumber = QStringLiteral("DBT_N041621383790_A"), .tdate2 = at(2026, 12, 5),
                                   .numberRecd = 2, .amountPaise = 50000});
    addPayment(closed, QStringLiteral("Q0001"), 30000, QStringLiteral("P"),
               {.workerName = QStringLiteral("Q One"), .workerAccount = QStringLiteral("3880000011")});
    // Q0002 has no flag; Q0003 below is a Duplicate with a longer account number.
    addPayment(closed, QStringLiteral("Q0002"), 20000, {},
               {.workerName = QStringLiteral("Q Two"), .workerAccount = QStringLiteral("3880000012")});
    close(closed);
    db().execute(Sql("UPDATE dedaridiz.FilesReceived SET cntrname = 'Counter' WHERE MsgSerial = ?", {closed}));
    const QString parked = addFto({.ftoNumber = QStringLiteral("DBT_N041621383790_B"), .tdate2 = at(2026, 12, 6),
                                   .numberRecd = 1, .amountPaise = 12345});
    addPayment(parked, QStringLiteral("Q0003"), 12345, QStringLiteral("D"),
               {.workerName = QStringLiteral("Q Three"), .workerAccount = QStringLiteral("388000000012345")});
    sendToBackupTray(parked);
    const QString other = addFto({.ftoNumber = QStringLiteral("GJ3806001_011226FTO_000102"), .numberRecd = 1});
    addPayment(other, QStringLiteral("Q0009"), 100);

    EXPECT_TRUE(reports::runFtoStatusReport(context(), FtoSearch::ByBankStatement, QStringLiteral("N041621383790")));

    test::expectMatchesGolden(file("ftostatus.txt"), QStringLiteral("ftostatus_bank_statement.txt"));
}

TEST_F(FtoStatusReport, ByFtoNumberListsThePaymentsOfTheChosenFto)
{
    // Both FTO numbers contain fto_0007 once case is ignored, so both are offered. The second has
    // a DateUpd set and is offered all the same.
    const QString untouched = addFto({.ftoNumber = QStringLiteral("GJ_FTO_000701"), .tdate2 = at(2026, 12, 2),
                                      .numberRecd = 2, .amountPaise = 7500});
    addPayment(untouched, QStringLiteral("F0001"), 5000, {},
               {.workerName = QStringLiteral("F One"), .workerAccount = QStringLiteral("38800000001234567890")});
    addPayment(untouched, QStringLiteral("F0002"), 2500, QStringLiteral("P"),
               {.workerName = QStringLiteral("F Two"), .workerAccount = QStringLiteral("3880000022")});
    const QString extracted = addFto({.ftoNumber = QStringLiteral("GJ_FTO_000702"), .tdate2 = at(2026, 12, 2),
                                      .numberRecd = 1, .amountPaise = 1000, .dateUpd = stamp(2026, 12, 4)});
    addPayment(extracted, QStringLiteral("F0003"), 1000);

    std::vector<reports::FtoMatch> offered;
    // The chooser sees every match and returns the serial to report; only the chosen FTO's
    // payments go into the file.
    EXPECT_TRUE(reports::runFtoStatusReport(context(), FtoSearch::ByFtoNumber, QStringLiteral("fto_0007"),
                                            [&](const std::vector<reports::FtoMatch>& matches) {
                                                offered = matches;
                                                return std::optional<QString>(untouched);
                                            }));

    test::expectMatchesGolden(file("ftostatus.txt"), QStringLiteral("ftostatus_by_fto_number.txt"));
    // Each match carries its serial, its FTO number and a received date formatted as dd/MM/yyyy,
    // with the untouched FTO listed first.
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].msgSerial, untouched);
    EXPECT_EQ(offered[1].msgSerial, extracted);
    EXPECT_EQ(offered[1].ftoNumber, QStringLiteral("GJ_FTO_000702"));
    EXPECT_EQ(offered[1].receivedDate, QStringLiteral("02/12/2026"));
}

TEST_F(FtoStatusReport, NoChoiceAmongSeveralFtosWritesNothing)
{
    // Both numbers match FTO_0008, so the chooser is called. Returning no serial cancels the run
    // with false, no file and no window.
    addFto({.ftoNumber = QStringLiteral("GJ_FTO_000801")});
    addFto({.ftoNumber = QStringLiteral("GJ_FTO_000802")});
    EXPECT_FALSE(reports::runFtoStatusReport(context(), FtoSearch::ByFtoNumber, QStringLiteral("FTO_0008"),
                                             [](const auto&) { return std::optional<QString>(); }));
    EXPECT_FALSE(QFile::exists(file("ftostatus.txt")));
    EXPECT_TRUE(env.windows().reports.isEmpty());
}

TEST_F(FtoStatusReport, BlankKeyOrAKeyThatIsNoSerialStopsWithAMessage)
{
    struct Case {
        FtoSearch search;
        const char* key;
        const char* message;
    };
    // The blank message keeps its run of trailing blanks, and the test compares the text exactly.
    const char* blank = "Serial Number should not be blank...       ";
    const char* notSerial =
        "Serial Number is not valid. Enter the Serial Number as shown in the Meridal-> Dazod Report...";
    // Every search given an empty or all-blank key gets the blank message. A BySerial key that is
    // not a whole serial gets the other, whether it is a cut-off GUID or text with quotes. Each
    // case shows exactly one message, titled dataTransfer.
    const Case cases[] = {
        {FtoSearch::BySerial, "   ", blank},
        {FtoSearch::ByFtoNumber, "", blank},
        {FtoSearch::ByBankStatement, " ", blank},
        {FtoSearch::ByPfmsBankStatement, "", blank},
        {FtoSearch::BySerial, "1B4E28BA-2FA1-11D2-883F", notSerial},
        {FtoSearch::BySerial, "x' OR '1'='1", notSerial},
    };
    for (const Case& c : cases) {
        env.prompter().clear();
        EXPECT_FALSE(reports::runFtoStatusReport(context(), c.search, QString::fromLatin1(c.key))) << c.key;
        ASSERT_EQ(env.prompter().messages().size(), 1u) << c.key;
        EXPECT_EQ(env.prompter().messages()[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(env.prompter().messages()[0].title, titles::dataTransfer);
    }
    // None of the rejected keys wrote the report file.
    EXPECT_FALSE(QFile::exists(file("ftostatus.txt")));
}

TEST_F(FtoStatusReport, NothingFoundGivesAnEmptyReport)
{
    // An FTO exists but no key matches it; the fresh GUID is a well-formed serial that finds
    // nothing.
    addFto({.ftoNumber = QStringLiteral("GJ_FTO_000901"), .numberRecd = 0});
    for (FtoSearch search : {FtoSearch::BySerial, FtoSearch::ByFtoNumber, FtoSearch::ByBankStatement,
                             FtoSearch::ByPfmsBankStatement}) {
        const QString key = search == FtoSearch::BySerial ? sqlvalue::newGuid() : QStringLiteral("NOSUCH");
        // Nothing found still counts as success: the file is written empty and shown.
        EXPECT_TRUE(reports::runFtoStatusReport(context(), search, key));
        EXPECT_EQ(QFileInfo(file("ftostatus.txt")).size(), 0);
        expectShown("ftostatus.txt");
    }
}

// A payment finds its office's name by its office code whatever the code's
// case and trailing blanks.
TEST_F(FtoStatusReport, APaymentsOfficeCodeWithTrailingBlanksFindsItsOffice)
{
    const QString serial = addFto({.ftoNumber = QStringLiteral("GJ_FTO_001101"), .numberRecd = 2});
    // so1 with a trailing blank must still match office SO1, whose name then starts the line. SO9
    // matches no office and leaves that column blank.
    addPayment(serial, QStringLiteral("E0001"), 100, {}, {.pocode = QStringLiteral("so1 ")});
    addPayment(serial, QStringLiteral("E0002"), 100, {}, {.pocode = QStringLiteral("SO9")});
    ASSERT_TRUE(reports::runFtoStatusReport(context(), FtoSearch::BySerial, serial));
    const QStringList out = lines();
    // Both payments carry account 3880000001 from addPayment's defaults, so this filter yields
    // their two lines in order.
    const QStringList payments = out.filter(QStringLiteral("3880000001"));
    ASSERT_EQ(payments.size(), 2);
    EXPECT_TRUE(payments[0].startsWith(QStringLiteral("Vidyanagar SO "))) << payments[0].toStdString();
    EXPECT_TRUE(payments[1].startsWith(QStringLiteral("    "))) << payments[1].toStdString();
}

TEST_F(FtoStatusReport, AnFtoStandingIdenticallyInBothTraysPrintsOnce)
{
    const QString serial = addFto({.ftoNumber = QStringLiteral("GJ_FTO_001001"), .numberRecd = 1});
    addPayment(serial, QStringLiteral("D0001"), 100);
    // Copies every row into the back tables, so the same FTO and payment stand identically in both
    // trays.
    db().execute(Sql("INSERT INTO dedaridiz.FilesReceivedback SELECT * FROM dedaridiz.FilesReceived"));
    db().execute(Sql("INSERT INTO dedaridiz.WorkerRecordsback SELECT * FROM dedaridiz.WorkerRecords"));

    EXPECT_TRUE(reports::runFtoStatusReport(context(), FtoSearch::BySerial, serial));
    const QStringList out = lines();
    EXPECT_EQ(out.filter(QStringLiteral("GJ_FTO_001001")).size(), 1);
    EXPECT_EQ(out.filter(QStringLiteral("Worker D0001")).size(), 1);
    // The exact count of 20 lines pins a single copy of each section; a second copy of the FTO or
    // payment would add lines.
    EXPECT_EQ(out.size(), 8 + 1 + 5 + 2 + 4);
}

TEST_F(FtoStatusReport, EachWindowDrawsItsOwnRulesAndOnlyTheBankStatementWindowTotals)
{
    // An FTO with no payments, so only the headings and rules print.
    const QString serial = addFto({.ftoNumber = QStringLiteral("GJ_FTO_001101"), .numberRecd = 0});
    struct Case {
        FtoSearch search;
        int above;
        int below;
        bool total;
    };
    const Case cases[] = {{FtoSearch::BySerial, 144, 144, false},
                          {FtoSearch::ByFtoNumber, 140, 140, false},
                          {FtoSearch::ByBankStatement, 139, 140, true},
                          {FtoSearch::ByPfmsBankStatement, 104, 103, false}};
    for (const Case& c : cases) {
        // The searches other than BySerial find this FTO by FTO_0011 within its number.
        const QString key = c.search == FtoSearch::BySerial ? serial : QStringLiteral("FTO_0011");
        ASSERT_TRUE(reports::runFtoStatusReport(context(), c.search, key));
        const QStringList out = lines();
        ASSERT_GE(out.size(), 9);
        EXPECT_EQ(out[3], QString(c.above, QLatin1Char('-')));
        EXPECT_EQ(out[7], QString(c.below, QLatin1Char('-')));
        EXPECT_EQ(out.filter(QStringLiteral("Total Amount")).size(), c.total ? 1 : 0);
        // No payments: no payment headings and no closing lines.
        EXPECT_EQ(out.filter(QStringLiteral("(***)")).size(), 0);
    }
}

} // namespace
} // namespace corvalis
