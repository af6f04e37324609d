#include "ui/typed_date.h"

#include "platform/sql_values.h"

#include <QLocale>

#include <array>
#include <optional>

namespace corvalis::typeddate {

namespace {

// The digits typed for day, month and year; empty where nothing was typed.
using TypedParts = std::array<QString, 3>;

constexpr int dayPart = 0;
constexpr int monthPart = 1;
constexpr int yearPart = 2;
constexpr int partWidth[3] = {2, 2, 4};

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool isSeparator(QChar c) { return QStringLiteral("/-. ").contains(c); }

// Whether a part holding `digits` can take no further digit.
bool isFull(int part, const QString& digits)
{
    if (digits.size() >= partWidth[part])
        return true;
    if (part == yearPart || digits.size() != 1)
        return false;
    const int first = digits.toInt();
    return part == dayPart ? first >= 4 : first >= 2;
}

// The parts `text` types, beginning with `first`; none when it is no date:
// a character other than a digit or a separator, a part left empty between
// separators, or more than the year can hold.
std::optional<TypedParts> splitParts(const QString& text, int first)
{
    TypedParts parts;
    int part = first;
    bool movedByItself = false;
    for (const QChar c : text) {
        if (isAsciiDigit(c)) {
            if (part > yearPart)
                return std::nullopt;
            parts[part] += c;
            movedByItself = isFull(part, parts[part]);
            if (movedByItself)
                ++part;
        } else if (isSeparator(c)) {
            if (std::exchange(movedByItself, false))
                continue;
            if (part > yearPart || parts[part].isEmpty())
                return std::nullopt;
            ++part;
        } else {
            return std::nullopt;
        }
    }
    return parts;
}

bool isWholeDate(const TypedParts& parts)
{
    return !parts[dayPart].isEmpty() && !parts[monthPart].isEmpty() && parts[yearPart].size() == partWidth[yearPart];
}

int partIndex(Part part)
{
    switch (part) {
    case Part::Day:
        return dayPart;
    case Part::Month:
        return monthPart;
    case Part::Year:
        break;
    }
    return yearPart;
}

struct Composed {
    int day;
    int month;
    int year;
    bool whole; // the text typed was the whole date
};

// The date the text typed makes, or none when it makes no date.
std::optional<Composed> compose(const QString& text, Part from, const QDate& shown)
{
    if (const auto whole = splitParts(text, dayPart); whole && isWholeDate(*whole))
        return Composed{whole->at(dayPart).toInt(), whole->at(monthPart).toInt(), whole->at(yearPart).toInt(), true};
    const auto parts = splitParts(text, partIndex(from));
    if (!parts || text.isEmpty())
        return std::nullopt;
    const QString& year = parts->at(yearPart);
    if (!year.isEmpty() && year.size() != partWidth[yearPart])
        return std::nullopt;
    const auto value = [&](int part, int shownValue) {
        return parts->at(part).isEmpty() ? shownValue : parts->at(part).toInt();
    };
    return Composed{value(dayPart, shown.day()), value(monthPart, shown.month()), value(yearPart, shown.year()), false};
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

QString dateText(const Composed& date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.day, 2, 10, QLatin1Char('0'))
        .arg(date.month, 2, 10, QLatin1Char('0'))
        .arg(date.year, 4, 10, QLatin1Char('0'));
}

// "<typed>" for a whole date, "<typed>" makes <date>, which for a part.
QString whatWasTyped(const QString& typed, const Composed& date, const QString& whichIs)
{
    if (date.whole)
        return quoted(typed) + QLatin1Char(' ') + whichIs;
    return QStringLiteral("%1 makes %2, which %3").arg(quoted(typed), dateText(date), whichIs);
}

// Why the composed date does not exist; empty when it does.
QString whyNoDate(const Composed& date)
{
    if (date.year < 1)
        return QStringLiteral("there is no year 0");
    if (date.month < 1 || date.month > 12)
        return QStringLiteral("there is no month %1").arg(date.month);
    if (date.day < 1)
        return QStringLiteral("there is no day 0");
    const int days = QDate(date.year, date.month, 1).daysInMonth();
    if (date.day > days)
        return QStringLiteral("%1 %2 has %3 days").arg(QLocale::c().monthName(date.month)).arg(date.year).arg(days);
    return {};
}

Reading refused(QString why) { return {QDate(), std::move(why)}; }

} // namespace

Reading read(const QString& typed, Part from, const QDate& shown, const QDate& earliest, const QDate& latest)
{
    const QString text = typed.trimmed();
    const QString picture = sqlvalue::displayDateFormat().toLower();
    if (text.isEmpty())
        return refused(QStringLiteral("No date is typed: type the date as %1.").arg(picture));
    const auto date = compose(text, from, shown);
    if (!date)
        return refused(QStringLiteral("%1 is not a date: type it as %2.").arg(quoted(text), picture));
    if (const QString why = whyNoDate(*date); !why.isEmpty())
        return refused(QStringLiteral("%1: %2.").arg(whatWasTyped(text, *date, QStringLiteral("is not a date")), why));
    const QDate taken(date->year, date->month, date->day);
    if (earliest.isValid() && taken < earliest)
        return refused(QStringLiteral("%1 %2, the earliest date allowed here.")
                           .arg(whatWasTyped(text, *date, QStringLiteral("is before")), sqlvalue::displayDate(earliest)));
    if (latest.isValid() && taken > latest)
        return refused(QStringLiteral("%1 %2, the latest date allowed here.")
                           .arg(whatWasTyped(text, *date, QStringLiteral("is after")), sqlvalue::displayDate(latest)));
    return {taken, {}};
}

} // namespace corvalis::typeddate
