/*
 * Turns values into fixed-layout report lines and writes them to a text file. A Column makes one
 * value into text (format, cut, null text, money form) and pads it to its width. A LineLayout runs
 * its columns over a list of QVariant or Cell values to build one line, and a RecordLayout splits
 * one list of values across several LineLayouts, all with the same row number. ReportFile writes
 * records through a TextFileWriter: the page header comes before the first record and again every
 * repeatEvery_ records, a key heading when the key changes, and a group heading before a group's
 * first record. commit returns the path that showReport hands to the window.
 */
#include "report/report_writer.h"

#include "context/app_context.h"
#include "platform/errors.h"
#include "platform/sql_values.h"
#include "platform/text_file.h"
#include "platform/windows1252.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace corvalis::report {

QString field(const QString& value, int width, Align align)
{
    // A value at or past the width is returned whole and never cut; the layout decides what to do
    // with it.
    if (value.size() >= width)
        return value;
    QString out;
    out.reserve(width);
    appendField(out, value, width, align);
    return out;
}

void appendField(QString& line, QStringView value, int width, Align align)
{
    // For width 6, a right-aligned "42" gets four blanks before it ("    42"), and a left-aligned
    // "42" gets them after it.
    const qsizetype blanks = std::max<qsizetype>(0, width - value.size());
    if (align == Align::Right)
        line.resize(line.size() + blanks, QLatin1Char(' '));
    line.append(value);
    if (align == Align::Left)
        line.resize(line.size() + blanks, QLatin1Char(' '));
}

QString rule(int length, QChar c) { return QString(length, c); }

QString timestampedName(const QString& prefix, const QDateTime& now)
{
    // Twelve digits follow the prefix: day, month, four-digit year, hour and minute. `hh` with no
    // AM/PM gives 0-23.
    return prefix + now.toString(QStringLiteral("ddMMyyyyhhmm")) + QStringLiteral(".txt");
}

namespace {

// Where a text's blanks end at its start and begin at its end.
template <class Text>
std::pair<qsizetype, qsizetype> blanksAround(const Text& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    // Only the ' ' character counts as a blank, not tabs. A text of all blanks gives from == to,
    // so the slice is empty.
    while (from < to && text.at(from) == ' ')
        ++from;
    while (to > from && text.at(to - 1) == ' ')
        --to;
    return {from, to};
}

} // namespace

QStringView withoutBlanks(QStringView text)
{
    const auto [from, to] = blanksAround(text);
    return text.sliced(from, to - from);
}

QByteArrayView withoutBlanks(QByteArrayView utf8)
{
    const auto [from, to] = blanksAround(utf8);
    return utf8.sliced(from, to - from);
}

namespace {

QString trimBlanks(const QString& text) { return withoutBlanks(QStringView(text)).toString(); }

// A stored text trimmed: most are ASCII, which need no decoding of UTF-8.
QString trimmedText(QByteArrayView utf8)
{
    const QByteArrayView text = withoutBlanks(utf8);
    // Bytes below 0x80 are the same in Latin-1 and UTF-8, so ASCII text is widened directly
    // without decoding.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; });
    return ascii ? QString(QLatin1StringView(text.data(), text.size())) : QString::fromUtf8(text);
}

// The date part of a stored datetime ("yyyy-MM-dd HH:mm:ss"), a date alone,
// or a text already shown day first (TransDate).
std::optional<QDate> dateOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    // Accepts yyyy-MM-dd or dd/MM/yyyy, optionally followed by a space or T and HH:mm, with
    // optional seconds and an optional fraction; only the date part is captured.
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}|\d{2}/\d{2}/\d{4})(?:[ T]\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?)?$)"));
    const auto m = form.match(trimBlanks(value.toString()));
    if (!m.hasMatch())
        return std::nullopt;
    const QString day = m.captured(1);
    const QDate date = day.contains(QLatin1Char('-')) ? QDate::fromString(day, QStringLiteral("yyyy-MM-dd"))
                                                      : sqlvalue::parseDisplayDate(day);
    // A form that matches but names no real day, such as day 31 of a 30-day month, is treated as
    // no date.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString amountText(const MoneyTotal& amount, AmountForm form)
{
    switch (form) {
    case AmountForm::Fixed2:
        return amount.fixed2();
    case AmountForm::Dotted:
        return amount.dotted();
    case AmountForm::Plain:
        return amount.plain();
    case AmountForm::Whole:
        return amount.wholeRupees();
    }
    // Reached only for a value outside the enum; the two-decimal form is used.
    return amount.fixed2();
}

bool holdsAmount(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<Money>() || value.metaType() == QMetaType::fromType<MoneyTotal>();
}

MoneyTotal amountOf(const QVariant& value)
{
    // A single Money is widened to a MoneyTotal, so both kinds print through the same forms.
    return value.metaType() == QMetaType::fromType<Money>() ? MoneyTotal(value.value<Money>())
                                                           : value.value<MoneyTotal>();
}

// A field is named by its own name, else by its place in the line.
QString fieldName(const Column& column, int index)
{
    // For example, an unnamed field at index 2 is called "column 3".
    return column.name().isEmpty() ? QStringLiteral("column %1").arg(index + 1) : column.name();
}

} // namespace

// The message shows control characters in a visible form, while the value itself is stored
// unchanged.
ValueTooWide::ValueTooWide(QString field, QString value, int width)
    : Error(QStringLiteral("The value \"%1\" is wider than the %2 characters of field %3.")
                .arg(cp1252::visibleControls(value))
                .arg(width)
                .arg(field)),
      field_(std::move(field)), value_(std::move(value)), width_(width)
{
}

ValueNotFileText::ValueNotFileText(const QString& field, const QString& value, const QString& fault)
    : Error(QStringLiteral("The value \"%1\" of field %2 holds %3, which the file cannot hold.")
                .arg(cp1252::visibleControls(value), field, fault))
{
}

QVariant amount(Money value) { return QVariant::fromValue(value); }

QVariant amount(const MoneyTotal& value) { return QVariant::fromValue(value); }

// An empty optional becomes a null QVariant, which a column prints as its null text.
QVariant amount(const std::optional<MoneyTotal>& value) { return value ? amount(*value) : QVariant(); }

Cell Cell::text(QByteArrayView utf8)
{
    Cell c;
    c.kind_ = Kind::Text;
    c.utf8_ = utf8;
    return c;
}

Cell Cell::whole(qint64 number)
{
    Cell c;
    c.kind_ = Kind::Whole;
    c.number_ = number;
    return c;
}

Cell Cell::amount(const MoneyTotal& value)
{
    Cell c;
    c.kind_ = Kind::Amount;
    c.amount_ = value;
    return c;
}

QVariant Cell::toVariant() const
{
    switch (kind_) {
    case Kind::Null:
        return QVariant();
    case Kind::Text:
        // The text is decoded but not trimmed here; Column::content trims it.
        return QString::fromUtf8(utf8_);
    case Kind::Whole:
        return QVariant(number_);
    case Kind::Amount:
        return report::amount(money());
    }
    return QVariant();
}

Column Column::left(int width, Format format)
{
    Column c;
    c.width_ = width;
    c.align_ = Align::Left;
    c.format_ = format;
    return c;
}

Column Column::right(int width, Format format)
{
    Column c = left(width, format);
    c.align_ = Align::Right;
    return c;
}

Column Column::money(int width, AmountForm form, Align align)
{
    // The format stays Text, but the amount form makes formatted take the money path and refuse
    // anything that is not an amount.
    Column c = left(width);
    c.align_ = align;
    c.amountForm_ = form;
    return c;
}

Column Column::rowNumber(int width, Align align)
{
    // The Count format lets the number that build supplies print as a whole number.
    Column c = left(width, Format::Count);
    c.align_ = align;
    c.kind_ = Kind::RowNumber;
    return c;
}

Column Column::unpadded(Format format) { return left(0, format); }

// The blanks are literal text, so they take no value and their count is their width.
Column Column::blanks(int count) { return literal(QString(count, QLatin1Char(' '))); }

Column Column::literal(const QString& text)
{
    Column c;
    c.kind_ = Kind::Fixed;
    c.fixedText_ = text;
    // A literal's width is its length, so LineLayout::width and positionOf count it.
    c.width_ = int(text.size());
    return c;
}

Column Column::cut(int n) const
{
    Column c = *this;
    c.cutOrder_ = CutOrder::TrimThenCut;
    c.cutTo_ = n;
    return c;
}

Column Column::cutBeforeTrim(int n) const
{
    Column c = *this;
    c.cutOrder_ = CutOrder::CutThenTrim;
    c.cutTo_ = n;
    return c;
}

Column Column::nullAs(const QString& text) const
{
    Column c = *this;
    c.nullText_ = text;
    return c;
}

Column Column::named(const QString& name) const
{
    Column c = *this;
    c.name_ = name;
    return c;
}

// The value in its column's format; a value the format cannot read is printed
// as its own text rather than refused, except in a money column.
QString Column::formatted(const QVariant& value) const
{
    // A money column throws on a non-amount value instead of printing its text.
    if (amountForm_) {
        if (!holdsAmount(value))
            throw Error(QStringLiteral("The money column %1 was given \"%2\", not an amount.")
                            .arg(name_.isEmpty() ? QStringLiteral("of a report line") : name_, value.toString()));
        return amountText(amountOf(value), *amountForm_);
    }
    // Every format works on text with the blanks at both ends removed.
    const QString text = trimBlanks(value.toString());
    switch (format_) {
    case Format::Text:
        return text;
    case Format::Date: {
        const auto date = dateOf(value);
        // A value that is not recognised as a date is printed as its trimmed text.
        return date ? sqlvalue::displayDate(*date) : text;
    }
    case Format::Count:
        // Only a value that sqlvalue::isWholeNumber accepts is printed from toLongLong; anything
        // else is printed as its trimmed text.
        if (sqlvalue::isWholeNumber(value))
            return QString::number(value.toLongLong());
        return text;
    }
    return text;
}

QString Column::content(const QVariant& value) const
{
    if (kind_ == Kind::Fixed)
        return fixedText_;
    // The null text is not formatted or cut.
    if (value.isNull() || !value.isValid())
        return nullText_;
    if (cutOrder_ == CutOrder::CutThenTrim)
        // The text as it came is cut first, so leading blanks count in the n.
        return trimBlanks((format_ == Format::Text && !amountForm_ ? value.toString() : formatted(value)).left(cutTo_));
    if (cutOrder_ == CutOrder::TrimThenCut)
        return formatted(value).left(cutTo_);
    return formatted(value);
}

QString Column::content(const Cell& value) const
{
    // Plain value columns with no cut read the Cell directly for the common cases and skip
    // building a QVariant; every other case goes through toVariant.
    if (kind_ == Kind::Value && cutOrder_ == CutOrder::None) {
        if (value.isText() && format_ == Format::Text && !amountForm_)
            return trimmedText(value.utf8());
        if (value.isWhole() && format_ == Format::Count && !amountForm_)
            return QString::number(value.number());
        if (value.isAmount() && amountForm_)
            return amountText(value.money(), *amountForm_);
    }
    return content(value.toVariant());
}

QString Column::render(const QVariant& value) const { return padded(content(value)); }

QString Column::padded(const QString& content) const { return field(content, width_, align_); }

void Column::appendPadded(QString& line, const QString& content) const { appendField(line, content, width_, align_); }

LineLayout LineLayout::fixedWidth(int length, std::vector<Column> columns)
{
    LineLayout layout(std::move(columns));
    layout.fixedWidth_ = true;
    // Every field of a fixed-width line must be padded, and the widths must add up to exactly
    // `length`. For example, widths 10, 5 and 20 with length 40 throw "add up to 35 characters,
    // not 40".
    for (std::size_t i = 0; i < layout.columns_.size(); ++i)
        if (!layout.columns_[i].isPadded())
            throw Error(QStringLiteral("Field %1 of a fixed-width line has no width.")
                            .arg(fieldName(layout.columns_[i], int(i))));
    if (layout.width() != length)
        throw Error(QStringLiteral("The fields of a fixed-width line add up to %1 characters, not %2.")
                        .arg(layout.width())
                        .arg(length));
    return layout;
}

namespace {
// The pointer type only selects the overload, so build can make a row-number value of either type;
// the pointer is never dereferenced.
QVariant rowNumberAs(const QVariant*, qint64 number) { return QVariant(number); }
Cell rowNumberAs(const Cell*, qint64 number) { return Cell::whole(number); }
} // namespace

template <class Value, class Values>
QString LineLayout::build(const Values& values, qint64 rowNumber) const
{
    // Only columns whose takesValue is true consume a value; literal and row-number columns take
    // none.
    if (qsizetype(values.size()) != valueCount())
        throw Error(QStringLiteral("A report line takes %1 values, not %2.").arg(valueCount()).arg(values.size()));
    QString out;
    out.reserve(width());
    auto next = values.begin();
    // A value wider than its field is printed whole, and one blank keeps it
    // from the text it grows towards: a left-aligned value from the next
    // field's, a right-aligned one from the previous field's. A field that
    // begins or ends with a blank already keeps them apart.
    bool apartFromNext = false;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Column& column = columns_[i];
        const Value value = column.takesValue() ? *next++
                            : column.isRowNumber() ? rowNumberAs(static_cast<const Value*>(nullptr), rowNumber)
                                                   : Value();
        const QString text = column.content(value);
        const bool overWide = column.isPadded() && text.size() > column.width();
        // In a fixed-width line, an over-wide value or text with a fileTextFault throws, so the
        // fields after it never shift.
        if (fixedWidth_ && overWide)
            throw ValueTooWide(fieldName(column, int(i)), text, column.width());
        if (fixedWidth_)
            if (const QString fault = cp1252::fileTextFault(text); !fault.isEmpty())
                throw ValueNotFileText(fieldName(column, int(i)), text, fault);
        const qsizetype start = out.size();
        if (column.isPadded())
            column.appendPadded(out, text);
        else
            out += text;
        // A blank is inserted only when this field wrote something and neither side of the join is
        // already a blank. For example, a left column of width 3 given "ABCD" followed by "XY"
        // gives "ABCD XY". Because of the inserted blanks, a line can be longer than width().
        if (out.size() > start && (apartFromNext || (overWide && column.align() == Align::Right))) {
            if (start > 0 && out.at(start - 1) != QLatin1Char(' ') && out.at(start) != QLatin1Char(' '))
                out.insert(start, QLatin1Char(' '));
            apartFromNext = false;
        }
        // The left-aligned overflow is kept apart from the next field, so the flag carries over to
        // that field.
        if (overWide && column.align() == Align::Left)
            apartFromNext = true;
    }
    return out;
}

QString LineLayout::line(const QVariantList& values, qint64 rowNumber) const
{
    return build<QVariant>(values, rowNumber);
}

QString LineLayout::lineOf(std::initializer_list<Cell> values, qint64 rowNumber) const
{
    return build<Cell>(values, rowNumber);
}

int LineLayout::valueCount() const
{
    int n = 0;
    for (const Column& column : columns_)
        n += column.takesValue() ? 1 : 0;
    return n;
}

int LineLayout::width() const
{
    int n = 0;
    for (const Column& column : columns_)
        n += column.width();
    return n;
}

int LineLayout::positionOf(const QString& name) const
{
    // Positions are 1-based and found by adding up the declared widths, so with widths 10 and 5
    // the second column is at 11. The result is 0 when no column has the name.
    int position = 1;
    for (const Column& column : columns_) {
        if (column.name() == name)
            return position;
        position += column.width();
    }
    return 0;
}

QStringList RecordLayout::lines(const QVariantList& values, qint64 rowNumber) const
{
    if (values.size() != valueCount())
        throw Error(QStringLiteral("A report record takes %1 values, not %2.").arg(valueCount()).arg(values.size()));
    QStringList out;
    qsizetype next = 0;
    // The values are handed out in order, each line taking as many as its valueCount.
    for (const LineLayout& line : lines_) {
        out.append(line.line(values.mid(next, line.valueCount()), rowNumber));
        next += line.valueCount();
    }
    return out;
}

int RecordLayout::valueCount() const
{
    int n = 0;
    for (const LineLayout& line : lines_)
        n += line.valueCount();
    return n;
}

QStringList betweenRules(const QString& ruleLine, const QStringList& lines)
{
    QStringList out{ruleLine};
    out.append(lines);
    out.append(ruleLine);
    return out;
}

ReportFile::ReportFile(const QString& programFolder, const QString& fileName)
    : path_(QDir(programFolder).filePath(fileName)), writer_(std::make_unique<TextFileWriter>(path_))
{
}

ReportFile::~ReportFile() = default;

void ReportFile::writeLines(const QStringList& lines)
{
    for (const QString& line : lines)
        writer_->writeLine(line);
}

void ReportFile::writeRecord(const QStringList& lines)
{
    // A repeatEvery_ of 0 writes the header only once. With 50, it is written before records 1,
    // 51, 101 and so on.
    if (rows_ == 0 || (repeatEvery_ > 0 && rows_ % repeatEvery_ == 0))
        writeLines(header_);
    if (keyHeading_ && writtenKey_ != key_) {
        // Before any key has been written, the heading is written only when firstKey_ is
        // FirstKey::Heading; after that, it is written at each change of key.
        if (writtenKey_ || firstKey_ == FirstKey::Heading)
            writeLines(keyHeading_(key_));
        writtenKey_ = key_;
    }
    // groupRows_ is reset by startGroup, so the heading comes only before a group's first record;
    // an empty heading list writes nothing.
    if (groupRows_ == 0)
        writeLines(groupHeading_);
    writeLines(lines);
    ++rows_;
    ++groupRows_;
}

void ReportFile::addRow(const QString& line) { writeRecord({line}); }

void ReportFile::addRecord(const QStringList& lines) { writeRecord(lines); }

void ReportFile::addRecord(const RecordLayout& layout, const QVariantList& values)
{
    writeRecord(layout.lines(values, nextRowNumber()));
}

void ReportFile::headingOnKeyChange(std::function<QStringList(const QString&)> heading, FirstKey first)
{
    keyHeading_ = std::move(heading);
    firstKey_ = first;
}

void ReportFile::addTotals(const QStringList& lines)
{
    // A report with no records gets no totals.
    if (rows_ == 0)
        return;
    writeLines(lines);
}

void ReportFile::startGroup(const QStringList& heading)
{
    groupHeading_ = heading;
    groupRows_ = 0;
}

void ReportFile::endGroup(const QStringList& closing)
{
    // The closing lines are written only if the group had records. The heading is cleared, so
    // records after the group get no group heading.
    if (groupRows_ > 0)
        writeLines(closing);
    groupHeading_.clear();
    groupRows_ = 0;
}

void ReportFile::finish() { writer_->finish(); }

QString ReportFile::commit()
{
    // The path is returned so it can be passed on to showReport.
    writer_->commit();
    return path_;
}

namespace headers {

QStringList oneBlankLine(const QString& title, const QString& ruleLine, const QStringList& headings)
{
    // The page header is a blank line, the title, a rule, the heading lines and a closing rule.
    QStringList lines{QString(), title, ruleLine};
    lines.append(headings);
    lines.append(ruleLine);
    return lines;
}

QStringList threeBlankLines(const QString& title, const QString& firstRule, const QStringList& headings,
                            const QString& lastRule)
{
    QStringList lines{QString(), QString(), QString(), title, firstRule};
    lines.append(headings);
    lines.append(lastRule);
    return lines;
}

QStringList officeLine(const QString& office1, const QString& office2, const QString& title, const QString& ruleLine,
                       const QStringList& headings)
{
    QStringList lines{QStringLiteral(" Office Name : ") + office1 + QStringLiteral(" - ") + office2, QString(), title,
                      ruleLine};
    lines.append(headings);
    lines.append(ruleLine);
    return lines;
}

} // namespace headers

void showReport(AppContext& context, const QString& path)
{
    // The path is kept in the context before the report window is asked to show it.
    context.reportFilePath = path;
    context.windows.showReport(path);
}

} // namespace corvalis::report
