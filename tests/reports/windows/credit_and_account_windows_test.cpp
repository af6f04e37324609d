/*
 * Drives the processed and pending FTO windows and the account summary window the way a clerk
 * would: through the task entry table, button clicks, typed keys and a synthesized mouse press.
 * Each test then checks the prompts messages() recorded, which report file was shown and whether
 * the window closed. Each window is built from the fixture's context(), and Form_Load runs before
 * show so the load-time defaults exist. messages() is the running list of every prompt so far in
 * the test. The account summary tests seed one FTO with a single payment so that a chosen
 * financial year has data to report.
 */
#include "reports/reports_fixture.h"
#include "reports/windows/finacle_credits_windows.h"
#include "reports/windows/account_summary_window.h"

#include "app/windows/task_windows.h"
#include "support/windows/keys.h"
#include "support/windows/mouse.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace corvalis::test {
namespace {

using CreditAndAccountWindows = ReportsTest;

TEST_F(CreditAndAccountWindows, EntriesOpenTheirWindowsWithTheirCaptions)
{
    // Each row pairs a task entry key with the object name and the caption its window must carry;
    // captions are compared exactly, double spaces included.
    const struct {
        const char* entry;
        const char* window;
        const char* caption;
    } cases[] = {
        {"PR", "FrmProcessed", "FTO's Processed  using Dazod Fiancle Kestal Tool"},
        {"PSR", "FrmUnProcessed", "FTO's Pending for Processing in Dazod Finacle Kestal Tool"},
        {"acsum", "Frmacsum", "Dazod Account Summary /  Detail"},
    };
    for (const auto& c : cases) {
        // ASSERT_TRUE stops the loop before an empty factory is called, and streaming the entry
        // names the failing row.
        const TaskWindowFactory factory = taskWindowFor(QString::fromLatin1(c.entry));
        ASSERT_TRUE(factory) << c.entry;
        // The factory gets a null parent, and the unique_ptr deletes each window at the end of its
        // iteration.
        const std::unique_ptr<QDialog> window = factory(context(), nullptr);
        ASSERT_TRUE(window) << c.entry;
        EXPECT_EQ(window->objectName(), QString::fromLatin1(c.window));
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(c.caption));
    }
}

TEST_F(CreditAndAccountWindows, ProcessedWindowStaysUntilBothChoicesAreMadeThenCloses)
{
    FrmProcessed window(context());
    window.Form_Load();
    window.show();
    // Form_Load starts From at the fixture's today and leaves both radio groups unchecked, so the
    // first OK has to be refused.
    EXPECT_EQ(window.DTPFrom->date(), QDate(2026, 12, 12));
    for (QRadioButton* option : window.Option1)
        EXPECT_FALSE(option->isChecked());
    for (QRadioButton* option : window.Option2)
        EXPECT_FALSE(option->isChecked());

    // Order matters. With neither group chosen, OK gives the Filter By prompt. With only Option1
    // chosen, it gives Sort By and the window stays. With both chosen, the query runs, finds
    // nothing for today and closes.
    window.CmdOk->click();
    window.Option1[2]->setChecked(true);
    window.CmdOk->click();
    EXPECT_TRUE(window.isVisible());
    window.Option2[2]->setChecked(true);
    window.CmdOk->click();
    // messages() holds all three prompts in order, one per click, which shows that neither earlier
    // click reached the query.
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("Kindly select any one option in Filter By "),
                                       QStringLiteral("Kindly select any one option in Sort By "),
                                       QStringLiteral("No data found for this date")}));
    EXPECT_FALSE(window.isVisible());
    // No data means no report viewer was opened, yet the window still closes after its message.
    EXPECT_TRUE(env.windows().reports.isEmpty());
}

TEST_F(CreditAndAccountWindows, PendingWindowOrdersByPreparedDateAndClosesAfterItsMessage)
{
    FrmUnProcessed window(context());
    window.Form_Load();
    window.show();
    // Unlike FrmProcessed, this window preselects Option2, so a single OK runs the query without
    // prompting.
    EXPECT_TRUE(window.Option2->isChecked());
    EXPECT_EQ(window.Option1->text(), QStringLiteral("Finacle A/c"));
    window.CmdOk->click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("No data found for this date")});
    EXPECT_FALSE(window.isVisible());
}

TEST_F(CreditAndAccountWindows, AccountSummaryWindowWantsEnterAndReportsTheYearTheListShows)
{
    // One FTO dated inside the financial year that starts in the year at cc4 index 2, with one
    // payment flagged P. That year has data and the first listed year has none.
    const QString serial = addFto({.ftoNumber = QStringLiteral("Sign_AP1_010614FTO_1"), .tdate = at(2014, 6, 1),
                                   .dateUpd = stamp(2014, 6, 1)});
    seed::PaymentSpec p;
    p.processDate = stamp(2014, 6, 1);
    addPayment(serial, QStringLiteral("A1"), 10000, QStringLiteral("P"), p);

    Frmacsum window(context());
    window.Form_Load();
    window.show();
    // The window starts with the date and OK disabled and Option1, the summary, checked, so the
    // year list cc4 is the only way forward.
    EXPECT_FALSE(window.DTPFrom->isEnabled());
    EXPECT_FALSE(window.CmdOk->isEnabled());
    EXPECT_TRUE(window.Option1->isChecked());
    ASSERT_EQ(window.cc4->count(), 15); // 2012 to 2026, the year of 12/12/2026
    // Years are listed one per item from the first, so index 5 is five years after the first and
    // index 14, the last, is the current year.
    EXPECT_EQ(window.cc4->itemText(5), QStringLiteral("2017"));
    EXPECT_EQ(window.cc4->itemText(14), QStringLiteral("2026"));
    EXPECT_EQ(window.cc4->currentText(), QStringLiteral("2012"));

    // Calling the slot directly gets past the disabled button. With Label3 still blank, the period
    // check refuses and OK stays off.
    window.CmdOk_Click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("To Period should not be blank kindly use enter key...")});
    EXPECT_FALSE(window.CmdOk->isEnabled());

    // Enter for 2012, which has no payments: the message, and the choices
    // are offered again.
    pressEnterIn(window.cc4);
    // Enter writes the year after the chosen one into Label3 as the period's end and enables OK; a
    // financial year runs April to March, so year Y ends in Y+1.
    EXPECT_EQ(window.Label3->text(), QStringLiteral(" - 2013"));
    ASSERT_TRUE(window.CmdOk->isEnabled());
    window.CmdOk->click();
    // No payment falls in this year, so the window stays open and re-enables cc4 and Option2 for
    // another choice.
    EXPECT_EQ(messages().last(), QStringLiteral("No data avaialble for this finacial year..."));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.cc4->isEnabled());
    EXPECT_TRUE(window.Option2->isEnabled());

    // 2014 picked without Enter: Label3 keeps the earlier year, the report
    // takes 2014.
    window.cc4->setCurrentIndex(2);
    window.Option2->setChecked(true);
    window.CmdOk->click();
    EXPECT_EQ(window.Label3->text(), QStringLiteral(" - 2013"));
    expectShown("accountdetailed.txt");
    // The detailed report's heading spans 1 April of the year selected in cc4 to 31 March of the
    // next year.
    EXPECT_TRUE(readTextFile(file("accountdetailed.txt"))
                    .contains(QStringLiteral("Dazod Accountwise Transactions Details for the period from 01/04/2014 to "
                                             "31/03/2015")));
    EXPECT_FALSE(window.isVisible());
}

// The year today falls in can be reported: picked from the list with the
// keyboard, Enter, then OK with the mouse.
TEST_F(CreditAndAccountWindows, AccountSummaryWindowReportsTheCurrentFinancialYear)
{
    // The FTO and its payment fall after April of the current year, inside the current financial
    // year, so the last list entry has data.
    const QString serial = addFto({.ftoNumber = QStringLiteral("Sign_AP1_020526FTO_1"), .tdate = at(2026, 5, 2),
                                   .dateUpd = stamp(2026, 5, 3)});
    seed::PaymentSpec p;
    p.processDate = stamp(2026, 5, 3);
    addPayment(serial, QStringLiteral("A1"), 10000, QStringLiteral("P"), p);

    Frmacsum window(context());
    window.Form_Load();
    window.show();
    // End moves the selection to the last item, the current year, and the assert pins that before
    // Enter sets the period's end.
    pressIn(window.cc4, Qt::Key_End);
    ASSERT_EQ(window.cc4->currentText(), QStringLiteral("2026"));
    pressEnterIn(window.cc4);
    EXPECT_EQ(window.Label3->text(), QStringLiteral(" - 2027"));
    ASSERT_TRUE(window.CmdOk->isEnabled());
    // A press followed by a release inside the button makes QAbstractButton emit clicked, as a
    // real left click would.
    const QPointF centre = QRectF(window.CmdOk->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, window.CmdOk->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.CmdOk, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, window.CmdOk->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window.CmdOk, &release);
    // No prompt at all: the current year passes the period check and has data.
    EXPECT_EQ(messages(), QStringList());
    expectShown("accountsummary.txt");
    EXPECT_TRUE(readTextFile(file("accountsummary.txt"))
                    .contains(QStringLiteral("POCode wise Dazod Account Summary for the period from 01/04/2026 to "
                                             "31/03/2027")));
    EXPECT_FALSE(window.isVisible());
}

// Leaving the year list offers OK without naming the year's end: OK then
// still asks for Enter.
TEST_F(CreditAndAccountWindows, LeavingTheYearListEnablesOkButLeavesThePeriodUnset)
{
    Frmacsum window(context());
    window.Form_Load();
    // Focus events reach only widgets in an active window, so the window is shown active before
    // cc4 takes the focus.
    showActive(&window);
    window.cc4->setFocus();
    ASSERT_FALSE(window.CmdOk->isEnabled());

    // Opening the list to pick a year is no leaving.
    window.cc4->showPopup();
    QApplication::processEvents();
    window.cc4->hidePopup();
    QApplication::processEvents();
    EXPECT_FALSE(window.CmdOk->isEnabled());
    EXPECT_EQ(window.focusWidget(), window.cc4);

    // Tab out of cc4 enables OK but leaves Label3 empty, since only Enter sets the period's end.
    press(Qt::Key_Tab);
    EXPECT_TRUE(window.CmdOk->isEnabled());
    EXPECT_TRUE(window.Label3->text().isEmpty());

    // OK now fails the blank-period check, disables itself again and writes no summary file.
    window.CmdOk->click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("To Period should not be blank kindly use enter key...")});
    EXPECT_FALSE(window.CmdOk->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(file("accountsummary.txt")));
}

} // namespace
} // namespace corvalis::test
