/*
 * Builds fixed-width text reports. A Column says how one value becomes text: its format, a cut,
 * its null text and its padding. A LineLayout strings columns into a line and checks the number of
 * values it is given. A ReportFile writes lines to a file in the program folder, repeating the
 * page header and group headings as rows arrive. A caller uses startGroup, addRow, endGroup and
 * addTotals, then commit returns the path, which showReport stores in the context and hands to the
 * windows. Money values are taken as paise.
 */
#include "ui/report_writer.h"

#include "db/app_context.h"
#include "platform/errors.h"
#include "platform/text_file.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <cmath>
#include <cstdlib>

namespace corvalis::report {

QString field(const QString& value, int width, Align align)
{
    // A value at or over the width is returned whole and never cut, so it makes the line longer;
    // shortening is left to a Column's cut options.
    if (value.size() >= width)
        return value;
    return align == Align::Left ? value.leftJustified(width) : value.rightJustified(width);
}

QString rule(int length, QChar c) { return QString(length, c); }

QString timestampedName(const QString& prefix, const QDateTime& now)
{
    // Day, month, four-digit year, 24-hour hour and minute are run together with no separators,
    // then ".txt" is appended.
    return prefix + now.toString(QStringLiteral("ddMMyyyyhhmm")) + QStringLiteral(".txt");
}

namespace {

// Blanks only: a value keeps its tabs and other characters.
QString trimBlanks(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

bool isWholeNumber(const QVariant& value)
{
    // Only integer storage types count: a double holding a whole value, or digits held as text,
    // does not count as a whole number here.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// The date part of a stored datetime ("yyyy-MM-dd HH:mm:ss"), a date alone,
// or a text already shown day first (TransDate).
std::optional<QDate> dateOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    // The time part, with its optional seconds and fraction, is matched only to be dropped.
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}|\d{2}/\d{2}/\d{4})(?:[ T]\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?)?$)"));
    const auto m = form.match(trimBlanks(value.toString()));
    if (!m.hasMatch())
        return std::nullopt;
    const QString day = m.captured(1);
    // Unlike the list sort's date reader, the slash form here needs a two-digit day and month.
    const QDate date = day.contains(QLatin1Char('-')) ? QDate::fromString(day, QStringLiteral("yyyy-MM-dd"))
                                                      : QDate::fromString(day, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString wholeRupees(Money amount)
{
    const std::int64_t paise = amount.paise();
    // The absolute value is rounded half up: 250 paise gives 3, 249 gives 2 and -250 gives -3. A
    // negative amount that rounds to 0 prints "0", not "-0".
    const std::int64_t rupees = (std::llabs(paise) + 50) / 100;
    return QString::number(paise < 0 && rupees != 0 ? -rupees : rupees);
}

// The value in its column's format; a value the format cannot read is printed
// as its own text rather than refused.
QString formatted(const QVariant& value, Format format)
{
    // Only spaces are trimmed, so a value's tabs survive into Text output.
    const QString text = trimBlanks(value.toString());
    switch (format) {
    case Format::Text:
        return text;
    case Format::Date: {
        const auto date = dateOf(value);
        return date ? date->toString(QStringLiteral("dd/MM/yyyy")) : text;
    }
    case Format::Fixed2:
    case Format::Dotted:
    case Format::Plain:
    case Format::Whole: {
        const auto amount = amountOf(value);
        if (!amount)
            return text;
        switch (format) {
        case Format::Fixed2:
            return amount->fixed2();
        case Format::Dotted:
            return amount->dotted();
        case Format::Plain:
            return amount->plain();
        default:
            // Only Format::Whole can reach this branch, because the outer case limits this switch
            // to the four money formats.
            return wholeRupees(*amount);
        }
    }
    case Format::Count:
        // Integer-typed values print as plain integers; anything else, a double included, keeps
        // its own text.
        if (isWholeNumber(value))
            return QString::number(value.toLongLong());
        return text;
    }
    return text;
}

} // namespace

std::optional<Money> amountOf(const QVariant& value)
{
    // A null or invalid value has no amount; Column::render prints its null text instead.
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    if (isWholeNumber(value))
        return Money::fromPaise(value.toLongLong());
    // Every number of a money column is in paise, also one an expression
    // turned into a real.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return Money::fromPaise(std::llround(value.toDouble()));
    // Any other type, text included, goes through Money::parse, and its result decides whether
    // formatted falls back to the raw text.
    return Money::parse(value.toString());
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
    // right reuses left's defaults and changes only the alignment.
    Column c = left(width, format);
    c.align_ = Align::Right;
    return c;
}

// With width 0, field never pads, so the value prints at its own length.
Column Column::unpadded(Format format) { return left(0, format); }

Column Column::blanks(int count) { return literal(QString(count, QLatin1Char(' '))); }

Column Column::literal(const QString& text)
{
    Column c;
    c.fixed_ = true;
    c.fixedText_ = text;
    // A literal's width is its text length, so LineLayout::width counts it like any other column.
    c.width_ = int(text.size());
    return c;
}

Column Column::cut(int n) const
{
    Column c = *this;
    // The value is formatted first, and so already trimmed of spaces, and then cut to its first n
    // characters.
    c.cutOrder_ = CutOrder::TrimThenCut;
    c.cutTo_ = n;
    return c;
}

Column Column::cutBeforeTrim(int n) const
{
    Column c = *this;
    // The raw text, or the formatted text for formats other than Text, is cut to n characters and
    // then trimmed: with n 4, "  AB CD" becomes "  AB" and then "AB".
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

QString Column::render(const QVariant& value) const
{
    if (fixed_)
        return fixedText_;
    QString text;
    // The null text is neither formatted nor cut; it is only padded.
    if (value.isNull() || !value.isValid())
        text = nullText_;
    else if (cutOrder_ == CutOrder::CutThenTrim)
        // The text as it came is cut first, so leading blanks count in the n.
        text = trimBlanks((format_ == Format::Text ? value.toString() : formatted(value, format_)).left(cutTo_));
    else if (cutOrder_ == CutOrder::TrimThenCut)
        text = formatted(value, format_).left(cutTo_);
    else
        text = formatted(value, format_);
    // Padding comes last, so text cut shorter than the width is padded back out to the width.
    return field(text, width_, align_);
}

QString LineLayout::line(const QVariantList& values) const
{
    // The count is checked before any column is rendered, so values.at never reads past the list.
    if (values.size() != valueCount())
        throw Error(QStringLiteral("A report line takes %1 values, not %2.").arg(valueCount()).arg(values.size()));
    QString out;
    out.reserve(width());
    qsizetype next = 0;
    for (const Column& column : columns_)
        out += column.takesValue() ? column.render(values.at(next++)) : column.render({});
    return out;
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

QStringList betweenRules(const QString& ruleLine, const QStringList& lines)
{
    QStringList out{ruleLine};
    out.append(lines);
    out.append(ruleLine);
    return out;
}

// writer_ is built from path_, so path_ must be declared before writer_ in the class, because
// declaration order decides which member is initialised first.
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

void ReportFile::addRow(const QString& line)
{
    // The header is written before row 1 and then every repeatEvery_ rows: with 50, before rows 1,
    // 51 and 101. With 0 or less, it is written only once.
    if (rows_ == 0 || (repeatEvery_ > 0 && rows_ % repeatEvery_ == 0))
        writeLines(header_);
    // A group's heading is held back until its first row, so a group without rows writes nothing.
    if (groupRows_ == 0)
        writeLines(groupHeading_);
    writer_->writeLine(line);
    ++rows_;
    ++groupRows_;
}

void ReportFile::addTotals(const QStringList& lines)
{
    // A report without rows gets no totals.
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
    if (groupRows_ > 0)
        writeLines(closing);
    // With the heading cleared, rows added outside any group write no heading lines.
    groupHeading_.clear();
    groupRows_ = 0;
}

QString ReportFile::commit()
{
    writer_->commit();
    return path_;
}

namespace headers {

QStringList oneBlankLine(const QString& title, const QString& ruleLine, const QStringList& headings)
{
    // One leading blank line, then the title, a rule, the headings and a closing rule.
    QStringList lines{QString(), title, ruleLine};
    lines.append(headings);
    lines.append(ruleLine);
    return lines;
}

QStringList threeBlankLines(const QString& title, const QString& firstRule, const QStringList& headings,
                            const QString& lastRule)
{
    // The same as oneBlankLine, but with three leading blank lines and separate top and bottom
    // rules.
    QStringList lines{QString(), QString(), QString(), title, firstRule};
    lines.append(headings);
    lines.append(lastRule);
    return lines;
}

QStringList officeLine(const QString& office1, const QString& office2, const QString& title, const QString& ruleLine,
                       const QStringList& headings)
{
    // The office line takes the place of the leading blank line; a blank line follows it, then the
    // title, a rule, the headings and a rule.
    QStringList lines{QStringLiteral(" Office Name : ") + office1 + QStringLiteral(" - ") + office2, QString(), title,
                      ruleLine};
    lines.append(headings);
    lines.append(ruleLine);
    return lines;
}

} // namespace headers

void showReport(AppContext& context, const QString& path)
{
    // The path is stored in the context before the report is shown.
    context.reportFilePath = path;
    context.windows.showReport(path);
}

} // namespace corvalis::report
