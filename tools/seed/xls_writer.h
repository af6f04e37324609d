#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <deque>
#include <map>
#include <utility>

namespace corvalis::seed {

// Writes an Excel 97-2003 workbook (.xls): a compound file whose "Workbook"
// stream holds BIFF8 records. Cells are numbers or text, and for the tests of
// the reader dates, formulas with the results Excel keeps of them, and texts
// of no characters as other programs write them.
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
        // How a text of no characters is written: Excel itself keeps no such
        // cell, other programs put one in the shared strings or in a record
        // of its own.
        enum class TextRecord { Shared, Own };
        void setEmptyText(int row, int column, TextRecord record = TextRecord::Shared);
        // A text in a LABEL record of its own, as some programs write every
        // text, instead of in the shared strings.
        void setOwnRecordText(int row, int column, const QString& text);
        // A shared string as Excel keeps a text with formatting runs (`runs`
        // of them, 4 bytes each) or phonetic data (`phoneticBytes`) after
        // its characters; both go on into the next CONTINUE record where
        // the record ends, with no option byte before them.
        void setRichText(int row, int column, const QString& text, quint16 runs, quint32 phoneticBytes = 0);
        // A number in Excel's compact RK form, given as its 32 bits; a run
        // of such cells side by side in a row goes into one MULRK record.
        void setRk(int row, int column, quint32 rk);
        // A formula cell as Excel keeps one: the formula, here made of
        // constants that give `result`, and the result of its last
        // calculation: a number, a text (one of no characters too) or a
        // bool.
        void setFormula(int row, int column, const QVariant& result);
        // A formula whose last result is an error (0x2A: #N/A, 0x07: #DIV/0!).
        void setFormulaError(int row, int column, quint8 error);
        // A cell holding an error itself, not as a formula's result.
        void setError(int row, int column, quint8 error);
        // A date as a number shown in a date format: Excel's built-in
        // "m/d/yy", or "dd/mm/yyyy", a format of the workbook's own.
        void setDate(int row, int column, const QDate& day, bool ownFormat = false);
        // A number shown in a number format of the workbook's own, given by
        // its format code ("[Magenta]0.00;[Red]-0.00").
        void setNumberInFormat(int row, int column, double value, const QString& formatCode);

        enum class Kind {
            Value, EmptyText, OwnRecordText, RichText, Rk, Formula, FormulaError, Error, Date, DateOwnFormat,
            NumberOwnFormat
        };
        struct Cell {
            Kind kind = Kind::Value;
            QVariant value;
            quint8 error = 0;
            quint16 runs = 0;
            quint32 phoneticBytes = 0;
            QString formatCode;
        };

    private:
        friend class XlsWorkbook;
        explicit Sheet(QString name) : name_(std::move(name)) {}
        void put(int row, int column, Cell cell);
        QString name_;
        // Row-major, so the cells come out in the order readers expect.
        std::map<std::pair<int, int>, Cell> cells_;
    };

    // Throws corvalis::Error for a name Excel refuses (empty, over 31
    // characters, one of []:*?/\ or a name already used).
    Sheet& addSheet(const QString& name);
    // Where a workbook stream below 4096 bytes goes: padded to that size
    // in the file's own sectors, or kept small in the mini stream, as
    // Excel keeps it.
    enum class SmallStream { Padded, InMiniStream };
    // Writes the whole file at once; a failure leaves any earlier file as it was.
    void save(const QString& path, SmallStream small = SmallStream::Padded) const;

private:
    std::deque<Sheet> sheets_;
};

} // namespace corvalis::seed
