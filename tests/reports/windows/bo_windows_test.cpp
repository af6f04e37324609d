#include "reports/reports_fixture.h"
#include "reports/windows/bo_credits_window.h"
#include "reports/windows/bo_ledger_window.h"

#include "app/windows/task_windows.h"
#include "platform/text_file.h"
#include "support/windows/keys.h"
#include "support/windows/mouse.h"
#include "support/windows/real_message_box.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

namespace corvalis::test {
namespace {

const QDate day(2026, 12, 3);

// One BO with a posted Finacle credit and a head-office ledger credit on the day.
class BoWindows : public ReportsTest {
protected:
    BoWindows()
    {
        env.server().createMeridal();
        env.connect();
        db().execute(Sql("INSERT INTO post.bo_details (acctno, branch_name, scheme) VALUES ('A1', 'Anand BO', 'SB')"));
        db().execute(Sql("INSERT INTO post.default_po_name (pocode, poname, pocategory) VALUES ('HO1', 'Anand HO', 'H')"));
        const QString fto = addFto({.ftoNumber = QStringLiteral("FTO_1")});
        db().execute(Sql("INSERT INTO dedaridiz.FinacleTransactions (MeridalNo, FinacleNumber, CIF_ID, Sol_ID,"
                         " TransDate, Msgserial, ReferenceNo, pocode, Amount, FTONumber, PreparedDate, Status,"
                         " ProcessedDate, Remarks, filenumber) VALUES ('A1', '1000000001', 'C001', '38812000',"
                         " '01/12/2026', ?, 'REF01', 'SO1', 150000, 'FTO_1', '2026-12-02 00:00:00', 'P',"
                         " '2026-12-03 23:59:30', NULL, 1)",
                         {fto}));
        env.server().addLedgerPosting(QStringLiteral("post"), QStringLiteral("A1"), 150000, QDateTime(day, QTime(0, 0)),
                                      QStringLiteral("DAZOD - Credit"), QStringLiteral("DP"), QStringLiteral("HO1"));
    }

    template <class Window>
    std::unique_ptr<Window> open(const char* entry)
    {
        std::unique_ptr<QDialog> window = taskWindowFor(QString::fromLatin1(entry))(context(), nullptr);
        EXPECT_TRUE(dynamic_cast<Window*>(window.get())) << entry;
        return std::unique_ptr<Window>(dynamic_cast<Window*>(window.release()));
    }
};

TEST_F(BoWindows, FinacleWindowListsTheDaysBosOnceAndReportsTheChosenOne)
{
    auto window = open<FrmBO_Details>("pbsnotri");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Form2"));
    EXPECT_FALSE(window->cc4->isEnabled());
    EXPECT_FALSE(window->CmdOk->isEnabled());

    window->OptSummary->click(); // today has no credit
    EXPECT_EQ(messages(), QStringList{QStringLiteral("No Transactions is avaialble for this date...")});
    EXPECT_FALSE(window->CmdOk->isEnabled());

    window->DTPFrom->setDate(day);
    window->OptDetail->click();
    window->OptDetail_Click();
    EXPECT_EQ(window->cc4->count(), 1);
    EXPECT_EQ(window->cc4->currentText(), QStringLiteral("Anand BO"));
    EXPECT_TRUE(window->CmdOk->isEnabled());

    window->CmdOk_Click();
    expectShown("bodetailed.txt");
    EXPECT_TRUE(readTextFile(file("bodetailed.txt"))[3].startsWith(QStringLiteral("DAZOD List for Anand BO  BO for 03/12/2026")));
}

TEST_F(BoWindows, LedgerWindowListsTheDaysBosOnceAndWritesTheSummaryWithNoOptionChosen)
{
    auto window = open<FrmBODetails>("BOwise");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("BOwise Reports"));
    EXPECT_EQ(window->Label3->text(), QStringLiteral("After entering the Date use Tab Key to move to next Option"));

    window->DTPFrom_LostFocus(); // today has no credit
    EXPECT_EQ(messages(), QStringList{QStringLiteral("No Transactions is avaialble for this date...")});
    EXPECT_FALSE(window->cc4->isEnabled());

    window->DTPFrom->setDate(day);
    window->DTPFrom_LostFocus();
    window->DTPFrom_LostFocus();
    EXPECT_EQ(window->cc4->count(), 1);
    EXPECT_TRUE(window->cc4->isEnabled());
    EXPECT_FALSE(window->OptDetail->isChecked());
    EXPECT_FALSE(window->OptSummary->isChecked());

    window->CmdOk_Click();
    expectShown("bosummary.txt");
}

// The day's list was read, then its credits went before OK: the Finacle
// window shows its report emptied and closes; the ledger window closes
// without a report and without a word, leaving an earlier file as it was.
TEST_F(BoWindows, AReportWithoutCreditsAtOkClosesEachWindowAsItsOwnRuleSays)
{
    {
        SCOPED_TRACE("Finacle credits");
        writeTextFile(file("bodetailed.txt"), {QStringLiteral("earlier")});
        auto window = open<FrmBO_Details>("pbsnotri");
        showActive(window.get());
        window->DTPFrom->setDate(day);
        QTest::mouseClick(window->OptDetail, Qt::LeftButton, {}, QPoint(8, window->OptDetail->height() / 2));
        ASSERT_EQ(window->cc4->currentText(), QStringLiteral("Anand BO"));
        db().execute(Sql("DELETE FROM dedaridiz.FinacleTransactions"));
        QTest::mouseClick(window->CmdOk, Qt::LeftButton);
        EXPECT_TRUE(messages().isEmpty());
        expectShownEmpty("bodetailed.txt");
        EXPECT_FALSE(window->isVisible());
    }
    {
        SCOPED_TRACE("Meridal's ledger");
        writeTextFile(file("bosummary.txt"), {QStringLiteral("earlier")});
        env.windows().reports.clear();
        auto window = open<FrmBODetails>("BOwise");
        showActive(window.get());
        window->DTPFrom->setDate(day);
        window->DTPFrom_LostFocus();
        ASSERT_EQ(window->cc4->currentText(), QStringLiteral("Anand BO"));
        QTest::mouseClick(window->OptSummary, Qt::LeftButton, {}, QPoint(8, window->OptSummary->height() / 2));
        db().execute(Sql("DELETE FROM post.ledger"));
        QTest::mouseClick(window->CmdOk, Qt::LeftButton);
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_TRUE(env.windows().reports.isEmpty());
        EXPECT_EQ(readTextFile(file("bosummary.txt")), QStringList{QStringLiteral("earlier")});
        EXPECT_FALSE(window->isVisible());
    }
}

// A change of date leaves the Finacle window's list as it was read; OK
// reports the date shown for the BO chosen: that day's credits, or none in
// an empty report.
TEST_F(BoWindows, FinacleWindowReportsTheDateShownAtOkWithTheListRead)
{
    db().execute(Sql("INSERT INTO dedaridiz.FinacleTransactions (MeridalNo, FinacleNumber, CIF_ID, Sol_ID,"
                     " TransDate, Msgserial, ReferenceNo, pocode, Amount, FTONumber, PreparedDate, Status,"
                     " ProcessedDate, Remarks, filenumber) SELECT 'A1', '1000000002', 'C002', '38812000',"
                     " '04/12/2026', Msgserial, 'REF02', 'SO1', 250000, 'FTO_1', '2026-12-04 00:00:00', 'P',"
                     " '2026-12-05 10:00:00', NULL, 1 FROM dedaridiz.FinacleTransactions"));
    struct Case {
        const char* typed;
        const char* account; // the one credit reported; none: an empty report
    };
    const Case cases[] = {{"05/12/2026", "1000000002"}, {"06/12/2026", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        env.windows().reports.clear();
        auto window = open<FrmBO_Details>("pbsnotri");
        ASSERT_TRUE(window);
        showActive(window.get());
        window->DTPFrom->setDate(day);
        QTest::mouseClick(window->OptDetail, Qt::LeftButton, {}, QPoint(8, window->OptDetail->height() / 2));
        ASSERT_EQ(window->cc4->currentText(), QStringLiteral("Anand BO"));

        // Leaving the list sends the focus to "Detailed"; from there to the date.
        focusOn(window->OptDetail);
        focusOn(window->DTPFrom);
        type(QString::fromLatin1(c.typed));
        press(Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(window->cc4->count(), 1);
        EXPECT_TRUE(messages().isEmpty());

        QTest::mouseClick(window->CmdOk, Qt::LeftButton);
        EXPECT_TRUE(messages().isEmpty());
        if (c.account) {
            expectShown("bodetailed.txt");
            const QStringList lines = readTextFile(file("bodetailed.txt"));
            EXPECT_EQ(lines.value(3), QStringLiteral("DAZOD List for Anand BO  BO for ") + QString::fromLatin1(c.typed));
            EXPECT_EQ(lines.value(8).mid(9, 10), QString::fromLatin1(c.account));
            EXPECT_EQ(lines.size(), 12) << "one credit and the total block";
        } else {
            expectShownEmpty("bodetailed.txt");
        }
        EXPECT_FALSE(window->isVisible());
    }
}

// As the window's own line says: after entering the date, one Tab moves on,
// and the day's BOs are offered in the list that takes the focus.
TEST_F(BoWindows, LedgerWindowOneTabAfterTheTypedDateOffersTheDaysBos)
{
    auto window = open<FrmBODetails>("BOwise");
    ASSERT_TRUE(window);
    showActive(window.get());
    ASSERT_EQ(QApplication::focusWidget(), window->DTPFrom);

    // Only the day is typed: the month and the year are today's.
    test::type(QStringLiteral("03"));
    test::press(Qt::Key_Tab);
    QApplication::processEvents(); // the list is read once the move has settled

    EXPECT_EQ(window->DTPFrom->date(), day);
    EXPECT_EQ(QApplication::focusWidget(), window->cc4);
    EXPECT_EQ(window->cc4->currentText(), QStringLiteral("Anand BO"));
    EXPECT_TRUE(messages().isEmpty());
}

// A day without credits sends the clerk back to the date, whose day is then
// selected as on any arrival: the day typed next replaces it, and the list
// offers that day's BOs. The message is a real box closed by a key, as the
// clerk closes it, so the focus comes back as the window system gives it.
// The ledger window reads the list when the date is left, the Finacle window
// when "Detailed" is clicked.
TEST_F(BoWindows, AfterADayWithoutCreditsTheNextDayTypedIsTaken)
{
    env.prompter().onShow = [](const Message& message) { showAndCloseWithEnter(message); };
    for (const char* entry : {"BOwise", "pbsnotri"}) {
        SCOPED_TRACE(entry);
        std::unique_ptr<QDialog> window = taskWindowFor(QString::fromLatin1(entry))(context(), nullptr);
        ASSERT_TRUE(window);
        auto* date = window->findChild<QDateEdit*>(QStringLiteral("DTPFrom"));
        auto* list = window->findChild<QComboBox*>(QStringLiteral("cc4"));
        auto* detailed = window->findChild<QRadioButton*>(QStringLiteral("OptDetail"));
        const auto readTheList = [&] {
            press(Qt::Key_Tab);
            QApplication::processEvents();
            if (QLatin1String(entry) == QLatin1String("pbsnotri"))
                QTest::mouseClick(detailed, Qt::LeftButton, {}, QPoint(8, detailed->height() / 2));
            QApplication::processEvents();
        };
        showActive(window.get());
        focusOn(date);

        type(QStringLiteral("05"));
        readTheList();
        EXPECT_EQ(messages(), QStringList{QStringLiteral("No Transactions is avaialble for this date...")});
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_EQ(QApplication::focusWidget(), date);

        type(QStringLiteral("03"));
        readTheList();
        EXPECT_EQ(date->date(), day);
        EXPECT_EQ(QApplication::focusWidget(), list);
        EXPECT_EQ(list->currentText(), QStringLiteral("Anand BO"));
        EXPECT_EQ(messages().size(), 1);
        env.prompter().clear();
        window->close();
    }
}

} // namespace
} // namespace corvalis::test
