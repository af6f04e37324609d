#include "ui/windows/busy_label.h"
#include "ui/windows/input_widgets.h"
#include "ui/windows/key_policy.h"

#include "platform/errors.h"
#include "support/fixtures.h"
#include "support/windows/keys.h"
#include "support/windows/mouse.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

using test::pressIn;

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A task window: two fields, a read-only report, an action button made as the
// tool makes them (Enter never presses it by itself) and a print button left
// as Qt makes dialog buttons (Qt would press it on Enter anywhere).
class KitWindow : public ::testing::Test {
protected:
    KitWindow()
    {
        keys::installKeyPolicy();
        auto* layout = new QVBoxLayout(&window);
        first = new QLineEdit(&window);
        second = new QLineEdit(&window);
        report = new QPlainTextEdit(&window);
        report->setReadOnly(true);
        action = new QPushButton(QStringLiteral("&OK"), &window);
        action->setAutoDefault(false);
        print = new QPushButton(QStringLiteral("&P r i n t"), &window);
        label = new WaitLabel(QStringLiteral("Label3"), {}, {processingPleaseWait}, &window);
        for (QWidget* w : std::initializer_list<QWidget*>{first, second, report, action, print, label})
            layout->addWidget(w);
        label->hide();
        QObject::connect(action, &QPushButton::clicked, [this] { ++pressed; });
        QObject::connect(print, &QPushButton::clicked, [this] { ++printed; });
        window.show();
        QApplication::processEvents();
    }

    // A date picker shown between the two fields in the order of Tab, in the
    // active window.
    QDateEdit* datePickerBetweenTheFields(const QDate& date)
    {
        QDateEdit* picker = datePicker(QStringLiteral("DTPFrom"), date, &window);
        window.layout()->addWidget(picker);
        QWidget::setTabOrder(first, picker);
        QWidget::setTabOrder(picker, second);
        picker->show();
        test::showActive(&window);
        return picker;
    }

    QDialog window;
    QLineEdit* first;
    QLineEdit* second;
    QPlainTextEdit* report;
    QPushButton* action;
    QPushButton* print;
    WaitLabel* label;
    int pressed = 0;
    int printed = 0;
    test::ScriptedPrompter prompter;
};

TEST_F(KitWindow, EnterOnAFocusedButtonPressesItOnce)
{
    action->setFocus();
    pressIn(action, Qt::Key_Return);
    EXPECT_EQ(pressed, 1);
    pressIn(action, Qt::Key_Enter);
    EXPECT_EQ(pressed, 2);
    EXPECT_TRUE(window.isVisible());
    print->setFocus();
    pressIn(print, Qt::Key_Return);
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(pressed, 2);
    // A button disabled under the focus hands it on; Enter goes there.
    action->setFocus();
    action->setEnabled(false);
    ASSERT_NE(QApplication::focusWidget(), action);
    test::press(Qt::Key_Return);
    EXPECT_EQ(pressed, 2);
}

TEST_F(KitWindow, EnterInATextPressesNoButton)
{
    report->setFocus();
    for (QWidget* field : std::initializer_list<QWidget*>{report, first, &window})
        pressIn(field, Qt::Key_Return);
    EXPECT_EQ(printed, 0);
    EXPECT_EQ(pressed, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.result(), 0);
}

TEST_F(KitWindow, EscClosesNoWindow)
{
    for (QWidget* target : std::initializer_list<QWidget*>{first, report, action, &window})
        pressIn(target, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(pressed, 0);
}

// A window whose own Enter moves the focus on, as Tab does.
class EnterAsTabWindow final : public QDialog {
protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (keys::isEnter(*event)) {
            focusNextChild();
            return;
        }
        QDialog::keyPressEvent(event);
    }
};

TEST(KeyPolicy, AWindowThatHandlesEnterItselfStillGetsIt)
{
    keys::installKeyPolicy();
    EnterAsTabWindow window;
    auto* layout = new QVBoxLayout(&window);
    auto* search = new QLineEdit(&window);
    auto* display = new QPushButton(QStringLiteral("&Display"), &window);
    layout->addWidget(search);
    layout->addWidget(display);
    int displayed = 0;
    QObject::connect(display, &QPushButton::clicked, [&] { ++displayed; });
    window.show();
    QApplication::processEvents();
    search->setFocus();
    pressIn(search, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), display);
    EXPECT_EQ(displayed, 0);
    pressIn(display, Qt::Key_Return);
    EXPECT_EQ(displayed, 1);
    EXPECT_EQ(window.focusWidget(), display);
}

TEST_F(KitWindow, EnterMovesTheFocusAlongTheFieldsToTheButton)
{
    keys::enterMovesFocusAlong({first, second, action});
    first->setFocus();
    pressIn(first, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), second);
    pressIn(second, Qt::Key_Enter);
    EXPECT_EQ(window.focusWidget(), action);
    EXPECT_EQ(pressed, 0);
    pressIn(action, Qt::Key_Return);
    EXPECT_EQ(pressed, 1);
}

TEST_F(KitWindow, TheBusyLabelIsPaintedBeforeTheWorkStarts)
{
    PaintCounter counter(label);
    // No event loop runs between the call and the work, as in a handler.
    showBusy(label);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("Processing please wait..."));
    EXPECT_GT(label->height(), 0);
    EXPECT_GE(counter.paints, 1);

    LabelProgress progress(label);
    const int before = counter.paints;
    progress.show(QStringLiteral("Processing Please wait......"));
    EXPECT_EQ(label->text(), QStringLiteral("Processing Please wait......"));
    EXPECT_GT(counter.paints, before);
    progress.clear();
    EXPECT_TRUE(label->text().isEmpty());
    EXPECT_TRUE(label->isVisible());
    progress.hide();
    EXPECT_FALSE(label->isVisible());
}

TEST_F(KitWindow, TheBusyLabelGoesHoweverTheWorkEnds)
{
    {
        BusyLabel busy(label);
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), processingPleaseWait);
    }
    EXPECT_FALSE(label->isVisible());
    const auto failing = [&] {
        BusyLabel busy(label, QStringLiteral("This Process will take huge time please wait..."));
        EXPECT_TRUE(label->isVisible());
        throw Error(QStringLiteral("disk full"));
    };
    EXPECT_THROW(failing(), Error);
    EXPECT_FALSE(label->isVisible());
}

// A hidden wait label above the buttons, as the repair window has it: shown
// with its longest text, it moves neither button.
TEST(BusyLabelRoom, AReservedLabelMovesNoButtonWhenItAppears)
{
    const QString longest = QStringLiteral("This Process will take huge time please wait...");
    QDialog window;
    auto* grid = new QGridLayout(&window);
    auto* wait = new WaitLabel(QStringLiteral("Label3"), processingPleaseWait, {longest}, &window);
    auto* solve = new QPushButton(QStringLiteral("Solve"), &window);
    auto* exit = new QPushButton(QStringLiteral("Exit"), &window);
    grid->addWidget(new QLabel(QStringLiteral("Today's Date :"), &window), 0, 0);
    grid->addWidget(wait, 1, 0, 1, 2);
    grid->addWidget(solve, 2, 0);
    grid->addWidget(exit, 2, 1);
    wait->hide();
    window.show();
    QApplication::processEvents();
    const QRect solveBefore = solve->geometry();
    const QRect exitBefore = exit->geometry();

    showBusy(wait, longest);

    EXPECT_TRUE(wait->isVisible());
    EXPECT_GE(wait->width(), wait->sizeHint().width());
    EXPECT_EQ(solve->geometry(), solveBefore);
    EXPECT_EQ(exit->geometry(), exitBefore);
    EXPECT_EQ(wait->text(), longest);
}

TEST_F(KitWindow, APickListIsPickOnlyAndChecksItsChoiceOnEnter)
{
    QComboBox* list = pickList(QStringLiteral("cc3"), &window);
    window.layout()->addWidget(list);
    EXPECT_FALSE(list->isEditable());
    EXPECT_EQ(list->objectName(), QStringLiteral("cc3"));
    int chosen = 0;
    checkChoiceOnEnter(list, prompter, QStringLiteral("No File Name is selected..."), QStringLiteral("Message"),
                       [&] { ++chosen; action->setFocus(); });
    list->show();

    action->setFocus();
    pressIn(list, Qt::Key_Return);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("No File Name is selected...")});
    EXPECT_EQ(window.focusWidget(), list);

    list->addItems({QStringLiteral("11/12/2026"), QStringLiteral("12/12/2026")});
    list->setCurrentIndex(1);
    pressIn(list, Qt::Key_Enter);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(prompter.texts().size(), 1);
    EXPECT_EQ(window.focusWidget(), action);
    EXPECT_EQ(pressed, 0);
}

// An editable pick list holds the focus and hands the keys typed in it
// straight to its line edit: every key rule, whether set on the list or on
// its line edit, runs for the keys typed where the focus is.
TEST_F(KitWindow, KeyRulesOfAnEditablePickListRunForTheKeysTypedInIt)
{
    for (const bool onTheLineEdit : {false, true}) {
        SCOPED_TRACE(onTheLineEdit ? "set on the line edit" : "set on the list");
        auto* list = new QComboBox(&window);
        list->setEditable(true);
        window.layout()->addWidget(list);
        list->show();
        QWidget* field = onTheLineEdit ? static_cast<QWidget*>(list->lineEdit()) : list;
        int entered = 0;
        int downs = 0;
        int others = 0;
        keys::onEnter(field, [&] { ++entered; });
        keys::onKeyDown(field, [&] { ++downs; });
        keys::onOtherCharacter(field, [&] { ++others; });

        test::typeIn(list, QStringLiteral("gPo"));
        EXPECT_EQ(list->currentText(), QStringLiteral("gPo"));
        test::pressEnter();
        EXPECT_EQ(entered, 1);
        EXPECT_EQ(others, 3);
        EXPECT_EQ(downs, 4);
        delete list;
    }
}

// Fields react to the user's own moves only: the focus that comes back from a
// closed popup or another window is none.
TEST(FieldFocusMoves, OnlyTheUsersOwnMovesCount)
{
    const std::pair<Qt::FocusReason, bool> cases[] = {
        {Qt::MouseFocusReason, true},         {Qt::TabFocusReason, true},    {Qt::BacktabFocusReason, true},
        {Qt::ShortcutFocusReason, true},      {Qt::OtherFocusReason, true},  {Qt::PopupFocusReason, false},
        {Qt::ActiveWindowFocusReason, false},
    };
    for (const auto& [reason, counts] : cases)
        EXPECT_EQ(isFieldFocusMove(reason), counts) << reason;
}

// A field's leaving runs its check for a move to another field of the window
// only: at once, or once the move has settled and then for keys and the mouse
// alone, never for a move to an excepted button.
TEST_F(KitWindow, LeavingAFieldRunsItsCheckAtOnceOrOnceTheMoveSettles)
{
    struct Case {
        const char* name;
        FocusLeaveCheck check;
        Qt::FocusReason reason;
        bool toExcepted;
        int runsAtOnce;
        int runsAfterEvents;
    };
    const Case cases[] = {
        {"tab, at once", FocusLeaveCheck::AtOnce, Qt::TabFocusReason, false, 1, 1},
        {"the window's own move, at once", FocusLeaveCheck::AtOnce, Qt::OtherFocusReason, false, 1, 1},
        {"a popup opening, at once", FocusLeaveCheck::AtOnce, Qt::PopupFocusReason, false, 0, 0},
        {"to the excepted button, at once", FocusLeaveCheck::AtOnce, Qt::TabFocusReason, true, 0, 0},
        {"tab, deferred", FocusLeaveCheck::Deferred, Qt::TabFocusReason, false, 0, 1},
        {"mouse, deferred", FocusLeaveCheck::Deferred, Qt::MouseFocusReason, false, 0, 1},
        {"the window's own move, deferred", FocusLeaveCheck::Deferred, Qt::OtherFocusReason, false, 0, 0},
        {"to the excepted button, deferred", FocusLeaveCheck::Deferred, Qt::MouseFocusReason, true, 0, 0},
    };
    test::showActive(&window);
    for (const Case& c : cases) {
        auto* field = new QLineEdit(&window);
        window.layout()->addWidget(field);
        field->show();
        int runs = 0;
        whenFocusLeaves(field, [&] { ++runs; }, {print}, c.check);
        field->setFocus();
        QApplication::processEvents();
        (c.toExcepted ? static_cast<QWidget*>(print) : second)->setFocus(c.reason);
        EXPECT_EQ(runs, c.runsAtOnce) << c.name;
        QApplication::processEvents();
        EXPECT_EQ(runs, c.runsAfterEvents) << c.name;
        delete field;
    }
}

TEST_F(KitWindow, TheDatePickerShowsDayMonthYear)
{
    QDateEdit* picker = datePicker(QStringLiteral("DTPFrom"), QDate(2026, 12, 5), &window);
    window.layout()->addWidget(picker);
    EXPECT_EQ(picker->objectName(), QStringLiteral("DTPFrom"));
    EXPECT_EQ(picker->text(), QStringLiteral("05/12/2026"));
    EXPECT_TRUE(picker->calendarPopup());
    picker->setDate(QDate(2027, 1, 31));
    EXPECT_EQ(picker->text(), QStringLiteral("31/01/2027"));

    // A date typed and confirmed with Enter is the one the action reads.
    QDate seen;
    keys::onEnter(picker, [&] { seen = picker->date(); });
    picker->show();
    picker->setKeyboardTracking(false);
    picker->findChild<QLineEdit*>()->setText(QStringLiteral("09/03/2026"));
    pressIn(picker, Qt::Key_Return);
    EXPECT_EQ(seen, QDate(2026, 3, 9));
}

// A date typed as a clerk types it, from the day the field holds, then Tab:
// the field takes the date typed, with or without separators. A part that
// can take no further digit moves on by itself; a separator typed right
// after such a move is that move, not a second one. A field whose latest
// date is today (the period pickers) takes every earlier date typed, though
// the day typed first, under today's month, would be past today.
TEST_F(KitWindow, ADateTypedThenTabIsTheDateTyped)
{
    QDateEdit* picker = datePickerBetweenTheFields(QDate(2026, 12, 5));

    const QDate today(2026, 12, 12);
    struct Case {
        const char* typed;
        QDate date;
        QDate latest = {};
    };
    const Case cases[] = {
        {"05/11/2025", QDate(2025, 11, 5)}, // two day digits, then the separator
        {"30/11/2026", QDate(2026, 11, 30)},
        {"12/10/2027", QDate(2027, 10, 12)},
        {"31/12/2025", QDate(2025, 12, 31)},
        {"05112025", QDate(2025, 11, 5)}, // no separators
        {"30112026", QDate(2026, 11, 30)},
        {"0903/2027", QDate(2027, 3, 9)}, // one separator of two
        {"09/032027", QDate(2027, 3, 9)},
        {"5/11/2025", QDate(2025, 11, 5)}, // one digit that no second can follow
        {"3/11/2025", QDate(2025, 11, 3)}, // one digit that a second could follow
        {"1/1/2027", QDate(2027, 1, 1)},
        {"05/3/2027", QDate(2027, 3, 5)}, // a month of one digit, 3 to 9
        {"05/1/2027", QDate(2027, 1, 5)}, // and of 1
        {"5/3/2027", QDate(2027, 3, 5)},
        {"28/02/2027", QDate(2027, 2, 28)},
        {"09", QDate(2026, 12, 9)}, // the day alone: month and year stay
        {"09/04", QDate(2026, 4, 9)},
        {"09/04/", QDate(2026, 4, 9)},
        {"3-11-2025", QDate(2025, 11, 3)}, // other separators
        {"05-11-2025", QDate(2025, 11, 5)},
        {"1.1.2027", QDate(2027, 1, 1)},
        {"1 1 2027", QDate(2027, 1, 1)},
        // Today the latest date: the field starts at today, 12/12/2026.
        {"30/11/2026", QDate(2026, 11, 30), today},
        {"30112026", QDate(2026, 11, 30), today},
        {"31/10/2025", QDate(2025, 10, 31), today},
        {"13", today, today}, // past the latest date: the latest
        {"15/12/2026", today, today},
        {"05/11/2027", today, today},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        picker->clearMaximumDate();
        picker->setDate(c.latest.isValid() ? c.latest : QDate(2026, 12, 5));
        if (c.latest.isValid())
            picker->setMaximumDate(c.latest);
        test::focusOn(first);
        test::press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), picker);
        test::type(QString::fromLatin1(c.typed));
        test::press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), second);
        EXPECT_EQ(picker->date().toString(Qt::ISODate).toStdString(), c.date.toString(Qt::ISODate).toStdString());
        if (c.latest.isValid()) {
            EXPECT_EQ(picker->maximumDate(), c.latest) << "the latest date is kept";
        }
    }
}

// A click in a part of the date selects that part: the digits typed next
// replace it and go on to the parts after it, as after Tab into the field.
TEST_F(KitWindow, AClickInAPartOfTheDateTypesFromThatPart)
{
    QDateEdit* picker = datePickerBetweenTheFields(QDate(2026, 12, 5));
    auto* text = picker->findChild<QLineEdit*>();
    ASSERT_TRUE(text);
    struct Case {
        const char* part;
        int at; // a character of the part in "05/12/2026"
        const char* typed;
        QDate date;
    };
    const Case cases[] = {
        {"the day", 1, "05112025", QDate(2025, 11, 5)},
        {"the day, its first digit", 0, "30/11/2026", QDate(2026, 11, 30)},
        {"the month", 4, "03", QDate(2026, 3, 5)},
        {"the month, then the year", 3, "3/2027", QDate(2027, 3, 5)},
        {"the year", 8, "2025", QDate(2025, 12, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        picker->setDate(QDate(2026, 12, 5));
        test::focusOn(first);
        text->setCursorPosition(c.at);
        const QPoint point = text->inputMethodQuery(Qt::ImCursorRectangle).toRect().center() + QPoint(2, 0);
        QTest::mouseClick(text, Qt::LeftButton, {}, point);
        ASSERT_EQ(QApplication::focusWidget(), picker);
        test::type(QString::fromLatin1(c.typed));
        test::press(Qt::Key_Tab);
        EXPECT_EQ(picker->date().toString(Qt::ISODate).toStdString(), c.date.toString(Qt::ISODate).toStdString());
    }
}

// Enter takes the date typed as Tab does: the action on Enter reads it, and
// within the field's latest date.
TEST_F(KitWindow, EnterTakesTheDateTypedWithinTheLatestDate)
{
    QDateEdit* picker = datePicker(QStringLiteral("DTPFrom"), QDate(2026, 12, 12), &window);
    window.layout()->addWidget(picker);
    picker->setMaximumDate(QDate(2026, 12, 12));
    picker->show();
    QDate seen;
    keys::onEnter(picker, [&] { seen = picker->date(); });
    const std::pair<const char*, QDate> cases[] = {{"30/11/2026", QDate(2026, 11, 30)},
                                                   {"05112025", QDate(2025, 11, 5)},
                                                   {"25/12/2026", QDate(2026, 12, 12)}};
    for (const auto& [typed, date] : cases) {
        SCOPED_TRACE(typed);
        picker->setDate(QDate(2026, 12, 12));
        test::focusOn(first);
        test::focusOn(picker);
        picker->setSelectedSection(QDateTimeEdit::DaySection);
        test::type(QString::fromLatin1(typed));
        test::pressEnter();
        EXPECT_EQ(seen.toString(Qt::ISODate).toStdString(), date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(picker->maximumDate(), QDate(2026, 12, 12));
    }
}

// Tab leaves a date field for the next control and Shift+Tab for the one
// before, at once; typing, the separator and the arrow keys still walk its
// day, month and year.
TEST_F(KitWindow, TabLeavesADateFieldWhoseKeysStillWalkDayMonthAndYear)
{
    QDateEdit* picker = datePickerBetweenTheFields(QDate(2026, 12, 5));

    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget* reached;
    };
    const Case cases[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, second},
        {"Shift+Tab", Qt::Key_Tab, Qt::ShiftModifier, first},
        {"Backtab", Qt::Key_Backtab, Qt::ShiftModifier, first},
    };
    for (const Case& c : cases) {
        // From the day, the month and the year alike.
        for (const QDateTimeEdit::Section section :
             {QDateTimeEdit::DaySection, QDateTimeEdit::MonthSection, QDateTimeEdit::YearSection}) {
            picker->setFocus(Qt::TabFocusReason);
            picker->setCurrentSection(section);
            test::press(c.key, {}, c.modifiers);
            EXPECT_EQ(QApplication::focusWidget(), c.reached) << c.name << " from section " << section;
        }
    }

    first->setFocus(Qt::OtherFocusReason);
    test::press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), picker);
    test::type(QStringLiteral("09"));
    EXPECT_EQ(picker->currentSection(), QDateTimeEdit::MonthSection) << "a whole day moves on to the month";
    test::type(QStringLiteral("3"));
    EXPECT_EQ(picker->currentSection(), QDateTimeEdit::YearSection) << "a whole month moves on to the year";
    test::type(QStringLiteral("2027"));
    test::press(Qt::Key_Left, {}, Qt::ControlModifier);
    EXPECT_EQ(picker->currentSection(), QDateTimeEdit::MonthSection) << "Ctrl+Left goes back a part";
    test::press(Qt::Key_Home);
    EXPECT_EQ(picker->currentSection(), QDateTimeEdit::DaySection);
    for (int i = 0; i < 3; ++i)
        test::press(Qt::Key_Right);
    EXPECT_EQ(picker->currentSection(), QDateTimeEdit::MonthSection) << "the arrows walk the text";
    EXPECT_EQ(QApplication::focusWidget(), picker);
    test::press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(picker->date(), QDate(2027, 3, 9));
}

} // namespace
} // namespace corvalis
