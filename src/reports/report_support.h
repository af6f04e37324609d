#pragma once

#include "platform/parallel_read.h"
#include "platform/sql_values.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace corvalis {

struct AppContext;
class SqlConnection;

namespace reports {

// How a report window meets a connection it cannot open: most end the
// program as ConnectServer does; some report it and stay open.
enum class ConnectFailure { EndsProgram, Thrown };

// The shared connection, opened from ServerName and SaPassword when none is
// open. With ConnectFailure::Thrown a failure throws corvalis::Error.
SqlConnection& sharedConnection(AppContext& context, ConnectFailure onFailure = ConnectFailure::EndsProgram);

// The office-line heading shape with no office filled in: " Office Name : "
// directly followed by " - ", an empty line, the title, a rule, the column
// headings and the closing rule (which some reports draw shorter).
// The financial year that starts on 1 April of `year`: from that day's first
// moment up to, not including, the first moment of 1 April a year later, so
// no moment belongs to two years.
sqlvalue::DayRange financialYear(int year);

// Ranges of a column of the payments (a name fixed in the code) holding
// about equal numbers of the payments, current and archive tables together
// (only those processed within `processed`, when given), for a read cut
// into `parts` that run side by side. Judged from a sample of a few
// thousand payments.
KeyRanges paymentKeyRanges(SqlConnection& db, const QString& column, const std::optional<sqlvalue::DayRange>& processed,
                           int parts);

// The condition that keeps range `part` of `offices` (ranges of the
// payments' pocode) for the payments named `w`. The range takes an office
// code as it is compared, without regard to case and trailing blanks, so
// that every spelling of one office falls in one range and is counted once.
QString inOfficeRange(const KeyRanges& offices, int part);

QStringList officeLineHeader(const QString& title, const QString& firstRule, const QStringList& columns,
                             const QString& lastRule);

} // namespace reports
} // namespace corvalis
