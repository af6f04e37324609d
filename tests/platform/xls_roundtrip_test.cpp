/*
 * Checks that workbooks built with XlsWorkbook and saved as BIFF8 .xls read back cell by cell,
 * both through FreeXL directly and through the tool's own readXlsSheet. Each test writes into a
 * QTemporaryDir, saves, and reopens the file. With the FreeXlFile wrapper, a test checks rc before
 * any other call, and calls select before cell, because cells are read from the last selected
 * sheet. The cases cover large string tables, strings split across CONTINUE records, small and
 * very large compound-file layouts, and the writer's refusal of names and cells Excel cannot hold.
 */
#include "platform/errors.h"
#include "platform/xls_reader.h"
#include "seed/xls_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <freexl.h>
#include <gtest/gtest.h>

#include <memory>

using corvalis::XlsSheet;
using corvalis::seed::XlsWorkbook;

namespace {

// Reads cells straight through FreeXL, so the file is checked by an
// independent reader and not only through our own wrapper.
class FreeXlFile {
public:
    explicit FreeXlFile(const QString& path)
    {
        // rc keeps the open result; handle is only usable when rc is FREEXL_OK, which every test
        // asserts before any other call.
        rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    }
    ~FreeXlFile()
    {
        // Closes only a file that opened, so a failed open never reaches freexl_close.
        if (rc == FREEXL_OK)
            freexl_close(handle);
    }
    unsigned int info(unsigned short what) const
    {
        unsigned int value = 0;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a void function; on
        // failure the test is marked failed and zero comes back.
        EXPECT_EQ(freexl_get_info(handle, what, &value), FREEXL_OK);
        return value;
    }
    QString sheetName(unsigned short index) const
    {
        const char* name = nullptr;
        EXPECT_EQ(freexl_get_worksheet_name(handle, index, &name), FREEXL_OK);
        return QString::fromUtf8(name);
    }
    // Makes the sheet active and returns its row and column counts; every later cell call reads
    // this sheet until the next select.
    std::pair<unsigned int, unsigned short> select(unsigned short index) const
    {
        EXPECT_EQ(freexl_select_active_worksheet(handle, index), FREEXL_OK);
        unsigned int rows = 0;
        unsigned short columns = 0;
        EXPECT_EQ(freexl_worksheet_dimensions(handle, &rows, &columns), FREEXL_OK);
        return {rows, columns};
    }
    // Text cells as QString, numbers as double, empty as null.
    QVariant cell(unsigned int row, unsigned short column) const
    {
        FreeXL_CellValue v;
        EXPECT_EQ(freexl_get_cell_value(handle, row, column, &v), FREEXL_OK);
        switch (v.type) {
        // Integer cells come back as double, so callers compare every number the same way
        // whichever numeric record the writer chose.
        case FREEXL_CELL_INT:
            return double(v.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return v.value.double_value;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return QString::fromUtf8(v.value.text_value);
        case FREEXL_CELL_NULL:
            return QVariant();
        default:
            // Any other cell type records a non-fatal failure and reads as null.
            ADD_FAILURE() << "unexpected cell type " << int(v.type);
            return QVariant();
        }
    }

    // Public, so tests can assert on it right after construction.
    int rc = FREEXL_UNKNOWN;
    const void* handle = nullptr;
};

// Row 9, column 0 gives "r9c0-xx" (9 % 7 = 2 x's); the padding varies the string lengths.
QString textOf(int row, int column)
{
    // Unique per cell, so the string table grows well past one record.
    return QStringLiteral("r%1c%2-%3").arg(row).arg(column).arg(QString(row % 7, QLatin1Char('x')));
}

// Row 3 gives 300 and row 4 gives -4.25, mixing whole, fractional and negative values.
double numberOf(int row) { return row % 3 == 0 ? double(row) * 100 : -row - 0.25; }

TEST(XlsRoundTrip, TwoSheetsOfTextNumbersAndUnicodeReadBackCellByCell)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.xls"));
    const QString unicode = QStringLiteral("ಕನ್ನಡ ₹ वेतन");
    constexpr int rows = 10000;

    XlsWorkbook book;
    auto& first = book.addSheet(QStringLiteral("Sheet1"));
    for (int r = 0; r < rows; ++r) {
        first.setCell(r, 0, textOf(r, 0));
        first.setCell(r, 1, numberOf(r));
        // Every hundredth row holds Unicode text, and the rest hold a 64-bit integer. Row 9999
        // gives 9999029997, which is beyond 32 bits but still exact as a double.
        first.setCell(r, 2, r % 100 == 0 ? QVariant(unicode) : QVariant(qint64(r) * 1000003));
        // Odd rows leave column 3 unset, so those cells must read back as null.
        if (r % 2 == 0)
            first.setCell(r, 3, QStringLiteral("shared"));
    }
    auto& second = book.addSheet(QStringLiteral("Workers ₹"));
    second.setCell(0, 0, QStringLiteral("only"));
    // This lone cell alone sets the sheet's size to 5 rows by 3 columns; every other cell stays
    // null.
    second.setCell(4, 2, 2.5);
    book.save(path);

    FreeXlFile xl(path);
    ASSERT_EQ(xl.rc, FREEXL_OK);
    EXPECT_EQ(xl.info(FREEXL_BIFF_VERSION), 8u);
    ASSERT_EQ(xl.info(FREEXL_BIFF_SHEET_COUNT), 2u);
    EXPECT_EQ(xl.sheetName(0), QStringLiteral("Sheet1"));
    EXPECT_EQ(xl.sheetName(1), QStringLiteral("Workers ₹"));

    const auto [rowCount, columnCount] = xl.select(0);
    ASSERT_EQ(rowCount, unsigned(rows));
    // Column 3 is set on even rows, so the width is 4.
    ASSERT_EQ(columnCount, 4);
    for (int r = 0; r < rows; ++r) {
        ASSERT_EQ(xl.cell(r, 0).toString(), textOf(r, 0)) << "row " << r;
        ASSERT_DOUBLE_EQ(xl.cell(r, 1).toDouble(), numberOf(r)) << "row " << r;
        if (r % 100 == 0)
            ASSERT_EQ(xl.cell(r, 2).toString(), unicode) << "row " << r;
        else
            ASSERT_DOUBLE_EQ(xl.cell(r, 2).toDouble(), double(qint64(r) * 1000003)) << "row " << r;
        if (r % 2 == 0)
            ASSERT_EQ(xl.cell(r, 3).toString(), QStringLiteral("shared"));
        else
            ASSERT_TRUE(xl.cell(r, 3).isNull()) << "row " << r;
    }

    const auto [rows2, columns2] = xl.select(1);
    EXPECT_EQ(rows2, 5u);
    EXPECT_EQ(columns2, 3);
    EXPECT_EQ(xl.cell(0, 0).toString(), QStringLiteral("only"));
    EXPECT_TRUE(xl.cell(0, 2).isNull());
    EXPECT_DOUBLE_EQ(xl.cell(4, 2).toDouble(), 2.5);
}

// The tool's own reader and FreeXL, an independent one, read every cell of
// a workbook without formulas alike.
TEST(XlsRoundTrip, TheToolsReaderAgreesWithFreeXlCellByCell)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("both.xls"));
    constexpr int rows = 3000;
    XlsWorkbook book;
    auto& sheet = book.addSheet(QStringLiteral("Sheet1"));
    for (int c = 0; c < 4; ++c)
        sheet.setCell(0, c, QStringLiteral("c%1").arg(c));
    for (int r = 1; r < rows; ++r) {
        sheet.setCell(r, 0, textOf(r, 0));
        sheet.setCell(r, 1, numberOf(r));
        // Every third row leaves column 2 empty, so both readers must agree on null cells too.
        if (r % 3)
            sheet.setCell(r, 2, r % 100 == 0 ? QVariant(QStringLiteral("ಕನ್ನಡ ₹")) : QVariant(qint64(r) * 1000003));
        // Lengths run 0 to 39, so every fortieth row (r = 40, 80, ...) writes empty text, which
        // must read as null in both readers.
        sheet.setCell(r, 3, QString(r % 40, QChar(u'a' + r % 26)));
    }
    book.save(path);

    FreeXlFile xl(path);
    ASSERT_EQ(xl.rc, FREEXL_OK);
    const auto [rowCount, columnCount] = xl.select(0);
    const XlsSheet read = corvalis::readXlsSheet(path, QStringLiteral("Sheet1"));
    // readXlsSheet turns row 0 into the header names, so it holds one row fewer than FreeXL, and
    // read.rows[r - 1] matches FreeXL row r.
    ASSERT_EQ(read.rows.size() + 1, rowCount);
    ASSERT_EQ(read.columns.size(), columnCount);
    for (unsigned short c = 0; c < columnCount; ++c)
        EXPECT_EQ(read.columns[c], xl.cell(0, c).toString());
    for (unsigned int r = 1; r < rowCount; ++r)
        for (unsigned short c = 0; c < columnCount; ++c) {
            const QVariant theirs = xl.cell(r, c);
            const QVariant ours = read.rows[r - 1][c];
            ASSERT_EQ(ours.isNull(), theirs.isNull()) << r << "," << c;
            // Numbers are compared exactly, and everything else as text; two nulls compare as
            // equal empty strings.
            if (theirs.typeId() == QMetaType::Double)
                ASSERT_EQ(ours.toDouble(), theirs.toDouble()) << r << "," << c;
            else
                ASSERT_EQ(ours.toString(), theirs.toString()) << r << "," << c;
        }
}

TEST(XlsRoundTrip, StringsSplitAcrossContinueRecordsKeepEveryCharacter)
{
    // A narrow and a wide string longer than what is left of their record,
    // after enough short strings that they start part way into it. (FreeXL
    // reads a string across one record boundary, not across two, so the
    // strings stay below two records.)
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.xls"));
    QString narrow;
    // 9000 one-byte characters exceed one 8224-byte record but stay below two.
    for (int i = 0; i < 9000; ++i)
        narrow.append(QChar(u'A' + i % 26));
    QString wide;
    // Code points from 0x0C80 are outside Latin-1, so each is stored in two bytes: 8000 bytes,
    // which reaches into a second record once the string starts partway through one.
    for (int i = 0; i < 4000; ++i)
        wide.append(QChar(char16_t(0x0C80 + i % 60)));

    XlsWorkbook book;
    auto& sheet = book.addSheet(QStringLiteral("Sheet1"));
    // 999 short strings push the long ones to start partway into a record.
    for (int r = 0; r < 999; ++r)
        sheet.setCell(r, 0, QStringLiteral("s%1").arg(r));
    sheet.setCell(999, 0, narrow);
    sheet.setCell(1000, 0, wide);
    sheet.setCell(1001, 0, QStringLiteral("after"));
    sheet.setCell(1002, 0, QStringLiteral(""));
    book.save(path);

    const XlsSheet read = corvalis::readXlsSheet(path, QStringLiteral("Sheet1"));
    // Row 0 becomes the header, so rows[997] is sheet row 998 ("s998").
    ASSERT_EQ(read.columns, QStringList{QStringLiteral("s0")});
    // 1003 rows are written; dropping the header and the empty last row leaves 1001.
    ASSERT_EQ(read.rows.size(), 1001u); // the empty text is no cell
    EXPECT_EQ(read.rows[997].value(0).toString(), QStringLiteral("s998"));
    EXPECT_EQ(read.rows[998].value(0).toString(), narrow);
    EXPECT_EQ(read.rows[999].value(0).toString(), wide);
    EXPECT_EQ(read.rows[1000].value(0).toString(), QStringLiteral("after"));
}

TEST(XlsRoundTrip, StringStartingAtTheEndOfARecordIsNeverCutInItsHeader)
{
    // The first string fills the SST record up to a few bytes short of its
    // 8224: the next one's 3-byte header and first character either fit or
    // move whole into the CONTINUE record.
    const QString wide = QStringLiteral("ಕನ್ನಡ");
    // Seven spare sizes times two kinds of next string give 14 workbooks. One kind has a one-byte
    // first character, the other a two-byte one, so the next string's header plus first character
    // needs 4 or 5 bytes and meets every cut point.
    for (int spare = 0; spare <= 6; ++spare)
        for (const QString& next : {QStringLiteral("after"), wide}) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("edge.xls"));
            // Each step in spare ends the filler one byte earlier in the record.
            const QString filler(8224 - 8 - 3 - spare, QLatin1Char('f'));
            XlsWorkbook book;
            auto& sheet = book.addSheet(QStringLiteral("Sheet1"));
            sheet.setCell(0, 0, filler);
            sheet.setCell(1, 0, next);
            sheet.setCell(2, 0, QStringLiteral("tail"));
            book.save(path);
            const XlsSheet read = corvalis::readXlsSheet(path, QStringLiteral("Sheet1"));
            // The filler is row 0 and so becomes the header, leaving next and "tail" as the two
            // rows.
            ASSERT_EQ(read.rows.size(), 2u) << spare;
            EXPECT_EQ(read.columns.value(0), filler) << spare;
            EXPECT_EQ(read.rows[0].value(0).toString(), next) << spare;
            EXPECT_EQ(read.rows[1].value(0).toString(), QStringLiteral("tail")) << spare;
        }
}

TEST(XlsRoundTrip, TinyWorkbookStillLivesInRegularSectors)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tiny.xls"));
    XlsWorkbook book;
    book.addSheet(QStringLiteral("Sheet1")).setCell(0, 0, QStringLiteral("sol_id"));
    // A sheet with no cells at all, checked as 0 by 0 below.
    book.addSheet(QStringLiteral("Empty"));
    book.save(path);

    // The directory entry of the Workbook stream says at least 4096 bytes,
    // so no reader looks for it in the mini stream.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // One header sector, eight stream sectors and the directory sector make at least ten 512-byte
    // sectors.
    ASSERT_GE(bytes.size(), 512 * 10);
    // 512 skips the file header and 8 * 512 = 4096 skips the stream; the extra 128 skips the root
    // entry, which is the first directory entry.
    const QByteArray entry = bytes.mid(512 + 8 * 512 + 128, 128); // the directory sector follows 8 stream sectors
    // Directory entry names are UTF-16, and "Workbook" is eight code units.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(entry.constData()), 8), QStringLiteral("Workbook"));

    FreeXlFile xl(path);
    ASSERT_EQ(xl.rc, FREEXL_OK);
    const auto [rows, columns] = xl.select(0);
    EXPECT_EQ(rows, 1u);
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(xl.cell(0, 0).toString(), QStringLiteral("sol_id"));
    const auto [emptyRows, emptyColumns] = xl.select(1);
    EXPECT_EQ(emptyRows, 0u);
    EXPECT_EQ(emptyColumns, 0);
}

TEST(XlsRoundTrip, WorkbookBeyondTheHeadersFatListUsesDifatSectors)
{
    // Over 109 FAT sectors (about 7 MB) the FAT's own sectors are listed in
    // DIFAT sectors; a full-height sheet of numbers gets there.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xls"));
    XlsWorkbook book;
    auto& sheet = book.addSheet(QStringLiteral("Sheet1"));
    // The sheet fills every row with 8 numbers each, enough to make the file large.
    for (int r = 0; r < XlsWorkbook::maxRows; ++r)
        for (int c = 0; c < 8; ++c)
            sheet.setCell(r, c, r * 8 + c);
    book.save(path);
    // Each 512-byte FAT sector maps 128 sectors of 512 bytes, so 109 FAT sectors cover 109 * 128 *
    // 512 bytes, about 7.1 MB.
    ASSERT_GT(QFile(path).size(), 109 * 128 * 512);

    FreeXlFile xl(path);
    ASSERT_EQ(xl.rc, FREEXL_OK);
    EXPECT_GT(xl.info(FREEXL_CFBF_FAT_COUNT), 109u);
    const auto [rows, columns] = xl.select(0);
    ASSERT_EQ(rows, unsigned(XlsWorkbook::maxRows));
    ASSERT_EQ(columns, 8);
    // The sampled rows include the first row, row 4095 and the last row.
    for (int r : {0, 1, 4095, 40000, XlsWorkbook::maxRows - 1})
        for (int c : {0, 7})
            EXPECT_DOUBLE_EQ(xl.cell(r, c).toDouble(), double(r * 8 + c)) << r << "," << c;

    // The tool's own reader follows the DIFAT sectors too, down to the
    // sheet's last row.
    const XlsSheet read = corvalis::readXlsSheet(path, QStringLiteral("Sheet1"));
    ASSERT_EQ(read.columns.size(), 8);
    // Header cells hold the numbers 0 to 7, which the reader turns into names, so the last one is
    // "7".
    EXPECT_EQ(read.columns[7], QStringLiteral("7"));
    // The header row is not counted, so there is one row fewer than maxRows.
    ASSERT_EQ(read.rows.size(), std::size_t(XlsWorkbook::maxRows - 1));
    for (int r : {1, 4095, 40000, XlsWorkbook::maxRows - 1})
        for (int c : {0, 7})
            EXPECT_EQ(read.rows[r - 1][c].toDouble(), double(r * 8 + c)) << r << "," << c;
}

TEST(XlsWriter, RefusesWhatExcelCannotHold)
{
    XlsWorkbook book;
    // An empty name, names with / or brackets, and a 32-character name (Excel allows at most 31)
    // are each refused.
    for (const QString& bad : {QString(), QStringLiteral("a/b"), QStringLiteral("x[1]"), QString(32, QLatin1Char('n'))})
        EXPECT_THROW(book.addSheet(bad), corvalis::Error) << bad.toStdString();
    auto& sheet = book.addSheet(QStringLiteral("Sheet1"));
    // Sheet names clash regardless of case.
    EXPECT_THROW(book.addSheet(QStringLiteral("SHEET1")), corvalis::Error);
    // maxRows and maxColumns are one past the last valid index; -1 is refused as well.
    EXPECT_THROW(sheet.setCell(XlsWorkbook::maxRows, 0, 1), corvalis::Error);
    EXPECT_THROW(sheet.setCell(0, XlsWorkbook::maxColumns, 1), corvalis::Error);
    EXPECT_THROW(sheet.setCell(-1, 0, 1), corvalis::Error);
    // Saving here throws corvalis::Error, for a workbook with no sheets written into a directory
    // that doesn't exist.
    EXPECT_THROW(XlsWorkbook().save(QStringLiteral("/nonexistent/never.xls")), corvalis::Error);
}

} // namespace
