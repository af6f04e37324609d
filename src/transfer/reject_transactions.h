#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace corvalis {

struct AppContext;

// Recording the credits Finacle refused, per Finacle account and extraction
// day, and writing that day's TTUM files again without them.
namespace reject {

// The reasons offered, in their order; the first is preselected.
const QStringList& reasons();

struct NumberCheck {
    bool found = false;   // a credit of the day to that account, not yet refused
    QString meridalNo;    // of the first such credit
    QString amount;       // of the first such credit, "150.50"
};

// Looks up the typed Finacle number (trimmed) among the day's credits. A
// blank number, one already refused that day, or one without credits that
// day is told to the user and gives found = false.
NumberCheck checkNumber(AppContext& context, const QDate& day, const QString& typed);

// Marks every credit of the day to that account refused with the reason,
// in one transaction, and tells the user. Returns the credits changed.
int rejectNumber(AppContext& context, const QDate& day, const QString& typed, const QString& reason);

// Writes the day's TTUM files again: the chosen day selects the credits and
// names the debit; the file names carry the current date and time.
QStringList rewriteTtumFiles(AppContext& context, const QDate& day);

} // namespace reject
} // namespace corvalis
