#include "ui/report_writer.h"

#include "db/app_context.h"
#include "platform/text_file.h"

#include <QDir>

namespace corvalis::report {

QString field(const QString& value, int width, Align align)
{
    if (value.size() >= width)
        return value;
    return align == Align::Left ? value.leftJustified(width) : value.rightJustified(width);
}

QString rule(int length, QChar c) { return QString(length, c); }

QString timestampedName(const QString& prefix, const QDateTime& now)
{
    return prefix + now.toString(QStringLiteral("ddMMyyyyhhmm")) + QStringLiteral(".txt");
}

ReportFile::ReportFile(const QString& programFolder, const QString& fileName)
    : path_(QDir(programFolder).filePath(fileName)), writer_(std::make_unique<TextFileWriter>(path_))
{
}

ReportFile::~ReportFile() = default;

void ReportFile::addRow(const QString& line)
{
    if (rows_ == 0)
        for (const QString& h : header_)
            writer_->writeLine(h);
    writer_->writeLine(line);
    ++rows_;
}

void ReportFile::addTotals(const QStringList& lines)
{
    if (rows_ == 0)
        return;
    for (const QString& line : lines)
        writer_->writeLine(line);
}

QString ReportFile::commit()
{
    writer_->commit();
    return path_;
}

namespace headers {

QStringList oneBlankLine(const QString& title, const QString& ruleLine, const QStringList& headings)
{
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
    context.reportFilePath = path;
    context.windows.showReport(path);
}

} // namespace corvalis::report
