// The FTO Number box of FTO Received Double for Processing as a clerk works
// it: keys go where the focus is, so Enter reaches the box's check through
// the editable pick list itself, and leaving the box offers OK.

#include "reports/compare_fixture.h"
#include "reports/windows/double_receipts_window.h"

#include "support/windows/keys.h"
#include "support/windows/mouse.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace corvalis::test {
namespace {

class DoubleReceiptKeys : public CompareTest {
protected:
    DoubleReceiptKeys()
    {
        header(QStringLiteral("GPO-9"), at(2026, 12, 1), 1, 100);
        header(QStringLiteral("GPO-9"), at(2026, 12, 2), 1, 100);
        window.Form_Load();
        showActive(&window);
        // Nothing but the keys below enables it.
        window.CmdOk->setEnabled(false);
    }
    FrmDuplicateFTORecd window{context()};
};

TEST_F(DoubleReceiptKeys, EnterInTheBoxChecksItThenOffersOk)
{
    struct Case {
        const char* name;
        const char* typed;
        QStringList said;
        bool offered;
    };
    const Case cases[] = {
        {"blanks", "  ", {QStringLiteral("FTO Details should not be blank...")}, false},
        {"a number", "GPO-9", {}, true},
        {"a number matching nothing", "GPO-404", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.prompter().clear();
        window.CmdOk->setEnabled(false);
        clickInto(window.cc4);
        window.cc4->setEditText(QString());
        type(QString::fromLatin1(c.typed));
        ASSERT_EQ(window.cc4->currentText(), QString::fromLatin1(c.typed));
        pressEnter();
        EXPECT_EQ(env.prompter().texts(), c.said);
        EXPECT_EQ(window.CmdOk->isEnabled(), c.offered);
        EXPECT_EQ(QApplication::focusWidget(), c.offered ? static_cast<QWidget*>(window.CmdOk) : window.cc4);
    }
    EXPECT_TRUE(window.isVisible());
}

// Leaving the box for another field, whichever way, enables OK and gives
// it the focus; a click on Exit still closes the window.
TEST_F(DoubleReceiptKeys, LeavingTheBoxOffersOkAndExitStillCloses)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"Tab, past the disabled OK", Qt::Key_Tab, Qt::NoModifier},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.CmdOk->setEnabled(false);
        clickInto(window.cc4);
        ASSERT_EQ(QApplication::focusWidget(), window.cc4);
        press(c.key, {}, c.modifiers);
        EXPECT_TRUE(window.CmdOk->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), window.CmdOk);
    }

    window.CmdOk->setEnabled(false);
    clickInto(window.cc4);
    QTest::mouseClick(window.CmdExit, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(env.prompter().texts().isEmpty());
}

} // namespace
} // namespace corvalis::test
