#pragma once

#include "platform/money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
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
// printed whole, never cut.
QString field(const QString& value, int width, Align align = Align::Left);
QString rule(int length, QChar c = QLatin1Char('-'));

// "<prefix>ddMMyyyyhhmm.txt": the name of a report kept per run.
QString timestampedName(const QString& prefix, const QDateTime& now);

// How a value is turned into the text of its column.
enum class Format {
    Text,   // the value's own text
    Date,   // dd/MM/yyyy, from a stored datetime, a date, or a dd/MM/yyyy text
    Fixed2, // an amount as "0.00"
    Dotted, // an amount as ".00": no digit before the point below one rupee
    Plain,  // an amount as the server returns it: "1500", "1500.5"
    Whole,  // an amount rounded to whole rupees, half away from zero: "0"
    Count,  // a whole number
};

// An amount read from a result column: stored money is INTEGER paise, so any
// number is paise; a text (a value read from a file) is read as rupees. Nothing for a null or for a
// value that is not an amount.
std::optional<Money> amountOf(const QVariant& value);

// One column of a data line. Values are trimmed of blanks, formatted, cut
// where the report says so, and padded to the width; a value wider than its
// width is printed whole. A gap or a literal takes no value of the row.
class Column {
public:
    static Column left(int width, Format format = Format::Text);
    static Column right(int width, Format format = Format::Text);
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

    bool takesValue() const { return !fixed_; }
    int width() const { return width_; }
    // The text of the column for one value (ignored by gaps and literals).
    QString render(const QVariant& value) const;

private:
    enum class CutOrder { None, TrimThenCut, CutThenTrim };
    int width_ = 0;
    Align align_ = Align::Left;
    Format format_ = Format::Text;
    CutOrder cutOrder_ = CutOrder::None;
    int cutTo_ = 0;
    QString nullText_;
    bool fixed_ = false;
    QString fixedText_;
};

// The columns of one kind of data line, in order, with no separators.
class LineLayout {
public:
    LineLayout(std::initializer_list<Column> columns) : columns_(columns) {}
    explicit LineLayout(std::vector<Column> columns) : columns_(std::move(columns)) {}

    // One value for every column that takes one, in order. Throws
    // corvalis::Error when the count differs: a fault of the report's code.
    QString line(const QVariantList& values) const;
    int valueCount() const;
    // The length of a line whose values all fit their columns.
    int width() const;

private:
    std::vector<Column> columns_;
};

// The count and sum of amounts a report or a group prints under its rows.
struct Tally {
    qint64 count = 0;
    Money total;
    void add(Money amount)
    {
        ++count;
        total += amount;
    }
    void add(const QVariant& amount) { add(amountOf(amount).value_or(Money())); }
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

    // Writes the header first when this is the first row, and the pending
    // group header when this is the group's first row.
    void addRow(const QString& line);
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

    // Writes the file and returns its full path.
    QString commit();
    const QString& path() const { return path_; }

private:
    void writeLines(const QStringList& lines);

    QString path_;
    QStringList header_;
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
