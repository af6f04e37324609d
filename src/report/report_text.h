#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <utility>
#include <vector>

namespace corvalis {

// A report file read in place: mapped into memory, with the start of every
// 64th line noted in one pass over the file, so that opening it takes
// neither time nor memory in proportion to its size. Lines end at CR LF, LF
// or a lone CR, as a text box breaks them; the text after the last line end
// is one more line (empty when the file ends with a line end). Text is
// Windows-1252.
class ReportText {
public:
    ReportText() = default;
    ReportText(const ReportText&) = delete;
    ReportText& operator=(const ReportText&) = delete;

    // Opens `path` in place of what was open. On failure returns false with
    // the reason in `error` and holds an empty text.
    bool open(const QString& path, QString* error);

    qint64 lineCount() const { return lineCount_; }
    // Characters of the longest line, its line end not counted.
    qint64 longestLine() const { return longestLine_; }

    // A line's bytes without its line end; empty for a line out of range.
    QByteArrayView lineBytes(qint64 line) const;
    // `count` characters of a line from character `from` on (all when
    // negative), decoded from Windows-1252.
    QString line(qint64 line, qint64 from = 0, qint64 count = -1) const;

    // The byte range of the lines [first, last]: what a view shows.
    std::pair<qint64, qint64> byteRange(qint64 first, qint64 last) const;
    // Hands back the pages of the file read for earlier views outside
    // [from, to): paging through a large report keeps no more of it in
    // memory than the page in sight.
    void releaseOutside(qint64 from, qint64 to);

    static constexpr qint64 linesPerMark = 64;

private:
    void clear();
    bool indexLines(QString* error);
    qint64 lineEnd(qint64 start) const;
    qint64 nextLineStart(qint64 end) const;

    QFile file_;
    const char* data_ = nullptr;
    qint64 size_ = 0;
    std::vector<qint64> marks_; // start of line k * linesPerMark
    qint64 lineCount_ = 1;
    qint64 longestLine_ = 0;
    mutable qint64 touchedFrom_ = 0; // the bytes read since the last release
    mutable qint64 touchedTo_ = 0;
};

} // namespace corvalis
