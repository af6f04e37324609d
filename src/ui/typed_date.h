#pragma once

#include <QDate>
#include <QString>

namespace corvalis::typeddate {

// The parts of a date as the date fields show it, dd/mm/yyyy.
enum class Part { Day, Month, Year };

// What a date field makes of the characters typed into it: the date taken,
// or why it is refused, in words that name what was typed.
struct Reading {
    QDate date;      // invalid when refused
    QString refusal; // empty when taken

    bool taken() const { return date.isValid(); }
};

// Reads `typed`, the characters typed into a date field that showed `shown`,
// the typing begun in part `from` (where the caret or a click stood).
//
// A whole date typed, with or without separators, is that date wherever the
// typing began. Otherwise the parts typed replace the shown ones from `from`
// on, and the parts not typed stay as shown. A part is ended by a separator
// ("/", "-", "." or a blank) or by being full: two digits, or one digit that
// no second could follow (a day of 4 to 9, a month of 2 to 9); a separator
// typed right after a full part is that same move. A year is typed whole,
// in four digits.
//
// Nothing is fitted: a date that does not exist, or lies before `earliest`
// or after `latest`, is refused, and so is a text that is not a date.
Reading read(const QString& typed, Part from, const QDate& shown, const QDate& earliest, const QDate& latest);

} // namespace corvalis::typeddate
