#include "reports/transactions_fixture.h"
#include "reports/windows/transactions_day_window.h"
#include "reports/windows/transactions_period_window.h"

#include "app/windows/task_windows.h"
#include "platform/text_file.h"
#include "support/windows/mouse.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>

namespace corvalis::test {
namespace {

class TransactionWindows : public TransactionsTest {
protected:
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
    const char* entriesAndWindows[][2] = {{"Transay", "FrmTransaction_day"}, {"Transper", "FrmTransaction_per"}};
    for (const auto& pair : entriesAndWindows) {
        const TaskWindowFactory factory = taskWindowFor(QString::fromLatin1(pair[0]));
        ASSERT_TRUE(factory) << pair[0];
        const std::unique_ptr<QDialog> window = factory(context(), nullptr);
        ASSERT_TRUE(window) << pair[0];
        EXPECT_EQ(window->objectName(), QString::fromLatin1(pair[1]));
    }
}

TEST_F(TransactionWindows, TheDayWindowRefillsItsListForANewDayAndReportsTheChosenFile)
{
    settleAroundMarchEnd();
    FrmTransaction_day window(context());
    window.Form_Load();
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Transaction wise  report for a Day"));
    EXPECT_EQ(window.DTPFrom->date(), QDate(2026, 12, 12));
    EXPECT_FALSE(window.cc4->isEnabled());
    EXPECT_FALSE(window.CmdOk->isEnabled());

    window.DTPFrom->setDate(marchEnd);
    window.OptSummary->click();
    EXPECT_EQ(entries(window.cc4), (QStringList{"3", "All"}));
    EXPECT_EQ(window.cc4->currentText(), QStringLiteral("3"));
    EXPECT_TRUE(window.CmdOk->isEnabled());

    // A day without rejected credits empties the list; the day after fills it again.
    window.DTPFrom->setDate(QDate(2026, 4, 2));
    emit window.DTPFrom->editingFinished();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("No Transactions is avaialble for this date...")});
    EXPECT_EQ(window.cc4->count(), 0);
    window.CmdOk->click();
    EXPECT_EQ(messages().last(), QStringLiteral("BO Name should not be blank..."));
    EXPECT_TRUE(window.isVisible());

    window.DTPFrom->setDate(marchEnd);
    emit window.DTPFrom->editingFinished();
    EXPECT_EQ(entries(window.cc4), (QStringList{"3", "All"}));
    window.OptBoth->click();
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
    EXPECT_TRUE(window.CmdOk->isEnabled());

    window.CmdOk->click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Select Processed, Rejected or Both...")});
    EXPECT_TRUE(window.isVisible());

    window.DTPFrom->setDate(marchEnd);
    window.DTPTo->setDate(QDate(2026, 4, 1));
    window.OptSummary->click();
    window.CmdOk->click();
    expectShown("Rejected_tran_day.txt");
    EXPECT_FALSE(window.isVisible());
}

// A report without rows, for a day's file or for a period (From after To
// among them), empties the kind's file, shows it and closes the window,
// without a message.
TEST_F(TransactionWindows, AReportWithoutRowsIsShownEmptyAndTheWindowCloses)
{
    settleAroundMarchEnd();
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
        writeTextFile(file("Processed_tran_day.txt"), {QStringLiteral("earlier")});
        FrmTransaction_day window(context());
        window.Form_Load();
        showActive(&window);
        window.DTPFrom->setDate(marchEnd);
        clickOption(window.OptDetail);
        window.cc4->setCurrentText(QStringLiteral("3"));
        ASSERT_EQ(window.cc4->currentText(), QStringLiteral("3"));
        QTest::mouseClick(window.CmdOk, Qt::LeftButton);
        expectEmptyReportShown(window);
    }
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
