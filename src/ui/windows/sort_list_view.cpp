/*
 * Sorts a QTreeWidget's top-level rows by one column, once, by moving the rows themselves. sortBy
 * is the single path: it checks the zero-based column, has listsort::sortedOrder compute a
 * permutation from that column's cell texts, turns off the widget's own sorting, reorders the rows
 * and then records the order and key used as dynamic properties on the list. listSortOrder and
 * listSortKey read those properties back, and a call whose order is neither ascending nor
 * descending reuses the recorded order. SortListView maps the one-based column and reports errors
 * through a Prompter; SetListViewSort takes a zero-based key, sorts as text and passes no
 * prompter, so it fails silently.
 */
#include "ui/windows/sort_list_view.h"

#include "platform/prompter.h"
#include "ui/list_view_sort.h"

#include <QSet>
#include <QTreeWidget>

namespace corvalis {

namespace {

// Kept on the list object itself, so each list has its own last order and key with no table beside
// it; both are absent until the first successful sort.
const char* const orderProperty = "corvalisSortOrder";
const char* const keyProperty = "corvalisSortKey";

// Takes the order of the call, or the list's own for any other value.
listsort::Order effectiveOrder(const QTreeWidget& list, int order)
{
    if (order == listsort::Ascending || order == listsort::Descending)
        return listsort::Order(order);
    return listsort::Order(listSortOrder(list));
}

QStringList cellsOf(const QTreeWidget& list, int key)
{
    QStringList cells;
    cells.reserve(list.topLevelItemCount());
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        cells.append(list.topLevelItem(i)->text(key));
    return cells;
}

// Moves the rows into the new order, keeping their check boxes, the
// selection and the current row.
void reorder(QTreeWidget& list, const std::vector<int>& order)
{
    // Taking the rows out drops them from the view, so the current row and the selection are saved
    // first and set again on the same items afterwards.
    QTreeWidgetItem* current = list.currentItem();
    const QList<QTreeWidgetItem*> selectedItems = list.selectedItems();
    const QSet<QTreeWidgetItem*> selected(selectedItems.begin(), selectedItems.end());

    const bool updates = list.updatesEnabled();
    // Updates stay off while the rows are out and are restored to what they were, so a caller's
    // own suspension of updates is kept.
    list.setUpdatesEnabled(false);
    const QList<QTreeWidgetItem*> rows = list.invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(rows.size());
    // order[i] is the old position of the row that goes to place i: order {2, 0, 1} puts old row 2
    // first, then rows 0 and 1.
    for (int position : order)
        sorted.append(rows.at(position));
    list.addTopLevelItems(sorted);
    if (current)
        list.setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : sorted)
        item->setSelected(selected.contains(item));
    list.setUpdatesEnabled(updates);
}

bool sortBy(QTreeWidget& list, int key, int order, listsort::DataType type, Prompter* prompter)
{
    // A column outside the list fails with error 380 before any cell is read; a message is shown
    // only when a prompter is given.
    if (key < 0 || key >= list.columnCount()) {
        if (prompter)
            prompter->show({listsort::failureMessage({380, QStringLiteral("Invalid property value")}), QString(),
                            MessageIcon::None, MessageButtons::Ok});
        return false;
    }
    const listsort::Order direction = effectiveOrder(list, order);
    const listsort::Sorted sorted = listsort::sortedOrder(cellsOf(list, key), type, direction);
    // A cell that does not parse as the data type stops the sort before any row moves, so the list
    // stays as it was.
    if (sorted.failure) {
        if (prompter)
            prompter->show({listsort::failureMessage(*sorted.failure), QString(), MessageIcon::None,
                            MessageButtons::Ok});
        return false;
    }
    // The list's own sorting would undo this order at once.
    list.setSortingEnabled(false);
    reorder(list, sorted.order);
    // Recorded only after a successful sort, so a failed call leaves the previous order and key in
    // place.
    list.setProperty(orderProperty, int(direction));
    list.setProperty(keyProperty, key);
    return true;
}

} // namespace

int listSortOrder(const QTreeWidget& list)
{
    const QVariant order = list.property(orderProperty);
    return order.isValid() ? order.toInt() : int(listsort::Ascending);
}

int listSortKey(const QTreeWidget& list)
{
    const QVariant key = list.property(keyProperty);
    return key.isValid() ? key.toInt() : -1;
}

void SetListViewSort(QTreeWidget& list, int order, int key) { sortBy(list, key, order, listsort::Text, nullptr); }

bool SortListView(QTreeWidget& list, int column, int order, int dataType, Prompter& prompter)
{
    // An unknown data type counts as success and touches neither the rows nor the recorded order
    // and key.
    if (dataType != listsort::Text && dataType != listsort::Number && dataType != listsort::Date)
        return true;
    // Column 1 is key 0, the rows' own text; column 0 becomes key -1 and fails the range check in
    // sortBy.
    return sortBy(list, column - 1, order, listsort::DataType(dataType), &prompter);
}

} // namespace corvalis
