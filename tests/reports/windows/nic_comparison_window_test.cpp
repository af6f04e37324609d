/*
 * Checks FrmBODetails1, the window that compares a server table against local data. It lists the
 * tables the fixture's server offers in cc4 and needs Enter before OK is enabled. A table for
 * another head office produces nothing, while the table matching the local Environment row
 * produces a shown report and closes the window. Without those tables, loading prompts to restore
 * the database and OK is refused on the empty list.
 */
#include "reports/reports_fixture.h"
#include "reports/windows/nic_comparison_window.h"

#include "app/windows/task_windows.h"
#include "support/windows/keys.h"
#include "support/windows/mouse.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

namespace corvalis::test {
namespace {

class NicComparisonWindow : public ReportsTest {};

TEST_F(NicComparisonWindow, OffersTheTablesAndClosesOnlyAfterAReport)
{
    // The Environment row carries the local office code, and only the server table whose rows
    // carry that same code has anything to compare.
    db().execute(Sql("INSERT INTO dedaridiz.Environment (Poname, Pocode, pocode1, flag) VALUES ('Anand HO', 388001, 'HO1', 3)"));
    env.server().addNicTable(QStringLiteral("a_other_ho"), {{QStringLiteral("SO1"), 111111, QStringLiteral("N1")}});
    env.server().addNicTable(QStringLiteral("b_ours"), {{QStringLiteral("SO1"), 388001, QStringLiteral("N2")}});

    // qobject_cast yields null if the factory built another class, which the following ASSERT
    // catches.
    const std::unique_ptr<QDialog> opened = taskWindowFor(QStringLiteral("NIC_data"))(context(), nullptr);
    auto* window = qobject_cast<FrmBODetails1*>(opened.get());
    ASSERT_TRUE(window);
    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("BOwise Reports"));
    EXPECT_EQ(window->Label2->text(), QStringLiteral("BO Name"));
    EXPECT_FALSE(window->DTPFrom->isEnabled());
    EXPECT_EQ(window->DTPFrom->date(), QDate(2026, 12, 12));
    EXPECT_FALSE(window->CmdOk->isEnabled());
    ASSERT_EQ(window->cc4->count(), 2);
    // The first table added, the other head office's, is current when the window opens.
    EXPECT_EQ(window->cc4->currentText(), QStringLiteral("a_other_ho"));

    pressEnterIn(window->cc4);
    EXPECT_TRUE(window->CmdOk->isEnabled());

    // Another head office's table: nothing to compare, nothing said, and the
    // window stays for another table.
    QTest::mouseClick(window->CmdOk, Qt::LeftButton);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(env.windows().reports.isEmpty());
    EXPECT_FALSE(QFile::exists(file("local_nic_compare.txt")));
    EXPECT_TRUE(window->isVisible());

    // Index 1 is the table carrying the local office code; this time a report is written and the
    // window closes, without a second Enter.
    window->cc4->setCurrentIndex(1);
    QTest::mouseClick(window->CmdOk, Qt::LeftButton);
    expectShown("local_nic_compare.txt");
    EXPECT_FALSE(window->isVisible());
}

TEST_F(NicComparisonWindow, WithoutTheRestoredDatabaseNothingIsOffered)
{
    // No server tables were added, so Form_Load prompts and leaves cc4 empty. The OK slot is
    // called directly because the button is disabled.
    FrmBODetails1 window(context());
    window.Form_Load();
    EXPECT_EQ(messages(),
              QStringList{QStringLiteral("Kindly restore the database shared by NIC in the name 'Dazod_NIC' and then retry...")});
    EXPECT_EQ(window.cc4->count(), 0);
    window.CmdOk_Click();
    EXPECT_EQ(messages().last(), QStringLiteral("BO Name should not be blank..."));
    EXPECT_TRUE(env.windows().reports.isEmpty());
}

} // namespace
} // namespace corvalis::test
