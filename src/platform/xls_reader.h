#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace corvalis {

// One worksheet of an Excel 97-2003 workbook as a table: the first row gives
// the column names, every later row is one row of values. A numeric cell is
// a number (qint64 where the file stores an integer, else double), a text
// cell is text, an empty cell is a null QVariant. Every row has as many
// values as there are columns.
struct XlsSheet {
    QString name;
    QStringList columns;
    std::vector<QVariantList> rows;
};

// Reads the sheet named `sheetName`, compared without regard to case; a
// trailing '$' (the "Sheet1$" form of a linked sheet) is ignored. Throws
// corvalis::Error naming the cause: the file is missing, it is not an
// Excel 97-2003 workbook, it needs a password to open, or it has no such
// sheet.
XlsSheet readXlsSheet(const QString& file, const QString& sheetName);

// The names of the workbook's worksheets in their order.
QStringList xlsSheetNames(const QString& file);

} // namespace corvalis
