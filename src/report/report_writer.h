#pragma once

#include "platform/errors.h"
#include "platform/money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace corvalis {

struct AppContext;
class TextFileWriter;

namespace report {

enum class Align { Left, Right };

// A value placed in a fixed-width column: left-aligned text is padded on the
// right, right-aligned numbers on the left. A value wider than its column is
// printed whole, never cut. Fields side by side go through a LineLayout,
// which keeps an over-wide value one blank apart from its neighbour.
QString field(const QString& value, int width, Align align = Align::Left);
// The same field added at the end of a line being built.
void appendField(QString& line, QStringView value, int width, Align align = Align::Left);
// A value without the blanks at either end, as a field shows it. Blanks
// only: a value keeps its tabs and other characters.
QStringView withoutBlanks(QStringView text);
QByteArrayView withoutBlanks(QByteArrayView utf8);
QString rule(int length, QChar c = QLatin1Char('-'));

// "<prefix>ddMMyyyyhhmm.txt": the name of a report kept per run.
QString timestampedName(const QString& prefix, const QDateTime& now);

// How a value is turned into the text of its column.
enum class Format {
    Text,  // the value's own text
    Date,  // dd/MM/yyyy, from a stored datetime, a date, or a dd/MM/yyyy text
    Count, // a whole number
};

// How a money column prints its amount.
enum class AmountForm {
    Fixed2, // "0.00"
    Dotted, // ".00": no digit before the point below one rupee
    Plain,  // as the server returns it: "1500", "1500.5"
    Whole,  // rounded to whole rupees, half away from zero: "0"
};

// The value of a money column. A money column takes nothing else: a number
// or a text is refused, so rupees and paise can never be confused. Nothing
// (a null column) gives a null value.
QVariant amount(Money value);
// A total, printed whole however wide.
QVariant amount(const MoneyTotal& value);
QVariant amount(const std::optional<MoneyTotal>& value);

// A value of a line handed over without a QVariant, for reports of hundreds
// of thousands of lines: nothing, a text as stored (UTF-8), a whole number
// or an amount. A line prints it as it prints the same value in a QVariant.
// A text is viewed, not copied: its bytes must outlive the line's making.
class Cell {
public:
    static Cell null() { return Cell(); }
    static Cell text(QByteArrayView utf8);
    static Cell whole(qint64 number);
    static Cell amount(const MoneyTotal& value);

    bool isNull() const { return kind_ == Kind::Null; }
    bool isText() const { return kind_ == Kind::Text; }
    bool isWhole() const { return kind_ == Kind::Whole; }
    bool isAmount() const { return kind_ == Kind::Amount; }
    QByteArrayView utf8() const { return utf8_; }
    qint64 number() const { return number_; }
    const MoneyTotal& money() const { return amount_; }
    QVariant toVariant() const;

private:
    enum class Kind { Null, Text, Whole, Amount };
    Kind kind_ = Kind::Null;
    QByteArrayView utf8_;
    qint64 number_ = 0;
    MoneyTotal amount_;
};

// A value that a fixed-width line refused: its field (the column's name, or
// "column n" counted from 1), the value as it would be printed, and the
// field's width. Callers add what the row was when they tell the user.
class ValueTooWide : public Error {
public:
    ValueTooWide(QString field, QString value, int width);
    const QString& field() const { return field_; }
    const QString& value() const { return value_; }
    int width() const { return width_; }

private:
    QString field_;
    QString value_;
    int width_;
};

// A value that a fixed-width line refused because it holds a character the
// bank's files cannot hold (a line break, a tab, one the code page lacks):
// written, it would end or shift the record.
class ValueNotFileText : public Error {
public:
    ValueNotFileText(const QString& field, const QString& value, const QString& fault);
};

// One column of a data line. Values are trimmed of blanks, formatted, cut
// where the report says so, and padded to the width; a value wider than its
// width is printed whole, one blank apart from the field it grows into,
// unless the line is strict (LineLayout::fixedWidth), which refuses it.
// A gap or a literal takes no value of the row; a row-number column takes
// the record's number from the writer.
class Column {
public:
    static Column left(int width, Format format = Format::Text);
    static Column right(int width, Format format = Format::Text);
    // An amount (a value made by report::amount), right-aligned unless asked.
    static Column money(int width, AmountForm form, Align align = Align::Right);
    // The running number of the record, from 1.
    static Column rowNumber(int width, Align align = Align::Right);
    // The value as it is, not padded: the last column of many lines.
    static Column unpadded(Format format = Format::Text);
    static Column blanks(int count);
    static Column literal(const QString& text);

    // Trimmed, then its first n characters (the value is then padded).
    Column cut(int n) const;
    // Its first n characters, then trimmed: "first 25 characters, then trimmed".
    Column cutBeforeTrim(int n) const;
    // What a null value prints; empty by default, so the column is all blanks.
    Column nullAs(const QString& text) const;
    // The field's name, as errors about its values name it.
    Column named(const QString& name) const;

    bool takesValue() const { return kind_ == Kind::Value; }
    bool isRowNumber() const { return kind_ == Kind::RowNumber; }
    bool isPadded() const { return width_ > 0 || kind_ == Kind::Fixed; }
    int width() const { return width_; }
    Align align() const { return align_; }
    const QString& name() const { return name_; }

    // The value's text before padding (the literal of a gap or a literal).
    // Throws corvalis::Error when a money column is given anything but an
    // amount.
    QString content(const QVariant& value) const;
    // The same for a cell: a plain text, number or amount is formatted
    // straight, anything else as its QVariant.
    QString content(const Cell& value) const;
    // The text of the column for one value, padded to its width.
    QString render(const QVariant& value) const;
    // A content already made, padded to the column's width.
    QString padded(const QString& content) const;
    // The same added at the end of a line being built.
    void appendPadded(QString& line, const QString& content) const;

private:
    enum class Kind { Value, RowNumber, Fixed };
    enum class CutOrder { None, TrimThenCut, CutThenTrim };
    QString formatted(const QVariant& value) const;

    Kind kind_ = Kind::Value;
    int width_ = 0;
    Align align_ = Align::Left;
    Format format_ = Format::Text;
    std::optional<AmountForm> amountForm_;
    CutOrder cutOrder_ = CutOrder::None;
    int cutTo_ = 0;
    QString nullText_;
    QString fixedText_;
    QString name_;
};

// The columns of one kind of data line, in order, with no separators.
class LineLayout {
public:
    LineLayout(std::initializer_list<Column> columns) : columns_(columns) {}
    explicit LineLayout(std::vector<Column> columns) : columns_(std::move(columns)) {}

    // A record of a file format: every column has its fixed width, the line
    // is exactly `length` characters, and a value wider than its field is
    // refused (ValueTooWide, naming the field and the value) instead of
    // printed whole, as is a value the file cannot hold (ValueNotFileText). Throws corvalis::Error when the widths do not add up to
    // `length` or a column has no width.
    static LineLayout fixedWidth(int length, std::vector<Column> columns);

    // One value for every column that takes one, in order; `rowNumber` fills
    // the row-number columns. Throws corvalis::Error when the count differs
    // (a fault of the report's code) and, on a fixed-width line,
    // ValueTooWide or ValueNotFileText when a value does not fit.
    QString line(const QVariantList& values, qint64 rowNumber = 0) const;
    // The same line, its values given as cells.
    QString lineOf(std::initializer_list<Cell> values, qint64 rowNumber = 0) const;
    int valueCount() const;
    // The length of a line whose values all fit their columns.
    int width() const;
    bool isFixedWidth() const { return fixedWidth_; }
    // Where the named column starts, counted from 1; 0 when there is none.
    int positionOf(const QString& name) const;

private:
    template <class Value, class Values>
    QString build(const Values& values, qint64 rowNumber) const;

    std::vector<Column> columns_;
    bool fixedWidth_ = false;
};

// A record printed on several lines (a payment and its reference number
// under it): the row's values are dealt to the lines in order, each line
// taking as many as it has columns for.
class RecordLayout {
public:
    RecordLayout(LineLayout line) : lines_{std::move(line)} {}
    RecordLayout(std::initializer_list<LineLayout> lines) : lines_(lines) {}

    QStringList lines(const QVariantList& values, qint64 rowNumber = 0) const;
    int valueCount() const;

private:
    std::vector<LineLayout> lines_;
};

// The count and sum of amounts a report or a group prints under its rows.
struct Tally {
    qint64 count = 0;
    MoneyTotal total;
    void add(Money amount)
    {
        ++count;
        total += amount;
    }
    // A null amount counts its row and adds nothing.
    void add(std::optional<Money> amount) { add(amount.value_or(Money())); }
};

// A rule, the lines, the rule again: how totals stand.
QStringList betweenRules(const QString& ruleLine, const QStringList& lines);

// One report file of the program folder, written by the shared convention:
// the header block goes out before the first data row only, so a report
// without rows is an empty file; totals stand after the rows, only when a
// row was written. Lines are streamed to a temporary file; nothing replaces
// the named file until commit(), and a report dropped without commit()
// leaves an earlier file of that name as it was.
class ReportFile {
public:
    ReportFile(const QString& programFolder, const QString& fileName);
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    void setHeader(const QStringList& lines) { header_ = lines; }
    // Writes the header block again before every n-th further data row
    // (0, the default: the header is written once).
    void repeatHeaderEvery(int rows) { repeatEvery_ = rows; }

    // Writes the header first when this is the first row, the pending
    // group header when this is the group's first row, and the key's heading
    // when the key changed.
    void addRow(const QString& line);
    // One record of several lines: counts as one row.
    void addRecord(const QStringList& lines);
    // The values through the layout, as record number nextRowNumber().
    void addRecord(const RecordLayout& layout, const QVariantList& values);
    qint64 nextRowNumber() const { return rows_ + 1; }

    // Rows ordered by a key (a SOL ID, an office): before the first row of a
    // key that differs from the key of the row written last, `heading(key)`
    // is written. The first key of the report gets the heading only when
    // asked; usually the report header stands for it.
    enum class FirstKey { NoHeading, Heading };
    void headingOnKeyChange(std::function<QStringList(const QString& key)> heading,
                            FirstKey first = FirstKey::NoHeading);
    // The key of the rows that follow.
    void setKey(const QString& key) { key_ = key; }
    // Lines after the rows (totals between rules); written only when at least
    // one row was.
    void addTotals(const QStringList& lines);
    qint64 rowCount() const { return rows_; }
    bool hasRows() const { return rows_ > 0; }

    // A block of rows with a heading of its own (an FTO, an office, a
    // section): the heading goes out before the group's first row, after the
    // report header when that row is the report's first. A group without
    // rows writes nothing.
    void startGroup(const QStringList& heading);
    qint64 groupRowCount() const { return groupRows_; }
    // Closes the group: its closing lines (its count and total between
    // rules, a separator) are written only when it had a row.
    void endGroup(const QStringList& closing = {});

    // Writes the file whole and syncs it without giving it its name: an
    // earlier file of that name stays until commit(), and stays for good
    // when the report is dropped uncommitted.
    void finish();
    // Writes the file and returns its full path.
    QString commit();
    const QString& path() const { return path_; }

private:
    void writeLines(const QStringList& lines);

    void writeRecord(const QStringList& lines);

    QString path_;
    QStringList header_;
    std::function<QStringList(const QString&)> keyHeading_;
    FirstKey firstKey_ = FirstKey::NoHeading;
    QString key_;
    std::optional<QString> writtenKey_;
    QStringList groupHeading_;
    std::unique_ptr<TextFileWriter> writer_;
    qint64 rows_ = 0;
    qint64 groupRows_ = 0;
    int repeatEvery_ = 0;
};

// The header shapes the reports share.
namespace headers {
// An empty line, the title, a rule, the heading lines, the rule again.
QStringList oneBlankLine(const QString& title, const QString& ruleLine, const QStringList& headings);
// Three empty lines, the title, a rule, the heading lines, a rule.
QStringList threeBlankLines(const QString& title, const QString& firstRule, const QStringList& headings,
                            const QString& lastRule);
// " Office Name : " office values joined by " - ", an empty line, the title,
// a rule, the heading lines, a rule.
QStringList officeLine(const QString& office1, const QString& office2, const QString& title, const QString& ruleLine,
                       const QStringList& headings);
} // namespace headers

// Hands a written report to the viewer: ReportFilePath is set and the viewer
// shown modally; returns when it closes.
void showReport(AppContext& context, const QString& path);

} // namespace report
} // namespace corvalis
