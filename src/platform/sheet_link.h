#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace corvalis {

class LocalStore;

// True when the database file holds a table of that name, compared without
// regard to case. Throws corvalis::Error when the file cannot be opened.
bool IsExistingTable(const QString& databaseFile, const QString& table);

// A worksheet read into the table temp.Temp of the local store's connection,
// seen by this run alone: the first row gives the column names, a numeric
// cell is a number (a whole one an integer), a text cell text, an empty cell
// null; values compare without regard to case. Temp goes when the link ends,
// also when a run stops early.
class SheetLink {
public:
    // Throws corvalis::Error naming the cause: no file, not a workbook the
    // reader can read, no such sheet, two columns with one name (a heading
    // given twice, or a column without one whose place name F1, F2, ...
    // another's heading takes).
    SheetLink(LocalStore& store, const QString& workbook, const QString& sheetName);
    ~SheetLink();
    SheetLink(const SheetLink&) = delete;
    SheetLink& operator=(const SheetLink&) = delete;

    const QStringList& columns() const { return columns_; }
    bool hasColumn(const QString& name) const { return columns_.contains(name, Qt::CaseInsensitive); }
    // Replaces temp.tempdata with a copy of Temp; the import works on the
    // copy, which stays until the next copy or the end of the connection.
    void copyToTempdata();

private:
    void dropQuietly() noexcept;
    LocalStore& store_;
    QStringList columns_;
};

// The text of a cell read from temp.Temp or temp.tempdata: a number in plain digits
// ("1234567890", never "1.23457e+09" or "1234567890.0"); null stays null.
QVariant cellText(const QVariant& cell);

} // namespace corvalis
