#include "platform/errors.h"
#include "platform/xls_reader.h"
#include "seed/xls_writer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using corvalis::Error;
using corvalis::readXlsSheet;
using corvalis::XlsSheet;
using corvalis::xlsSheetNames;

namespace {

class XlsReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("mapping.xls"));
        corvalis::seed::XlsWorkbook book;
        auto& sheet = book.addSheet(QStringLiteral("Sheet1"));
        const QVariantList header{QStringLiteral("meridal_account_number"), QStringLiteral("sol_id"), QVariant(),
                                  QStringLiteral("name")};
        for (int c = 0; c < header.size(); ++c)
            sheet.setCell(0, c, header[c]);
        sheet.setCell(1, 0, QStringLiteral("27070011SB4012345"));
        sheet.setCell(1, 1, 27070011);
        sheet.setCell(1, 2, 12.75);
        // Row 2 is left empty; row 3 has only a name.
        sheet.setCell(3, 3, QStringLiteral("Lakshmi"));
        book.addSheet(QStringLiteral("Notes")).setCell(0, 0, QStringLiteral("x"));
        book.save(path);
    }

    QString errorOf(const QString& file, const QString& sheet)
    {
        try {
            readXlsSheet(file, sheet);
        } catch (const Error& e) {
            return e.description();
        }
        return {};
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(XlsReaderTest, FirstRowNamesTheColumnsAndCellsKeepTheirKind)
{
    const XlsSheet sheet = readXlsSheet(path, QStringLiteral("Sheet1"));
    EXPECT_EQ(sheet.name, QStringLiteral("Sheet1"));
    EXPECT_EQ(sheet.columns, (QStringList{QStringLiteral("meridal_account_number"), QStringLiteral("sol_id"),
                                          QStringLiteral("F3"), QStringLiteral("name")}));
    ASSERT_EQ(sheet.rows.size(), 3u);
    const QVariantList& first = sheet.rows[0];
    ASSERT_EQ(first.size(), 4);
    EXPECT_EQ(first[0].typeId(), QMetaType::QString);
    EXPECT_EQ(first[0].toString(), QStringLiteral("27070011SB4012345"));
    EXPECT_TRUE(first[1].typeId() == QMetaType::Double || first[1].typeId() == QMetaType::LongLong);
    EXPECT_EQ(first[1].toLongLong(), 27070011);
    EXPECT_DOUBLE_EQ(first[2].toDouble(), 12.75);
    EXPECT_TRUE(first[3].isNull());
    for (const QVariant& v : sheet.rows[1])
        EXPECT_TRUE(v.isNull());
    EXPECT_TRUE(sheet.rows[2][0].isNull());
    EXPECT_EQ(sheet.rows[2][3].toString(), QStringLiteral("Lakshmi"));
}

TEST_F(XlsReaderTest, SheetIsFoundWithOrWithoutTheLinkDollarAndInAnyCase)
{
    for (const QString& name : {QStringLiteral("Sheet1$"), QStringLiteral("sheet1"), QStringLiteral(" SHEET1$ ")})
        EXPECT_EQ(readXlsSheet(path, name).name, QStringLiteral("Sheet1")) << name.toStdString();
    EXPECT_EQ(readXlsSheet(path, QStringLiteral("Notes$")).columns, QStringList{QStringLiteral("x")});
    EXPECT_EQ(xlsSheetNames(path), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Notes")}));
}

TEST_F(XlsReaderTest, ErrorsNameTheirCause)
{
    const QString missing = dir.filePath(QStringLiteral("absent.xls"));
    EXPECT_TRUE(errorOf(missing, QStringLiteral("Sheet1")).contains(QStringLiteral("does not exist")));
    EXPECT_THROW(xlsSheetNames(missing), Error);

    const QString text = dir.filePath(QStringLiteral("plain.xls"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("meridal_account_number,sol_id\r\n27070011SB4012345,27070011\r\n").repeated(100));
    file.close();
    EXPECT_TRUE(errorOf(text, QStringLiteral("Sheet1")).contains(QStringLiteral("not an Excel 97-2003 workbook")));

    const QString noSheet = errorOf(path, QStringLiteral("Sheet2$"));
    EXPECT_TRUE(noSheet.contains(QStringLiteral("no sheet named \"Sheet2\""))) << noSheet.toStdString();
}

// A workbook as Excel saves one that needs a password to open: a FILEPASS
// record right after the globals' BOF and, unless `dataInClear`, the data of
// every later record enciphered while the record headers stay readable. Made
// from a plain workbook of the seed writer, whose globals begin with BOF,
// CODEPAGE and WINDOW1: those two give their room to FILEPASS (XOR method)
// and a record no reader looks at, so that no offset in the file moves.
QByteArray withPasswordToOpen(QByteArray file, bool dataInClear)
{
    const auto u16 = [&](qsizetype at) { return quint16(quint8(file[at]) | (quint8(file[at + 1]) << 8)); };
    const auto put16 = [&](qsizetype at, quint16 v) {
        file[at] = char(v & 0xFF);
        file[at + 1] = char(v >> 8);
    };
    const qsizetype stream = 512; // the Workbook stream fills the sectors after the header
    EXPECT_EQ(u16(stream), 0x0809);
    const qsizetype codepage = stream + 4 + u16(stream + 2);
    EXPECT_EQ(u16(codepage), 0x0042);
    const qsizetype window1 = codepage + 4 + u16(codepage + 2);
    EXPECT_EQ(u16(window1), 0x003D);
    const qsizetype rest = window1 + 4 + u16(window1 + 2);

    put16(codepage, 0x002F); // FILEPASS: XOR method, key, verifier
    put16(codepage + 2, 6);
    put16(codepage + 4, 0x0000);
    put16(codepage + 6, 0x4E61);
    put16(codepage + 8, 0x9C2B);
    const qsizetype filler = codepage + 10;
    put16(filler, 0x00E1);
    put16(filler + 2, quint16(rest - filler - 4));
    for (qsizetype i = filler + 4; i < rest; ++i)
        file[i] = char(0xA5 ^ i);
    if (dataInClear)
        return file;
    for (qsizetype r = rest; r + 4 <= file.size();) {
        const quint16 type = u16(r);
        const quint16 size = u16(r + 2);
        if (type == 0 && size == 0)
            break;
        // A BOF stays in clear, and so does a sheet's stream position.
        const qsizetype clear = type == 0x0809 ? size : type == 0x0085 ? 4 : 0;
        for (qsizetype i = r + 4 + clear; i < r + 4 + size; ++i)
            file[i] = char(quint8(file[i]) ^ quint8(0x5A + 7 * i));
        r += 4 + size;
    }
    return file;
}

// Refused as protected by a password, not as damaged, whether the reader
// gets as far as the workbook's own flag or stops at its enciphered data.
TEST_F(XlsReaderTest, AWorkbookWithAPasswordToOpenIsRefusedAsSuch)
{
    QFile plain(path);
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    const QByteArray bytes = plain.readAll();
    plain.close();
    for (const bool dataInClear : {false, true}) {
        SCOPED_TRACE(dataInClear ? "flag read" : "data enciphered");
        const QString locked = dir.filePath(QStringLiteral("locked.xls"));
        QFile out(locked);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(withPasswordToOpen(bytes, dataInClear));
        out.close();
        const QString error = errorOf(locked, QStringLiteral("Sheet1"));
        EXPECT_TRUE(error.contains(QStringLiteral("protected by a password"))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("damaged"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("locked.xls"))) << error.toStdString();
        try {
            xlsSheetNames(locked);
            ADD_FAILURE() << "the sheet names were read";
        } catch (const Error& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("protected by a password")));
        }
    }
}

} // namespace

namespace {

using corvalis::seed::XlsWorkbook;

class XlsCellsTest : public ::testing::Test {
protected:
    QString save(const XlsWorkbook& book, XlsWorkbook::SmallStream small = XlsWorkbook::SmallStream::Padded)
    {
        const QString path = dir.filePath(QStringLiteral("cells.xls"));
        book.save(path, small);
        return path;
    }
    QString errorOf(const QString& file)
    {
        try {
            readXlsSheet(file, QStringLiteral("Sheet1"));
        } catch (const Error& e) {
            return e.description();
        }
        return {};
    }
    QTemporaryDir dir;
};

// A formula cell is the result Excel kept of it, whatever its kind; the
// headings too.
TEST_F(XlsCellsTest, AFormulaIsTheResultTheFileKeeps)
{
    const QString longText = QString(150, QChar(0x0C95)) + QString(9000, QLatin1Char('x')); // past one record
    XlsWorkbook book;
    auto& sheet = book.addSheet(QStringLiteral("Sheet1"));
    sheet.setFormula(0, 0, QStringLiteral("Product_name"));
    sheet.setCell(0, 1, QStringLiteral("sol_id"));
    sheet.setCell(0, 2, QStringLiteral("Cif_id"));
    sheet.setCell(0, 3, QStringLiteral("flag"));
    sheet.setFormula(1, 0, QStringLiteral("SBGEN")); // ="SBG"&"EN"
    sheet.setFormula(1, 1, 27070011);
    sheet.setFormula(1, 2, 1500.5);
    sheet.setFormula(1, 3, true);
    sheet.setFormula(2, 0, QString()); // ="" : no characters
    sheet.setFormula(2, 1, longText);
    sheet.setFormula(2, 3, false);
    const XlsSheet read = readXlsSheet(save(book), QStringLiteral("Sheet1"));
    EXPECT_EQ(read.columns, (QStringList{"Product_name", "sol_id", "Cif_id", "flag"}));
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0][0], QVariant(QStringLiteral("SBGEN")));
    EXPECT_EQ(read.rows[0][1].toDouble(), 27070011.0);
    EXPECT_EQ(read.rows[0][2].toDouble(), 1500.5);
    EXPECT_EQ(read.rows[0][3].toLongLong(), 1);
    EXPECT_TRUE(read.rows[1][0].isNull());
    EXPECT_EQ(read.rows[1][1].toString(), longText);
    EXPECT_TRUE(read.rows[1][2].isNull());
    EXPECT_FALSE(read.rows[1][3].isNull());
    EXPECT_EQ(read.rows[1][3].toLongLong(), 0);
}

// A text of no characters, as machine-made lists write one in either
// record, is an empty cell; an empty heading gives the column its place
// name.
TEST_F(XlsCellsTest, ATextOfNoCharactersIsAnEmptyCell)
{
    XlsWorkbook book;
    auto& sheet = book.addSheet(QStringLiteral("Sheet1"));
    sheet.setCell(0, 0, QStringLiteral("UTR No"));
    sheet.setEmptyText(0, 1);
    sheet.setCell(0, 2, QStringLiteral("Credit Date"));
    sheet.setEmptyText(1, 0, XlsWorkbook::Sheet::TextRecord::Shared);
    sheet.setCell(1, 1, 7);
    sheet.setEmptyText(1, 2, XlsWorkbook::Sheet::TextRecord::Own);
    sheet.setCell(2, 0, QStringLiteral("UTR2"));
    const XlsSheet read = readXlsSheet(save(book), QStringLiteral("Sheet1"));
    EXPECT_EQ(read.columns, (QStringList{"UTR No", "F2", "Credit Date"}));
    EXPECT_EQ(read.headings, (QStringList{"UTR No", "", "Credit Date"}));
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_TRUE(read.rows[0][0].isNull());
    EXPECT_EQ(read.rows[0][1].toLongLong(), 7);
    EXPECT_TRUE(read.rows[0][2].isNull());
    EXPECT_EQ(read.rows[1][0].toString(), QStringLiteral("UTR2"));
}

TEST_F(XlsCellsTest, DatesReadAsTheTextOfTheirDay)
{
    XlsWorkbook book;
    auto& sheet = book.addSheet(QStringLiteral("Sheet1"));
    sheet.setCell(0, 0, QStringLiteral("Credit Date"));
    sheet.setDate(1, 0, QDate(2026, 12, 1));
    sheet.setDate(2, 0, QDate(2027, 2, 3), true);
    sheet.setCell(3, 0, 46357); // the same serial number, in no date format
    const XlsSheet read = readXlsSheet(save(book), QStringLiteral("Sheet1"));
    ASSERT_EQ(read.rows.size(), 3u);
    EXPECT_EQ(read.rows[0][0], QVariant(QStringLiteral("2026-12-01")));
    EXPECT_EQ(read.rows[1][0], QVariant(QStringLiteral("2027-02-03")));
    EXPECT_EQ(read.rows[2][0].toDouble(), 46357.0);
}

// A format of the workbook's own makes a number a date by its date codes
// alone: the letters of a colour, a locale or a quoted text are none.
TEST_F(XlsCellsTest, AFormatOfTheWorkbooksOwnIsADateFormatByItsCodesAlone)
{
    struct Case {
        const char* format;
        QVariant read;
    };
    const Case cases[] = {
        {"[Magenta]0.00;[Red]-0.00", 46357.25},          // m and d in colours
        {"[Cyan]#,##0;[Magenta]-#,##0", 46357.25},       // y and m in colours
        {"0.00 \"dm\";[Red]-0.00", 46357.25},            // in quotes
        {"[$-409]d-mmm-yy;@", QStringLiteral("2026-12-01")}, // a locale, then a date
        {"dd/mm/yyyy hh:mm", QStringLiteral("2026-12-01 06:00:00")},
        {"[h]:mm:ss", QStringLiteral("06:00:00")},
    };
    XlsWorkbook book;
    auto& sheet = book.addSheet(QStringLiteral("Sheet1"));
    sheet.setCell(0, 0, QStringLiteral("value"));
    for (int i = 0; i < int(std::size(cases)); ++i)
        sheet.setNumberInFormat(i + 1, 0, 46357.25, QString::fromUtf8(cases[i].format));
    const XlsSheet read = readXlsSheet(save(book), QStringLiteral("Sheet1"));
    ASSERT_EQ(read.rows.size(), std::size(cases));
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(read.rows[i][0], cases[i].read)
            << cases[i].format << ": " << read.rows[i][0].toString().toStdString();
}

// Excel keeps most numbers in the compact RK form, a run of them in one
// MULRK record: a 30-bit integer, perhaps in hundredths, or the top 30 bits
// of a double, perhaps in hundredths.
TEST_F(XlsCellsTest, NumbersInTheirCompactFormsReadAsTheirValues)
{
    struct Case {
        quint32 rk;
        QVariant value;
    };
    const Case cases[] = {
        {(1234u << 2) | 0x2, qint64(1234)},
        {(quint32(-7) << 2) | 0x2, qint64(-7)},
        {0x7FFFFFFEu, qint64(536870911)},  // the largest integer it holds
        {0x80000002u, qint64(-536870912)}, // and the smallest
        {0xFFFFFFFEu, qint64(-1)},
        {(123456u << 2) | 0x3, 1234.56},   // an amount in paise
        {0x3FF80000u, 1.5},                // the double 1.5
        {0x3FF80001u, 0.015},              // the double 1.5 in hundredths
        {0xC0590000u, -100.0},             // the double -100
    };
    XlsWorkbook book;
    auto& sheet = book.addSheet(QStringLiteral("Sheet1"));
    sheet.setCell(0, 0, QStringLiteral("one"));
    sheet.setCell(0, 1, QStringLiteral("gap"));
    for (int c = 2; c < 11; ++c)
        sheet.setCell(0, c, QStringLiteral("run%1").arg(c));
    // Rows 1 to 9: each value alone in column A (RK); row 10: all nine side
    // by side from column C (MULRK), after a cell of another kind.
    int row = 1;
    for (const Case& c : cases)
        sheet.setRk(row++, 0, c.rk);
    sheet.setCell(row, 1, QStringLiteral("before"));
    for (int i = 0; i < int(std::size(cases)); ++i)
        sheet.setRk(row, 2 + i, cases[i].rk);
    const QString path = save(book);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.indexOf(QByteArray("\x7E\x02\x0A\x00\x01\x00\x00\x00", 8)), 0) << "no RK record";
    ASSERT_GT(bytes.indexOf(QByteArray("\xBD\x00\x3C\x00\x0A\x00\x02\x00", 8)), 0) << "no MULRK record";

    const XlsSheet read = readXlsSheet(path, QStringLiteral("Sheet1"));
    ASSERT_EQ(read.rows.size(), std::size(cases) + 1);
    ASSERT_EQ(read.columns.size(), 11);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        const QVariant alone = read.rows[i][0];
        const QVariant inRun = read.rows[std::size(cases)][2 + i];
        for (const QVariant& v : {alone, inRun}) {
            EXPECT_EQ(v.typeId(), cases[i].value.typeId());
            EXPECT_EQ(v, cases[i].value);
        }
    }
    EXPECT_EQ(read.rows[std::size(cases)][1].toString(), QStringLiteral("before"));
    EXPECT_TRUE(read.rows[std::size(cases)][0].isNull());
}

// Shared strings with formatting runs or phonetic data after their
// characters, those bytes going on into the next record, and texts in
// LABEL records of their own: each cell is its text, and the strings after
// them are read from where they start.
TEST_F(XlsCellsTest, RichSharedStringsAndOwnRecordTextsKeepTheirCharacters)
{
    const QString wide = QStringLiteral("ಕನ್ನಡ ₹");
    XlsWorkbook book;
    auto& sheet = book.addSheet(QStringLiteral("Sheet1"));
    sheet.setCell(0, 0, QStringLiteral("name"));
    // After the table's 8 bytes, "name" (7) and this filler, 33 bytes are
    // left of the SST record: the next string's 9-byte header and its 21
    // characters fit, its runs and phonetic bytes go on in the next record.
    sheet.setCell(1, 0, QString(8224 - 8 - 7 - 3 - 33, QLatin1Char('f')));
    sheet.setRichText(2, 0, QStringLiteral("Lakshmi Devi Rao....."), 3, 12);
    sheet.setRichText(3, 0, wide, 2);
    sheet.setRichText(4, 0, QStringLiteral("phonetic"), 0, 30);
    sheet.setCell(5, 0, QStringLiteral("plain after"));
    sheet.setOwnRecordText(6, 0, QStringLiteral("27070011SB4012345"));
    sheet.setOwnRecordText(7, 0, wide);
    sheet.setCell(8, 0, QStringLiteral("Lakshmi Devi Rao....."));
    const XlsSheet read = readXlsSheet(save(book), QStringLiteral("Sheet1"));
    ASSERT_EQ(read.rows.size(), 8u);
    EXPECT_EQ(read.rows[1][0].toString(), QStringLiteral("Lakshmi Devi Rao....."));
    EXPECT_EQ(read.rows[2][0].toString(), wide);
    EXPECT_EQ(read.rows[3][0].toString(), QStringLiteral("phonetic"));
    EXPECT_EQ(read.rows[4][0].toString(), QStringLiteral("plain after"));
    EXPECT_EQ(read.rows[5][0].toString(), QStringLiteral("27070011SB4012345"));
    EXPECT_EQ(read.rows[6][0].toString(), wide);
    EXPECT_EQ(read.rows[7][0].toString(), QStringLiteral("Lakshmi Devi Rao....."));
}

// Excel keeps a small workbook's stream in the mini stream.
TEST_F(XlsCellsTest, ASmallWorkbookInTheMiniStreamIsRead)
{
    XlsWorkbook book;
    auto& sheet = book.addSheet(QStringLiteral("Sheet1"));
    sheet.setCell(0, 0, QStringLiteral("sol_id"));
    sheet.setCell(1, 0, 27070011);
    sheet.setFormula(2, 0, QStringLiteral("27070012"));
    book.addSheet(QStringLiteral("Second")).setCell(0, 0, QStringLiteral("x"));
    const QString path = save(book, XlsWorkbook::SmallStream::InMiniStream);
    ASSERT_LT(QFileInfo(path).size(), 512 * 8) << "not in the mini stream";
    const XlsSheet read = readXlsSheet(path, QStringLiteral("Sheet1"));
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0][0].toLongLong(), 27070011);
    EXPECT_EQ(read.rows[1][0], QVariant(QStringLiteral("27070012")));
    EXPECT_EQ(xlsSheetNames(path), (QStringList{"Sheet1", "Second"}));
}

// An error where a value should be, and a text result the file does not
// keep, refuse the sheet, naming the cell as Excel does.
TEST_F(XlsCellsTest, ACellWithoutItsValueIsNamedByRowAndColumn)
{
    const auto refusalOf = [&](const char* what) {
        return QStringLiteral("The Excel file %1 cannot be read whole: the cell in row 4, column C of the sheet "
                              "\"Sheet1\" %2. Correct the cell in Excel, save the workbook, then choose it again.")
            .arg(dir.filePath(QStringLiteral("cells.xls")), QString::fromLatin1(what));
    };
    const auto book = [](const std::function<void(XlsWorkbook::Sheet&)>& cell) {
        XlsWorkbook b;
        auto& sheet = b.addSheet(QStringLiteral("Sheet1"));
        for (int c = 0; c < 4; ++c)
            sheet.setCell(0, c, QStringLiteral("h%1").arg(c));
        cell(sheet);
        sheet.setCell(5, 0, 1);
        return b;
    };
    EXPECT_EQ(errorOf(save(book([](auto& s) { s.setFormulaError(3, 2, 0x2A); }))),
              refusalOf("holds the error #N/A as the result of its formula"));
    EXPECT_EQ(errorOf(save(book([](auto& s) { s.setError(3, 2, 0x07); }))), refusalOf("holds the error #DIV/0!"));

    // The text result's STRING record made into one no reader looks at.
    const QString path = save(book([](auto& s) { s.setFormula(3, 2, QStringLiteral("SBGEN")); }));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(QByteArray("\x07\x02\x08\x00\x05\x00\x00SBGEN", 12));
    ASSERT_GT(at, 0);
    bytes[at] = char(0x68);
    ASSERT_TRUE(file.seek(0));
    file.write(bytes);
    file.close();
    EXPECT_EQ(errorOf(path), refusalOf("holds a formula whose result the file does not keep"));
}

TEST_F(XlsCellsTest, AFolderOrAnOlderFormatIsSaidToBeSo)
{
    const QString folder = dir.filePath(QStringLiteral("mapping.xls"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(errorOf(folder), folder + QStringLiteral(" is a folder, not an Excel file. Choose the workbook itself."));

    // An Excel 5.0/95 workbook keeps its records in a stream named "Book".
    XlsWorkbook book;
    book.addSheet(QStringLiteral("Sheet1")).setCell(0, 0, QStringLiteral("x"));
    const QString path = save(book);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const QByteArray workbookName = QStringLiteral("Workbook").toUtf8();
    QByteArray wide;
    for (const char c : workbookName)
        wide.append(c).append('\0');
    const qsizetype at = bytes.indexOf(wide);
    ASSERT_GT(at, 0);
    bytes.replace(at, wide.size(), QByteArray("B\0o\0o\0k\0\0\0\0\0\0\0\0\0", 16));
    bytes[at + 64] = char(10); // the name's length in bytes, with its end
    ASSERT_TRUE(file.seek(0));
    file.write(bytes);
    file.close();
    EXPECT_EQ(errorOf(path), QStringLiteral("The Excel file %1 is saved in the format of Excel 5.0/95. Save it in Excel "
                                            "as an Excel 97-2003 workbook (.xls), then choose it again.")
                                 .arg(path));
}

// A workbook with an object of another workbook inside: that one's
// "Workbook" stream, in a storage of its own, comes first in the directory
// and is no workbook stream that could be read (so reading it would refuse
// the file). The root's own stream is the one read.
TEST_F(XlsCellsTest, TheWorkbookStreamIsTheRootsOwnNotOneOfAnObjectInside)
{
    XlsWorkbook book;
    auto& sheet = book.addSheet(QStringLiteral("Sheet1"));
    sheet.setCell(0, 0, QStringLiteral("sol_id"));
    sheet.setCell(1, 0, 27070011);
    const QString path = save(book);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const auto u32 = [&](qsizetype at) {
        return quint32(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8 | quint8(bytes[at + 2]) << 16
                       | quint32(quint8(bytes[at + 3])) << 24);
    };
    const auto put32 = [&](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(v >> (8 * i));
    };
    const auto name = [&](qsizetype entry, const QString& text, quint8 type) {
        bytes.replace(entry, 64, QByteArray(64, '\0'));
        for (qsizetype i = 0; i < text.size(); ++i)
            bytes[entry + 2 * i] = char(text.at(i).unicode());
        bytes[entry + 64] = char((text.size() + 1) * 2);
        bytes[entry + 66] = char(type);
    };
    // Entries: 0 the root, 1 the workbook stream, 2 and 3 unused.
    const qsizetype directory = (qsizetype(u32(0x30)) + 1) * 512;
    const auto entry = [&](int id) { return directory + 128 * id; };
    ASSERT_EQ(u32(entry(0) + 76), 1u);
    bytes.replace(entry(2), 128, bytes.mid(entry(1), 128)); // the root's own, now entry 2
    put32(entry(2) + 68, 3);                                // beside it, the object's storage
    put32(entry(0) + 76, 2);
    name(entry(3), QStringLiteral("MBD00000001"), 1);
    put32(entry(3) + 68, 0xFFFFFFFF);
    put32(entry(3) + 72, 0xFFFFFFFF);
    put32(entry(3) + 76, 1);
    put32(entry(1) + 120, 100); // the object's stream: 100 bytes in a mini stream the file does not have
    ASSERT_TRUE(file.seek(0));
    file.write(bytes);
    file.close();

    const XlsSheet read = readXlsSheet(path, QStringLiteral("Sheet1"));
    ASSERT_EQ(read.rows.size(), 1u);
    EXPECT_EQ(read.rows[0][0].toLongLong(), 27070011);
}

// A damaged file is refused as damaged, whatever its damage asks of the
// reader: a list of FAT sectors that goes round in a loop is followed no
// further than the file has sectors, and a cell past the 256 columns of a
// sheet is no cell of one.
TEST_F(XlsCellsTest, DamageThatWouldHaveNoEndIsRefused)
{
    XlsWorkbook book;
    auto& sheet = book.addSheet(QStringLiteral("Sheet1"));
    sheet.setCell(0, 0, QStringLiteral("sol_id"));
    sheet.setCell(1, 0, 27070011);
    sheet.setCell(2, 255, 4242.0);
    const QString path = save(book);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray good = file.readAll();
    const auto u32 = [](const QByteArray& b, qsizetype at) {
        return quint32(quint8(b[at]) | quint8(b[at + 1]) << 8 | quint8(b[at + 2]) << 16 | quint32(quint8(b[at + 3])) << 24);
    };
    const auto put32 = [](QByteArray& b, qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char(v >> (8 * i));
    };
    const auto rewrite = [&](const QByteArray& bytes) {
        file.resize(0);
        file.seek(0);
        file.write(bytes);
        file.flush();
    };

    // The FAT's sector made the first of four billion DIFAT sectors, its
    // last entry (unused in so small a file) naming itself as the next.
    QByteArray looped = good;
    const quint32 fatSector = u32(good, 0x4C);
    put32(looped, 0x44, fatSector);
    put32(looped, 0x48, 0xFFFFFFFF);
    put32(looped, (qsizetype(fatSector) + 1) * 512 + 508, fatSector);
    rewrite(looped);
    const QString damaged = QStringLiteral("The file %1 is not an Excel 97-2003 workbook (.xls) or it is damaged.").arg(path);
    EXPECT_EQ(errorOf(path), damaged);

    // The number in column IV (the 256th) moved to the 301st.
    QByteArray wide = good;
    const qsizetype at = wide.indexOf(QByteArray("\x03\x02\x0E\x00\x02\x00\xFF\x00", 8));
    ASSERT_GT(at, 0);
    wide[at + 6] = char(0x2C);
    wide[at + 7] = char(0x01);
    rewrite(wide);
    EXPECT_EQ(errorOf(path), damaged);
}

// A damaged file whose header and every sector list one sector as the FAT
// over and over: a megabyte that read as it says would be a FAT of 33
// million entries. Read in a child whose address space has 128 MB to
// spare, it is refused as damaged, not ended for want of memory.
TEST_F(XlsCellsTest, AFatListedOverAndOverTakesNoMoreMemoryThanTheFile)
{
    QByteArray header(512, '\0');
    const auto put32 = [&](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = char(v >> (8 * i));
    };
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    header[0x18] = char(0x3E);
    header[0x1A] = char(3);
    header[0x1C] = char(0xFE);
    header[0x1D] = char(0xFF);
    header[0x1E] = char(9);
    header[0x20] = char(6);
    put32(0x2C, 1);
    put32(0x30, 0);          // the directory starts in sector 0, whose FAT entry names itself
    put32(0x38, 4096);
    put32(0x3C, 0xFFFFFFFE); // no mini FAT
    put32(0x44, 0);          // sector 0 the first DIFAT sector too, and its own next
    put32(0x48, 0xFFFFFFFF);
    const QString path = dir.filePath(QStringLiteral("cells.xls"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(header + QByteArray(2048 * 512, '\0'));
    file.close();

    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        QFile statm(QStringLiteral("/proc/self/statm"));
        statm.open(QIODevice::ReadOnly);
        const rlim_t used = rlim_t(statm.readAll().split(' ').value(0).toULongLong()) * rlim_t(sysconf(_SC_PAGESIZE));
        const rlimit limit{used + (rlim_t(128) << 20), used + (rlim_t(128) << 20)};
        setrlimit(RLIMIT_AS, &limit);
        int code = 3;
        try {
            readXlsSheet(path, QStringLiteral("Sheet1"));
        } catch (const Error& e) {
            code = e.description().endsWith(QStringLiteral("is not an Excel 97-2003 workbook (.xls) or it is damaged."))
                       ? 0
                       : 1;
        } catch (const std::bad_alloc&) {
            code = 2;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another message, 2: out of memory, 3: read as a workbook";
}

} // namespace
