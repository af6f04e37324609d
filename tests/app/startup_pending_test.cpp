/*
 * Tests the startup pending-work reports. pendingLine lays out one fixed-width line from a
 * received date, an FTO number and an optional amount. reportPendingInTool lists credits staged on
 * earlier days and still open, writes a report file, opens it through the windows stub, stores its
 * path in the context and sets menu entries; it returns whether anything was listed.
 * reportPendingInMeridal lists FTOs still open for the other system, writes and opens its own
 * report, shows one information message carrying the configured support address and sets the menu.
 * Report contents are checked against golden files.
 */
#include "app/startup_pending.h"

#include "support/golden.h"
#include "startup_fixture.h"

namespace corvalis {
namespace {

using test::at;
using test::stamp;

const QString P = QStringLiteral("P");
const QString yesterday = QStringLiteral("2026-12-11 00:00:00");

class StartupPending : public test::StartupTest {
protected:
    // The fixture only seeds the server; the startup functions under test need the application
    // connected to it.
    StartupPending() { env.connect(); }

    QString inProgramFolder(const char* name) { return env.path(QString::fromLatin1(name)); }
};

TEST(PendingLine, PlacesDateNumberAndAmountInTheirColumns)
{
    // A null received value or a missing amount leaves that column blank.
    struct Case {
        QVariant received;
        const char* number;
        std::optional<Money> amount;
        const char* line;
    };
    // First case: 50 paise prints as ".50" with no leading zero. Second: the number's surrounding
    // blanks are trimmed and a null date leaves 13 blanks. Third: a twelve-digit rupee amount
    // still ends at the same column.
    const Case cases[] = {
        {QStringLiteral("2026-12-10 00:00:00"), "AB1", Money::fromPaise(50),
         "10/12/2026   AB1                                                                            .50"},
        {QVariant(), "  AB1  ", std::nullopt,
         "             AB1                                                                               "},
        {QStringLiteral("2026-12-10 00:00:00"), "AB1", Money::fromPaise(12345678901250),
         "10/12/2026   AB1                                                                   123456789012.50"},
    };
    for (const Case& c : cases) {
        const QString line = startup::pendingLine(c.received, QString::fromLatin1(c.number), c.amount);
        EXPECT_EQ(line, QString::fromLatin1(c.line));
    }
    const QVariant received = QStringLiteral("2026-12-10 00:00:00");
    // Every line whose fields fit is 95 characters wide.
    EXPECT_EQ(startup::pendingLine(received, QStringLiteral("AB1"), Money::fromPaise(100)).size(), 95);
    // Wider than its column: printed whole, the columns after it move right.
    const QString longNumber = QString(75, QLatin1Char('9'));
    // 13 characters of date and gap, the 75-character number, then the amount right-aligned in 12
    // characters: 13 + 75 + 12 = 100 characters instead of 95.
    EXPECT_EQ(startup::pendingLine(received, longNumber, Money::fromPaise(100)),
              QStringLiteral("10/12/2026   ") + longNumber + QStringLiteral("        1.00"));
}

TEST_F(StartupPending, EarlierDaysCreditsLeftInTheToolAreListed)
{
    const QString big = addFto({.ftoNumber = QStringLiteral("GJ3806001_091226FTO_000123"), .tdate2 = at(2026, 12, 9),
                                .amountPaise = 1234567},
                               {{}, {}});
    stageCredits(big, yesterday, QStringLiteral("E"), QVariant());
    const QString half = addFto({.ftoNumber = QStringLiteral("GJ3806001_101226FTO_000007"), .tdate2 = at(2026, 12, 10),
                                 .amountPaise = 50},
                                {{}});
    stageCredits(half, stamp(2026, 12, 10), QStringLiteral("I"), QVariant());
    const QString posted = addFto({.tdate2 = at(2026, 12, 8)}, {{P, yesterday}});
    stageCredits(posted, yesterday, P, yesterday);
    const QString ofToday = addFto({.tdate2 = at(2026, 12, 8)}, {{}});
    stageCredits(ofToday, stamp(2026, 12, 12), QStringLiteral("E"), QVariant());
    const QString transmitted = addFto({.tdate2 = at(2026, 12, 8), .msgSerial2 = sqlvalue::newGuid()}, {{}});
    stageCredits(transmitted, yesterday, QStringLiteral("E"), QVariant());
    // Starting with these entries off shows that the report itself turns Bakres and Pdata on,
    // while the entries checked below stay off.
    menu.setEnabled(headOfficeEntries(), false);
    menu.setEnabled(QStringLiteral("Bakres"), false);

    EXPECT_TRUE(startup::reportPendingInTool(context(), menu));

    const QString file = inProgramFolder("Processpending_in_Kestal_tool.txt");
    test::expectMatchesGolden(file, QStringLiteral("Processpending_in_Kestal_tool_startup.txt"));
    // The report is opened exactly once, and no prompt is shown for this report.
    EXPECT_EQ(env.windows().reports, QStringList{file});
    EXPECT_EQ(context().reportFilePath, file);
    EXPECT_TRUE(env.prompter().texts().isEmpty());
    for (const char* entry : {"Bakres", "Pdata"})
        EXPECT_TRUE(menu.isEnabled(QString::fromLatin1(entry))) << entry;
    for (const char* entry : {"Ecbsdata", "corstatus", "TTUMFILE", "RTransaction", "faccounts"})
        EXPECT_FALSE(menu.isEnabled(QString::fromLatin1(entry))) << entry;
}

TEST_F(StartupPending, UnpostedCreditsOfTodayOnlyListNothing)
{
    // Credits staged today are not yet pending, so the function returns false and writes and opens
    // nothing.
    const QString ofToday = addFto({}, {{}});
    stageCredits(ofToday, stamp(2026, 12, 12), QStringLiteral("E"), QVariant());

    EXPECT_FALSE(startup::reportPendingInTool(context(), menu));

    EXPECT_FALSE(QFile::exists(inProgramFolder("Processpending_in_Kestal_tool.txt")));
    EXPECT_TRUE(env.windows().reports.isEmpty());
    // With nothing listed the menu is left in its default, enabled state.
    for (const char* entry : {"Bakres", "Pdata", "Ecbsdata", "corstatus", "TTUMFILE", "RTransaction"})
        EXPECT_TRUE(menu.isEnabled(QString::fromLatin1(entry))) << entry;
}

TEST_F(StartupPending, FtosClosedHereButOpenInMeridalAreListedWithTheSupportAddress)
{
    // The stored support address is read back into the message text below.
    context().localStore().setSetting(QString::fromLatin1(setting::supportAddress.name),
                                      QStringLiteral("help@example.org"));
    // Payments are {outcome, date, seal, form number}. The FTOs mix sealed settled payments with
    // open ones, a transmitted FTO, a closed and numbered FTO, and one with every payment open;
    // the golden file fixes which are listed.
    addFto({.ftoNumber = QStringLiteral("GJ3806001_051226FTO_000042"), .tdate2 = at(2026, 12, 5),
                                  .amountPaise = 250000},
                                 {{P, yesterday, 5}, {}});
    addFto({.ftoNumber = QStringLiteral("GJ3806001_031226FTO_000001"),
                                    .tdate2 = at(2026, 12, 3), .amountPaise = 1000000},
                                   {{QStringLiteral("I"), yesterday, 5}, {}});
    addFto({.tdate2 = at(2026, 12, 1), .msgSerial2 = sqlvalue::newGuid()}, {{P, yesterday, 5}});
    addFto({.tdate2 = at(2026, 12, 1), .dateUpd = yesterday, .flag = P, .formno = 1}, {{P, yesterday, 5, 1}});
    addFto({.tdate2 = at(2026, 12, 1)}, {{}, {}});

    startup::reportPendingInMeridal(context(), menu);

    const QString file = inProgramFolder("Pending_Meridal.txt");
    test::expectMatchesGolden(file, QStringLiteral("Pending_Meridal_startup.txt"));
    EXPECT_EQ(env.windows().reports, QStringList{file});
    // Exactly one message follows the report, after the report has been opened.
    ASSERT_EQ(env.prompter().messages().size(), 1u);
    const Message& m = env.prompter().messages().front();
    EXPECT_EQ(m.text, QStringLiteral("Kindly ensure that whether the FTOs showing the earlier screen is not processed "
                                     "earlier in meridal before you are starting to post in Meridal. If already "
                                     "processed but showing as unprocessed send your dedaridiz database backup in zip "
                                     "/ rar format with FTO details for solution to help@example.org...."));
    EXPECT_EQ(m.title, QStringLiteral("Info Done"));
    EXPECT_EQ(m.icon, MessageIcon::Information);
    // This report turns Pdata off, where the tool report turns it on; Bakres and faccounts remain
    // usable.
    EXPECT_TRUE(menu.isEnabled(QStringLiteral("Bakres")));
    for (const char* entry : {"Ecbsdata", "corstatus", "TTUMFILE", "RTransaction", "Pdata"})
        EXPECT_FALSE(menu.isEnabled(QString::fromLatin1(entry))) << entry;
    EXPECT_TRUE(menu.isEnabled(QStringLiteral("faccounts")));
}

TEST_F(StartupPending, NothingOpenInMeridalShowsNothing)
{
    seedConsistentData();
    // Gives a form number to every payment with an outcome, including the partly posted FTO's
    // settled payment, which seedConsistentData leaves unnumbered.
    db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET Formno = 1 WHERE Flag IS NOT NULL"));

    startup::reportPendingInMeridal(context(), menu);

    EXPECT_FALSE(QFile::exists(inProgramFolder("Pending_Meridal.txt")));
    EXPECT_TRUE(env.windows().reports.isEmpty());
    EXPECT_TRUE(env.prompter().texts().isEmpty());
    EXPECT_TRUE(menu.isEnabled(QStringLiteral("Pdata")));
}

} // namespace
} // namespace corvalis
