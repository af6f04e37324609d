/*
 * Checks SortListView on a four-row tree. Its column argument is 1-based, while listSortKey
 * reports the 0-based key. Order 0 ascends, 1 descends and 2 keeps the current direction, and
 * types 0, 1 and 2 compare cells as text, numbers and dates. Rows move whole, taking their check
 * boxes with them. A non-numeric cell under a numeric sort makes the call return false, leave the
 * rows as they were and send one error through the prompter; type 3 returns true and sorts
 * nothing.
 */
#include "ui/windows/sort_list_view.h"

#include "support/fixtures.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

// A tray as the tray windows fill it: FTO number, received date, count, amount.
class SortListViewTest : public ::testing::Test {
protected:
    // Only row 1 (fto-a) is checked, so a test can see that check box move with its row.
    SortListViewTest()
    {
        list.setColumnCount(4);
        add({"FTO-C", "11/12/2026", "10", "1500.5"});
        add({"fto-a", "01/12/2026", "9", ""});
        add({"FTO-B", "2026-12-05", "", "0"});
        add({"FTO-D", "10/12/2026 09:30", "100", "20"});
        list.topLevelItem(1)->setCheckState(0, Qt::Checked);
    }

    void add(const QStringList& cells)
    {
        auto* item = new QTreeWidgetItem(&list, cells);
        item->setCheckState(0, Qt::Unchecked);
    }

    QStringList column(int c) const
    {
        QStringList out;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            out.append(list.topLevelItem(i)->text(c));
        return out;
    }

    QStringList names() const { return column(0); }

    QTreeWidget list;
    test::ScriptedPrompter prompter;
};

TEST_F(SortListViewTest, SortsByTheClickedColumnAndType)
{
    struct Case {
        const char* what;
        int column;
        int order;
        int type;
        QStringList names;
    };
    // Dates read day first: fto-a is 1 December, FTO-B (ISO form) the 5th, FTO-D (with a time) the
    // 10th and FTO-C the 11th.
    const Case cases[] = {
        {"column 1 sorts the rows' own text, ignoring case", 1, 0, 0, {"fto-a", "FTO-B", "FTO-C", "FTO-D"}},
        {"column 1 descending", 1, 1, 0, {"FTO-D", "FTO-C", "FTO-B", "fto-a"}},
        {"column 3 sorts the second sub-item as numbers: empty as 0, 9 before 10", 3, 0, 1,
         {"FTO-B", "fto-a", "FTO-C", "FTO-D"}},
        {"column 3 as text puts 10 before 9", 3, 0, 0, {"FTO-B", "FTO-C", "FTO-D", "fto-a"}},
        {"column 4 amounts descending, the empty cell as 0 after the 0", 4, 1, 1,
         {"FTO-C", "FTO-D", "FTO-B", "fto-a"}},
        {"column 2 as dates", 2, 0, 2, {"fto-a", "FTO-B", "FTO-D", "FTO-C"}},
    };
    // All cases share one list, so each starts from the order the previous case left.
    for (const Case& c : cases) {
        EXPECT_TRUE(SortListView(list, c.column, c.order, c.type, prompter)) << c.what;
        EXPECT_EQ(names(), c.names) << c.what;
    }
    EXPECT_TRUE(prompter.messages().empty());
}

TEST_F(SortListViewTest, CellsKeepTheirTextAndRowsTheirCheckBoxes)
{
    ASSERT_TRUE(SortListView(list, 4, 0, 1, prompter));
    EXPECT_EQ(column(3), (QStringList{"", "0", "20", "1500.5"}));
    ASSERT_TRUE(SortListView(list, 2, 0, 2, prompter));
    EXPECT_EQ(column(1), (QStringList{"01/12/2026", "2026-12-05", "10/12/2026 09:30", "11/12/2026"}));
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("fto-a"));
    EXPECT_EQ(list.topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(list.topLevelItem(1)->checkState(0), Qt::Unchecked);
}

TEST_F(SortListViewTest, AnOrderOtherThan0Or1KeepsTheCurrentOrderWithTheNewKey)
{
    ASSERT_TRUE(SortListView(list, 1, 1, 0, prompter));
    EXPECT_EQ(listSortOrder(list), 1);
    // Column 3 as text, still descending: "9" > "100" > "10" > "" gives fto-a, FTO-D, FTO-C,
    // FTO-B, and the key is stored as 2.
    ASSERT_TRUE(SortListView(list, 3, 2, 0, prompter));
    EXPECT_EQ(names(), (QStringList{"fto-a", "FTO-D", "FTO-C", "FTO-B"}));
    EXPECT_EQ(listSortOrder(list), 1);
    EXPECT_EQ(listSortKey(list), 2);

    // SetListViewSort takes the 0-based key and an explicit order, so key 0 ascending restores the
    // name order.
    SetListViewSort(list, 0, 0);
    EXPECT_EQ(names(), (QStringList{"fto-a", "FTO-B", "FTO-C", "FTO-D"}));
    EXPECT_EQ(listSortOrder(list), 0);
}

TEST_F(SortListViewTest, ACellThatIsNotANumberShowsTheErrorAndChangesNothing)
{
    list.topLevelItem(2)->setText(2, QStringLiteral("n/a"));
    // With FTO-B's count now n/a the numeric sort fails, and the rows keep the fixture's order.
    EXPECT_FALSE(SortListView(list, 3, 0, 1, prompter));
    EXPECT_EQ(names(), (QStringList{"FTO-C", "fto-a", "FTO-B", "FTO-D"}));
    EXPECT_EQ(column(2), (QStringList{"10", "9", "n/a", "100"}));
    ASSERT_EQ(prompter.messages().size(), 1u);
    const Message& m = prompter.messages()[0];
    EXPECT_EQ(m.text, QStringLiteral("ERROR IN SORT ROUTINE:\n13\tType mismatch"));
    EXPECT_TRUE(m.title.isEmpty());
    EXPECT_EQ(m.icon, MessageIcon::None);
    EXPECT_EQ(m.buttons, MessageButtons::Ok);
}

TEST_F(SortListViewTest, AnUnknownDataTypeChangesNothing)
{
    // Type 3 is not a known type, yet the call still reports success.
    EXPECT_TRUE(SortListView(list, 1, 0, 3, prompter));
    EXPECT_EQ(names(), (QStringList{"FTO-C", "fto-a", "FTO-B", "FTO-D"}));
    EXPECT_EQ(listSortKey(list), -1);
    EXPECT_TRUE(prompter.messages().empty());
}

} // namespace
} // namespace corvalis
