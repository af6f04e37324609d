#include "seed/xls_writer.h"

#include "platform/errors.h"

#include <QByteArray>
#include <QHash>
#include <QSaveFile>
#include <QStringList>
#include <cstring>
#include <iterator>
#include <map>
#include <tuple>
#include <vector>

namespace corvalis::seed {

namespace {

// ---- little-endian byte building ----

void put8(QByteArray& out, quint8 v) { out.append(char(v)); }
void put16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}
void put32(QByteArray& out, quint32 v)
{
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}
void put64(QByteArray& out, quint64 v)
{
    put32(out, quint32(v & 0xFFFFFFFFu));
    put32(out, quint32(v >> 32));
}
void patch32(QByteArray& out, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((v >> (8 * i)) & 0xFF);
}
void putDouble(QByteArray& out, double d)
{
    quint64 bits = 0;
    static_assert(sizeof(bits) == sizeof(d));
    std::memcpy(&bits, &d, sizeof(d));
    put64(out, bits);
}

bool needsWideChars(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return true;
    return false;
}

void putChars(QByteArray& out, const QString& text, qsizetype from, qsizetype count, bool wide)
{
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t u = text.at(i).unicode();
        if (wide)
            put16(out, u);
        else
            put8(out, quint8(u));
    }
}

// A string with a one-byte length, as sheet and font names are stored.
void putShortString(QByteArray& out, const QString& text)
{
    const bool wide = needsWideChars(text);
    put8(out, quint8(text.size()));
    put8(out, wide ? 1 : 0);
    putChars(out, text, 0, text.size(), wide);
}

// ---- BIFF8 records ----

namespace rec {
constexpr quint16 bof = 0x0809;
constexpr quint16 eof = 0x000A;
constexpr quint16 codepage = 0x0042;
constexpr quint16 window1 = 0x003D;
constexpr quint16 window2 = 0x023E;
constexpr quint16 font = 0x0031;
constexpr quint16 xf = 0x00E0;
constexpr quint16 style = 0x0293;
constexpr quint16 boundsheet = 0x0085;
constexpr quint16 sst = 0x00FC;
constexpr quint16 continueRecord = 0x003C;
constexpr quint16 dimensions = 0x0200;
constexpr quint16 labelSst = 0x00FD;
constexpr quint16 number = 0x0203;
constexpr quint16 label = 0x0204;
constexpr quint16 formula = 0x0006;
constexpr quint16 string = 0x0207;
constexpr quint16 format = 0x041E;
constexpr quint16 boolErr = 0x0205;
constexpr quint16 rk = 0x027E;
constexpr quint16 mulRk = 0x00BD;
} // namespace rec

// The largest payload of one record; longer data goes on in CONTINUE records.
constexpr qsizetype maxRecordData = 8224;
constexpr quint16 firstCellXf = 15;
// The cell formats after it: Excel's built-in date format 14 (m/d/yy), and
// a date format of the workbook's own.
constexpr quint16 builtInDateXf = 16;
constexpr quint16 ownDateXf = 17;
constexpr quint16 ownDateFormat = 164;
const QString ownDateFormatCode = QStringLiteral("dd/mm/yyyy");
constexpr int maxTextLength = 32767;

void putRecord(QByteArray& out, quint16 type, const QByteArray& data)
{
    put16(out, type);
    put16(out, quint16(data.size()));
    out.append(data);
}

QByteArray bofData(quint16 substreamType)
{
    QByteArray d;
    put16(d, 0x0600);        // BIFF8
    put16(d, substreamType); // 0x0005 workbook globals, 0x0010 worksheet
    put16(d, 0x0DBB);        // build
    put16(d, 0x07CC);        // year
    put32(d, 0);             // file history flags
    put32(d, 0x00000006);    // lowest BIFF version that can read all records
    return d;
}

QByteArray window1Data()
{
    QByteArray d;
    put16(d, 0);      // horizontal position
    put16(d, 0);      // vertical position
    put16(d, 0x3000); // width
    put16(d, 0x2000); // height
    put16(d, 0x0038); // scroll bars and tabs shown
    put16(d, 0);      // selected tab
    put16(d, 0);      // first tab shown
    put16(d, 1);      // tabs selected
    put16(d, 0x0258); // tab bar width ratio
    return d;
}

QByteArray fontData()
{
    QByteArray d;
    put16(d, 200);    // height in twips: 10 points
    put16(d, 0);      // no italic, strike-out, outline
    put16(d, 0x7FFF); // automatic colour
    put16(d, 400);    // normal weight
    put16(d, 0);      // no super- or subscript
    put8(d, 0);       // no underline
    put8(d, 0);       // family
    put8(d, 0);       // character set
    put8(d, 0);       // reserved
    putShortString(d, QStringLiteral("Arial"));
    return d;
}

QByteArray xfData(bool styleXf, quint16 format = 0)
{
    QByteArray d;
    put16(d, 0);                          // font 0
    put16(d, format);                     // 0: General
    put16(d, styleXf ? 0xFFF5 : 0x0001);  // style: locked, parent none; cell: locked, parent XF 0
    put8(d, 0x20);                        // aligned at the bottom
    put8(d, 0);                           // no rotation
    put8(d, 0);                           // no indent
    put8(d, styleXf ? 0xF4 : 0x00);       // which attribute groups the XF carries
    put32(d, 0);                          // no borders
    put32(d, 0);                          // no border colours, no pattern
    put16(d, 0x20C0);                     // pattern colours: system foreground and background
    return d;
}

QByteArray styleData()
{
    QByteArray d;
    put16(d, 0x8000); // built-in style of XF 0
    put8(d, 0);       // "Normal"
    put8(d, 0xFF);
    return d;
}

QByteArray window2Data(bool selected)
{
    QByteArray d;
    put16(d, selected ? 0x06B6 : 0x00B6); // grid, headers, zeros, outline; the first sheet selected
    put16(d, 0);                          // top row
    put16(d, 0);                          // left column
    put32(d, 0);                          // grid colour automatic
    put16(d, 0);                          // page-break preview zoom: default
    put16(d, 0);                          // normal zoom: default
    put32(d, 0);
    return d;
}

// One string of the shared string table: its text, and the formatting
// runs and phonetic bytes that follow its characters.
struct SharedString {
    QString text;
    quint16 runs = 0;
    quint32 phoneticBytes = 0;
};

// The shared string table, split into CONTINUE records where it outgrows
// one record. A string is never split inside its header; where its
// characters go on in the next record, that record starts with the string's
// option byte again. Formatting runs and phonetic bytes go on without one.
void putSst(QByteArray& out, const std::vector<SharedString>& strings, quint32 totalUses)
{
    std::vector<QByteArray> parts(1);
    put32(parts.back(), totalUses);
    put32(parts.back(), quint32(strings.size()));
    for (const SharedString& string : strings) {
        const QString& s = string.text;
        const bool wide = needsWideChars(s);
        const qsizetype charSize = wide ? 2 : 1;
        const qsizetype firstChunk = s.isEmpty() ? 0 : charSize;
        const qsizetype header = 3 + (string.runs ? 2 : 0) + (string.phoneticBytes ? 4 : 0);
        if (parts.back().size() + header + firstChunk > maxRecordData)
            parts.emplace_back();
        put16(parts.back(), quint16(s.size()));
        put8(parts.back(), quint8((wide ? 0x01 : 0) | (string.runs ? 0x08 : 0) | (string.phoneticBytes ? 0x04 : 0)));
        if (string.runs)
            put16(parts.back(), string.runs);
        if (string.phoneticBytes)
            put32(parts.back(), string.phoneticBytes);
        qsizetype done = 0;
        while (done < s.size()) {
            qsizetype room = (maxRecordData - parts.back().size()) / charSize;
            if (room == 0) {
                parts.emplace_back();
                put8(parts.back(), wide ? 1 : 0);
                room = (maxRecordData - 1) / charSize;
            }
            const qsizetype n = std::min(room, s.size() - done);
            putChars(parts.back(), s, done, n, wide);
            done += n;
        }
        // Bytes no reader of cell values needs: each run a character
        // position and a font, the phonetic data a block of its own.
        for (qsizetype i = 0; i < qsizetype(string.runs) * 4 + qsizetype(string.phoneticBytes); ++i) {
            if (parts.back().size() == maxRecordData)
                parts.emplace_back();
            put8(parts.back(), quint8(0xA0 + i % 31));
        }
    }
    for (std::size_t i = 0; i < parts.size(); ++i)
        putRecord(out, i == 0 ? rec::sst : rec::continueRecord, parts[i]);
}

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// A record whose text goes on in CONTINUE records where it outgrows one,
// each beginning with the text's option byte again.
void putContinuedText(QByteArray& out, quint16 type, const QString& text)
{
    const bool wide = needsWideChars(text);
    const qsizetype charSize = wide ? 2 : 1;
    std::vector<QByteArray> parts(1);
    put16(parts.back(), quint16(text.size()));
    put8(parts.back(), wide ? 1 : 0);
    qsizetype done = 0;
    while (done < text.size()) {
        qsizetype room = (maxRecordData - parts.back().size()) / charSize;
        if (room == 0) {
            parts.emplace_back();
            put8(parts.back(), wide ? 1 : 0);
            room = (maxRecordData - 1) / charSize;
        }
        const qsizetype n = std::min(room, text.size() - done);
        putChars(parts.back(), text, done, n, wide);
        done += n;
    }
    for (std::size_t i = 0; i < parts.size(); ++i)
        putRecord(out, i == 0 ? type : rec::continueRecord, parts[i]);
}

using Cell = XlsWorkbook::Sheet::Cell;
using Kind = XlsWorkbook::Sheet::Kind;

bool isTextResult(const Cell& cell)
{
    return cell.kind == Kind::Formula && cell.value.typeId() != QMetaType::Bool && !isNumber(cell.value);
}

// Formula tokens that give the cell's result from constants: a text as the
// concatenation of its parts (="SB"&"GEN"), a number, a bool or an error.
QByteArray formulaTokens(const Cell& cell)
{
    constexpr quint8 ptgConcat = 0x08, ptgStr = 0x17, ptgErr = 0x1C, ptgBool = 0x1D, ptgNum = 0x1F;
    QByteArray t;
    if (cell.kind == Kind::FormulaError) {
        put8(t, ptgErr);
        put8(t, cell.error);
    } else if (cell.value.typeId() == QMetaType::Bool) {
        put8(t, ptgBool);
        put8(t, cell.value.toBool() ? 1 : 0);
    } else if (isNumber(cell.value)) {
        put8(t, ptgNum);
        putDouble(t, cell.value.toDouble());
    } else {
        const QString text = cell.value.toString();
        const qsizetype part = text.size() > 255 ? 255 : std::max<qsizetype>(1, (text.size() + 1) / 2);
        qsizetype from = 0;
        do {
            const QString piece = text.mid(from, part);
            const bool wide = needsWideChars(piece);
            put8(t, ptgStr);
            put8(t, quint8(piece.size()));
            put8(t, wide ? 1 : 0);
            putChars(t, piece, 0, piece.size(), wide);
            if (from > 0)
                put8(t, ptgConcat);
            from += part;
        } while (from < text.size());
    }
    return t;
}

// A FORMULA record, and the STRING record that holds a text result.
void putFormula(QByteArray& out, int row, int column, const Cell& cell)
{
    QByteArray d;
    put16(d, quint16(row));
    put16(d, quint16(column));
    put16(d, firstCellXf);
    const bool isError = cell.kind == Kind::FormulaError;
    const bool isBool = !isError && cell.value.typeId() == QMetaType::Bool;
    const bool isText = isTextResult(cell);
    if (isError || isBool || isText) {
        // No number: the kind of result, its value, and 0xFFFF where a
        // double's top bytes would be.
        const bool empty = isText && cell.value.toString().isEmpty();
        put8(d, isError ? 2 : isBool ? 1 : empty ? 3 : 0);
        put8(d, 0);
        put8(d, isError ? cell.error : isBool ? quint8(cell.value.toBool()) : 0);
        put8(d, 0);
        put16(d, 0);
        put16(d, 0xFFFF);
    } else {
        putDouble(d, cell.value.toDouble());
    }
    put16(d, 0); // no option flags
    put32(d, 0);
    const QByteArray tokens = formulaTokens(cell);
    put16(d, quint16(tokens.size()));
    d.append(tokens);
    putRecord(out, rec::formula, d);
    if (isText && !cell.value.toString().isEmpty())
        putContinuedText(out, rec::string, cell.value.toString());
}

double serialOf(const QDate& day) { return double(QDate(1899, 12, 30).daysTo(day)); }

// An RK cell, or a run of them side by side in one row as one MULRK
// record; the iterator of the run's last cell.
template <typename Iterator>
Iterator putRkRun(QByteArray& out, Iterator first, Iterator end)
{
    Iterator last = first;
    for (Iterator next = std::next(first); next != end && next->second.kind == Kind::Rk
                                           && next->first.first == first->first.first
                                           && next->first.second == last->first.second + 1;
         ++next)
        last = next;
    QByteArray d;
    put16(d, quint16(first->first.first));
    put16(d, quint16(first->first.second));
    if (last == first) {
        put16(d, firstCellXf);
        put32(d, first->second.value.toUInt());
        putRecord(out, rec::rk, d);
        return last;
    }
    for (Iterator cell = first;; ++cell) {
        put16(d, firstCellXf);
        put32(d, cell->second.value.toUInt());
        if (cell == last)
            break;
    }
    put16(d, quint16(last->first.second));
    putRecord(out, rec::mulRk, d);
    return last;
}


// ---- the compound file around the Workbook stream ----

constexpr int sectorSize = 512;
constexpr quint32 freeSector = 0xFFFFFFFF;
constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 fatSector = 0xFFFFFFFD;
constexpr quint32 difatSector = 0xFFFFFFFC;
constexpr quint32 noStream = 0xFFFFFFFF;
constexpr int entriesPerFatSector = sectorSize / 4;
constexpr int difatInHeader = 109;
// Streams shorter than this live in the mini stream; the Workbook stream is
// padded to it so that it always lives in regular sectors.
constexpr qsizetype miniStreamCutoff = 4096;
constexpr qsizetype miniSectorSize = 64;

QByteArray directoryEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e;
    for (QChar c : name)
        put16(e, c.unicode());
    e.append(QByteArray(64 - e.size(), '\0'));
    put16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
    put8(e, type);            // 0 unused, 2 stream, 5 root
    put8(e, name.isEmpty() ? 0 : 1); // black
    put32(e, noStream);       // left sibling
    put32(e, noStream);       // right sibling
    put32(e, child);
    e.append(QByteArray(16, '\0')); // class id
    put32(e, 0);                    // state bits
    put64(e, 0);                    // created
    put64(e, 0);                    // modified
    put32(e, start);
    put64(e, size);
    return e;
}

QByteArray compoundFile(QByteArray workbook, XlsWorkbook::SmallStream small)
{
    // A small stream stays as small as it is in the mini stream: 64-byte
    // sectors inside the root entry's own stream, chained by the mini FAT.
    const bool mini = small == XlsWorkbook::SmallStream::InMiniStream && workbook.size() < miniStreamCutoff;
    const qsizetype workbookSize = workbook.size();
    if (mini)
        workbook.append(QByteArray((miniSectorSize - workbook.size() % miniSectorSize) % miniSectorSize, '\0'));
    else if (workbook.size() < miniStreamCutoff)
        workbook.append(QByteArray(miniStreamCutoff - workbook.size(), '\0'));
    const qsizetype streamSectors = (workbook.size() + sectorSize - 1) / sectorSize;
    const qsizetype directorySectors = 1 + (mini ? 1 : 0); // the mini FAT's sector after the directory's
    // The FAT must also cover its own sectors and the DIFAT sectors.
    qsizetype fatSectors = 1;
    qsizetype difatSectors = 0;
    for (;;) {
        const qsizetype total = streamSectors + directorySectors + fatSectors + difatSectors;
        const qsizetype neededFat = (total + entriesPerFatSector - 1) / entriesPerFatSector;
        const qsizetype neededDifat =
            neededFat > difatInHeader ? (neededFat - difatInHeader + entriesPerFatSector - 2) / (entriesPerFatSector - 1) : 0;
        if (neededFat == fatSectors && neededDifat == difatSectors)
            break;
        fatSectors = neededFat;
        difatSectors = neededDifat;
    }
    const quint32 directoryStart = quint32(streamSectors);
    const quint32 miniFatStart = directoryStart + 1;
    const quint32 fatStart = directoryStart + quint32(directorySectors);
    const quint32 difatStart = fatStart + quint32(fatSectors);

    std::vector<quint32> fat(std::size_t(fatSectors * entriesPerFatSector), freeSector);
    for (qsizetype i = 0; i < streamSectors; ++i)
        fat[std::size_t(i)] = i + 1 < streamSectors ? quint32(i + 1) : endOfChain;
    fat[directoryStart] = endOfChain;
    if (mini)
        fat[miniFatStart] = endOfChain;
    for (qsizetype i = 0; i < fatSectors; ++i)
        fat[std::size_t(fatStart + i)] = fatSector;
    for (qsizetype i = 0; i < difatSectors; ++i)
        fat[std::size_t(difatStart + i)] = difatSector;

    QByteArray file;
    file.reserve((1 + streamSectors + directorySectors + fatSectors + difatSectors) * sectorSize);
    // Header.
    file.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    file.append(QByteArray(16, '\0'));
    put16(file, 0x003E); // minor version
    put16(file, 0x0003); // major version 3: 512-byte sectors
    put16(file, 0xFFFE); // little-endian
    put16(file, 9);      // sector size 2^9
    put16(file, 6);      // mini sector size 2^6
    file.append(QByteArray(6, '\0'));
    put32(file, 0); // directory sectors: always 0 in version 3
    put32(file, quint32(fatSectors));
    put32(file, directoryStart);
    put32(file, 0); // transactions
    put32(file, quint32(miniStreamCutoff));
    put32(file, mini ? miniFatStart : endOfChain);
    put32(file, mini ? 1 : 0);
    put32(file, difatSectors > 0 ? difatStart : endOfChain);
    put32(file, quint32(difatSectors));
    for (int i = 0; i < difatInHeader; ++i)
        put32(file, i < fatSectors ? fatStart + quint32(i) : freeSector);

    // The Workbook stream.
    file.append(workbook);
    file.append(QByteArray(streamSectors * sectorSize - workbook.size(), '\0'));

    // Directory: the root and the Workbook stream.
    QByteArray directory;
    directory.append(directoryEntry(QStringLiteral("Root Entry"), 5, 1, mini ? 0 : endOfChain,
                                    mini ? quint32(workbook.size()) : 0));
    directory.append(directoryEntry(QStringLiteral("Workbook"), 2, noStream, 0,
                                    quint32(mini ? workbookSize : workbook.size())));
    directory.append(directoryEntry(QString(), 0, noStream, 0, 0));
    directory.append(directoryEntry(QString(), 0, noStream, 0, 0));
    file.append(directory);
    if (mini) {
        const qsizetype miniSectors = workbook.size() / miniSectorSize;
        for (qsizetype i = 0; i < entriesPerFatSector; ++i)
            put32(file, i + 1 < miniSectors ? quint32(i + 1) : i + 1 == miniSectors ? endOfChain : freeSector);
    }

    for (quint32 entry : fat)
        put32(file, entry);

    // DIFAT sectors: the FAT sectors beyond the header's 109, 127 to a sector,
    // each ending with the next DIFAT sector.
    qsizetype listed = difatInHeader;
    for (qsizetype d = 0; d < difatSectors; ++d) {
        for (int i = 0; i < entriesPerFatSector - 1; ++i, ++listed)
            put32(file, listed < fatSectors ? fatStart + quint32(listed) : freeSector);
        put32(file, d + 1 < difatSectors ? difatStart + quint32(d + 1) : endOfChain);
    }
    return file;
}

} // namespace

void XlsWorkbook::Sheet::put(int row, int column, Cell cell)
{
    if (row < 0 || row >= maxRows || column < 0 || column >= maxColumns)
        throw Error(QStringLiteral("Cell (%1, %2) is outside an Excel 97-2003 worksheet.").arg(row).arg(column));
    if (!isNumber(cell.value) && cell.value.toString().size() > maxTextLength)
        throw Error(QStringLiteral("Cell (%1, %2) holds more than %3 characters.").arg(row).arg(column).arg(maxTextLength));
    cells_[{row, column}] = std::move(cell);
}

void XlsWorkbook::Sheet::setCell(int row, int column, const QVariant& value)
{
    // Excel keeps no empty text in a cell: an empty text is an empty cell.
    if (!value.isValid() || value.isNull() || (!isNumber(value) && value.toString().isEmpty())) {
        put(row, column, {}); // checks the place
        cells_.erase({row, column});
        return;
    }
    put(row, column, {Kind::Value, value});
}

void XlsWorkbook::Sheet::setEmptyText(int row, int column, TextRecord record)
{
    put(row, column, {record == TextRecord::Shared ? Kind::EmptyText : Kind::OwnRecordText, QString()});
}

void XlsWorkbook::Sheet::setOwnRecordText(int row, int column, const QString& text)
{
    put(row, column, {Kind::OwnRecordText, text});
}

void XlsWorkbook::Sheet::setRichText(int row, int column, const QString& text, quint16 runs, quint32 phoneticBytes)
{
    put(row, column, {Kind::RichText, text, 0, runs, phoneticBytes});
}

void XlsWorkbook::Sheet::setNumberInFormat(int row, int column, double value, const QString& formatCode)
{
    Cell cell{Kind::NumberOwnFormat, value};
    cell.formatCode = formatCode;
    put(row, column, std::move(cell));
}

void XlsWorkbook::Sheet::setRk(int row, int column, quint32 rk)
{
    put(row, column, {Kind::Rk, QVariant::fromValue(rk)});
}

void XlsWorkbook::Sheet::setFormula(int row, int column, const QVariant& result)
{
    put(row, column, {Kind::Formula, result.isNull() ? QVariant(QString()) : result});
}

void XlsWorkbook::Sheet::setFormulaError(int row, int column, quint8 error)
{
    put(row, column, {Kind::FormulaError, QVariant(), error});
}

void XlsWorkbook::Sheet::setError(int row, int column, quint8 error)
{
    put(row, column, {Kind::Error, QVariant(), error});
}

void XlsWorkbook::Sheet::setDate(int row, int column, const QDate& day, bool ownFormat)
{
    put(row, column, {ownFormat ? Kind::DateOwnFormat : Kind::Date, serialOf(day)});
}

XlsWorkbook::Sheet& XlsWorkbook::addSheet(const QString& name)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    bool bad = name.isEmpty() || name.size() > 31;
    for (QChar c : name)
        bad = bad || forbidden.contains(c);
    if (bad)
        throw Error(QStringLiteral("\"%1\" cannot be the name of a worksheet.").arg(name));
    for (const Sheet& sheet : sheets_)
        if (sheet.name().compare(name, Qt::CaseInsensitive) == 0)
            throw Error(QStringLiteral("The workbook has a worksheet named \"%1\" already.").arg(name));
    sheets_.push_back(Sheet(name));
    return sheets_.back();
}

void XlsWorkbook::save(const QString& path, SmallStream small) const
{
    if (sheets_.empty())
        throw Error(QStringLiteral("A workbook needs at least one worksheet."));

    // Shared strings in order of first use; a text with runs or phonetic
    // data is a string of its own.
    std::vector<SharedString> strings;
    QHash<QString, quint32> stringIndex;
    std::map<std::tuple<int, int, int>, quint32> richIndex; // sheet, row, column
    quint32 stringUses = 0;
    for (std::size_t s = 0; s < sheets_.size(); ++s)
        for (const auto& [at, cell] : sheets_[s].cells_) {
            if (cell.kind == Kind::RichText) {
                ++stringUses;
                richIndex[{int(s), at.first, at.second}] = quint32(strings.size());
                strings.push_back({cell.value.toString(), cell.runs, cell.phoneticBytes});
                continue;
            }
            if ((cell.kind != Kind::Value || isNumber(cell.value)) && cell.kind != Kind::EmptyText)
                continue;
            const QString text = cell.value.toString();
            ++stringUses;
            if (!stringIndex.contains(text)) {
                stringIndex.insert(text, quint32(strings.size()));
                strings.push_back({text});
            }
        }

    QByteArray globals;
    putRecord(globals, rec::bof, bofData(0x0005));
    {
        QByteArray d;
        put16(d, 1200); // UTF-16
        putRecord(globals, rec::codepage, d);
    }
    putRecord(globals, rec::window1, window1Data());
    for (int i = 0; i < 4; ++i)
        putRecord(globals, rec::font, fontData());
    // The workbook's own formats: the date format, then those of the
    // numbers in formats of their own, each with its cell XF after the
    // date's.
    QStringList formatCodes{ownDateFormatCode};
    for (const Sheet& sheet : sheets_)
        for (const auto& [at, cell] : sheet.cells_)
            if (cell.kind == Kind::NumberOwnFormat && !formatCodes.contains(cell.formatCode))
                formatCodes.append(cell.formatCode);
    for (qsizetype i = 0; i < formatCodes.size(); ++i) {
        const QString& code = formatCodes.at(i);
        const bool wide = needsWideChars(code);
        QByteArray d;
        put16(d, quint16(ownDateFormat + i));
        put16(d, quint16(code.size()));
        put8(d, wide ? 1 : 0);
        putChars(d, code, 0, code.size(), wide);
        putRecord(globals, rec::format, d);
    }
    for (int i = 0; i < int(firstCellXf); ++i)
        putRecord(globals, rec::xf, xfData(true));
    putRecord(globals, rec::xf, xfData(false));
    putRecord(globals, rec::xf, xfData(false, 14));
    for (qsizetype i = 0; i < formatCodes.size(); ++i)
        putRecord(globals, rec::xf, xfData(false, quint16(ownDateFormat + i)));
    const auto xfOf = [&](const Cell& cell) {
        switch (cell.kind) {
        case Kind::Date:
            return builtInDateXf;
        case Kind::DateOwnFormat:
            return ownDateXf;
        case Kind::NumberOwnFormat:
            return quint16(ownDateXf + formatCodes.indexOf(cell.formatCode));
        default:
            return firstCellXf;
        }
    };
    putRecord(globals, rec::style, styleData());
    std::vector<qsizetype> offsetFields;
    for (const Sheet& sheet : sheets_) {
        QByteArray d;
        put32(d, 0); // the sheet's stream offset, set below
        put8(d, 0);  // visible
        put8(d, 0);  // worksheet
        putShortString(d, sheet.name());
        offsetFields.push_back(globals.size() + 4);
        putRecord(globals, rec::boundsheet, d);
    }
    putSst(globals, strings, stringUses);
    putRecord(globals, rec::eof, {});

    QByteArray stream = globals;
    for (std::size_t s = 0; s < sheets_.size(); ++s) {
        const Sheet& sheet = sheets_[s];
        patch32(stream, offsetFields[s], quint32(stream.size()));
        putRecord(stream, rec::bof, bofData(0x0010));
        {
            int lastRow = -1;
            int lastColumn = -1;
            int firstRow = XlsWorkbook::maxRows;
            int firstColumn = XlsWorkbook::maxColumns;
            for (const auto& [at, cell] : sheet.cells_) {
                firstRow = std::min(firstRow, at.first);
                lastRow = std::max(lastRow, at.first);
                firstColumn = std::min(firstColumn, at.second);
                lastColumn = std::max(lastColumn, at.second);
            }
            QByteArray d;
            const bool empty = sheet.cells_.empty();
            put32(d, empty ? 0 : quint32(firstRow));
            put32(d, empty ? 0 : quint32(lastRow + 1));
            put16(d, empty ? 0 : quint16(firstColumn));
            put16(d, empty ? 0 : quint16(lastColumn + 1));
            put16(d, 0);
            putRecord(stream, rec::dimensions, d);
        }
        for (auto it = sheet.cells_.begin(); it != sheet.cells_.end(); ++it) {
            const auto& [at, cell] = *it;
            if (cell.kind == Kind::Formula || cell.kind == Kind::FormulaError) {
                putFormula(stream, at.first, at.second, cell);
                continue;
            }
            if (cell.kind == Kind::Rk) {
                it = putRkRun(stream, it, sheet.cells_.end());
                continue;
            }
            QByteArray d;
            put16(d, quint16(at.first));
            put16(d, quint16(at.second));
            put16(d, xfOf(cell));
            if (cell.kind == Kind::Error) {
                put8(d, cell.error);
                put8(d, 1); // an error, not a bool
                putRecord(stream, rec::boolErr, d);
            } else if (cell.kind == Kind::OwnRecordText) {
                const QString text = cell.value.toString();
                const bool wide = needsWideChars(text);
                put16(d, quint16(text.size()));
                put8(d, wide ? 1 : 0);
                putChars(d, text, 0, text.size(), wide);
                if (d.size() > maxRecordData)
                    throw Error(QStringLiteral("Cell (%1, %2): a text of its own record holds no more than %3 bytes.")
                                    .arg(at.first)
                                    .arg(at.second)
                                    .arg(maxRecordData));
                putRecord(stream, rec::label, d);
            } else if (isNumber(cell.value)) {
                putDouble(d, cell.value.toDouble());
                putRecord(stream, rec::number, d);
            } else {
                put32(d, cell.kind == Kind::RichText ? richIndex.at({int(s), at.first, at.second})
                                                     : stringIndex.value(cell.value.toString()));
                putRecord(stream, rec::labelSst, d);
            }
        }
        putRecord(stream, rec::window2, window2Data(s == 0));
        putRecord(stream, rec::eof, {});
    }

    const QByteArray file = compoundFile(stream, small);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()));
    out.write(file);
    if (!out.commit())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()));
}

} // namespace corvalis::seed
