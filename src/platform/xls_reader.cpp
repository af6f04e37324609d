/*
 * Reads one sheet of an Excel 97-2003 workbook into headings, column names and rows, or lists the
 * workbook's sheet names. Workbook loads the file, and CompoundFile finds the root's Workbook
 * stream through its FAT, its directory and, for small streams, its mini FAT. The globals are then
 * scanned with Records for the date mode, formats, XF formats, sheet offsets and shared strings.
 * read() scans one sheet's records from its offset into a Grid, turning numbers with date formats
 * into text and formula results into values, and the first row becomes the headings. A Damaged
 * thrown by any bounds check becomes the not-a-workbook error, and a CellFault becomes an error
 * naming the cell.
 */
#include "platform/xls_reader.h"

#include "platform/errors.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <cstring>
#include <optional>

// The workbook is read here, record by record, rather than through a
// spreadsheet library: the one at hand leaves every formula cell empty
// (its kept result unread) and gives up on a whole workbook for one text
// cell of no characters, which machine-made lists write.
namespace corvalis {

namespace {

// The file's structure does not hold together: the workbook is damaged.
struct Damaged {};

// Little-endian reads, each checked against the end of the bytes.
class Bytes {
public:
    Bytes() = default;
    explicit Bytes(QByteArrayView data) : data_(data) {}
    qsizetype size() const { return data_.size(); }
    QByteArrayView data() const { return data_; }
    // u16, u32 and u64 are built from u8, so every byte read is bounds-checked and a read past the
    // end throws Damaged.
    quint8 u8(qsizetype at) const
    {
        need(at, 1);
        return quint8(data_[at]);
    }
    quint16 u16(qsizetype at) const { return quint16(u8(at) | (u8(at + 1) << 8)); }
    quint32 u32(qsizetype at) const { return u16(at) | (quint32(u16(at + 2)) << 16); }
    quint64 u64(qsizetype at) const { return u32(at) | (quint64(u32(at + 4)) << 32); }
    double f64(qsizetype at) const
    {
        const quint64 bits = u64(at);
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    QByteArrayView mid(qsizetype at, qsizetype length) const
    {
        need(at, length);
        return data_.sliced(at, length);
    }

private:
    void need(qsizetype at, qsizetype length) const
    {
        // Written as at > size - length, so that at + length is never computed and cannot
        // overflow.
        if (at < 0 || length < 0 || at > data_.size() - length)
            throw Damaged{};
    }
    QByteArrayView data_;
};

// ---- the compound file around the workbook stream ----

constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 freeSector = 0xFFFFFFFF;
constexpr quint32 noEntry = 0xFFFFFFFF;

enum class StreamKind { Workbook, OlderBook, None };

struct Stream {
    StreamKind kind = StreamKind::None;
    QByteArray bytes;
};

class CompoundFile {
public:
    // file_ keeps a reference, so the QByteArray must outlive the object, and the header must be a
    // full 512 bytes. A shift of 9 gives 512-byte sectors and 12 gives 4096; any other shift is
    // damage. The FAT is read before the directory because following the directory's chain needs
    // it.
    explicit CompoundFile(const QByteArray& file) : file_(file)
    {
        const Bytes header(QByteArrayView(file_).first(std::min<qsizetype>(512, file_.size())));
        if (header.size() < 512)
            throw Damaged{};
        const quint16 shift = header.u16(0x1E);
        if (shift != 9 && shift != 12)
            throw Damaged{};
        sectorSize_ = qsizetype(1) << shift;
        miniCutoff_ = header.u32(0x38);
        readFat(header);
        directory_ = chain(header.u32(0x30));
        firstMiniFat_ = header.u32(0x3C);
    }

    // The workbook stream is one of the root's own: a workbook with an
    // object of another workbook inside keeps that one's stream, of the
    // same name, in a storage of its own. The root's streams and storages
    // are its child and that child's siblings, a tree by left and right.
    Stream workbook() const
    {
        const Bytes dir(directory_);
        const qsizetype entries = dir.size() / 128;
        std::optional<qsizetype> book;
        std::vector<bool> seen(std::size_t(entries), false);
        // Starts from the child field of entry 0, the root, and pushes each entry's left and right
        // siblings. A storage's own children are never pushed, so only the root's streams are
        // visited, and seen rejects a tree that loops back on itself.
        std::vector<quint32> pending{dir.u32(76)};
        while (!pending.empty()) {
            const quint32 id = pending.back();
            pending.pop_back();
            if (id == noEntry)
                continue;
            if (id >= quint32(entries) || seen[id])
                throw Damaged{};
            seen[id] = true;
            const qsizetype entry = qsizetype(id) * 128;
            pending.push_back(dir.u32(entry + 68));
            pending.push_back(dir.u32(entry + 72));
            // The stored length counts bytes including the terminating null, so "Workbook" stores
            // 18 and gives 18 / 2 - 1 = 8 characters. Clamping to 2..64 keeps the read inside the
            // entry's name field.
            const int nameLength = std::clamp<int>(dir.u16(entry + 64), 2, 64) / 2 - 1;
            QString name;
            for (int i = 0; i < nameLength; ++i)
                name.append(QChar(dir.u16(entry + 2 * i)));
            // A storage is left here, after its siblings have already been queued.
            if (dir.u8(entry + 66) != 2) // a stream
                continue;
            // A Workbook stream is returned at once, while a Book stream only marks an older
            // workbook; that is reported only if no Workbook stream turns up.
            if (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0)
                return {StreamKind::Workbook, streamAt(entry)};
            if (name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0)
                book = entry;
        }
        return {book ? StreamKind::OlderBook : StreamKind::None, {}};
    }

private:
    qsizetype sectorOffset(quint32 sector) const
    {
        // Sector n begins after the header, which takes one sector's space, so with 512-byte
        // sectors sector 0 starts at 512. A sector that does not lie wholly in the file is damage.
        const qsizetype at = (qsizetype(sector) + 1) * sectorSize_;
        if (at + sectorSize_ > file_.size())
            throw Damaged{};
        return at;
    }

    void readFat(const Bytes& header)
    {
        // The header lists up to 109 FAT sectors, skipping free slots. Further ones come from
        // DIFAT sectors, each holding sector numbers plus, in its last slot, the next DIFAT
        // sector.
        std::vector<quint32> fatSectors;
        for (int i = 0; i < 109; ++i)
            if (const quint32 s = header.u32(0x4C + 4 * i); s != freeSector)
                fatSectors.push_back(s);
        const qsizetype perSector = sectorSize_ / 4;
        // A file holds no more DIFAT sectors than sectors: a chain past
        // that goes round in a loop.
        quint32 difat = header.u32(0x44);
        const qsizetype sectors = file_.size() / sectorSize_;
        // Bounded by the header's DIFAT count and by the number of sectors in the file, and ended
        // early by an end-of-chain or free marker.
        for (qint64 n = std::min<qint64>(header.u32(0x48), sectors); n > 0 && difat != endOfChain && difat != freeSector;
             --n) {
            const Bytes sector(QByteArrayView(file_).sliced(sectorOffset(difat), sectorSize_));
            for (qsizetype i = 0; i < perSector - 1; ++i)
                if (const quint32 s = sector.u32(4 * i); s != freeSector)
                    fatSectors.push_back(s);
            difat = sector.u32(4 * (perSector - 1));
        }
        // Every FAT sector listed lies in the file, but only those that
        // cover the file's sectors are read: no chain can go further, and a
        // damaged list naming one sector over and over would otherwise make
        // a FAT out of all proportion to the file.
        for (const quint32 s : fatSectors) {
            const Bytes sector(QByteArrayView(file_).sliced(sectorOffset(s), sectorSize_));
            for (qsizetype i = 0; i < perSector && qsizetype(fat_.size()) < sectors; ++i)
                fat_.push_back(sector.u32(4 * i));
        }
    }

    // The sectors of a chain, joined; a chain that loops or leaves the
    // table is damage.
    static std::vector<quint32> follow(const std::vector<quint32>& table, quint32 first)
    {
        // Growing longer than the table means a sector was visited twice, so that counts as a
        // loop. The index check runs before table[s] is read on the next step, and a first sector
        // of endOfChain gives an empty chain.
        std::vector<quint32> sectors;
        for (quint32 s = first; s != endOfChain; s = table[s]) {
            if (s >= table.size() || sectors.size() >= table.size())
                throw Damaged{};
            sectors.push_back(s);
        }
        return sectors;
    }

    // Joins whole sectors, so the result can run past the stream's real size; streamAt() truncates
    // it.
    QByteArray chain(quint32 first) const
    {
        QByteArray bytes;
        for (const quint32 s : follow(fat_, first))
            bytes.append(QByteArrayView(file_).sliced(sectorOffset(s), sectorSize_));
        return bytes;
    }

    QByteArray streamAt(qsizetype entry) const
    {
        const Bytes dir(directory_);
        const quint32 start = dir.u32(entry + 116);
        const qsizetype size = dir.u32(entry + 120);
        QByteArray bytes;
        // Streams below the cutoff are read from the mini stream, whose chain starts at the root
        // entry's start sector; the mini FAT is rebuilt from its own chain on every call.
        if (quint32(size) < miniCutoff_) {
            // Small streams live in 64-byte sectors inside the root's stream.
            const QByteArray container = chain(dir.u32(116));
            const QByteArray miniFatBytes = chain(firstMiniFat_);
            std::vector<quint32> miniFat;
            for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
                miniFat.push_back(Bytes(miniFatBytes).u32(i));
            for (const quint32 s : follow(miniFat, start))
                bytes.append(Bytes(container).mid(qsizetype(s) * 64, 64));
        } else {
            bytes = chain(start);
        }
        // A chain shorter than the stated size is damage, and a longer one is cut down to it.
        if (bytes.size() < size)
            throw Damaged{};
        bytes.truncate(size);
        return bytes;
    }

    const QByteArray& file_;
    qsizetype sectorSize_ = 512;
    quint32 miniCutoff_ = 4096;
    quint32 firstMiniFat_ = endOfChain;
    std::vector<quint32> fat_;
    QByteArray directory_;
};

// ---- BIFF8 records ----

namespace rec {
constexpr quint16 bof = 0x0809;
constexpr quint16 eof = 0x000A;
constexpr quint16 filePass = 0x002F;
constexpr quint16 dateMode = 0x0022;
constexpr quint16 format = 0x041E;
constexpr quint16 xf = 0x00E0;
constexpr quint16 boundSheet = 0x0085;
constexpr quint16 sst = 0x00FC;
constexpr quint16 continueRecord = 0x003C;
constexpr quint16 number = 0x0203;
constexpr quint16 rk = 0x027E;
constexpr quint16 mulRk = 0x00BD;
constexpr quint16 labelSst = 0x00FD;
constexpr quint16 label = 0x0204;
constexpr quint16 richLabel = 0x00D6;
constexpr quint16 boolErr = 0x0205;
constexpr quint16 formula = 0x0006;
constexpr quint16 string = 0x0207;
} // namespace rec

struct Record {
    quint16 type = 0;
    Bytes data;
    // The record's data and that of the CONTINUE records right after it.
    std::vector<QByteArrayView> parts;
};

// Walks records from a stream offset, each a two-byte type and a two-byte size followed by the
// data. next() gathers the CONTINUE records that follow into parts, so data is the first part
// only, while strings can be read across all the parts.
class Records {
public:
    Records(const QByteArray& stream, qsizetype from) : stream_(stream), at_(from) {}
    // Fewer than four bytes left cannot hold a record header; such trailing bytes are ignored.
    bool atEnd() const { return at_ + 4 > stream_.size(); }
    Record next()
    {
        Record r;
        const QByteArrayView data = read(r.type);
        r.data = Bytes(data);
        r.parts.push_back(data);
        while (at_ + 4 <= stream_.size() && Bytes(stream_).u16(at_) == rec::continueRecord) {
            quint16 type = 0;
            r.parts.push_back(read(type));
        }
        return r;
    }

private:
    QByteArrayView read(quint16& type)
    {
        const Bytes all(stream_);
        type = all.u16(at_);
        const quint16 size = all.u16(at_ + 2);
        // A size running past the stream's end makes mid() throw Damaged before at_ moves.
        const QByteArrayView data = all.mid(at_ + 4, size);
        at_ += 4 + size;
        return data;
    }
    const QByteArray& stream_;
    qsizetype at_;
};

// Reads strings that may go on from one record into the CONTINUE records
// after it. Where characters go on, the next record begins with the
// string's option byte again, saying whether they are one byte or two.
class StringReader {
public:
    // parts_ is a reference, so the Record must outlive the reader; from is an offset into the
    // first part.
    explicit StringReader(const std::vector<QByteArrayView>& parts, qsizetype from = 0) : parts_(parts), at_(from) {}

    quint8 u8()
    {
        // Moves into the next part when the current one is used up, without reading an option
        // byte; only character data restates one.
        toData();
        return quint8(parts_[part_][at_++]);
    }
    quint16 u16()
    {
        const quint8 low = u8();
        return quint16(low | (u8() << 8));
    }
    quint32 u32()
    {
        const quint16 low = u16();
        return low | (quint32(u16()) << 16);
    }
    void skip(quint32 count)
    {
        for (; count > 0; --count)
            u8();
    }

    // A string with a two-byte count (`shortCount`: one byte), its option
    // byte, and the formatting and phonetic data some strings carry.
    QString string(bool shortCount = false)
    {
        // Option bit 0x01 means two-byte characters, 0x08 means a run count follows, and 0x04
        // means a size of extra data follows. The runs of four bytes each and the extra bytes are
        // skipped after the text, and that skip may also cross parts. A count of 0 reads no
        // characters and touches no further part, so a text of no characters at a record's end
        // reads without fault.
        const quint16 count = shortCount ? u8() : u16();
        const quint8 options = u8();
        const quint16 runs = (options & 0x08) ? u16() : 0;
        const quint32 extra = (options & 0x04) ? u32() : 0;
        bool wide = options & 0x01;
        QString text;
        text.reserve(count);
        while (text.size() < count) {
            // When a part runs out inside the text, the next part's first byte gives the width
            // afresh. For a 10-character text with 6 in this part, the other 4 are read at
            // whatever width that byte gives.
            if (at_ >= parts_[part_].size()) {
                nextPart();
                wide = u8() & 0x01;
            }
            while (text.size() < count && at_ + (wide ? 2 : 1) <= parts_[part_].size()) {
                const quint8 low = quint8(parts_[part_][at_++]);
                const quint8 high = wide ? quint8(parts_[part_][at_++]) : 0;
                text.append(QChar(char16_t(low | (high << 8))));
            }
            if (text.size() < count && at_ < parts_[part_].size())
                throw Damaged{}; // half a character at a record's end
        }
        skip(4 * quint32(runs));
        skip(extra);
        return text;
    }

    // True only in the last part with nothing left, and readSharedStrings() stops there even when
    // the declared count is higher.
    bool atEnd() const { return part_ + 1 >= parts_.size() && at_ >= parts_[part_].size(); }

private:
    void toData()
    {
        while (at_ >= parts_[part_].size())
            nextPart();
    }
    void nextPart()
    {
        if (++part_ >= parts_.size())
            throw Damaged{};
        at_ = 0;
    }
    const std::vector<QByteArrayView>& parts_;
    std::size_t part_ = 0;
    qsizetype at_;
};

// ---- numbers, dates and errors ----

enum class DateKind { None, Date, Time, DateTime };

// Used only when the workbook defines no format of its own under that number.
DateKind builtInDateKind(quint16 format)
{
    if (format >= 14 && format <= 17)
        return DateKind::Date;
    if ((format >= 18 && format <= 21) || (format >= 45 && format <= 47))
        return DateKind::Time;
    if (format == 22)
        return DateKind::DateTime;
    return DateKind::None;
}

// A format of the workbook's own is a date or time format when its codes
// (outside quoted text, escaped characters and brackets) name the parts of
// one. Of what stands in brackets only elapsed time ([h], [mm], [ss]) is
// a code: a colour ([Red], [Magenta]), a condition or a locale is not.
DateKind ownDateKind(const QString& format)
{
    // Counts the code letters y, m, d, h and s, ignoring case, and m counts both months and
    // minutes.
    int y = 0, m = 0, d = 0, h = 0, s = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i).toLower();
        // Quoted text is skipped to its closing quote, and an unclosed quote ends the scan with
        // the counts so far.
        if (c == QLatin1Char('"')) {
            i = format.indexOf(QLatin1Char('"'), i + 1);
            if (i < 0)
                break;
        } else if (c == QLatin1Char('\\')) {
            // A backslash makes the next character literal, so it is skipped.
            ++i;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = format.indexOf(QLatin1Char(']'), i);
            if (end < 0)
                break;
            const QString inside = format.mid(i + 1, end - i - 1).toLower();
            // A bracket counts only when it holds one of h, m or s repeated: "[hh]" counts h,
            // while "[Red]" and "[>100]" count nothing.
            if (!inside.isEmpty() && inside.count(inside.front()) == inside.size()
                && QStringLiteral("hms").contains(inside.front())) {
                h += inside.front() == QLatin1Char('h');
                m += inside.front() == QLatin1Char('m');
                s += inside.front() == QLatin1Char('s');
            }
            i = end;
        } else {
            y += c == QLatin1Char('y');
            m += c == QLatin1Char('m');
            d += c == QLatin1Char('d');
            h += c == QLatin1Char('h');
            s += c == QLatin1Char('s');
        }
    }
    // "yyyy-mm-dd hh:mm" is DateTime, "dd/mm" and "yyyy-mm-dd" are Date, "hh:mm" and "mm:ss" are
    // Time, and "0.00" is None.
    if (y && m && d && h)
        return DateKind::DateTime;
    if ((y && m) || (m && d))
        return DateKind::Date;
    if ((h && m) || (m && s))
        return DateKind::Time;
    return DateKind::None;
}

// The day of a serial number of Excel's 1900 date system, which counts a
// 29 February 1900 that never was, or of its 1904 system.
std::optional<QDate> serialDay(qint64 serial, bool system1904)
{
    // In the 1904 system serial 0 is 1 January 1904. In the 1900 system serial 1 is 1 January 1900
    // (31 December 1899 plus one), and 59 is 28 February. From 61 on the base moves back a day to
    // pass over the phantom 29 February, so 61 is 1 March, and 60 itself has no day.
    if (system1904)
        return serial >= 0 ? std::optional<QDate>(QDate(1904, 1, 1).addDays(serial)) : std::nullopt;
    if (serial < 1 || serial == 60)
        return std::nullopt;
    return QDate(1899, 12, serial < 60 ? 31 : 30).addDays(serial);
}

QVariant dateText(double serial, DateKind kind, bool system1904)
{
    // A value that is not finite or lies far from zero stays a number.
    if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6)
        return serial;
    qint64 day = qint64(std::floor(serial));
    // The fraction of the day is rounded to whole seconds, and one that rounds up to 86400 becomes
    // 00:00:00 of the next day. Serial 0.5 as Time gives "12:00:00" under either system, but as
    // Date in the 1900 system it has no day, so the number is returned.
    qint64 seconds = std::llround((serial - double(day)) * 86400.0);
    if (seconds >= 86400) {
        ++day;
        seconds -= 86400;
    }
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                             .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (kind == DateKind::Time)
        return time;
    const auto date = serialDay(day, system1904);
    if (!date)
        return serial;
    const QString text = date->toString(QStringLiteral("yyyy-MM-dd"));
    return kind == DateKind::Date ? text : text + QLatin1Char(' ') + time;
}

QString errorName(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        return QStringLiteral("#GETTING_DATA");
    }
}

// An RK number: an integer or the high 30 bits of a double, either
// perhaps a hundredth.
QVariant rkValue(quint32 rk)
{
    // With bit 1 set, the upper 30 bits are a signed integer shifted down arithmetically: 0x66
    // gives 25 and 0x67 gives 0.25. Otherwise the 30 bits, with both flag bits cleared, become the
    // high half of a double whose low 32 bits are zero.
    const bool hundredths = rk & 0x01;
    if (rk & 0x02) {
        const qint64 n = qint32(rk) >> 2;
        return hundredths ? QVariant(double(n) / 100.0) : QVariant(n);
    }
    const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return hundredths ? d / 100.0 : d;
}

struct SheetEntry {
    QString name;
    quint32 offset = 0;
};

// A cell the sheet cannot be read with: named by row and column.
struct CellFault {
    quint32 row = 0;
    quint16 column = 0;
    QString what;
};

// The cells read, row by row.
class Grid {
public:
    // An Excel 97-2003 sheet's columns.
    static constexpr int maxColumns = 256;

    void set(quint32 row, quint16 column, const QVariant& value)
    {
        // Column 256 or beyond is damage, and a null value or empty text leaves the cell unset.
        // Rows and cells grow on demand, with columns_ tracking the widest row seen.
        if (column >= maxColumns)
            throw Damaged{};
        if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
            return; // a text of no characters is an empty cell
        if (rows_.size() <= row)
            rows_.resize(std::size_t(row) + 1);
        QVariantList& cells = rows_[row];
        if (cells.size() <= column)
            cells.resize(column + 1);
        cells[column] = value;
        columns_ = std::max<int>(columns_, column + 1);
    }

    XlsSheet sheet(const QString& name)
    {
        // Pads every row to the widest width and takes row 0, trimmed, as the headings, naming a
        // blank heading by its one-based place, so an empty third heading gives "F3". The other
        // rows are moved out, so a Grid gives one sheet only, and a row with nothing in it comes
        // out as nulls across the full width.
        XlsSheet sheet;
        sheet.name = name;
        if (rows_.empty())
            return sheet;
        for (QVariantList& cells : rows_)
            cells.resize(columns_);
        for (int c = 0; c < columns_; ++c) {
            const QString heading = rows_[0].at(c).toString().trimmed();
            sheet.headings.append(heading);
            sheet.columns.append(heading.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : heading);
        }
        sheet.rows.assign(std::make_move_iterator(rows_.begin() + 1), std::make_move_iterator(rows_.end()));
        return sheet;
    }

private:
    std::vector<QVariantList> rows_;
    int columns_ = 0;
};

class Workbook {
public:
    explicit Workbook(const QString& file) : file_(file)
    {
        // The checks run in order: a folder, a missing file, an unreadable file, then the first
        // eight bytes against the expected signature before the rest is read.
        const QFileInfo info(file);
        if (info.isDir())
            throw Error(QStringLiteral("%1 is a folder, not an Excel file. Choose the workbook itself.")
                            .arg(nativeName()));
        if (!info.exists())
            throw Error(QStringLiteral("The Excel file %1 does not exist.").arg(nativeName()));
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("The Excel file %1 cannot be read: %2.").arg(nativeName(), in.errorString()));
        const QByteArray signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        if (in.peek(8) != signature)
            throw notAWorkbook();
        const QByteArray bytes = in.readAll();
        if (in.error() != QFileDevice::NoError)
            throw Error(QStringLiteral("The Excel file %1 cannot be read: %2.").arg(nativeName(), in.errorString()));
        try {
            // CompoundFile holds a reference to bytes, which lives until the end of this block.
            // Damage found while finding the stream or reading the globals becomes the
            // not-a-workbook error, while the Error values for older or protected files pass
            // through unchanged.
            Stream stream = CompoundFile(bytes).workbook();
            if (stream.kind == StreamKind::OlderBook)
                throw olderFormat();
            if (stream.kind == StreamKind::None)
                throw notAWorkbook();
            stream_ = std::move(stream.bytes);
            readGlobals();
        } catch (const Damaged&) {
            throw notAWorkbook();
        }
    }

    QStringList sheetNames() const
    {
        QStringList names;
        for (const SheetEntry& sheet : sheets_)
            names.append(sheet.name);
        return names;
    }

    XlsSheet read(const QString& sheetName) const
    {
        // A trailing "$", as in "Sheet1$", is dropped before names are compared ignoring case, and
        // the first sheet that matches is read.
        QString wanted = sheetName.trimmed();
        if (wanted.endsWith(QLatin1Char('$')))
            wanted.chop(1);
        for (const SheetEntry& sheet : sheets_)
            if (sheet.name.compare(wanted, Qt::CaseInsensitive) == 0) {
                try {
                    return readSheet(sheet);
                } catch (const Damaged&) {
                    throw notAWorkbook();
                } catch (const CellFault& fault) {
                    // Row and column are shown as Excel names them, so a fault at row 2, column 27
                    // reads as row 3, column AB.
                    throw Error(QStringLiteral("The Excel file %1 cannot be read whole: the cell in row %2, column %3 "
                                               "of the sheet \"%4\" %5. Correct the cell in Excel, save the workbook, "
                                               "then choose it again.")
                                    .arg(nativeName())
                                    .arg(fault.row + 1)
                                    .arg(xlsColumnLetters(fault.column), sheet.name, fault.what));
                }
            }
        throw Error(QStringLiteral("The Excel file %1 has no sheet named \"%2\".").arg(nativeName(), wanted));
    }

private:
    void readGlobals()
    {
        // The first record must be a BOF whose version marks BIFF8; the Excel 5.0/95 version gets
        // its own error. Records are then scanned up to the globals' EOF, and a FILEPASS before
        // that stops with the password error.
        Records records(stream_, 0);
        const Record bof = records.next();
        if (bof.type != rec::bof)
            throw notAWorkbook();
        if (bof.data.u16(0) == 0x0500)
            throw olderFormat();
        if (bof.data.u16(0) != 0x0600)
            throw notAWorkbook();
        while (!records.atEnd()) {
            const Record r = records.next();
            switch (r.type) {
            case rec::eof:
                return;
            case rec::filePass:
                throw passwordProtected();
            case rec::dateMode:
                system1904_ = r.data.u16(0) != 0;
                break;
            case rec::format: {
                StringReader text(r.parts, 2);
                // The format number comes first and its text follows from offset 2; a number given
                // twice keeps the later text.
                formats_.insert(r.data.u16(0), text.string());
                break;
            }
            case rec::xf:
                // XF records are kept in file order, so a cell's XF index is its place in
                // xfFormats_.
                xfFormats_.push_back(r.data.u16(2));
                break;
            case rec::boundSheet: {
                StringReader name(r.parts, 6);
                // The sheet's BOF offset in the stream, then its name, which has a one-byte count,
                // from offset 6.
                sheets_.push_back({name.string(true), r.data.u32(0)});
                break;
            }
            case rec::sst:
                readSharedStrings(r);
                break;
            default:
                break;
            }
        }
    }

    void readSharedStrings(const Record& r)
    {
        // The count at offset 4 says how many texts to read, starting at offset 8 and possibly
        // crossing CONTINUE records; a LABELSST index is a place in sharedStrings_.
        const quint32 count = r.data.u32(4);
        StringReader strings(r.parts, 8);
        for (quint32 i = 0; i < count && !strings.atEnd(); ++i)
            sharedStrings_.append(strings.string());
    }

    DateKind dateKindOf(quint16 xf) const
    {
        // An XF index past the list gives no date, and a format the workbook defines takes the
        // place of the built-in meaning of its number.
        if (xf >= xfFormats_.size())
            return DateKind::None;
        const quint16 format = xfFormats_[xf];
        const auto own = formats_.constFind(format);
        return own != formats_.constEnd() ? ownDateKind(*own) : builtInDateKind(format);
    }

    QVariant numberIn(quint16 xf, const QVariant& number) const
    {
        const DateKind kind = dateKindOf(xf);
        return kind == DateKind::None ? number : dateText(number.toDouble(), kind, system1904_);
    }

    XlsSheet readSheet(const SheetEntry& entry) const
    {
        Grid grid;
        Records records(stream_, entry.offset);
        // Starts at the sheet's BOF named by BOUNDSHEET, and reaching the stream's end before the
        // matching EOF is damage.
        if (records.next().type != rec::bof)
            throw Damaged{};
        // A formula whose text result follows in a STRING record.
        std::optional<std::pair<quint32, quint16>> awaitingText;
        // Each cell record calls this first: a text result must come in the STRING record straight
        // after its FORMULA. So any other cell record between them, or the sheet's end, is a
        // CellFault for that formula's cell; records of other types do not count.
        const auto textResultMissing = [&] {
            if (awaitingText)
                throw CellFault{awaitingText->first, awaitingText->second,
                                QStringLiteral("holds a formula whose result the file does not keep")};
        };
        int depth = 1; // charts inside the sheet have their own BOF and EOF
        while (depth > 0) {
            if (records.atEnd())
                throw Damaged{};
            const Record r = records.next();
            if (r.type == rec::bof) {
                ++depth;
                continue;
            }
            if (r.type == rec::eof) {
                --depth;
                continue;
            }
            // Records inside nested BOF/EOF blocks are skipped.
            if (depth > 1)
                continue;
            const Bytes& d = r.data;
            switch (r.type) {
            case rec::number:
                textResultMissing();
                grid.set(d.u16(0), d.u16(2), numberIn(d.u16(4), d.f64(6)));
                break;
            case rec::rk:
                textResultMissing();
                grid.set(d.u16(0), d.u16(2), numberIn(d.u16(4), rkValue(d.u32(6))));
                break;
            case rec::mulRk: {
                textResultMissing();
                const quint16 row = d.u16(0);
                quint16 column = d.u16(2);
                // After the row and first column come six-byte XF and RK pairs, with the last two
                // bytes holding the last column; columns are counted on from the first. A 24-byte
                // record holds three cells.
                for (qsizetype at = 4; at + 6 <= d.size() - 2; at += 6, ++column)
                    grid.set(row, column, numberIn(d.u16(at), rkValue(d.u32(at + 2))));
                break;
            }
            case rec::labelSst: {
                textResultMissing();
                const quint32 index = d.u32(6);
                // An index beyond the texts read is damage.
                if (index >= quint32(sharedStrings_.size()))
                    throw Damaged{};
                grid.set(d.u16(0), d.u16(2), sharedStrings_.at(index));
                break;
            }
            case rec::label:
            case rec::richLabel: {
                textResultMissing();
                StringReader text(r.parts, 6);
                grid.set(d.u16(0), d.u16(2), text.string());
                break;
            }
            case rec::boolErr:
                textResultMissing();
                // Byte 7 tells an error from a boolean: an error stops the read with a CellFault,
                // and a boolean becomes 0 or 1.
                if (d.u8(7) != 0)
                    throw CellFault{d.u16(0), d.u16(2), QStringLiteral("holds the error %1").arg(errorName(d.u8(6)))};
                grid.set(d.u16(0), d.u16(2), qint64(d.u8(6) != 0));
                break;
            case rec::formula:
                textResultMissing();
                // A text result still awaited was checked just above, so the new FORMULA can start
                // its own wait.
                awaitingText = formulaResult(grid, d);
                break;
            case rec::string:
                // A STRING with no formula waiting for it is ignored.
                if (awaitingText) {
                    StringReader text(r.parts);
                    grid.set(awaitingText->first, awaitingText->second, text.string());
                    awaitingText.reset();
                }
                break;
            default:
                break;
            }
        }
        // A text result still awaited at the sheet's EOF is a fault as well.
        textResultMissing();
        return grid.sheet(entry.name);
    }

    // Sets a formula cell to the result the file keeps of it; the cell's
    // place when that result is a text, which the next STRING record holds.
    std::optional<std::pair<quint32, quint16>> formulaResult(Grid& grid, const Bytes& d) const;

    QString nativeName() const { return QDir::toNativeSeparators(file_); }

    Error notAWorkbook() const
    {
        return Error(QStringLiteral("The file %1 is not an Excel 97-2003 workbook (.xls) or it is damaged.")
                         .arg(nativeName()));
    }

    Error olderFormat() const
    {
        return Error(QStringLiteral("The Excel file %1 is saved in the format of Excel 5.0/95. Save it in Excel as an "
                                    "Excel 97-2003 workbook (.xls), then choose it again.")
                         .arg(nativeName()));
    }

    Error passwordProtected() const
    {
        return Error(QStringLiteral("The Excel file %1 is protected by a password. Save it again in Excel without "
                                    "the password to open it, then choose it again.")
                         .arg(nativeName()));
    }

    QString file_;
    QByteArray stream_;
    bool system1904_ = false;
    QHash<quint16, QString> formats_;
    std::vector<quint16> xfFormats_;
    std::vector<SheetEntry> sheets_;
    QStringList sharedStrings_;
};

std::optional<std::pair<quint32, quint16>> Workbook::formulaResult(Grid& grid, const Bytes& d) const
{
    const quint16 row = d.u16(0);
    const quint16 column = d.u16(2);
    // The result bytes at offset 6 hold a double unless the two bytes at 12 are 0xFFFF. In that
    // case byte 6 gives the kind: a text that the next STRING holds, a boolean or error in byte 8,
    // or an empty text, which leaves the cell empty. Any other kind is damage.
    if (d.u16(12) != 0xFFFF) {
        grid.set(row, column, numberIn(d.u16(4), d.f64(6)));
        return std::nullopt;
    }
    switch (d.u8(6)) {
    case 0x00:
        return std::pair<quint32, quint16>{row, column};
    case 0x01:
        grid.set(row, column, qint64(d.u8(8) != 0));
        return std::nullopt;
    case 0x02:
        throw CellFault{row, column, QStringLiteral("holds the error %1 as the result of its formula").arg(errorName(d.u8(8)))};
    case 0x03:
        return std::nullopt; // an empty text
    default:
        throw Damaged{};
    }
}

} // namespace

// Each call parses the whole file afresh, so listing the names and then reading a sheet reads the
// file twice.
XlsSheet readXlsSheet(const QString& file, const QString& sheetName) { return Workbook(file).read(sheetName); }

QStringList xlsSheetNames(const QString& file) { return Workbook(file).sheetNames(); }

QString xlsColumnLetters(int column)
{
    QString letters;
    // Bijective base 26 on column + 1: 0 gives "A", 25 "Z", 26 "AA" and 255 "IV"; a negative
    // column gives an empty string.
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

} // namespace corvalis
