/*
 * Checks how the login and server-settings windows react to real key presses sent by pressIn to a
 * shown window. seedClerk gives the server one head office, one clerk, the money-order tables and
 * stored settings, so the login window loads straight to Ready. The tests follow the focus after
 * each Enter and check which press actually acts. They also check that Escape, in any field or on
 * the window, neither closes a window nor requests quit.
 */
#include "app/windows/login_window.h"
#include "app/windows/server_settings_window.h"
#include "db/server_connection.h"
#include "support/fixtures.h"
#include "support/windows/keys.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

using test::pressIn;
using test::ProgramFolderFixture;

// Leaner than a full head-office seed: no sub office and no working day. The settings are stored,
// so login never opens the settings window.
void seedClerk(ProgramFolderFixture& fx)
{
    auto& s = fx.server();
    s.createMeridal();
    s.addOffice({QStringLiteral("HO001"), QStringLiteral("Brenmoor HO"), QStringLiteral("560001"), QStringLiteral("H"),
                 QStringLiteral("POST")});
    s.setOwnOffice(QStringLiteral("HO001"));
    s.addPerson({QStringLiteral("ANITA"), QStringLiteral("secret12"), QStringLiteral("u1"), QStringLiteral("counter")});
    s.createMoneyOrderTables();
    storeSettings(fx.context(), QStringLiteral("HOSERVER"), QString::fromLatin1(ProgramFolderFixture::saPassword));
}

TEST(LoginWindowKeys, EnterWalksFromNameToPasswordToOkAndPressesOk)
{
    ProgramFolderFixture fx;
    seedClerk(fx);
    Loginfrm window(fx.context());
    ASSERT_EQ(window.Form_Load(), Login::Start::Ready);
    window.show();

    // No name picked yet: refused under the application's title.
    window.uc1->setFocus();
    pressIn(window.uc1, Qt::Key_Return);
    ASSERT_EQ(fx.prompter().messages().size(), 1u);
    EXPECT_EQ(fx.prompter().messages().front().text, QStringLiteral("User Name should not be blank...."));
    EXPECT_TRUE(fx.prompter().messages().front().title.isEmpty());
    EXPECT_EQ(window.focusWidget(), window.uc1);

    // Once a name is picked, Enter locks the name box and moves the focus to the password.
    window.uc1->setCurrentIndex(0);
    pressIn(window.uc1, Qt::Key_Return);
    EXPECT_FALSE(window.uc1->isEnabled());
    EXPECT_EQ(window.focusWidget(), window.uc2);
    // Enter in an empty password goes to CLOSE, the one button usable; it
    // does not press it.
    pressIn(window.uc2, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), window.Command2);
    EXPECT_TRUE(window.isVisible());

    window.uc2->setText(QStringLiteral("secret12"));
    window.uc2->setFocus();
    // With a password, Enter only moves to OK; the user is set only when Enter is pressed on OK
    // itself.
    pressIn(window.uc2, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), window.Command1);
    EXPECT_TRUE(fx.context().loggedInUser.isEmpty());
    pressIn(window.Command1, Qt::Key_Return);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(fx.context().loggedInUser, QStringLiteral("ANITA"));
}

TEST(LoginWindowKeys, EscLeavesTheLoginWindowOpen)
{
    ProgramFolderFixture fx;
    seedClerk(fx);
    Loginfrm window(fx.context());
    window.Form_Load();
    window.show();
    // Escape is sent to each field, to the CLOSE button and to the window itself, and none of them
    // may close it.
    for (QWidget* target : std::initializer_list<QWidget*>{window.uc1, window.uc2, window.Command2, &window})
        pressIn(target, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(fx.context().quitRequested);
}

TEST(ServerDetWindowKeys, EnterWalksToSaveAndPressesIt)
{
    ProgramFolderFixture fx;
    // No seed: the name is cleared next, so Save ends at the blank-name message.
    ServerDet window(fx.context());
    window.Form_Load();
    window.show();
    window.txt1->clear();
    window.txt1->setFocus();
    pressIn(window.txt1, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), window.t3);
    // Both the main Return key and the keypad Enter key advance the focus.
    pressIn(window.t3, Qt::Key_Enter);
    EXPECT_EQ(window.focusWidget(), window.scmd);
    // Moving onto Save by keyboard raises nothing; only pressing it does.
    EXPECT_TRUE(fx.prompter().messages().empty());

    pressIn(window.scmd, Qt::Key_Return);
    EXPECT_EQ(fx.prompter().texts(), QStringList{QStringLiteral("Enter server name")});
    EXPECT_EQ(window.Label5->text(), QStringLiteral("Processing please wait..."));
    EXPECT_TRUE(window.Label5->isVisible());

    pressIn(window.t3, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(fx.context().quitRequested);
}

} // namespace
} // namespace corvalis
