#pragma once

#include <QString>
#include <QVariantList>

// FTO numbers, office codes and the names of offices and BOs reach the
// tables from Meridal, the money-order side and files, some with trailing
// blanks and in any letter case. The server the data was kept on compared
// and grouped them ignoring both; every statement that compares or groups
// them goes through here, so that all of them agree.
namespace corvalis::textkey {

// What `expression` is compared and grouped by. rtrim alone would drop the
// column's NOCASE, hence the explicit collation.
QString key(const QString& expression);

// What `expression` is compared by where letter case counts (Meridal's
// stored password form): trailing blanks aside, character for character.
QString exactKey(const QString& expression);

// key(expression) as a column of a table the statement makes itself (a
// MATERIALIZED common table expression): with text affinity, so that the
// planner can index that column for a join on the key. Meridal's tables have
// no index of their own on the texts they are joined by.
QString keyColumn(const QString& expression);

// The spelling shown for the values that share one key: the smallest of
// them (code point order), without its trailing blanks. An aggregate, for a
// statement grouped by key(expression).
QString spelling(const QString& expression);

// `column` has the same key as `value`, an expression whose text carries no
// trailing blanks (rtrim it, or bind a value through matchBinds). The range
// lets an index on the column find the rows (a blank sorts just before '!');
// the key keeps the match exact. `value` appears three times.
QString matches(const QString& column, const QString& value);

// The binds of matches(column, "?"): the value without trailing blanks,
// three times.
QVariantList matchBinds(const QString& value);

// The value without its trailing blanks, as key() sees it.
QString withoutTrailingBlanks(const QString& value);

// Two values have the same key() exactly when they have the same keyOf():
// for the places that tell groups apart in rows the database ordered by
// key().
QString keyOf(const QString& value);

// Two values read from the database have the same key(): for the places
// that compare a text of Meridal's in C++.
bool same(const QString& a, const QString& b);

// The order of key(): below 0 when `a` comes first, 0 when the two have the
// same key. For the places that sort such texts in C++.
int compare(const QString& a, const QString& b);

// What the server compared a value with an int column by (the head
// office's PIN code): a number as it is; a text of digits, a sign allowed,
// blanks around it, as its whole number, a text of blanks alone as 0; any
// other text NULL, equal to nothing (the server refused it).
QString wholeNumber(const QString& expression);

} // namespace corvalis::textkey
