/*
 * Checks the key policy and the per-widget key hooks. After windowKeys, a key that reaches the
 * window itself arrives upper-cased, and the window's Enter moves the focus to a child. Keys typed
 * in a child field keep their case, and Enter there leaves the focus where it is. onOtherCharacter
 * and onKeyDown run their actions without taking the key, so the field still edits.
 */
#include "ui/windows/key_policy.h"
#include "support/windows/keys.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

using test::pressIn;

// A window that notes the characters that reach its own key handler.
class NotingWindow final : public QDialog {
public:
    QString typed;

protected:
    // Appends the text of each key press this dialog handles itself, before the base class acts,
    // so the test sees what the policy let through and how it changed it.
    void keyPressEvent(QKeyEvent* event) override
    {
        typed += event->text();
        QDialog::keyPressEvent(event);
    }
};

class WindowKeys : public ::testing::Test {
protected:
    WindowKeys()
    {
        keys::installKeyPolicy();
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        button = new QPushButton(QStringLiteral("&Fetch"), &window);
        layout->addWidget(field);
        layout->addWidget(button);
        // Applied to the dialog only, not to the field, which is why the two tests below see
        // different casing and Enter behaviour.
        keys::windowKeys(&window);
        window.show();
        QApplication::processEvents();
    }

    NotingWindow window;
    QLineEdit* field;
    QPushButton* button;
};

TEST_F(WindowKeys, TheWindowsOwnKeysAreUpperCasedAndItsEnterMovesTheFocus)
{
    window.setFocus();
    QApplication::processEvents();
    pressIn(&window, Qt::Key_A, QStringLiteral("a"));
    pressIn(&window, Qt::Key_7, QStringLiteral("7"));
    EXPECT_EQ(window.typed, QStringLiteral("A7"));
    pressIn(&window, Qt::Key_Return);
    EXPECT_NE(window.focusWidget(), nullptr);
    EXPECT_NE(window.focusWidget(), &window);
}

TEST_F(WindowKeys, KeysTypedInAFieldStayTheFieldsAsTyped)
{
    field->setFocus();
    QApplication::processEvents();
    pressIn(field, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    pressIn(field, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST(KeyActions, OtherCharactersAndEveryKeyRunTheirActionsAndReachTheField)
{
    keys::installKeyPolicy();
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    layout->addWidget(field);
    int others = 0;
    int downs = 0;
    keys::onOtherCharacter(field, [&] { ++others; });
    keys::onKeyDown(field, [&] { ++downs; });
    window.show();
    QApplication::processEvents();
    field->setFocus();

    struct Case {
        int key;
        const char* text;
        bool counts;
    };
    const Case cases[] = {
        {Qt::Key_B, "b", true},          {Qt::Key_Backspace, "\b", true}, {Qt::Key_Return, "\r", false},
        {Qt::Key_Enter, "\r", false},    {Qt::Key_Down, "", false},       {Qt::Key_Tab, "\t", false},
        {Qt::Key_Shift, "", false},
    };
    // Counts are taken as differences per key, so each row checks one key alone: b and Backspace
    // count as other characters, while Return, Enter, Down, Tab and Shift do not, yet each fires
    // onKeyDown once.
    for (const Case& c : cases) {
        const int before = others;
        const int downsBefore = downs;
        pressIn(field, c.key, QString::fromLatin1(c.text));
        EXPECT_EQ(others - before, c.counts ? 1 : 0) << c.key;
        EXPECT_EQ(downs - downsBefore, 1) << c.key;
    }
    EXPECT_TRUE(field->text().isEmpty()); // "b", then Backspace took it away
}

} // namespace
} // namespace corvalis
