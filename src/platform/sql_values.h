#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

#include "platform/money.h"

struct sqlite3;

// The stored forms every database of the server stand-in shares.
namespace corvalis::sqlvalue {

// datetime columns: "yyyy-MM-dd HH:mm:ss", local time, a date alone at midnight.
QString dateTime(const QDateTime& at);
QString dateTime(const QDate& day);
std::optional<QDateTime> parseDateTime(const QString& stored);

// A same-day test is the half-open range [day, next day), so an index serves it.
struct DayRange {
    QString from;  // inclusive
    QString until; // exclusive
};
DayRange dayRange(const QDate& day);

// uniqueidentifier: 36 characters, upper case, no braces. Returns an empty
// string for text that is not a GUID.
QString guid(const QString& anyForm);
QString newGuid();
// guid(text) in SQL: the text as guid() stores it, null for text that is no
// GUID, so that a serial read from a list compares as an identifier (case,
// braces and surrounding blanks aside). Registered on every connection.
void registerGuid(sqlite3* db);

// char(n) values are stored without trailing blanks.
QString rightTrimmed(const QString& value);

// Whether the driver handed the value back as a whole number (any integer type).
bool isWholeNumber(const QVariant& value);

// money and decimal columns: INTEGER paise. Nothing for a null; throws
// corvalis::Error for a value that is no whole number of paise (a text, a
// fraction), so an amount is never guessed to be rupees.
std::optional<Money> money(const QVariant& stored);

// exact_sum(amount): the sum of a column of amounts, as sum() gives it
// while it fits an integer, and past that the decimal text of its paise
// rather than sum()'s "integer overflow". Nothing for no amount; a value
// that is no whole number of paise fails the statement, as money() fails.
// Registered on every connection.
void registerExactSum(sqlite3* db);
// What exact_sum() gave, read back whole: nothing for a null.
std::optional<MoneyTotal> moneyTotal(const QVariant& stored);

// The SQL for an INTEGER paise expression rounded to whole rupees, halves
// away from zero: Money::wholeRupees done by the server on a whole table.
QString wholeRupees(const QString& paiseExpression);

// Typed text as the literal part of a LIKE pattern written with
// ESCAPE '\': its own '%', '_' and '\' match only themselves.
QString likeLiteral(const QString& text);

// "dd/MM/yyyy": how a date is shown on screen, in reports and in TransDate.
QString displayDateFormat();
QString displayDate(const QDate& day); // empty for an invalid date
// A date written as displayDate writes it, blanks around it ignored; an
// invalid date for anything else.
QDate parseDisplayDate(const QString& text);

} // namespace corvalis::sqlvalue
