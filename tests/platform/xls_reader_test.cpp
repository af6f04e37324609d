#include "platform/errors.h"
#include "platform/xls_reader.h"
#include "seed/xls_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
