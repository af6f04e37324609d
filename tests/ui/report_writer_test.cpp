/*
 * Tests the report writer. Column renders one value into a fixed-width field in a chosen Format,
 * and LineLayout joins columns into a line. Tally counts rows and sums amounts, and ReportFile
 * collects header, group, row and total lines but writes them only on commit. The file tests run
 * in a temporary directory and compare the written bytes with CR LF-ended lines, so line ends and
 * encoding are checked along with the text. The last tests cover shared header shapes, timestamped
 * names and handing a report path to the viewer.
 */
#include "ui/report_writer.h"

#include "platform/errors.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

using report::Column;
using report::Format;
using report::LineLayout;

// Records a failed open as a test failure rather than stopping, so the caller still gets an array
// to compare, empty in that case.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Builds the expected file bytes: each line in Latin-1 followed by CR LF, the last one included,
// so an empty list gives an empty array.
QByteArray crlf(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines)
        out += line.toLatin1() + "\r\n";
    return out;
}

TEST(ReportColumn, PlacesFormatsAndCutsValues)
{
    struct Case {
        const char* what;
        Column column;
        QVariant value;
        const char* expected;
    };
    // Integer and real amounts are paise. So 123456789 in Fixed2 is 1234567.89, ten characters in
    // a four-wide column, and it is kept whole rather than cut. cut trims and then keeps n
    // characters, while cutBeforeTrim keeps n and then trims. Whole rounds half away from zero:
    // 12350 paise shows as 124 and -50 as -1. An amount given as text is read as rupees.
    const Case cases[] = {
        {"text left, padded right", Column::left(6), QStringLiteral("AB"), "AB    "},
        {"number right, padded left", Column::right(6, Format::Count), 42, "    42"},
        {"blanks around are trimmed", Column::left(6), QStringLiteral("  AB  "), "AB    "},
        {"wider than the column: whole, left", Column::left(4), QStringLiteral("ABCDEFG"), "ABCDEFG"},
        {"wider than the column: whole, right", Column::right(4, Format::Fixed2), 123456789, "1234567.89"},
        {"trimmed, then cut", Column::left(6).cut(4), QStringLiteral("  ABCDEFG"), "ABCD  "},
        {"cut, then trimmed", Column::left(6).cutBeforeTrim(4), QStringLiteral("  ABCDEFG"), "AB    "},
        {"cut to 25 of a long name, padded to 27", Column::left(27).cut(25),
         QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "ABCDEFGHIJKLMNOPQRSTUVWXY  "},
        {"null: blanks", Column::right(13, Format::Date), QVariant(), "             "},
        {"null with its own text", Column::left(6).nullAs(QStringLiteral("NULL")), QVariant(), "NULL  "},
        {"date from a stored datetime", Column::left(13, Format::Date), QStringLiteral("2026-12-05 14:20:00"),
         "05/12/2026   "},
        {"date from a stored date", Column::left(11, Format::Date), QStringLiteral("2026-12-25"), "25/12/2026 "},
        {"date already day first", Column::left(11, Format::Date), QStringLiteral("03/04/2026"), "03/04/2026 "},
        {"date from a QDate", Column::left(10, Format::Date), QDate(2027, 1, 9), "09/01/2027"},
        {"a text that is no date is printed as it is", Column::left(8, Format::Date), QStringLiteral("pending"),
         "pending "},
        {"0.00 from paise", Column::right(10, Format::Fixed2), 50, "      0.50"},
        {".00 from paise", Column::right(12, Format::Dotted), 50, "         .50"},
        {".00 of a whole amount", Column::right(12, Format::Dotted), 150000, "     1500.00"},
        {"plain from paise", Column::right(8, Format::Plain), 150050, "  1500.5"},
        {"plain of a whole amount", Column::right(8, Format::Plain), qint64(150000), "    1500"},
        {"whole rupees: half away from zero", Column::right(5, Format::Whole), 12350, "  124"},
        {"whole rupees: below half", Column::right(5, Format::Whole), 12349, "  123"},
        {"whole rupees: negative half", Column::right(5, Format::Whole), -50, "   -1"},
        {"a real is paise too", Column::right(8, Format::Fixed2), 150050.0, " 1500.50"},
        {"an amount text is read as rupees", Column::right(8, Format::Fixed2), QStringLiteral(" 12.5 "),
         "   12.50"},
        {"a text that is no amount is printed as it is", Column::right(6, Format::Fixed2), QStringLiteral("n/a"),
         "   n/a"},
        {"count of a text", Column::right(5, Format::Count), QStringLiteral(" 17 "), "   17"},
        {"unpadded", Column::unpadded(), QStringLiteral(" Invalid AC Number "), "Invalid AC Number"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.column.render(c.value), QString::fromLatin1(c.expected)) << c.what;
}

TEST(ReportLine, JoinsColumnsWithoutSeparators)
{
    // A processed transaction line: 10+12+20+25+30+20+10 characters.
    const LineLayout processed{Column::left(10), Column::left(12), Column::left(20), Column::left(25).cutBeforeTrim(25),
                               Column::left(30), Column::left(20), Column::right(10, Format::Fixed2)};
    EXPECT_EQ(processed.valueCount(), 7);
    EXPECT_EQ(processed.width(), 127);
    const QString line = processed.line({QStringLiteral("10410001"), QStringLiteral("3002045671"),
                                         QStringLiteral("0110002345"), QStringLiteral("RAMESH KUMAR"),
                                         QStringLiteral("REF-1"), QStringLiteral("523001"), 123450});
    EXPECT_EQ(line.size(), 127);
    EXPECT_TRUE(line.endsWith(QStringLiteral("   1234.50")));
    EXPECT_TRUE(line.startsWith(QStringLiteral("10410001  3002045671  0110002345          RAMESH KUMAR")));

    // Gaps and literals take no value; the last column is not padded.
    const LineLayout both{Column::right(6, Format::Fixed2), Column::blanks(2), Column::unpadded()};
    EXPECT_EQ(both.valueCount(), 2);
    EXPECT_EQ(both.line({500, QStringLiteral("I")}), QStringLiteral("  5.00  I"));

    // Giving one value to a layout that takes two throws Error instead of leaving a column blank.
    EXPECT_THROW(both.line({500}), Error);
}

TEST(ReportTally, CountsAndSumsAmounts)
{
    // Adds 150000 paise, the text 0.50 read as rupees (50 paise), a null and 25 paise. That makes
    // 4 rows and a total of 150075.
    report::Tally tally;
    tally.add(QVariant(150000));
    tally.add(QVariant(QStringLiteral("0.50")));
    tally.add(QVariant()); // a null amount counts its row, adds nothing
    tally.add(Money::fromPaise(25));
    EXPECT_EQ(tally.count, 4);
    EXPECT_EQ(tally.total.paise(), 150075);
}

// Each test gets its own temporary directory, removed with the fixture; path names a file inside
// it.
class ReportFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QTemporaryDir dir;
};

TEST_F(ReportFileTest, HeaderBeforeTheFirstRowAndTotalsOnlyAfterRows)
{
    // Header lines appear only once a row is added. betweenRules places the rule above and below
    // the totals, and commit returns the written file's full path.
    report::ReportFile file(dir.path(), QStringLiteral("Fin_processed.txt"));
    file.setHeader({QString(), QStringLiteral("TITLE"), QStringLiteral("---")});
    EXPECT_FALSE(file.hasRows());
    file.addRow(QStringLiteral("row 1"));
    file.addRow(QStringLiteral("row 2"));
    file.addTotals(report::betweenRules(QStringLiteral("--"), {QStringLiteral("   2")}));
    EXPECT_EQ(file.rowCount(), 2);
    EXPECT_EQ(file.commit(), path(QStringLiteral("Fin_processed.txt")));
    EXPECT_EQ(bytesOf(file.path()), crlf({QString(), QStringLiteral("TITLE"), QStringLiteral("---"),
                                          QStringLiteral("row 1"), QStringLiteral("row 2"), QStringLiteral("--"),
                                          QStringLiteral("   2"), QStringLiteral("--")}));
}

TEST_F(ReportFileTest, NoRowsGiveAnEmptyFile)
{
    // With no rows, none of the header, group heading, group closing or totals is written, yet
    // commit still creates an empty file.
    report::ReportFile file(dir.path(), QStringLiteral("bosummary.txt"));
    file.setHeader({QStringLiteral("TITLE")});
    file.startGroup({QStringLiteral("GROUP")});
    file.endGroup({QStringLiteral("GROUP TOTAL")});
    file.addTotals({QStringLiteral("TOTAL")});
    file.commit();
    EXPECT_TRUE(QFile::exists(file.path()));
    EXPECT_EQ(bytesOf(file.path()), QByteArray());
}

TEST_F(ReportFileTest, AReportLeftUncommittedKeepsTheEarlierFile)
{
    {
        report::ReportFile first(dir.path(), QStringLiteral("bodetailed.txt"));
        first.addRow(QStringLiteral("earlier"));
        first.commit();
    }
    {
        // This report adds a row but is destroyed without a commit, so the file on disk keeps the
        // first report's bytes.
        report::ReportFile second(dir.path(), QStringLiteral("bodetailed.txt"));
        second.addRow(QStringLiteral("later"));
    }
    EXPECT_EQ(bytesOf(path(QStringLiteral("bodetailed.txt"))), crlf({QStringLiteral("earlier")}));
}

TEST_F(ReportFileTest, GroupsHaveTheirOwnHeadingsAndClosings)
{
    // One block per FTO, each with its heading, count and sum; an FTO whose
    // payments are all left out prints nothing.
    report::ReportFile file(dir.path(), QStringLiteral("dazodupdate.txt"));
    const QStringList heading{QString(), QStringLiteral("HEAD")};
    // The empty middle group leaves no heading or closing. 100+250 paise prints plain as 3.5, and
    // 5000 paise as 50.
    const std::vector<std::vector<qint64>> ftos{{100, 250}, {}, {5000}};
    for (const auto& amounts : ftos) {
        file.startGroup(heading);
        report::Tally tally;
        for (qint64 paise : amounts) {
            file.addRow(QStringLiteral("pay ") + Money::fromPaise(paise).plain());
            tally.add(Money::fromPaise(paise));
        }
        // groupRowCount counts only the rows since the last startGroup.
        EXPECT_EQ(file.groupRowCount(), qint64(amounts.size()));
        file.endGroup(report::betweenRules(
            QStringLiteral("--"), {QString::number(tally.count) + QLatin1Char(' ') + tally.total.plain()}));
    }
    file.commit();
    EXPECT_EQ(bytesOf(file.path()),
              crlf({QString(), QStringLiteral("HEAD"), QStringLiteral("pay 1"), QStringLiteral("pay 2.5"),
                    QStringLiteral("--"), QStringLiteral("2 3.5"), QStringLiteral("--"), QString(),
                    QStringLiteral("HEAD"), QStringLiteral("pay 50"), QStringLiteral("--"), QStringLiteral("1 50"),
                    QStringLiteral("--")}));
}

TEST_F(ReportFileTest, ARegroupHeadingFollowsTheReportHeaderOnlyOnAChangeOfKey)
{
    report::ReportFile file(dir.path(), QStringLiteral("Fin_processed.txt"));
    file.setHeader({QStringLiteral("FIRST HEADER")});
    QString current;
    for (const QString& sol : {QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B")}) {
        // A regroup heading is added only after some row exists and the key changes. So the first
        // A follows the report header directly, and only B gets a heading.
        if (file.hasRows() && sol != current)
            file.startGroup({QStringLiteral("REGROUP ") + sol});
        current = sol;
        file.addRow(QStringLiteral("row ") + sol);
    }
    file.commit();
    EXPECT_EQ(bytesOf(file.path()), crlf({QStringLiteral("FIRST HEADER"), QStringLiteral("row A"),
                                          QStringLiteral("row A"), QStringLiteral("REGROUP B"),
                                          QStringLiteral("row B")}));
}

TEST_F(ReportFileTest, TheHeaderRepeatsEveryNRowsWhenAsked)
{
    report::ReportFile file(dir.path(), QStringLiteral("Processed_tran_day.txt"));
    file.setHeader({QStringLiteral("H")});
    // Repeating every 2 rows puts the header before rows 1, 3 and 5: five rows get three headers.
    file.repeatHeaderEvery(2);
    for (int i = 1; i <= 5; ++i)
        file.addRow(QString::number(i));
    file.commit();
    EXPECT_EQ(bytesOf(file.path()), crlf({QStringLiteral("H"), QStringLiteral("1"), QStringLiteral("2"),
                                          QStringLiteral("H"), QStringLiteral("3"), QStringLiteral("4"),
                                          QStringLiteral("H"), QStringLiteral("5")}));
}

TEST_F(ReportFileTest, LinesAreWindows1252)
{
    report::ReportFile file(dir.path(), QStringLiteral("Ledger_beneficiary.txt"));
    // The euro sign has the Windows-1252 byte 0x80, while the CJK character has none and is
    // written as ?.
    file.addRow(QStringLiteral("\u20ac 5 \u4e2d"));
    file.commit();
    EXPECT_EQ(bytesOf(file.path()), QByteArray("\x80 5 ?\r\n"));
}

TEST(ReportHeaders, SharedShapes)
{
    // With the first two arguments empty, the office line is 18 characters. It is followed by a
    // blank line, the title, the rule, the heading lines and the rule again.
    EXPECT_EQ(report::headers::officeLine({}, {}, QStringLiteral("T"), QStringLiteral("--"), {QStringLiteral("h")}),
              (QStringList{QStringLiteral(" Office Name :  - "), QString(), QStringLiteral("T"),
                           QStringLiteral("--"), QStringLiteral("h"), QStringLiteral("--")}));
    EXPECT_EQ(QStringLiteral(" Office Name :  - ").size(), 18);
    EXPECT_EQ(report::headers::threeBlankLines(QStringLiteral("T"), QStringLiteral("---"),
                                               {QStringLiteral("h1"), QStringLiteral("h2")}, QStringLiteral("----")),
              (QStringList{QString(), QString(), QString(), QStringLiteral("T"), QStringLiteral("---"),
                           QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("----")}));
    EXPECT_EQ(report::headers::oneBlankLine(QStringLiteral("T"), QStringLiteral("-"), {QStringLiteral("h")}),
              (QStringList{QString(), QStringLiteral("T"), QStringLiteral("-"), QStringLiteral("h"),
                           QStringLiteral("-")}));
    // The name is the prefix, then the time as ddMMyyyyhhmm, then .txt.
    EXPECT_EQ(report::timestampedName(QStringLiteral("invalid_ac_no_"), QDateTime(QDate(2026, 12, 5), QTime(9, 7))),
              QStringLiteral("invalid_ac_no_051220260907.txt"));
}

TEST(ReportViewerHandOver, SetsTheReportPathAndShowsTheViewer)
{
    // showReport stores the path in the context, where the viewer reads it, and asks the window
    // host to show that one report.
    test::ProgramFolderFixture fixture;
    const QString path = fixture.path(QStringLiteral("Junk_ac.txt"));
    report::showReport(fixture.context(), path);
    EXPECT_EQ(fixture.context().reportFilePath, path);
    EXPECT_EQ(fixture.windows().reports, QStringList{path});
}

} // namespace
} // namespace corvalis
