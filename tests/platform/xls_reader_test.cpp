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

} // namespace
