/*
 * Opens a report file in two steps: it reads the file once in 1 MiB chunks to record the byte
 * offset of every 64th line start and the longest line, then maps the file read-only. A line is
 * later found by starting at the nearest mark and walking forward with lineEnd and nextLineStart.
 * Each lineBytes call widens a touched byte range, and releaseOutside (Unix only) drops the pages
 * of that range that lie outside the current view. clear unmaps, closes and leaves the single mark
 * 0, so an empty or failed text reads as one empty line.
 */
#include "report/report_text.h"

#include "platform/windows1252.h"

#include <algorithm>
#include <cstring>
#ifdef Q_OS_UNIX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace corvalis {

void ReportText::clear()
{
    // Only a file with bytes is mapped, so an empty file has nothing to unmap.
    if (data_ && size_ > 0)
        file_.unmap(reinterpret_cast<uchar*>(const_cast<char*>(data_)));
    file_.close();
    data_ = nullptr;
    size_ = 0;
    // Mark 0 is always offset 0, so lineBytes can always index marks_[0].
    marks_.assign(1, 0);
    lineCount_ = 1;
    longestLine_ = 0;
    touchedFrom_ = touchedTo_ = 0;
}

bool ReportText::open(const QString& path, QString* error)
{
    clear();
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read the file %1: %2").arg(path, file_.errorString());
        clear();
        return false;
    }
    size_ = file_.size();
    // An empty file is left unmapped; lineBytes checks size_ and returns an empty view instead of
    // reading data_.
    if (size_ == 0)
        return true;
    // Indexing runs before the mapping, so the pages it reads are not counted in the mapping.
    if (!indexLines(error)) {
        clear();
        return false;
    }
    data_ = reinterpret_cast<const char*>(file_.map(0, size_));
    if (!data_) {
        *error = QStringLiteral("Cannot read the file %1: %2").arg(path, file_.errorString());
        clear();
        return false;
    }
    return true;
}

// One pass with plain reads rather than through the mapping: the pages read
// stay in the system's file cache instead of counting as the viewer's memory.
bool ReportText::indexLines(QString* error)
{
    constexpr qint64 chunk = 1 << 20;
    std::vector<char> buffer(std::size_t(chunk), '\0');
    qint64 line = 0;      // the line being read
    qint64 lineStart = 0; // where it starts
    // Kept across chunks, so a CR at the end of one chunk and an LF at the start of the next still
    // count as one CR LF.
    bool afterCr = false; // the byte before was a CR: an LF now belongs to it
    qint64 offset = 0;
    while (offset < size_) {
        const qint64 got = file_.read(buffer.data(), chunk);
        if (got <= 0) {
            *error = QStringLiteral("Cannot read the file %1: %2").arg(file_.fileName(), file_.errorString());
            return false;
        }
        const char* base = buffer.data();
        const char* nextLf = nullptr; // kept while ahead, so a file of lone CRs is not searched again and again
        for (qint64 i = 0; i < got;) {
            // A new LF search is made only once the scan has passed the LF found last.
            if (!nextLf || nextLf < base + i) {
                nextLf = static_cast<const char*>(std::memchr(base + i, '\n', std::size_t(got - i)));
                if (!nextLf)
                    nextLf = base + got; // none left in this chunk
            }
            // The CR search stops at the next LF, so whichever line end comes first is the hit.
            const char* cr = static_cast<const char*>(std::memchr(base + i, '\r', std::size_t(nextLf - (base + i))));
            const char* hit = cr ? cr : nextLf;
            // Any byte between the scan position and the hit means the byte before the hit was not
            // a CR, so an LF there ends a line of its own.
            if (hit > base + i)
                afterCr = false;
            // No line end is left in this chunk; the rest of the line continues in the next chunk.
            if (hit == base + got)
                break;
            const char c = *hit;
            const qint64 at = offset + (hit - base);
            i = hit - base + 1;
            if (c == '\n' && afterCr) {
                // The LF of a CR LF: the line after it starts one byte later.
                if (marks_.back() == lineStart && line % linesPerMark == 0)
                    marks_.back() = at + 1;
                lineStart = at + 1;
                afterCr = false;
                continue;
            }
            // The length is measured in bytes from the line start to its first line-end byte.
            longestLine_ = std::max(longestLine_, at - lineStart);
            ++line;
            lineStart = at + 1;
            if (line % linesPerMark == 0)
                marks_.push_back(lineStart);
            afterCr = c == '\r';
        }
        offset += got;
    }
    // The text after the last line end is one more line, of length 0 when the file ends with a
    // line end.
    longestLine_ = std::max(longestLine_, size_ - lineStart);
    lineCount_ = line + 1;
    return true;
}

qint64 ReportText::lineEnd(qint64 start) const
{
    // Window by window, so that a file of lone CRs or of very long lines is
    // never searched beyond the line asked for.
    constexpr qint64 window = 4096;
    for (qint64 from = start; from < size_; from += window) {
        const std::size_t length = std::size_t(std::min(window, size_ - from));
        const char* base = data_ + from;
        const void* lf = std::memchr(base, '\n', length);
        const std::size_t limit = lf ? std::size_t(static_cast<const char*>(lf) - base) : length;
        // A CR is searched for only before the window's LF, so a CR LF ends at its CR and an LF
        // alone ends at itself.
        if (const void* cr = std::memchr(base, '\r', limit))
            return from + (static_cast<const char*>(cr) - base);
        if (lf)
            return from + qint64(limit);
    }
    // A line with no line end runs to the end of the file.
    return size_;
}

qint64 ReportText::nextLineStart(qint64 end) const
{
    if (end >= size_)
        return size_;
    // A CR LF is stepped over as one line end of two bytes; a lone CR or an LF is stepped over as
    // one byte.
    if (data_[end] == '\r' && end + 1 < size_ && data_[end + 1] == '\n')
        return end + 2;
    return end + 1;
}

QByteArrayView ReportText::lineBytes(qint64 line) const
{
    if (line < 0 || line >= lineCount_ || size_ == 0)
        return {};
    const qint64 mark = marks_[std::size_t(line / linesPerMark)];
    qint64 start = mark;
    for (qint64 skip = line % linesPerMark; skip > 0; --skip)
        start = nextLineStart(lineEnd(start));
    const qint64 end = lineEnd(start);
    // An empty range (from equal to to) starts afresh. The range begins at the mark, because the
    // walk read the bytes from there.
    if (touchedFrom_ == touchedTo_) {
        touchedFrom_ = mark;
        touchedTo_ = end;
    } else {
        touchedFrom_ = std::min(touchedFrom_, mark);
        touchedTo_ = std::max(touchedTo_, end);
    }
    return QByteArrayView(data_ + start, end - start);
}

std::pair<qint64, qint64> ReportText::byteRange(qint64 first, qint64 last) const
{
    if (size_ == 0)
        return {0, 0};
    first = std::clamp<qint64>(first, 0, lineCount_ - 1);
    // The last line is clamped to no earlier than the first line, so a reversed pair gives the
    // first line alone.
    last = std::clamp<qint64>(last, first, lineCount_ - 1);
    // From the mark the first line is found from: the search reads from there.
    const QByteArrayView end = lineBytes(last);
    return {marks_[std::size_t(first / linesPerMark)], (end.data() - data_) + end.size()};
}

void ReportText::releaseOutside(qint64 from, qint64 to)
{
#ifdef Q_OS_UNIX
    if (!data_ || touchedFrom_ >= touchedTo_)
        return;
    static const qint64 page = sysconf(_SC_PAGESIZE);
    const auto release = [this](qint64 a, qint64 b) {
        // The start is rounded up and the end rounded down to whole pages, so a page that is
        // partly inside [from, to) is kept. With 4096-byte pages, the range 5000..13000 releases
        // 8192..12288.
        const qint64 first = (a + page - 1) / page * page; // whole pages only
        const qint64 last = b / page * page;
        if (first < last)
            madvise(const_cast<char*>(data_) + first, std::size_t(last - first), MADV_DONTNEED);
    };
    // The touched bytes below `from`, and then those at or above `to`, are released.
    if (touchedFrom_ < from)
        release(touchedFrom_, std::min(from, touchedTo_));
    if (touchedTo_ > to)
        release(std::max(to, touchedFrom_), touchedTo_);
    // What stays touched is the part inside [from, to); if nothing is left, it is reset to the
    // empty 0..0.
    touchedFrom_ = std::max(touchedFrom_, from);
    touchedTo_ = std::min(touchedTo_, to);
    if (touchedFrom_ > touchedTo_)
        touchedFrom_ = touchedTo_ = 0;
#else
    Q_UNUSED(from);
    Q_UNUSED(to);
#endif
}

QString ReportText::line(qint64 line, qint64 from, qint64 count) const
{
    const QByteArrayView bytes = lineBytes(line);
    // Windows-1252 uses one byte per character, so character positions are byte positions. `from`
    // is clamped to the line, and a negative count takes the rest of the line.
    from = std::clamp<qint64>(from, 0, bytes.size());
    const qint64 end = count < 0 ? bytes.size() : std::min<qint64>(bytes.size(), from + count);
    QString text(end - from, Qt::Uninitialized);
    QChar* out = text.data();
    for (qint64 i = from; i < end; ++i)
        *out++ = cp1252::charOf(static_cast<unsigned char>(bytes[i]));
    return text;
}

} // namespace corvalis
