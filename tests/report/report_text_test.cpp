/*
 * Tests ReportText, which opens a report file and serves its lines by index. The cases cover how
 * CR, LF and CR LF split lines, lookups deep into a file past the noted marks, and a CR LF split
 * across the megabyte read boundary. They also cover Windows-1252 decoding with partial-line
 * reads, re-reading released pages, and a failed open that empties the text. Each test first
 * writes its bytes to a temporary file through the fixture.
 */
#include "report/report_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

// Every write() numbers a fresh file name in the temporary directory, so several files written in
// one test never overwrite each other.
class ReportTextTest : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes)
    {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("report%1.txt").arg(++files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Reads back each line from 0 to lineCount()-1. A failed open is reported with its error text,
    // but the loop still runs on whatever the text then holds.
    QStringList linesOf(const QByteArray& bytes)
    {
        ReportText text;
        QString error;
        EXPECT_TRUE(text.open(write(bytes), &error)) << error.toStdString();
        QStringList lines;
        for (qint64 line = 0; line < text.lineCount(); ++line)
            lines.append(text.line(line));
        return lines;
    }

    QTemporaryDir dir;
    int files = 0;
};

// A lone CR, a lone LF and CR LF each end one line, and the text after the last end is always a
// line, so an empty file has one empty line. LF followed by CR is two ends, giving an empty line
// between. In "one\r\r\ntwo" the first CR ends "one" and the CR LF ends an empty line.
TEST_F(ReportTextTest, LinesEndAsATextBoxEndsThem)
{
    const struct {
        const char* bytes;
        QStringList lines;
    } cases[] = {
        {"", {""}},
        {"one", {"one"}},
        {"one\r\n", {"one", ""}},
        {"one\r\ntwo", {"one", "two"}},
        {"one\ntwo\n", {"one", "two", ""}},
        {"one\rtwo", {"one", "two"}},
        {"one\r\n\r\ntwo", {"one", "", "two"}},
        {"one\n\rtwo", {"one", "", "two"}},
        {"\r\n", {"", ""}},
        {"one\r\r\ntwo", {"one", "", "two"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linesOf(QByteArray(c.bytes)), c.lines) << QByteArray(c.bytes).toPercentEncoding().toStdString();
}

TEST_F(ReportTextTest, EveryLineIsFoundPastTheNotedOnes)
{
    // Lines of different lengths across several marks, ended by CR LF, LF and CR in turn.
    QByteArray bytes;
    QStringList expected;
    qint64 longest = 0;
    const char* ends[] = {"\r\n", "\n", "\r"};
    // Line i carries i % 7 dashes and ends with ends[i % 3], so all three kinds of line end and
    // several lengths recur across the 300 lines.
    for (int i = 0; i < 300; ++i) {
        const QByteArray line = "row " + QByteArray::number(i) + QByteArray(i % 7, '-');
        bytes += line + ends[i % 3];
        expected.append(QString::fromLatin1(line));
        longest = std::max<qint64>(longest, line.size());
    }
    // The final line end leaves one more, empty line, which makes the count 301.
    expected.append(QString());
    ReportText text;
    QString error;
    ASSERT_TRUE(text.open(write(bytes), &error));
    ASSERT_EQ(text.lineCount(), 301);
    // The indexes sit just before, at and just after 64, 128, 192 and 256. Index 300 is the empty
    // line after the last end.
    for (qint64 line : {0, 1, 63, 64, 65, 127, 128, 129, 191, 192, 255, 256, 299, 300})
        EXPECT_EQ(text.line(line), expected[line]) << line;
    EXPECT_EQ(text.longestLine(), longest);
    // An index past the end or below zero yields empty bytes rather than failing.
    EXPECT_TRUE(text.lineBytes(301).isEmpty());
    EXPECT_TRUE(text.lineBytes(-1).isEmpty());
}

TEST_F(ReportTextTest, ACrLfSplitByTheReadingIsOneLineEnd)
{
    // The file is read a megabyte at a time: put a CR at the last byte of the
    // first megabyte, its LF at the first byte of the second, on line 64
    // (the first line another mark notes).
    const qint64 megabyte = 1 << 20;
    QByteArray bytes;
    for (int i = 0; i < 63; ++i)
        bytes += "short\r\n";
    bytes += QByteArray(megabyte - 1 - bytes.size(), 'a') + "\r\n" + "after\r\n";
    for (int i = 0; i < 70; ++i)
        bytes += "tail " + QByteArray::number(i) + "\r\n";
    ASSERT_EQ(bytes[megabyte - 1], '\r');
    ReportText text;
    QString error;
    ASSERT_TRUE(text.open(write(bytes), &error));
    // The count is 63 short lines, the long one, "after", 70 tail lines and the empty last line.
    // If the split CR LF counted as two ends, an extra empty line would push "after" to index 65.
    EXPECT_EQ(text.lineCount(), 63 + 1 + 1 + 70 + 1);
    EXPECT_EQ(text.line(64), QStringLiteral("after"));
    EXPECT_EQ(text.line(65), QStringLiteral("tail 0"));
    EXPECT_EQ(text.line(128), QStringLiteral("tail 63"));
    EXPECT_EQ(text.longestLine(), megabyte - 1 - 63 * 7);
}

TEST_F(ReportTextTest, DecodesWindows1252AndTakesPartsOfALine)
{
    ReportText text;
    QString error;
    ASSERT_TRUE(text.open(write("ab\x80\x9c\xe9z\r\n"), &error));
    EXPECT_EQ(text.line(0), QStringLiteral("ab\u20ac\u0153\u00e9z"));
    // line(index, start, length) counts decoded characters, not bytes. A length running past the
    // end is cut to what remains, and a start past the end gives an empty string.
    EXPECT_EQ(text.line(0, 2, 2), QStringLiteral("\u20ac\u0153"));
    EXPECT_EQ(text.line(0, 4), QStringLiteral("\u00e9z"));
    EXPECT_EQ(text.line(0, 5, 10), QStringLiteral("z"));
    EXPECT_EQ(text.line(0, 9, 3), QString());
}

TEST_F(ReportTextTest, PagesHandedBackAreReadAgainWhenNeeded)
{
    QByteArray bytes;
    // Each line is 11 characters plus CR LF, 13 bytes, so line n starts at byte n*13.
    for (int i = 0; i < 100000; ++i)
        bytes += "line " + QByteArray::number(i).rightJustified(6, '0') + "\r\n";
    ReportText text;
    QString error;
    ASSERT_TRUE(text.open(write(bytes), &error));
    EXPECT_EQ(text.line(10), QStringLiteral("line 000010"));
    const auto [from, to] = text.byteRange(90000, 90040);
    EXPECT_EQ(from, 89984 * 13);
    EXPECT_EQ(to, 90041 * 13 - 2);
    EXPECT_EQ(text.line(90040), QStringLiteral("line 090040"));
    // After everything outside the range is released, lines on both sides must still come back,
    // read again from the file.
    text.releaseOutside(from, to);
    EXPECT_EQ(text.line(10), QStringLiteral("line 000010"));
    EXPECT_EQ(text.line(99999), QStringLiteral("line 099999"));
}

TEST_F(ReportTextTest, AMissingFileIsToldAndLeavesAnEmptyText)
{
    ReportText text;
    QString error;
    ASSERT_TRUE(text.open(write("one\r\ntwo\r\n"), &error));
    // A failed open drops the earlier contents, leaving one empty line as an empty file would, and
    // the error names the file.
    EXPECT_FALSE(text.open(QDir(dir.path()).filePath(QStringLiteral("gone.txt")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("gone.txt")));
    EXPECT_EQ(text.lineCount(), 1);
    EXPECT_EQ(text.line(0), QString());
}

} // namespace
} // namespace corvalis
