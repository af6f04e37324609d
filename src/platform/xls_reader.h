#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace corvalis {

// One worksheet of an Excel 97-2003 workbook as a table: the first row gives
// the column names, every later row is one row of values. A numeric cell is
// a number (qint64 where the file stores an integer, else double), a text
// cell is text, a cell in a date or time format the text of its date
// ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "HH:mm:ss"), a true or false cell 1
// or 0, an empty cell (a text of no characters too) a null QVariant. A
// formula cell is the result Excel kept of its last calculation, as the
// file holds it. Every row has as many values as there are columns; the
// rows end with the last that holds a value.
struct XlsSheet {
    QString name;
    // The first row's texts, trimmed; empty where a column has none.
    QStringList headings;
    // The headings, a column without one named by its position: F1, F2, ...
    QStringList columns;
    std::vector<QVariantList> rows;
};

// Reads the sheet named `sheetName`, compared without regard to case; a
// trailing '$' (the "Sheet1$" form of a linked sheet) is ignored. Throws
// corvalis::Error naming the cause: the file is missing, a folder or cannot
// be read; it is not an Excel 97-2003 workbook or is damaged; it is saved in
// an older Excel format; it needs a password to open; it has no such sheet;
// a cell of the sheet holds an error (#N/A, #DIV/0!, ...) or a formula whose
// result the file does not keep (named by row and column).
XlsSheet readXlsSheet(const QString& file, const QString& sheetName);

// The names of the workbook's sheets in their order.
QStringList xlsSheetNames(const QString& file);

// A column as Excel names it: A, B, ..., Z, AA, ... (`column` from 0).
QString xlsColumnLetters(int column);

} // namespace corvalis
