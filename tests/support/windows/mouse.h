#pragma once

// Mouse work as a clerk does it, for window tests: real presses and
// releases through QTest, at the points a pointer would be.

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace corvalis::test {

// Shows the window and makes it the active one, as a window opened from the
// menu is.
inline void showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// A click into the text of a field, where the pointer lands on its editor.
inline void clickInto(QWidget* field)
{
    QWidget* editor = field->findChild<QLineEdit*>();
    if (!editor)
        editor = field;
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(editor->width() / 4, editor->height() / 2));
}

// Opens the picker's calendar with a click on its arrow, turns to the month
// of `day` with the calendar's own arrows and clicks the day.
inline void clickCalendarArrow(QDateEdit* picker)
{
    QStyleOptionComboBox arrowOption;
    arrowOption.initFrom(picker);
    arrowOption.editable = true;
    arrowOption.subControls = QStyle::SC_All;
    const QRect arrow =
        picker->style()->subControlRect(QStyle::CC_ComboBox, &arrowOption, QStyle::SC_ComboBoxArrow, picker);
    QTest::mouseClick(picker, Qt::LeftButton, {}, arrow.center());
}

inline void pickFromCalendar(QDateEdit* picker, const QDate& day)
{
    clickCalendarArrow(picker);
    QCalendarWidget* calendar = picker->calendarWidget();
    ASSERT_TRUE(calendar && calendar->isVisible()) << "the calendar did not open";

    const int wanted = day.year() * 12 + day.month();
    for (int turns = 0; turns < 24; ++turns) {
        const int shown = calendar->yearShown() * 12 + calendar->monthShown();
        if (shown == wanted)
            break;
        auto* turn = calendar->findChild<QToolButton*>(shown > wanted ? QStringLiteral("qt_calendar_prevmonth")
                                                                      : QStringLiteral("qt_calendar_nextmonth"));
        ASSERT_TRUE(turn);
        QTest::mouseClick(turn, Qt::LeftButton);
    }
    ASSERT_EQ(calendar->yearShown() * 12 + calendar->monthShown(), wanted);

    // The month's days follow the tail of the month before: the day is the
    // cell with its number after the cell that reads 1.
    auto* view = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_TRUE(view);
    const QAbstractItemModel* model = view->model();
    const int firstRow = calendar->horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1;
    const int firstColumn = calendar->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
    QModelIndex cell;
    bool inMonth = false;
    for (int r = firstRow; r < model->rowCount() && !cell.isValid(); ++r)
        for (int c = firstColumn; c < model->columnCount() && !cell.isValid(); ++c) {
            const int number = model->index(r, c).data().toInt();
            inMonth = inMonth || number == 1;
            if (inMonth && number == day.day())
                cell = model->index(r, c);
        }
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    QApplication::processEvents();
    ASSERT_FALSE(calendar->isVisible()) << "the calendar stayed open";
    // A desktop leaves the window active while its calendar is open; the
    // offscreen platform hands the activation to the calendar and keeps it
    // there once the calendar is closed.
    QApplication::setActiveWindow(picker->window());
    ASSERT_EQ(QApplication::activeWindow(), picker->window());
}

} // namespace corvalis::test
