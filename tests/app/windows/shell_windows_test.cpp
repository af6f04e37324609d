/*
 * Drives the server-settings, login and main-frame windows against a seeded program-folder fixture
 * and checks what they show, enable and store. Each test builds a fresh ProgramFolderFixture and
 * seeds its server with seedHeadOffice when it needs data. It then creates the window on the
 * fixture's context and calls Form_Load or loadThenShow before typing or pressing buttons. The
 * fixture's prompter records every message and hands out queued answers in the order questions
 * arrive, so assertions read that list and the context's fields after each action. MainFrameWindow
 * adds a start step that leaves the session connected, upgraded and logged in, with the prompter
 * emptied.
 */
#include "app/windows/main_frame.h"
#include "app/windows/application.h"
#include "app/windows/login_window.h"
#include "app/windows/server_settings_window.h"
#include "db/server_connection.h"
#include "db/upgrade_schema.h"
#include "support/fixtures.h"
#include "support/windows/keys.h"
#include "support/windows/mouse.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

using test::ProgramFolderFixture;

// A head office whose Meridal day is begun today, with one counter clerk.
void seedHeadOffice(ProgramFolderFixture& fx, bool headOffice = true)
{
    auto& s = fx.server();
    s.createMeridal();
    // The flag only switches the first office's fourth field between "H" and "S"; the second
    // office always gets "S", and the frame tests pass false to seed a server with no head office.
    s.addOffice({QStringLiteral("HO001"), QStringLiteral("Brenmoor HO"), QStringLiteral("560001"),
                 headOffice ? QStringLiteral("H") : QStringLiteral("S"), QStringLiteral("POST")});
    s.addOffice({QStringLiteral("SO001"), QStringLiteral("Kestal SO"), QStringLiteral("560002"), QStringLiteral("S"),
                 QStringLiteral("so001db")});
    s.setOwnOffice(QStringLiteral("HO001"));
    // The working day is set to midnight of the fixture clock's date; the day-not-begun test calls
    // this again with a false second argument to spoil it.
    s.setWorkingDay(QDateTime(fx.clock().today(), QTime(0, 0)));
    s.addPerson({QStringLiteral("ANITA"), QStringLiteral("secret12"), QStringLiteral("u1"), QStringLiteral("counter")});
    s.createMoneyOrderTables();
}

// Converted once from the fixture's Latin-1 constant so tests can type and compare the same
// password the seeded server accepts.
const QString saPassword = QString::fromLatin1(ProgramFolderFixture::saPassword);

// A wrong password yields exactly two messages, a critical one under the utility title and then an
// information notice. Save and exit stay enabled so the user can retry, and the local store keeps
// no settings row.
TEST(ServerDetWindow, AWrongPasswordIsReportedAndNothingIsStored)
{
    ProgramFolderFixture fx;
    seedHeadOffice(fx);
    ServerDet window(fx.context());
    window.Form_Load();
    EXPECT_EQ(window.windowTitle(), QStringLiteral(" Meridal Server Info....."));
    // The padded name is tolerated, since the save test below succeeds with the same padding, so
    // this failure comes from the password alone.
    window.txt1->setText(QStringLiteral(" hoserver "));
    window.t3->setText(QStringLiteral("wrong"));
    window.scmd_Click();
    const auto& m = fx.prompter().messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_TRUE(m[0].text.endsWith(QStringLiteral("Enter correct Servername and Password")));
    EXPECT_TRUE(m[0].text.contains(QStringLiteral("Login failed")));
    EXPECT_EQ(m[0].icon, MessageIcon::Critical);
    EXPECT_EQ(m[0].title, QStringLiteral("Meridal - Utility"));
    EXPECT_EQ(m[1].text, QStringLiteral("Server Name or Password is incorrect.Press any key to Continue..."));
    EXPECT_EQ(m[1].title, QStringLiteral("Info Done"));
    EXPECT_TRUE(window.scmd->isEnabled());
    EXPECT_TRUE(window.ccmd->isEnabled());
    EXPECT_FALSE(fx.context().localStore().serinfo());
}

// What is typed is the session's only once Save has connected with it: a
// name typed and a Save that fails leave every later window on the server
// the session used.
TEST(ServerDetWindow, TypingAndAFailedSaveLeaveTheSessionOnItsServer)
{
    ProgramFolderFixture fx;
    seedHeadOffice(fx);
    // The session is connected to the fixture's server before the window opens, so there is an
    // existing server for the typed name to leave in place.
    fx.connect();
    ServerDet window(fx.context());
    window.Form_Load();
    test::showActive(&window);
    test::clickInto(window.txt1);
    window.txt1->selectAll();
    test::type(QStringLiteral("NOWHERE"));
    test::pressEnter();
    test::type(QStringLiteral("x"));
    // Typing and pressing Enter in the name field do not touch the context; only a save that
    // connects may replace the server name.
    EXPECT_EQ(fx.context().serverName, QStringLiteral("HOSERVER"));
    QTest::mouseClick(window.scmd, Qt::LeftButton);
    ASSERT_EQ(fx.prompter().texts().size(), 2);
    EXPECT_EQ(fx.prompter().texts().front(),
              QStringLiteral("SQL Server \"NOWHERE\" does not exist or access denied: there is no server of that name."
                             " Enter correct Servername and Password"));
    EXPECT_EQ(fx.context().serverName, QStringLiteral("HOSERVER"));
    EXPECT_EQ(fx.context().saPassword, saPassword);
    EXPECT_EQ(fx.context().typedSaPassword, saPassword);
    EXPECT_TRUE(fx.context().serverConnection);
    // Reconnecting from the context after the failed save reaches the fixture's server, not the
    // name that was typed.
    ConnectServer(fx.context());
    EXPECT_EQ(fx.context().connection().server().name(), QStringLiteral("hoserver"));
}

// With no seed and an empty name, Save stops at the blank-name message: exit stays disabled and
// the status label keeps its processing text.
TEST(ServerDetWindow, ABlankServerNameKeepsExitDisabled)
{
    ProgramFolderFixture fx;
    ServerDet window(fx.context());
    window.Form_Load();
    window.scmd_Click();
    EXPECT_EQ(fx.prompter().texts(), QStringList{QStringLiteral("Enter server name")});
    EXPECT_FALSE(window.ccmd->isEnabled());
    EXPECT_EQ(window.Label5->text(), QStringLiteral("Processing please wait..."));
}

TEST(ServerDetWindow, SaveSetsUpTheServerAndStoresTheSettings)
{
    ProgramFolderFixture fx;
    seedHeadOffice(fx);
    // Answers are handed out in the order the two questions appear: Yes to the first and No to the
    // confirmation that follows.
    fx.prompter().answer(MessageAnswer::Yes);
    fx.prompter().answer(MessageAnswer::No);
    ServerDet window(fx.context());
    window.Form_Load();
    window.txt1->setText(QStringLiteral(" hoserver "));
    // Blanks around the password are accepted too, so the save connects with the fixture's real
    // password.
    window.t3->setText(QStringLiteral(" ") + saPassword + QStringLiteral(" "));
    window.scmd_Click();
    EXPECT_EQ(fx.prompter().texts(), (QStringList{QStringLiteral("Delete already CBS offices Mapped data ?"),
                                                  QStringLiteral("Confirm. After clicking Yes all CBS Office Mapped data will get deleted ?")}));
    // After a successful save the name field and Save are locked, and only exit remains usable.
    EXPECT_FALSE(window.scmd->isEnabled());
    EXPECT_FALSE(window.txt1->isEnabled());
    EXPECT_TRUE(window.ccmd->isEnabled());
    const auto row = fx.context().localStore().serinfo();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->serverName, QStringLiteral("hoserver"));
    // The save also set up the server side, which the presence of this table in the dedaridiz
    // schema shows.
    EXPECT_TRUE(fx.context().connection().tableExists(QStringLiteral("dedaridiz"), QStringLiteral("finaclemaster")));

    // A second window reads the stored row back: the name comes back upper-cased and the password
    // field is left empty.
    ServerDet again(fx.context());
    again.Form_Load();
    EXPECT_EQ(again.txt1->text(), QStringLiteral("HOSERVER"));
    EXPECT_TRUE(again.t3->text().isEmpty());
}

TEST(LoginWindow, WithoutSettingsTheServerSettingsWindowComesFirst)
{
    ProgramFolderFixture fx;
    seedHeadOffice(fx);
    // The hook runs when the login window asks for server settings, and it completes a save in
    // place of a user. The queued No answers the save's single question.
    fx.windows().onServerSettings = [&] {
        ServerDet settings(fx.context());
        settings.Form_Load();
        settings.txt1->setText(QStringLiteral("HOSERVER"));
        settings.t3->setText(saPassword);
        fx.prompter().answer(MessageAnswer::No);
        settings.scmd_Click();
    };
    Loginfrm window(fx.context());
    // Form_Load shows the missing-settings notice first, opens settings once through the hook, and
    // then lists the one seeded person.
    ASSERT_EQ(window.Form_Load(), Login::Start::Ready);
    const auto& m = fx.prompter().messages();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.front().text, QStringLiteral("SQL Information not found. Press any key to continue..."));
    EXPECT_EQ(m.front().title, QStringLiteral("Info Done"));
    EXPECT_EQ(m.front().icon, MessageIcon::Information);
    EXPECT_EQ(fx.windows().serverSettingsShown, 1);
    ASSERT_EQ(window.uc1->count(), 1);
    EXPECT_EQ(window.uc1->itemText(0), QStringLiteral("ANITA"));
    EXPECT_TRUE(fx.context().localStore().serinfo().has_value());
}

TEST(LoginWindow, ListsPersonsAndLogsInWithTheFirstEightCharacters)
{
    ProgramFolderFixture fx;
    seedHeadOffice(fx);
    // The settings are stored directly, so Form_Load skips the settings window and goes straight
    // to Ready.
    storeSettings(fx.context(), QStringLiteral("HOSERVER"), saPassword);
    Loginfrm window(fx.context());
    ASSERT_EQ(window.Form_Load(), Login::Start::Ready);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Dazod Data for HTTUM        Version 1.0"));
    ASSERT_EQ(window.uc1->count(), 1);
    // OK stays disabled until a name is picked and the password reaches eight characters.
    EXPECT_FALSE(window.Command1->isEnabled());
    window.uc1->setCurrentIndex(0);
    // A password shorter than the 8 characters that count leaves OK as it was.
    window.uc2->setText(QStringLiteral("wrong"));
    EXPECT_FALSE(window.Command1->isEnabled());
    window.uc2->setText(QStringLiteral("wrongpwd"));
    EXPECT_TRUE(window.Command1->isEnabled());
    // A wrong eight-character password gives one message, clears the password field and leaves the
    // session without a user.
    window.Command1_Click();
    EXPECT_EQ(fx.prompter().texts(), QStringList{QStringLiteral("Invalid/Wrong Password Please Try Again...")});
    EXPECT_TRUE(window.uc2->text().isEmpty());
    EXPECT_TRUE(fx.context().loggedInUser.isEmpty());

    // The field keeps only the first eight characters, so the long text becomes the seeded
    // password and the login is accepted.
    window.uc2->setText(QStringLiteral("secret12-and-more"));
    EXPECT_EQ(window.uc2->text(), QStringLiteral("secret12"));
    window.Command1_Click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(fx.context().loggedInUser, QStringLiteral("ANITA"));
}

// Fixture for the main-frame tests; each test calls start before building the frame.
class MainFrameWindow : public ::testing::Test {
protected:
    // The order matters: seed, connect, upgrade the schema, and then clear the prompter so setup
    // messages are not counted. The user is set by hand because no login window runs here.
    void start(bool headOffice)
    {
        seedHeadOffice(fx, headOffice);
        fx.connect();
        UpgradeSchema(fx.context());
        fx.prompter().clear();
        fx.context().loggedInUser = QStringLiteral("ANITA");
    }
    ProgramFolderFixture fx;
};

TEST_F(MainFrameWindow, OutsideAHeadOfficeSixToolsEntriesAreDisabled)
{
    start(false);
    LodgeMain frame(fx.context());
    bool frameShownAtTheMessage = true;
    // The hook runs as each message is shown and records whether the frame was already visible at
    // that moment.
    fx.prompter().onShow = [&](const Message&) { frameShownAtTheMessage = frame.isVisible(); };
    EXPECT_TRUE(frame.loadThenShow());
    EXPECT_FALSE(frameShownAtTheMessage);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_FALSE(fx.context().quitRequested);
    EXPECT_EQ(fx.prompter().texts(),
              QStringList{QStringLiteral("This Tool will work only in Head Post offices. If HO Go to Tools->Mapping Offices...")});
    // Every head-office entry must be disabled, while server info and exit stay enabled so the
    // settings can still be changed.
    for (const QString& entry : headOfficeEntries())
        EXPECT_FALSE(frame.menuState().isEnabled(entry)) << entry.toStdString();
    EXPECT_TRUE(frame.action(QStringLiteral("ServerInfo"))->isEnabled());
    EXPECT_TRUE(frame.action(QStringLiteral("exit"))->isEnabled());
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Tool for Creation of HTTUM data for Dazod Payment"));
}

TEST_F(MainFrameWindow, ADayNotBegunEndsTheProgramBeforeTheFrameIsShown)
{
    start(true);
    // Passing false leaves the day not begun. loadThenShow must then report failure and request
    // quit, and both messages must appear before the frame is ever shown.
    fx.server().setWorkingDay(QDateTime(fx.clock().today(), QTime(0, 0)), false);
    LodgeMain frame(fx.context());
    QStringList shownOverTheFrame;
    // Any message raised while the frame is visible is collected, and the test expects none.
    fx.prompter().onShow = [&](const Message& m) {
        if (frame.isVisible())
            shownOverTheFrame << m.text;
    };
    EXPECT_FALSE(frame.loadThenShow());
    EXPECT_TRUE(shownOverTheFrame.isEmpty()) << shownOverTheFrame.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(frame.isVisible());
    EXPECT_TRUE(fx.context().quitRequested);
    EXPECT_EQ(fx.prompter().texts(), (QStringList{QStringLiteral("Day Begin and use this tool...."),
                                                  QStringLiteral("System Date and Meridal date don't matches....")}));
}

TEST_F(MainFrameWindow, ExitWithUnpostedWorkWarnsAndEnds)
{
    start(true);
    // Seeds one transaction row in status 'E' for the sub office; the exit warning is expected to
    // appear while such a row remains.
    fx.server().connection().execute(
        Sql("INSERT INTO dedaridiz.FinacleTransactions (TransDate, Msgserial, ReferenceNo, pocode, Amount, Status)"
            " VALUES ('12/12/2026', 'A0000000-0000-0000-0000-000000000001', 'R1', 'SO001', 100, 'E')"));
    LodgeMain frame(fx.context());
    frame.show();
    // Cleared after show so only the messages raised by exit are checked.
    fx.prompter().clear();
    frame.action(QStringLiteral("exit"))->trigger();
    EXPECT_TRUE(fx.context().quitRequested);
    ASSERT_FALSE(fx.prompter().texts().isEmpty());
    EXPECT_TRUE(fx.prompter().texts().last().startsWith(QStringLiteral("Still the process is not completed.")));
}

} // namespace
} // namespace corvalis
