/*
 * Drives the day and period transaction report windows through their widgets, as a clerk would,
 * and checks what each one shows, writes and reports. Data is settled first with the fixture's
 * helpers. Each test then loads and shows a window, picks dates and a report kind, and presses OK.
 * It reads the outcome from the recorded messages, the reports the window host was asked to show,
 * and the report files written into the program folder.
 */
#include "reports/transactions_fixture.h"
#include "reports/windows/transactions_day_window.h"
#include "reports/windows/transactions_period_window.h"

#include "app/windows/task_windows.h"
#include "platform/text_file.h"
#include "support/windows/keys.h"
#include "support/windows/mouse.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>

namespace corvalis::test {
namespace {

class TransactionWindows : public TransactionsTest {
protected:
    // Collects the item texts in index order, so a whole list can be compared at once, including
    // its order.
    static QStringList entries(const QComboBox* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }
};

TEST_F(TransactionWindows, TheMenuOpensBothWindows)
{
    // Each pair holds a menu entry's text and the object name the window it opens must carry.
    const char* entriesAndWindows[][2] = {{"Transay", "FrmTransaction_day"}, {"Transper", "FrmTransaction_per"}};
    for (const auto& pair : entriesAndWindows) {
        const TaskWindowFactory factory = taskWindowFor(QString::fromLatin1(pair[0]));
        // Stops on an entry with no factory before the empty factory would be called.
        ASSERT_TRUE(factory) << pair[0];
        // The window is built with the fixture's context and no parent; the unique_ptr owns and
        // destroys it.
        const std::unique_ptr<QDialog> window = factory(context(), nullptr);
        ASSERT_TRUE(window) << pair[0];
        EXPECT_EQ(window->objectName(), QString::fromLatin1(pair[1]));
    }
}

// A change of date leaves the list as it was filled; OK reports the date
// shown with the list's choice: a file with credits on the new day lists
// them, one without gives an empty report.
TEST_F(TransactionWindows, TheDayWindowKeepsItsListForANewDayAndReportsTheDateShown)
{
    settleAroundMarchEnd();
    // One more settled credit, reference R20, on 1 April 2026, beyond those settleAroundMarchEnd
    // makes; the first case's typed date finds it.
    settle({"R20", "3880000020", in2026(4, 1, 12), "I", "38812000", QVariant(), 3, 20000, "Meena"});
    struct Case {
        const char* typed;
        QStringList references; // of the report; none: empty
    };
    // The first date has the R20 credit, so its report lists it; the second has none, so its
    // report file must be empty.
    const Case cases[] = {{"01/04/2026", {"R20"}}, {"02/04/2026", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared so each case starts with no recorded report.
        env.windows().reports.clear();
        FrmTransaction_day window(context());
        window.Form_Load();
        showActive(&window);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Transaction wise  report for a Day"));
        // The picker starts on the day the fixture clock is stopped at, not on any day with data.
        EXPECT_EQ(window.DTPFrom->date(), QDate(2026, 12, 12));
        // Until a kind is chosen, both the number list and OK stay disabled.
        EXPECT_FALSE(window.cc4->isEnabled());
        EXPECT_FALSE(window.CmdOk->isEnabled());

        window.DTPFrom->setDate(marchEnd);
        // A real mouse press 8 pixels in and halfway down lands on the button's indicator, so the
        // click goes through the same events a user's would.
        QTest::mouseClick(window.OptSummary, Qt::LeftButton, {}, QPoint(8, window.OptSummary->height() / 2));
        // ASSERT, because the rest of the case relies on the list filled for marchEnd.
        ASSERT_EQ(entries(window.cc4), (QStringList{"3", "All"}));
        EXPECT_EQ(window.cc4->currentText(), QStringLiteral("3"));

        focusOn(window.DTPFrom);
        type(QString::fromLatin1(c.typed));
        press(Qt::Key_Tab);
        // Lets the handlers queued by the typing and the Tab run before the list and messages are
        // checked.
        QApplication::processEvents();
        EXPECT_EQ(entries(window.cc4), (QStringList{"3", "All"})) << "the list was filled again";
        EXPECT_TRUE(messages().isEmpty());

        QTest::mouseClick(window.CmdOk, Qt::LeftButton);
        expectShown("Rejected_tran_day.txt");
        if (c.references.isEmpty()) {
            EXPECT_EQ(QFile(file("Rejected_tran_day.txt")).size(), 0);
        } else {
            // The heading on line index 3 carries the typed date, not marchEnd, which the list was
            // filled for.
            EXPECT_EQ(readTextFile(file("Rejected_tran_day.txt")).value(3),
                      QStringLiteral("Report on details transactions rejected on ") + QString::fromLatin1(c.typed));
            EXPECT_EQ(references("Rejected_tran_day.txt", 30), c.references);
        }
        EXPECT_FALSE(window.isVisible());
    }
}

// A click on a kind without credits on the day empties the list with its
// message; OK then asks for a file number and writes nothing.
TEST_F(TransactionWindows, TheDayWindowWithAnEmptyListAsksForAFileNumberAtOk)
{
    settleAroundMarchEnd();
    FrmTransaction_day window(context());
    window.Form_Load();
    showActive(&window);
    window.DTPFrom->setDate(marchEnd);
    // A kind click on marchEnd fills the list; the second click, on 2 April, must empty it and
    // explain why.
    window.OptSummary->click();
    ASSERT_EQ(entries(window.cc4), (QStringList{"3", "All"}));
    window.DTPFrom->setDate(QDate(2026, 4, 2));
    window.OptSummary->click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("No Transactions is avaialble for this date...")});
    EXPECT_EQ(window.cc4->count(), 0);
    // With an empty list, OK only warns: no report is recorded and the window stays open.
    window.CmdOk->click();
    EXPECT_EQ(messages().last(), QStringLiteral("BO Name should not be blank..."));
    EXPECT_TRUE(env.windows().reports.isEmpty());
    EXPECT_TRUE(window.isVisible());

    window.DTPFrom->setDate(marchEnd);
    window.OptBoth->click();
    // Text not among the list's entries goes into OK's file number as typed, and the Both report
    // is still written.
    window.cc4->setCurrentText(QStringLiteral("No Number"));
    window.CmdOk->click();
    expectShown("Process_reject_tran_day.txt");
    const QStringList report = readTextFile(file("Process_reject_tran_day.txt"));
    EXPECT_EQ(report.value(8).mid(67, 30).trimmed(), QStringLiteral("R03"));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(TransactionWindows, ThePeriodWindowAsksForAKindThenReportsAndCloses)
{
    settleAroundMarchEnd();
    FrmTransaction_per window(context());
    window.Form_Load();
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Transaction wise report fo a Period"));
    // Unlike the day window, OK is enabled from the start, so the missing kind is caught only at
    // the click.
    EXPECT_TRUE(window.CmdOk->isEnabled());

    window.CmdOk->click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Select Processed, Rejected or Both...")});
    EXPECT_TRUE(window.isVisible());

    window.DTPFrom->setDate(marchEnd);
    window.DTPTo->setDate(QDate(2026, 4, 1));
    window.OptSummary->click();
    window.CmdOk->click();
    // The period window writes the same file name as the day window's Rejected report.
    expectShown("Rejected_tran_day.txt");
    EXPECT_FALSE(window.isVisible());
}

// A report without rows, for a day's file or for a period (From after To
// among them), empties the kind's file, shows it and closes the window,
// without a message.
TEST_F(TransactionWindows, AReportWithoutRowsIsShownEmptyAndTheWindowCloses)
{
    settleAroundMarchEnd();
    // Shared checks: no message, the Processed file shown, emptied, and the window closed.
    const auto expectEmptyReportShown = [&](const QWidget& window) {
        EXPECT_TRUE(messages().isEmpty());
        expectShown("Processed_tran_day.txt");
        EXPECT_EQ(QFile(file("Processed_tran_day.txt")).size(), 0);
        EXPECT_FALSE(window.isVisible());
    };
    const auto clickOption = [](QRadioButton* option) {
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
    };
    {
        SCOPED_TRACE("day, a file without paid credits");
        // The file already holds a line, so a size of zero proves it was emptied rather than never
        // written.
        writeTextFile(file("Processed_tran_day.txt"), {QStringLiteral("earlier")});
        FrmTransaction_day window(context());
        window.Form_Load();
        showActive(&window);
        window.DTPFrom->setDate(marchEnd);
        clickOption(window.OptDetail);
        window.cc4->setCurrentText(QStringLiteral("3"));
        // A non-editable combo box only selects text it holds, so this confirms that 3 is among
        // the entries.
        ASSERT_EQ(window.cc4->currentText(), QStringLiteral("3"));
        QTest::mouseClick(window.CmdOk, Qt::LeftButton);
        expectEmptyReportShown(window);
    }
    // The second period runs From 1 April To marchEnd, so From falls after To.
    const std::pair<QDate, QDate> periods[] = {{QDate(2026, 3, 1), QDate(2026, 3, 29)}, {QDate(2026, 4, 1), marchEnd}};
    for (const auto& [from, to] : periods) {
        SCOPED_TRACE(from.toString(Qt::ISODate).toStdString() + " to " + to.toString(Qt::ISODate).toStdString());
        writeTextFile(file("Processed_tran_day.txt"), {QStringLiteral("earlier")});
        env.windows().reports.clear();
        FrmTransaction_per window(context());
        window.Form_Load();
        showActive(&window);
        window.DTPFrom->setDate(from);
        window.DTPTo->setDate(to);
        clickOption(window.OptDetail);
        QTest::mouseClick(window.CmdOk, Qt::LeftButton);
        expectEmptyReportShown(window);
    }
}

} // namespace
} // namespace corvalis::test
