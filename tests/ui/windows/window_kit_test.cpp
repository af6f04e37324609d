#include "ui/windows/busy_label.h"
#include "ui/windows/input_widgets.h"
#include "ui/windows/key_policy.h"

#include "platform/errors.h"
#include "support/fixtures.h"
#include "support/windows/keys.h"
#include "support/windows/mouse.h"
#include "support/windows/real_message_box.h"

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
#include <QCalendarWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

using test::pressIn;
using test::clickCalendarArrow;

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
        QDateEdit* picker = datePicker(QStringLiteral("DTPFrom"), date, prompter, &window);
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
    QDateEdit* picker = datePicker(QStringLiteral("DTPFrom"), QDate(2026, 12, 5), prompter, &window);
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

// Where the clerk stands in a date field before typing: arrived by Tab (the
// day selected), or a click in one of its parts.
enum class Into { Tab, ClickDay, ClickMonth, ClickYear };

// The date typed, from the date shown and the part the caret is in, is taken
// when Tab leaves the field; a date that does not exist or lies outside the
// field's range is refused by name, and the field keeps its earlier date,
// the focus and its day selected for the next try. Nothing is fitted.
TEST_F(KitWindow, ADateTypedIsTheDateTakenOrRefusedByName)
{
    window.setWindowTitle(QStringLiteral("Kit Window"));
    QDateEdit* picker = datePickerBetweenTheFields(QDate(2026, 12, 14));
    auto* text = picker->findChild<QLineEdit*>();
    ASSERT_TRUE(text);
    const QDate defaultEarliest = picker->minimumDate();
    const QDate defaultLatest = picker->maximumDate();

    const QDate december(2026, 12, 14);
    const QDate february(2026, 2, 14);
    const QDate november(2026, 11, 10); // thirty days
    const QDate today(2026, 12, 12);
    const QDate earliest(1900, 1, 1);
    struct Case {
        QDate shown;
        Into into;
        const char* typed;
        QDate taken;              // invalid: refused
        const char* refusal = ""; // the message, naming what was typed
        QDate earliest = {};
        QDate latest = {};
    };
    const Case cases[] = {
        // A whole date, wherever the caret stands.
        {december, Into::Tab, "05/11/2025", QDate(2025, 11, 5)},
        {december, Into::Tab, "29/02/2028", QDate(2028, 2, 29)},
        {december, Into::ClickDay, "05112025", QDate(2025, 11, 5)},
        {december, Into::ClickMonth, "31/12/2025", QDate(2025, 12, 31)},
        {december, Into::ClickMonth, "05112025", QDate(2025, 11, 5)},
        {december, Into::ClickYear, "31/12/2025", QDate(2025, 12, 31)},
        {february, Into::Tab, "30/01/2026", QDate(2026, 1, 30)},
        {february, Into::Tab, "31/01/2026", QDate(2026, 1, 31)},
        {february, Into::Tab, "31/12/2025", QDate(2025, 12, 31)},
        {february, Into::ClickYear, "31/03/2026", QDate(2026, 3, 31)},
        {november, Into::Tab, "31/10/2026", QDate(2026, 10, 31)},
        {november, Into::ClickYear, "31/01/2027", QDate(2027, 1, 31)},
        // Separators or none; a part ended by its separator or by being full.
        {december, Into::Tab, "0903/2027", QDate(2027, 3, 9)},
        {december, Into::Tab, "09/032027", QDate(2027, 3, 9)},
        {december, Into::Tab, "5/11/2025", QDate(2025, 11, 5)},
        {december, Into::Tab, "3/11/2025", QDate(2025, 11, 3)},
        {december, Into::Tab, "5/3/2027", QDate(2027, 3, 5)},
        {december, Into::Tab, "05/1/2027", QDate(2027, 1, 5)},
        {december, Into::Tab, "3-11-2025", QDate(2025, 11, 3)},
        {december, Into::Tab, "1.1.2027", QDate(2027, 1, 1)},
        {december, Into::Tab, "1 1 2027", QDate(2027, 1, 1)},
        // A part typed alone replaces that part.
        {december, Into::Tab, "09", QDate(2026, 12, 9)},
        {december, Into::Tab, "09/04", QDate(2026, 4, 9)},
        {december, Into::ClickMonth, "03", QDate(2026, 3, 14)},
        {december, Into::ClickMonth, "3/2027", QDate(2027, 3, 14)},
        {december, Into::ClickYear, "2025", QDate(2025, 12, 14)},
        {february, Into::ClickMonth, "03", QDate(2026, 3, 14)},
        {february, Into::ClickDay, "28", QDate(2026, 2, 28)},
        {november, Into::ClickMonth, "12", QDate(2026, 12, 10)},
        // No such date.
        {december, Into::Tab, "31/02/2026", {}, R"("31/02/2026" is not a date: February 2026 has 28 days.)"},
        {december, Into::ClickYear, "31022026", {}, R"("31022026" is not a date: February 2026 has 28 days.)"},
        {december, Into::Tab, "15/13/2026", {}, R"("15/13/2026" is not a date: there is no month 13.)"},
        {december, Into::ClickMonth, "13", {}, R"("13" makes 14/13/2026, which is not a date: there is no month 13.)"},
        {february, Into::Tab, "30", {}, R"("30" makes 30/02/2026, which is not a date: February 2026 has 28 days.)"},
        {november, Into::Tab, "31", {}, R"("31" makes 31/11/2026, which is not a date: November 2026 has 30 days.)"},
        {december, Into::Tab, "5/11/25", {}, R"("5/11/25" is not a date: type it as dd/mm/yyyy.)"},
        {december, Into::Tab, "5//2025", {}, R"("5//2025" is not a date: type it as dd/mm/yyyy.)"},
        // The field's range: today the latest, 01/01/1900 the earliest.
        {today, Into::Tab, "12/12/2026", today, "", {}, today},
        {today, Into::Tab, "30/11/2026", QDate(2026, 11, 30), "", {}, today},
        {today, Into::Tab, "30112026", QDate(2026, 11, 30), "", {}, today},
        {today, Into::Tab, "13", {}, R"("13" makes 13/12/2026, which is after 12/12/2026, the latest date allowed here.)",
         {}, today},
        {today, Into::Tab, "05/11/2027", {}, R"("05/11/2027" is after 12/12/2026, the latest date allowed here.)", {},
         today},
        {november, Into::Tab, "01/01/1900", earliest, "", earliest},
        {november, Into::ClickYear, "1899", {},
         R"("1899" makes 10/11/1899, which is before 01/01/1900, the earliest date allowed here.)", earliest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, %2, typed %3")
                         .arg(c.shown.toString(Qt::ISODate))
                         .arg(int(c.into))
                         .arg(QString::fromLatin1(c.typed))
                         .toStdString());
        picker->setDateRange(c.earliest.isValid() ? c.earliest : defaultEarliest,
                             c.latest.isValid() ? c.latest : defaultLatest);
        picker->setDate(c.shown);
        prompter.clear();
        test::focusOn(first);
        if (c.into == Into::Tab) {
            test::press(Qt::Key_Tab);
        } else {
            // A character of the part in "dd/mm/yyyy".
            text->setCursorPosition(c.into == Into::ClickDay ? 1 : c.into == Into::ClickMonth ? 4 : 8);
            const QPoint point = text->inputMethodQuery(Qt::ImCursorRectangle).toRect().center() + QPoint(2, 0);
            QTest::mouseClick(text, Qt::LeftButton, {}, point);
        }
        ASSERT_EQ(QApplication::focusWidget(), picker);
        test::type(QString::fromLatin1(c.typed));
        test::press(Qt::Key_Tab);

        if (c.taken.isValid()) {
            EXPECT_EQ(picker->date().toString(Qt::ISODate).toStdString(), c.taken.toString(Qt::ISODate).toStdString());
            EXPECT_EQ(QApplication::focusWidget(), second);
            EXPECT_EQ(prompter.texts(), QStringList());
            continue;
        }
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.refusal)});
        if (!prompter.messages().empty()) {
            EXPECT_EQ(prompter.messages().front().title, QStringLiteral("Kit Window"));
            EXPECT_EQ(prompter.messages().front().icon, MessageIcon::Information);
        }
        EXPECT_EQ(picker->date(), c.shown) << "the earlier date is kept";
        EXPECT_EQ(picker->text(), c.shown.toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(QApplication::focusWidget(), picker) << "the focus is kept";
        EXPECT_EQ(text->selectedText(), c.shown.toString(QStringLiteral("dd"))) << "the day is ready for typing";
    }
}

// Enter reads the date typed as Tab does: the window's action on Enter sees
// the date taken; a date refused never reaches it.
TEST_F(KitWindow, EnterTakesTheDateTypedOrRefusesItBeforeTheWindowsAction)
{
    QDateEdit* picker = datePicker(QStringLiteral("DTPFrom"), QDate(2026, 12, 12), prompter, &window);
    window.layout()->addWidget(picker);
    picker->setMaximumDate(QDate(2026, 12, 12));
    picker->show();
    std::vector<QDate> seen;
    keys::onEnter(picker, [&] { seen.push_back(picker->date()); });
    test::focusOn(first);
    test::focusOn(picker);
    picker->setSelectedSection(QDateTimeEdit::DaySection);

    test::type(QStringLiteral("30/11/2026"));
    test::pressEnter();
    ASSERT_EQ(seen, std::vector<QDate>{QDate(2026, 11, 30)});

    test::type(QStringLiteral("25/12/2026"));
    test::pressEnter();
    EXPECT_EQ(seen.size(), 1u) << "the window's Enter ran on a refused date";
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("\"25/12/2026\" is after 12/12/2026, the latest date allowed here.")});
    EXPECT_EQ(picker->date(), QDate(2026, 11, 30));
    EXPECT_EQ(QApplication::focusWidget(), picker);

    test::type(QStringLiteral("01122026"));
    test::pressEnter();
    EXPECT_EQ(seen, (std::vector<QDate>{QDate(2026, 11, 30), QDate(2026, 12, 1)}));
    EXPECT_EQ(picker->maximumDate(), QDate(2026, 12, 12));
}

// A click elsewhere in the window reads the date typed first: the button
// clicked acts on the date taken; on a date refused the click is not taken,
// and the field keeps the focus. The calendar's arrow opens on the date taken.
TEST_F(KitWindow, AClickElsewhereReadsTheDateTypedFirst)
{
    QDateEdit* picker = datePickerBetweenTheFields(QDate(2026, 12, 14));
    std::vector<QDate> clickedOn;
    QObject::connect(action, &QPushButton::clicked, [&] { clickedOn.push_back(picker->date()); });
    const auto typeInto = [&](const char* typed) {
        test::focusOn(first);
        test::press(Qt::Key_Tab);
        test::type(QString::fromLatin1(typed));
    };

    typeInto("31/01/2026");
    QTest::mouseClick(action, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(clickedOn, std::vector<QDate>{QDate(2026, 1, 31)});
    EXPECT_TRUE(prompter.texts().isEmpty());

    for (QWidget* clicked : std::initializer_list<QWidget*>{action, second}) {
        SCOPED_TRACE(clicked->metaObject()->className());
        prompter.clear();
        typeInto("31/02/2026");
        QTest::mouseClick(clicked, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(clickedOn.size(), 1u) << "the click acted on a refused date";
        EXPECT_EQ(prompter.texts(),
                  QStringList{QStringLiteral("\"31/02/2026\" is not a date: February 2026 has 28 days.")});
        EXPECT_EQ(picker->date(), QDate(2026, 1, 31));
        EXPECT_EQ(QApplication::focusWidget(), picker);
    }

    // A button's Alt key the same: the date taken, or the key not taken.
    prompter.clear();
    typeInto("28/02/2026");
    QTest::keyClick(picker, Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(clickedOn.size(), size_t(2));
    EXPECT_EQ(clickedOn.back(), QDate(2026, 2, 28));
    typeInto("29/02/2026");
    QTest::keyClick(picker, Qt::Key_O, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("\"29/02/2026\" is not a date: February 2026 has 28 days.")});
    QTest::qWait(300); // longer than a button's animated click
    EXPECT_EQ(clickedOn.size(), 2u) << "the Alt key acted on a refused date";
    EXPECT_EQ(picker->date(), QDate(2026, 2, 28));
    EXPECT_EQ(QApplication::focusWidget(), picker);

    prompter.clear();
    typeInto("05/11/2025");
    clickCalendarArrow(picker);
    ASSERT_TRUE(picker->calendarWidget() && picker->calendarWidget()->isVisible()) << "the calendar did not open";
    EXPECT_EQ(picker->calendarWidget()->selectedDate(), QDate(2025, 11, 5));
    EXPECT_EQ(picker->date(), QDate(2025, 11, 5));
    picker->calendarWidget()->window()->hide();
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// The refusal in the message box a clerk sees, closed by a key: the focus the
// window system gives back finds the field ready for typing, its day
// selected, whether Tab or a click set the refusal off; the date typed next
// is taken.
TEST_F(KitWindow, AfterARefusalInARealMessageBoxTheNextDateTypedIsTaken)
{
    QDateEdit* picker = datePickerBetweenTheFields(QDate(2026, 12, 14));
    auto* text = picker->findChild<QLineEdit*>();
    ASSERT_TRUE(text);
    prompter.onShow = [](const Message& message) { test::showAndCloseWithEnter(message); };
    const std::pair<const char*, std::function<void()>> leavings[] = {
        {"Tab", [] { test::press(Qt::Key_Tab); }},
        {"a click on the next field", [this] { QTest::mouseClick(second, Qt::LeftButton); }},
    };
    for (const auto& [how, leave] : leavings) {
        SCOPED_TRACE(how);
        prompter.clear();
        test::focusOn(first);
        test::press(Qt::Key_Tab);
        test::type(QStringLiteral("31/02/2026"));
        leave();
        QApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("\"31/02/2026\" is not a date: February 2026 has 28 days.")});
        EXPECT_EQ(picker->date(), QDate(2026, 12, 14));
        ASSERT_EQ(QApplication::focusWidget(), picker);
        EXPECT_EQ(text->selectedText(), QStringLiteral("14"));

        test::type(QStringLiteral("28/02/2026"));
        test::press(Qt::Key_Tab);
        EXPECT_EQ(picker->date(), QDate(2026, 2, 28));
        EXPECT_EQ(QApplication::focusWidget(), second);
        EXPECT_EQ(prompter.texts().size(), 1);
        picker->setDate(QDate(2026, 12, 14));
    }
}

// Tab leaves a date field for the next control and Shift+Tab for the one
// before, at once, from any of its parts; the arrow keys still walk its day,
// month and year.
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

    // Before anything is typed the arrows walk the parts; what is typed
    // can be put right before Tab reads it.
    first->setFocus(Qt::OtherFocusReason);
    test::press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), picker);
    EXPECT_EQ(picker->currentSection(), QDateTimeEdit::DaySection);
    test::press(Qt::Key_Right, {}, Qt::ControlModifier);
    EXPECT_EQ(picker->currentSection(), QDateTimeEdit::MonthSection) << "Ctrl+Right goes on a part";
    test::press(Qt::Key_End);
    EXPECT_EQ(picker->currentSection(), QDateTimeEdit::YearSection);
    test::press(Qt::Key_Home);
    EXPECT_EQ(picker->currentSection(), QDateTimeEdit::DaySection);
    test::type(QStringLiteral("09/3/2028"));
    test::press(Qt::Key_Backspace);
    test::type(QStringLiteral("7"));
    EXPECT_EQ(QApplication::focusWidget(), picker);
    test::press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(picker->date(), QDate(2027, 3, 9));
}

} // namespace
} // namespace corvalis
