#pragma once

#include "platform/table_def.h"

#include <QString>

namespace corvalis {

struct AppContext;
class SqlConnection;

namespace reports {

// The two lists of pending FTOs exported from the web sites, kept in
// dedaridiz for the non-received FTO comparison.
const TableDef& ovraCompareTable();  // Ftoovracompare: from "NotProcessedFiles.csv"
const TableDef& dazodCompareTable(); // FTODazodCompare: from the scheme site's workbook

// Creates the tables that are missing; an FTODazodCompare of an older layout
// (no RejectFTO) is made again, empty. Ftoovracompare is never dropped.
void ensureWebCompareTables(SqlConnection& connection);

// What an import tells its window.
enum class ImportOutcome {
    NoPath,     // no file chosen: back to the browse button
    WrongKind,  // not a .csv / .xls path
    Refused,    // the file was refused with a message; nothing changed
    Skipped,    // the user chose not to import
    NothingTaken, // a sheet with no rows
    Imported,
};

// Loads "NotProcessedFiles.csv" into Ftoovracompare in place of the rows of
// the previous load. The whole file is read and checked first (a line ends
// at CR LF, LF or CR; lines 1 to 4 are headings, the fourth naming the
// fields, and skipped, so are empty lines; every further line is
// "date,date or empty,FTO number,serial[,...]"); a file without the
// headings, or a malformed line, refuses the file with a message naming
// the line. Only then are the rows replaced, in one transaction; a list
// with no FTO after its headings empties the table.
ImportOutcome importOvraCsv(AppContext& context, const QString& path);

// Adds the scheme site's pending FTOs from the workbook's sheet named after
// the file into FTODazodCompare, asking first whether to add to or replace
// rows already there. A number already held (compared whole, without regard
// to case) is not added again. The sheet is checked whole first; the rows go
// in one transaction. "Replace" with a sheet of titles only empties the table.
ImportOutcome importDazodSheet(AppContext& context, const QString& path);

} // namespace reports
} // namespace corvalis
