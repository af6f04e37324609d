#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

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

// One report file of the program folder, written by the shared convention:
// the header block goes out before the first data row only, so a report
// without rows is an empty file; totals stand after the rows, only when a
// row was written. Nothing reaches the file until commit().
class ReportFile {
public:
    ReportFile(const QString& programFolder, const QString& fileName);
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    void setHeader(const QStringList& lines) { header_ = lines; }
    // Writes the header first when this is the first row.
    void addRow(const QString& line);
    // Lines after the rows (totals between rules); written only when at least
    // one row was.
    void addTotals(const QStringList& lines);
    qint64 rowCount() const { return rows_; }
    bool hasRows() const { return rows_ > 0; }

    // Writes the file and returns its full path.
    QString commit();
    const QString& path() const { return path_; }

private:
    QString path_;
    QStringList header_;
    std::unique_ptr<TextFileWriter> writer_;
    qint64 rows_ = 0;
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
