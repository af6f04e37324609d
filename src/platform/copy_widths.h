#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace corvalis {

class SqlConnection;

// What a copy (INSERT ... SELECT) puts in one column of the table it fills,
// and so the longest text it can be: the declared width of the column it
// is copied from, or a literal's or a cut's length, whichever is longer. A
// value that is only ever null has neither.
struct CopiedValue {
    QString column;     // of the table filled
    QString fromTable;  // the column it is copied from, in the same database; empty for none
    QString fromColumn;
    int length = 0;     // the longest literal or cut it may be instead
};

// Whether the site's own catalog declares every column of `table` that has
// a width at least as wide as the longest value the copy puts there. A
// site whose tables are declared otherwise than the tool declares them (a
// table the upgrade never alters; a column declared wider on one side)
// answers no, as does a column the catalog does not know.
bool copiedValuesFitTheirColumns(SqlConnection& connection, const QString& database, const QString& table,
                                 const std::vector<CopiedValue>& values);

// Runs `copy` with the width checks skipped where the site's catalog shows
// that no value can be too wide for its column; otherwise with the checks,
// so that an over-long value is refused as it always was. Checking each
// value's width again costs a large copy about a sixth of its time.
void copyCheckingWidthsOnlyWhereNeeded(SqlConnection& connection, const QString& database, const QString& table,
                                       const std::vector<CopiedValue>& values, const std::function<void()>& copy);

} // namespace corvalis
