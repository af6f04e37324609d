/*
 * Tests listsort::sortedOrder, which returns either a permutation of row indices that sorts a
 * column's text cells as numbers, text or dates, or a failure with no order. A local helper
 * applies the permutation so that each case compares the text a user would see. The second test
 * checks that a single cell of the wrong type fails the whole sort with one fixed message.
 */
#include "ui/list_view_sort.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

using namespace listsort;

// Reads cells at each index of sorted.order in turn, so it relies on every index in the order
// lying within cells.
QStringList arranged(const QStringList& cells, const Sorted& sorted)
{
    QStringList out;
    for (int i : sorted.order)
        out.append(cells.at(i));
    return out;
}

TEST(ListSortOrder, SortsByTheColumnsType)
{
    struct Case {
        const char* what;
        QStringList cells;
        DataType type;
        Order order;
        QStringList expected;
    };
    // Numbers compare by value after trimming, and an empty cell counts as 0. Equal keys keep
    // their input order, so in {"5","","-1","0"} the empty cell ties with "0" and stays before it.
    // Text ignores case, so "A" and "a" tie. Dates accept dd/mm/yyyy and yyyy-mm-dd, with or
    // without a time.
    const Case cases[] = {
        {"numbers by value: 9 before 10", {"10", "9", "100", "12.5"}, Number, Ascending, {"9", "10", "12.5", "100"}},
        {"numbers descending", {"10", "9", "100"}, Number, Descending, {"100", "10", "9"}},
        {"an empty cell sorts as 0", {"5", "", "-1", "0"}, Number, Ascending, {"-1", "", "0", "5"}},
        {"blanks around a number", {" 20 ", "3"}, Number, Ascending, {"3", " 20 "}},
        {"text ignores case, equal keys keep their order", {"b", "A", "a", "C"}, Text, Ascending,
         {"A", "a", "b", "C"}},
        {"text descending keeps equal keys in order", {"a", "B", "A"}, Text, Descending, {"B", "a", "A"}},
        {"text puts 10 before 9", {"9", "10"}, Text, Ascending, {"10", "9"}},
        {"dates by value, either form, with a time", {"11/12/2026", "2026-12-10 10:00:00", "01/01/2027",
                                                      "10/12/2026 09:00", "2026-12-10"},
         Date, Ascending, {"2026-12-10", "10/12/2026 09:00", "2026-12-10 10:00:00", "11/12/2026", "01/01/2027"}},
        {"an empty date comes first", {"02/01/2026", "", "01/01/2026"}, Date, Ascending,
         {"", "01/01/2026", "02/01/2026"}},
        {"dates descending", {"02/01/2026", "01/03/2026"}, Date, Descending, {"01/03/2026", "02/01/2026"}},
    };
    for (const Case& c : cases) {
        const Sorted sorted = sortedOrder(c.cells, c.type, c.order);
        EXPECT_FALSE(sorted.failure) << c.what;
        EXPECT_EQ(arranged(c.cells, sorted), c.expected) << c.what;
    }
}

TEST(ListSortOrder, ACellOfTheWrongTypeFailsTheWholeSort)
{
    // Each case holds one bad cell: a word in a number column, 31 February, a word as a date, and
    // hour 25.
    const std::pair<QStringList, DataType> cases[] = {
        {{"10", "ten"}, Number},
        {{"01/01/2026", "31/02/2026"}, Date},
        {{"yesterday"}, Date},
        {{"12/12/2026 25:00"}, Date},
    };
    for (const auto& [cells, type] : cases) {
        const Sorted sorted = sortedOrder(cells, type, Ascending);
        ASSERT_TRUE(sorted.failure) << cells.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(sorted.order.empty());
        EXPECT_EQ(failureMessage(*sorted.failure), QStringLiteral("ERROR IN SORT ROUTINE:\n13\tType mismatch"));
    }
}

} // namespace
} // namespace corvalis
