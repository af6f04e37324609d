#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The order a list takes when it is sorted by one of its columns: the
// comparison of cells as text, numbers or dates, apart from the list control.
namespace corvalis::listsort {

// The data types and orders as callers pass them.
enum DataType { Text = 0, Number = 1, Date = 2 };
enum Order { Ascending = 0, Descending = 1 };

// Why a column could not be sorted: an error number and its description, as
// the message shows them.
struct Failure {
    int number = 0;
    QString description;
};

// "ERROR IN SORT ROUTINE:", a line break, the number, a tab, the description.
QString failureMessage(const Failure& failure);

// A cell read as a number: blanks around it are ignored and an empty cell
// counts as 0. Nothing when the cell is not a number.
std::optional<double> numberKey(const QString& cell);
// A cell read as a date, with or without a time: dd/MM/yyyy or yyyy-MM-dd
// (also with a 'T'). An empty cell counts as the earliest date (an invalid
// QDateTime); nothing when the cell is not a date.
std::optional<QDateTime> dateKey(const QString& cell);
// Text compares without regard to case.
int compareText(const QString& a, const QString& b);

struct Sorted {
    // The rows' current positions in their new order.
    std::vector<int> order;
    std::optional<Failure> failure;
};

// Sorts the cells of one column; rows with equal keys keep their current
// order. On a failure nothing is ordered.
Sorted sortedOrder(const QStringList& cells, DataType type, Order order);

} // namespace corvalis::listsort
