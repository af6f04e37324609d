#pragma once

class QTreeWidget;

namespace corvalis {

class Prompter;

// Sorts a report-style list by one column. Columns count from 1: column 1 is
// the rows' own text, column n the (n-1)-th sub-item. Orders: 0 ascending,
// 1 descending, any other keeps the list's current order. The list is
// ordered once, by moving its rows; cells keep their text and rows added
// later are appended at the end.

// Sets the order (when it is 0 or 1) and the key (a zero-based column) and
// sorts the list at once as text.
void SetListViewSort(QTreeWidget& list, int order, int key);

// Sorts by column as text (0), number (1) or date (2). Returns true when
// sorted; any other data type returns true and changes nothing. A cell that
// is not of the type shows the sort error (no title, OK) and returns false
// with the list unchanged.
bool SortListView(QTreeWidget& list, int column, int order, int dataType, Prompter& prompter);

// The order the list was last sorted in: 0 ascending (also before any sort)
// or 1 descending; and its key, -1 before any sort.
int listSortOrder(const QTreeWidget& list);
int listSortKey(const QTreeWidget& list);

} // namespace corvalis
