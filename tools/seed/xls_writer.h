#pragma once

#include <QString>
#include <QVariant>
#include <deque>
#include <map>
#include <utility>

namespace corvalis::seed {

// Writes an Excel 97-2003 workbook (.xls): a compound file whose "Workbook"
// stream holds BIFF8 records. Cells are numbers or text; nothing else (no
// formats, formulas or dates), which is all the bank's mapping sheets and the
// tests need.
class XlsWorkbook {
public:
    // BIFF8 limits of one worksheet.
    static constexpr int maxRows = 65536;
    static constexpr int maxColumns = 256;

    class Sheet {
    public:
        const QString& name() const { return name_; }
        // A number (any numeric QVariant) becomes a NUMBER cell, anything else
        // its text; a null value or an empty text leaves the cell empty. Throws
        // corvalis::Error outside the sheet's limits.
        void setCell(int row, int column, const QVariant& value);

    private:
        friend class XlsWorkbook;
        explicit Sheet(QString name) : name_(std::move(name)) {}
        QString name_;
        // Row-major, so the cells come out in the order readers expect.
        std::map<std::pair<int, int>, QVariant> cells_;
    };

    // Throws corvalis::Error for a name Excel refuses (empty, over 31
    // characters, one of []:*?/\ or a name already used).
    Sheet& addSheet(const QString& name);
    // Writes the whole file at once; a failure leaves any earlier file as it was.
    void save(const QString& path) const;

private:
    std::deque<Sheet> sheets_;
};

} // namespace corvalis::seed
