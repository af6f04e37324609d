/*
 * Turns one column's cell texts into sort keys and returns the order in which the rows should be
 * placed; the list control applies that order itself. sortedOrder picks a key reader for the data
 * type. readKeys converts every cell, and a single unreadable cell ends the sort with the
 * type-mismatch failure and an empty order. orderBy then stable-sorts the row indices by their
 * keys. For descending order it swaps the comparison's arguments, so ties keep their current order
 * in both directions. failureMessage formats a failure for display.
 */
#include "ui/list_view_sort.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <numeric>

namespace corvalis::listsort {

namespace {
// A cell that cannot be read as the column's type.
Failure typeMismatch() { return {13, QStringLiteral("Type mismatch")}; }
} // namespace

QString failureMessage(const Failure& failure)
{
    // For example, a type mismatch shows "ERROR IN SORT ROUTINE:", then on the next line "13", a
    // tab and "Type mismatch".
    return QStringLiteral("ERROR IN SORT ROUTINE:") + QLatin1Char('\n') + QString::number(failure.number) +
           QLatin1Char('\t') + failure.description;
}

std::optional<double> numberKey(const QString& cell)
{
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return 0.0;
    bool ok = false;
    // The C locale keeps '.' as the decimal point whatever the user's locale is, so "12.50" reads
    // as 12.5.
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QDateTime> dateKey(const QString& cell)
{
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return QDateTime();
    // A day part comes first, then an optional hour and minute with optional seconds, after a
    // space or a 'T'; "5/3/2024 9:07" captures "5/3/2024", "9" and "07", with no seconds.
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{1,2}/\d{1,2}/\d{4}|\d{4}-\d{1,2}-\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString day = m.captured(1);
    // The slash form is read day first, with one or two digits each: in "5/3/2024" the 5 is the
    // day and the 3 is the month.
    const QDate date = day.contains(QLatin1Char('/')) ? QDate::fromString(day, QStringLiteral("d/M/yyyy"))
                                                      : QDate::fromString(day, QStringLiteral("yyyy-M-d"));
    QTime time(0, 0);
    if (m.hasCaptured(2))
        time = QTime(m.captured(2).toInt(), m.captured(3).toInt(), m.hasCaptured(4) ? m.captured(4).toInt() : 0);
    // Parts that match the pattern but are out of range, such as day 31 of month 2 or hour 25,
    // give invalid values, so the cell fails like any other non-date.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Kept apart from local time, so no day is lost to a clock change.
    return QDateTime(date, time, Qt::UTC);
}

int compareText(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }

namespace {

template <typename Key, typename Less>
Sorted orderBy(const std::vector<Key>& keys, Order order, Less less)
{
    Sorted out;
    out.order.resize(keys.size());
    // order starts as 0..n-1, so order[i] ends up as the current index of the row that goes to
    // position i.
    std::iota(out.order.begin(), out.order.end(), 0);
    // Descending swaps the arguments instead of reversing an ascending result, so equal keys still
    // keep their current order and are not flipped.
    if (order == Descending)
        std::stable_sort(out.order.begin(), out.order.end(),
                         [&](int a, int b) { return less(keys[size_t(b)], keys[size_t(a)]); });
    else
        std::stable_sort(out.order.begin(), out.order.end(),
                         [&](int a, int b) { return less(keys[size_t(a)], keys[size_t(b)]); });
    return out;
}

template <typename Key, typename Read>
std::optional<std::vector<Key>> readKeys(const QStringList& cells, Read read)
{
    std::vector<Key> keys;
    keys.reserve(size_t(cells.size()));
    for (const QString& cell : cells) {
        // The first unreadable cell ends the read, and no partial key list comes back.
        auto key = read(cell);
        if (!key)
            return std::nullopt;
        keys.push_back(*key);
    }
    return keys;
}

} // namespace

Sorted sortedOrder(const QStringList& cells, DataType type, Order order)
{
    switch (type) {
    case Number: {
        const auto keys = readKeys<double>(cells, numberKey);
        if (!keys)
            return {{}, typeMismatch()};
        return orderBy(*keys, order, [](double a, double b) { return a < b; });
    }
    case Date: {
        const auto keys = readKeys<QDateTime>(cells, dateKey);
        if (!keys)
            return {{}, typeMismatch()};
        // An empty cell (an invalid date) stands before every date.
        return orderBy(*keys, order, [](const QDateTime& a, const QDateTime& b) {
            // Two empty cells compare equal, and an empty cell is less than any date, so blanks
            // come first when ascending and last when descending.
            if (!a.isValid() || !b.isValid())
                return !a.isValid() && b.isValid();
            return a < b;
        });
    }
    case Text:
    // Any other type value is sorted as text rather than refused.
    default: {
        std::vector<QString> keys(cells.begin(), cells.end());
        // The text keys are the cells as given, untrimmed, so leading blanks take part in the
        // comparison.
        return orderBy(keys, order, [](const QString& a, const QString& b) { return compareText(a, b) < 0; });
    }
    }
}

} // namespace corvalis::listsort
