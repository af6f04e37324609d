/*
 * Tests the report writer from the smallest piece up. A Column renders one value into a padded,
 * trimmed, cut or formatted field. A LineLayout joins columns into a line: freely, where wide
 * values spill over, or at a fixed width, where they throw ValueTooWide. A RecordLayout spreads
 * one row over several lines, and Tally counts and sums amounts. ReportFile holds back headers,
 * groups, key headings, repeated headers and totals until rows exist, and writes Windows-1252
 * lines ended by CR LF.
 */
#include "report/report_writer.h"

#include "platform/errors.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

using report::AmountForm;
using report::Column;
using report::Format;
using report::LineLayout;

// Wraps paise in report::amount, the only kind of value a money column accepts.
QVariant paise(qint64 value) { return report::amount(Money::fromPaise(value)); }

// Reads a written report back raw, so tests compare exact bytes, line ends and encoding included.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Builds an expected file: each line in Latin-1 followed by CR LF, the last line included.
QByteArray crlf(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines)
        out += line.toLatin1() + "\r\n";
    return out;
}

// Renders one value alone per case. A field never shortens a value that is too wide, and trimming
// comes before cutting unless cutBeforeTrim is asked for.
TEST(ReportColumn, PlacesFormatsAndCutsValues)
{
    struct Case {
        const char* what;
        Column column;
        QVariant value;
        const char* expected;
    };
    // Whole rounds half away from zero: 12350 paise is 123.50 and prints 124, while -50 prints -1.
    // Dotted drops the leading zero (50 paise is .50), and Plain drops trailing zeros (150050 is
    // 1500.5, 150000 is 1500). Cut before trim turns "  ABCDEFG" into "  AB" and then "AB". Trim
    // first gives "ABCDEFG", then "ABCD". Totals above 2^64 paise still print whole.
    const Case cases[] = {
        {"text left, padded right", Column::left(6), QStringLiteral("AB"), "AB    "},
        {"number right, padded left", Column::right(6, Format::Count), 42, "    42"},
        {"blanks around are trimmed", Column::left(6), QStringLiteral("  AB  "), "AB    "},
        {"wider than the column: whole, left", Column::left(4), QStringLiteral("ABCDEFG"), "ABCDEFG"},
        {"wider than the column: whole, right", Column::money(4, AmountForm::Fixed2), paise(123456789), "1234567.89"},
        {"a total past an amount's range: whole", Column::money(4, AmountForm::Plain),
         report::amount(*MoneyTotal::fromPaiseText(u"18446744073709551716")), "184467440737095517.16"},
        {"whole rupees of such a total", Column::money(4, AmountForm::Whole),
         report::amount(*MoneyTotal::fromPaiseText(u"-18446744073709551650")), "-184467440737095517"},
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
        {"0.00 of half a rupee", Column::money(10, AmountForm::Fixed2), paise(50), "      0.50"},
        {".00 of half a rupee", Column::money(12, AmountForm::Dotted), paise(50), "         .50"},
        {".00 of a whole amount", Column::money(12, AmountForm::Dotted), paise(150000), "     1500.00"},
        {"plain of a half rupee", Column::money(8, AmountForm::Plain), paise(150050), "  1500.5"},
        {"plain of a whole amount", Column::money(8, AmountForm::Plain), paise(150000), "    1500"},
        {"whole rupees: half away from zero", Column::money(5, AmountForm::Whole), paise(12350), "  124"},
        {"whole rupees: below half", Column::money(5, AmountForm::Whole), paise(12349), "  123"},
        {"whole rupees: negative half", Column::money(5, AmountForm::Whole), paise(-50), "   -1"},
        {"a money column left-aligned", Column::money(8, AmountForm::Fixed2, report::Align::Left), paise(1250),
         "12.50   "},
        {"a null amount: blanks", Column::money(6, AmountForm::Fixed2), report::amount(std::nullopt), "      "},
        {"a null amount with its own text", Column::money(6, AmountForm::Plain).nullAs(QStringLiteral("0")),
         QVariant(), "     0"},
        {"count of a text", Column::right(5, Format::Count), QStringLiteral(" 17 "), "   17"},
        {"unpadded", Column::unpadded(), QStringLiteral(" Invalid AC Number "), "Invalid AC Number"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.column.render(c.value), QString::fromLatin1(c.expected)) << c.what;
}

// Values handed over as cells print as the same values in QVariants do:
// texts as stored (UTF-8), counts and amounts straight, anything else the
// QVariant's way.
TEST(ReportCells, PrintAsTheSameValuesInQVariants)
{
    using report::Cell;
    // UTF-8 bytes holding one non-ASCII character. Padding counts decoded characters: 10
    // characters in 11 bytes, so two blanks fill the 12-wide column.
    const QByteArray accented = QStringLiteral("  Vidy\u0101nagar ").toUtf8();
    struct Case {
        const char* what;
        Column column;
        Cell value;
        QString expected;
    };
    // Plain keeps only the decimals needed: 150050 prints 1500.5 but 150005 needs 1500.05, and an
    // empty Money() prints 0. A tab inside the text survives the trim.
    const Case cases[] = {
        {"text left, padded right", Column::left(6), Cell::text("AB"), QStringLiteral("AB    ")},
        {"text right, padded left", Column::right(6), Cell::text("AB"), QStringLiteral("    AB")},
        {"blanks around are trimmed, a tab kept", Column::left(6), Cell::text("  A\tB  "), QStringLiteral("A\tB   ")},
        {"not ASCII, padded by its characters", Column::left(12), Cell::text(accented),
         QStringLiteral("Vidy\u0101nagar  ")},
        {"wider than the column: whole", Column::left(4), Cell::text("SO_LONG_OFFICE"), QStringLiteral("SO_LONG_OFFICE")},
        {"empty text: blanks", Column::right(3), Cell::text(""), QStringLiteral("   ")},
        {"null: blanks", Column::right(3), Cell::null(), QStringLiteral("   ")},
        {"null with its own text", Column::left(6).nullAs(QStringLiteral("NULL")), Cell::null(),
         QStringLiteral("NULL  ")},
        {"count", Column::right(5, Format::Count), Cell::whole(17), QStringLiteral("   17")},
        {"negative count", Column::right(5, Format::Count), Cell::whole(-17), QStringLiteral("  -17")},
        {"plain of paise in tens", Column::money(8, AmountForm::Plain), Cell::amount(Money::fromPaise(150050)),
         QStringLiteral("  1500.5")},
        {"plain of paise", Column::money(8, AmountForm::Plain), Cell::amount(Money::fromPaise(150005)),
         QStringLiteral(" 1500.05")},
        {"plain of a negative amount", Column::money(9, AmountForm::Plain), Cell::amount(Money::fromPaise(-150005)),
         QStringLiteral(" -1500.05")},
        {"plain of nothing", Column::money(4, AmountForm::Plain), Cell::amount(Money()), QStringLiteral("   0")},
        {"plain wider than the column", Column::money(3, AmountForm::Plain), Cell::amount(Money::fromPaise(123456)),
         QStringLiteral("1234.56")},
        {"fixed2 amount", Column::money(6, AmountForm::Fixed2), Cell::amount(Money::fromPaise(50)),
         QStringLiteral("  0.50")},
        {"date from a stored datetime", Column::left(11, Format::Date), Cell::text("2026-12-05 14:20:00"),
         QStringLiteral("05/12/2026 ")},
        {"trimmed, then cut", Column::left(6).cut(4), Cell::text("  ABCDEFG"), QStringLiteral("ABCD  ")},
        {"cut, then trimmed", Column::left(6).cutBeforeTrim(4), Cell::text("  ABCDEFG"), QStringLiteral("AB    ")},
        {"count of a text", Column::right(5, Format::Count), Cell::text(" 17 "), QStringLiteral("   17")},
        {"a number as text", Column::left(5), Cell::whole(42), QStringLiteral("42   ")},
    };
    // Each cell goes through a one-column layout, so these cases check how lineOf renders cells.
    for (const Case& c : cases)
        EXPECT_EQ(LineLayout{c.column}.lineOf({c.value}), c.expected) << c.what;

    // The account detail's line: a long office stands whole and pushes the
    // rest along; a null account leaves its column blank.
    const LineLayout detail{Column::left(16), Column::right(21), Column::right(15, Format::Count),
                            Column::money(15, AmountForm::Plain)};
    // The 20-character office overruns its 16 by 4 and shifts the rest right instead of eating
    // into the blank account column. Then come 21 blanks, the count 3 right-aligned in 15 (14
    // blanks first), and -0.05 right-aligned in 15 (10 blanks first).
    EXPECT_EQ(detail.lineOf({Cell::text("Vidyanagar Extension"), Cell::null(), Cell::whole(3),
                             Cell::amount(Money::fromPaise(-5))}),
              QStringLiteral("Vidyanagar Extension") + QString(21 + 14, QLatin1Char(' ')) + QStringLiteral("3")
                  + QString(10, QLatin1Char(' ')) + QStringLiteral("-0.05"));

    // rowNumber takes no cell: lineOf's second argument supplies 7, right-aligned in 3. The
    // unpadded column takes the only cell, trimmed.
    const LineLayout numbered{Column::rowNumber(3), Column::blanks(1), Column::unpadded()};
    EXPECT_EQ(numbered.lineOf({Cell::text(" I ")}, 7), QStringLiteral("  7 I"));
    // Too few cells, or a whole number given to a money column, throw Error.
    EXPECT_THROW(numbered.lineOf({}), Error);
    EXPECT_THROW(LineLayout{Column::money(6, AmountForm::Plain)}.lineOf({Cell::whole(5)}), Error);
}

TEST(ReportLine, JoinsColumnsWithoutSeparators)
{
    // A processed transaction line: 10+12+20+25+30+20+10 characters.
    const LineLayout processed{Column::left(10), Column::left(12), Column::left(20), Column::left(25).cutBeforeTrim(25),
                               Column::left(30), Column::left(20), Column::money(10, AmountForm::Fixed2)};
    EXPECT_EQ(processed.valueCount(), 7);
    EXPECT_EQ(processed.width(), 127);
    const QString line = processed.line({QStringLiteral("10410001"), QStringLiteral("3002045671"),
                                         QStringLiteral("0110002345"), QStringLiteral("RAMESH KUMAR"),
                                         QStringLiteral("REF-1"), QStringLiteral("523001"), paise(123450)});
    EXPECT_EQ(line.size(), 127);
    EXPECT_TRUE(line.endsWith(QStringLiteral("   1234.50")));
    // Values shorter than their fields are padded on the right: "10410001" fills 8 of 10, so two
    // blanks come before the next field.
    EXPECT_TRUE(line.startsWith(QStringLiteral("10410001  3002045671  0110002345          RAMESH KUMAR")));

    // Gaps and literals take no value; the last column is not padded.
    const LineLayout both{Column::money(6, AmountForm::Fixed2), Column::blanks(2), Column::unpadded()};
    EXPECT_EQ(both.valueCount(), 2);
    // 5.00 is right-aligned in 6, followed by two blanks and then "I" unpadded, nine characters in
    // all.
    EXPECT_EQ(both.line({paise(500), QStringLiteral("I")}), QStringLiteral("  5.00  I"));

    // Two value columns but one value: a short list throws instead of leaving a field blank.
    EXPECT_THROW(both.line({paise(500)}), Error);
}

// A value wider than its field is printed whole and never touches the text
// of the field it grows into; a value that fits, however full, is laid out
// as the widths say.
TEST(ReportLine, AValueWiderThanItsFieldKeepsOneBlankBeforeItsNeighbour)
{
    const LineLayout pfms{Column::left(6), Column::left(15)};
    const LineLayout counts{Column::right(15, Format::Count), Column::money(15, AmountForm::Plain)};
    const LineLayout named{Column::left(6), Column::money(8, AmountForm::Plain)};
    const LineLayout mixed{Column::left(4), Column::right(4), Column::blanks(2), Column::left(3), Column::unpadded()};
    // A left value wider than its field gets one blank before the next field's text, but none when
    // the next field is empty or it is the last field. A right value wider than its field gets one
    // blank after the previous field's text, but none when that field already ends in blanks or it
    // is the first. A value exactly filling its field gets no blank.
    const struct {
        const char* what;
        const LineLayout& layout;
        QVariantList values;
        const char* line;
    } cases[] = {
        {"left, next field's text", pfms, {QStringLiteral("KADZ00001"), QStringLiteral("SBIN0040277")},
         "KADZ00001 SBIN0040277    "},
        {"left, exactly full", pfms, {QStringLiteral("KADZ01"), QStringLiteral("SBIN0040277")},
         "KADZ01SBIN0040277    "},
        {"left, one past full", pfms, {QStringLiteral("KADZ012"), QStringLiteral("SBIN0040277")},
         "KADZ012 SBIN0040277    "},
        {"left, next field empty", pfms, {QStringLiteral("KADZ00001"), QString()}, "KADZ00001               "},
        {"left, the last field", pfms, {QStringLiteral("SBI"), QString(16, QLatin1Char('B'))},
         "SBI   BBBBBBBBBBBBBBBB"},
        {"right, previous field's text", counts, {qint64(123456789012345), paise(12345678901234567)},
         "123456789012345 123456789012345.67"},
        {"right, exactly full", counts, {qint64(123456789012345), paise(12345678901234)},
         "123456789012345123456789012.34"},
        {"right, previous field narrow", counts, {qint64(3), paise(12345678901234567)},
         "              3 123456789012345.67"},
        {"right, previous field ends in blanks", named, {QStringLiteral("AB"), paise(12345678901234567)},
         "AB    123456789012345.67"},
        {"right, the first field", counts, {qint64(1234567890123456), paise(100)},
         "1234567890123456              1"},
        {"left next to right, one blank between", mixed, {QStringLiteral("ABCDE"), QStringLiteral("12345"),
                                                          QStringLiteral("X"), QStringLiteral("Y")},
         "ABCDE 12345  X  Y"},
        {"left before a gap of blanks", mixed, {QStringLiteral("AB"), QStringLiteral("1"), QStringLiteral("WXYZ"),
                                                QStringLiteral("Y")},
         "AB     1  WXYZ Y"},
        {"left before an unpadded field", mixed, {QStringLiteral("AB"), QStringLiteral("1"), QStringLiteral("XYZ"),
                                                  QStringLiteral("Y")},
         "AB     1  XYZY"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.layout.line(c.values).toStdString(), std::string(c.line)) << c.what;
}

TEST(ReportMoneyColumn, TakesOnlyAmounts)
{
    // A bare number or a text could be rupees or paise: the column refuses
    // it and names itself.
    const Column amountColumn = Column::money(12, AmountForm::Dotted).named(QStringLiteral("AmountRecd"));
    for (const QVariant& notAnAmount :
         {QVariant(150000), QVariant(qint64(50)), QVariant(1500.5), QVariant(QStringLiteral("1500.00"))}) {
        try {
            amountColumn.render(notAnAmount);
            ADD_FAILURE() << "accepted " << notAnAmount.toString().toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("AmountRecd"))) << e.description().toStdString();
        }
    }
    // 5 paise in Dotted form is .05, right-aligned in 12.
    EXPECT_EQ(amountColumn.render(paise(5)), QStringLiteral("         .05"));
}

// One TTUM-like line: positions counted from 1, 986 characters, no separators.
LineLayout uploadLine()
{
    // The widths 16+3+8+1+17+30+911 add up to 986, the width fixedWidth is given. The literal INR
    // takes no value, so five values fill the line.
    return LineLayout::fixedWidth(986, {Column::left(16).named(QStringLiteral("account")),
                                        Column::literal(QStringLiteral("INR")),
                                        Column::left(8).named(QStringLiteral("branch")),
                                        Column::left(1).named(QStringLiteral("mark")),
                                        Column::money(17, AmountForm::Fixed2).named(QStringLiteral("amount")),
                                        Column::left(30).cut(30).named(QStringLiteral("narration")),
                                        Column::blanks(911)});
}

TEST(ReportFixedWidthLine, PlacesEveryFieldAtItsPosition)
{
    const LineLayout layout = uploadLine();
    EXPECT_TRUE(layout.isFixedWidth());
    EXPECT_EQ(layout.width(), 986);
    EXPECT_EQ(layout.valueCount(), 5);
    // positionOf counts from 1. INR fills 17 to 19, so branch starts at 20, and the 17-wide amount
    // at 29 puts narration at 46. An unknown name gives 0.
    EXPECT_EQ(layout.positionOf(QStringLiteral("account")), 1);
    EXPECT_EQ(layout.positionOf(QStringLiteral("branch")), 20);
    EXPECT_EQ(layout.positionOf(QStringLiteral("mark")), 28);
    EXPECT_EQ(layout.positionOf(QStringLiteral("amount")), 29);
    EXPECT_EQ(layout.positionOf(QStringLiteral("narration")), 46);
    EXPECT_EQ(layout.positionOf(QStringLiteral("no such field")), 0);

    // The narration is longer than 30; cut(30) keeps its first 30 characters without complaint.
    // The amount 150.50 is right-aligned in 17.
    const QString credit =
        layout.line({QStringLiteral("3002045671"), QStringLiteral("38800100"), QStringLiteral("C"), paise(15050),
                     QStringLiteral("38800100-GJ3806001_091226FTO_000123_LONGER")});
    ASSERT_EQ(credit.size(), 986);
    EXPECT_EQ(credit.left(75).toStdString(),
              "3002045671      INR38800100C           150.5038800100-GJ3806001_091226FTO_0");
    EXPECT_EQ(credit.mid(75), QString(911, QLatin1Char(' ')));

    // A value exactly as wide as its field fills it.
    const QString full = layout.line({QStringLiteral("1234567890123456"), QStringLiteral("12345678"),
                                      QStringLiteral("D"), paise(9999999999999999), QString(30, QLatin1Char('N'))});
    EXPECT_EQ(full.left(75).toStdString(),
              "1234567890123456INR12345678D99999999999999.99" + std::string(30, 'N'));
}

TEST(ReportFixedWidthLine, RefusesAValueWiderThanItsField)
{
    const LineLayout layout = uploadLine();
    struct Case {
        const char* field;
        QVariantList values;
        const char* value;
    };
    const QString account = QStringLiteral("3002045671");
    const QString branch = QStringLiteral("38800100");
    const QString narration = QStringLiteral("N");
    // Each case overfills one field: 17 characters for account, 9 for branch and 2 for mark. For
    // the 17-wide amount, 100000000000000000 paise prints as 19 characters. The narration is never
    // among them, since cut(30) shortens it first.
    const Case cases[] = {
        {"account", {QStringLiteral("12345678901234567"), branch, QStringLiteral("C"), paise(100), narration},
         "12345678901234567"},
        {"branch", {account, QStringLiteral("388001001"), QStringLiteral("C"), paise(100), narration}, "388001001"},
        {"mark", {account, branch, QStringLiteral("CD"), paise(100), narration}, "CD"},
        {"amount", {account, branch, QStringLiteral("C"), paise(100000000000000000), narration},
         "1000000000000000.00"},
    };
    const int widths[] = {16, 8, 1, 17};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        try {
            layout.line(c.values);
            ADD_FAILURE() << "accepted a value too wide for " << c.field;
        } catch (const report::ValueTooWide& e) {
            // ValueTooWide carries the field's name, the value as it would print and the field's
            // width. Its description names both the field and the value.
            EXPECT_EQ(e.field(), QString::fromLatin1(c.field));
            EXPECT_EQ(e.value(), QString::fromLatin1(c.value));
            EXPECT_EQ(e.width(), widths[i]);
            EXPECT_TRUE(e.description().contains(QString::fromLatin1(c.field))) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QString::fromLatin1(c.value))) << e.description().toStdString();
        }
    }
    // A field without a name is named by its place in the line.
    try {
        // Counting the literal, the unnamed two-wide field is the second column, so it is called
        // column 2.
        LineLayout::fixedWidth(3, {Column::literal(QStringLiteral("C")), Column::left(2)}).line({QStringLiteral("XYZ")});
        ADD_FAILURE() << "accepted XYZ in two characters";
    } catch (const report::ValueTooWide& e) {
        EXPECT_EQ(e.field(), QStringLiteral("column 2"));
    }
    // The same value in a report line is printed whole, one blank before the
    // next field.
    const LineLayout report{Column::left(8), Column::literal(QStringLiteral("|"))};
    // In a free layout the same overflow prints whole, with one blank before the literal.
    EXPECT_EQ(report.line({QStringLiteral("388001001")}), QStringLiteral("388001001 |"));
}

TEST(ReportFixedWidthLine, ALayoutThatDoesNotAddUpIsAFault)
{
    // 16+911 is 927, not the 986 declared, so this throws. An unpadded column throws even where
    // the other widths add up to 16.
    EXPECT_THROW(LineLayout::fixedWidth(986, {Column::left(16), Column::blanks(911)}), Error);
    EXPECT_THROW(LineLayout::fixedWidth(16, {Column::left(16), Column::unpadded()}), Error);
    EXPECT_NO_THROW(LineLayout::fixedWidth(927, {Column::left(16), Column::blanks(911)}));
}

TEST(ReportRecord, SpreadsARowOverItsLinesAndNumbersIt)
{
    // A payment on two lines: number, account and amount, then the reference
    // under the name.
    const report::RecordLayout payment{
        LineLayout{Column::rowNumber(4), Column::blanks(2), Column::left(14), Column::money(10, AmountForm::Plain)},
        LineLayout{Column::blanks(6), Column::unpadded()}};
    EXPECT_EQ(payment.valueCount(), 3);
    // The second argument, 12, is the row number, right-aligned in 4. 150050 paise prints in Plain
    // as 1500.5, right-aligned in 10. The second line puts the reference after six blanks.
    EXPECT_EQ(payment.lines({QStringLiteral("3002045671"), paise(150050), QStringLiteral("REF-9")}, 12),
              (QStringList{QStringLiteral("  12  3002045671        1500.5"), QStringLiteral("      REF-9")}));
    // Two values for a record that needs three throw Error.
    EXPECT_THROW(payment.lines({QStringLiteral("3002045671"), paise(1)}), Error);
}

TEST(ReportTally, CountsAndSumsAmounts)
{
    // count counts every add, the null included. total sums only the present amounts: 150000 + 50
    // + 25 = 150075 paise.
    report::Tally tally;
    tally.add(Money::fromPaise(150000));
    tally.add(Money::parse(QStringLiteral("0.50")));
    tally.add(std::optional<Money>()); // a null amount counts its row, adds nothing
    tally.add(Money::fromPaise(25));
    EXPECT_EQ(tally.count, 4);
    EXPECT_EQ(tally.total.money(), Money::fromPaise(150075));
}

// path() gives where a report of that name lands in the temporary directory, for comparing with
// ReportFile::path().
class ReportFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QTemporaryDir dir;
};

// The header goes out once a row is added, then the rows, then the totals. betweenRules puts the
// given lines between two copies of the rule.
TEST_F(ReportFileTest, HeaderBeforeTheFirstRowAndTotalsOnlyAfterRows)
{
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

// Header, group heading, group closing and totals are all held back until a row exists. With no
// rows, commit still creates the file but leaves it empty.
TEST_F(ReportFileTest, NoRowsGiveAnEmptyFile)
{
    report::ReportFile file(dir.path(), QStringLiteral("bosummary.txt"));
    file.setHeader({QStringLiteral("TITLE")});
    file.startGroup({QStringLiteral("GROUP")});
    file.endGroup({QStringLiteral("GROUP TOTAL")});
    file.addTotals({QStringLiteral("TOTAL")});
    file.commit();
    EXPECT_TRUE(QFile::exists(file.path()));
    EXPECT_EQ(bytesOf(file.path()), QByteArray());
}

// A ReportFile destroyed without commit leaves the file as the last committed report wrote it, and
// its own row never reaches disk.
TEST_F(ReportFileTest, AReportLeftUncommittedKeepsTheEarlierFile)
{
    {
        report::ReportFile first(dir.path(), QStringLiteral("bodetailed.txt"));
        first.addRow(QStringLiteral("earlier"));
        first.commit();
    }
    {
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
    // The middle FTO has no payments, so its heading and closing are both dropped. Plain prints
    // 100 paise as 1, 250 as 2.5 and their total as 3.5.
    const std::vector<std::vector<qint64>> ftos{{100, 250}, {}, {5000}};
    for (const auto& amounts : ftos) {
        file.startGroup(heading);
        report::Tally tally;
        for (qint64 paise : amounts) {
            file.addRow(QStringLiteral("pay ") + Money::fromPaise(paise).plain());
            tally.add(Money::fromPaise(paise));
        }
        // groupRowCount counts only the rows added since the last startGroup.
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
        // Before the first row hasRows() is false, so the report header stands in for the first
        // key's heading. After that, only a change of key starts a group.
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
    // The header is written again before rows 3 and 5, never after the last row.
    file.repeatHeaderEvery(2);
    for (int i = 1; i <= 5; ++i)
        file.addRow(QString::number(i));
    file.commit();
    EXPECT_EQ(bytesOf(file.path()), crlf({QStringLiteral("H"), QStringLiteral("1"), QStringLiteral("2"),
                                          QStringLiteral("H"), QStringLiteral("3"), QStringLiteral("4"),
                                          QStringLiteral("H"), QStringLiteral("5")}));
}

TEST_F(ReportFileTest, RecordsOfSeveralLinesCountAsOneRowAndAreNumbered)
{
    report::ReportFile file(dir.path(), QStringLiteral("ftostatus.txt"));
    file.setHeader({QStringLiteral("H")});
    file.repeatHeaderEvery(2);
    const report::RecordLayout record{LineLayout{Column::rowNumber(3), Column::blanks(1), Column::unpadded()},
                                      LineLayout{Column::blanks(4), Column::unpadded()}};
    // Each two-line record counts as one row, so the header repeats before C, after two records
    // rather than two lines.
    for (const char* name : {"A", "B", "C"})
        file.addRecord(record, {QString::fromLatin1(name), QStringLiteral("ref ") + QString::fromLatin1(name)});
    // Lines handed over as they are still count as a row, so rowCount is 4 and nextRowNumber 5.
    file.addRecord({QStringLiteral("own 1"), QStringLiteral("own 2")});
    EXPECT_EQ(file.rowCount(), 4);
    EXPECT_EQ(file.nextRowNumber(), 5);
    file.commit();
    EXPECT_EQ(bytesOf(file.path()),
              crlf({QStringLiteral("H"), QStringLiteral("  1 A"), QStringLiteral("    ref A"), QStringLiteral("  2 B"),
                    QStringLiteral("    ref B"), QStringLiteral("H"), QStringLiteral("  3 C"),
                    QStringLiteral("    ref C"), QStringLiteral("own 1"), QStringLiteral("own 2")}));
}

TEST_F(ReportFileTest, ANewHeadingBlockWhenTheKeyChanges)
{
    // Each key's heading is a blank line followed by "SOL" and the key.
    const auto heading = [](const QString& key) { return QStringList{QString(), QStringLiteral("SOL ") + key}; };
    struct Case {
        const char* what;
        report::ReportFile::FirstKey first;
        QStringList expected;
    };
    // NoHeading lets the report header serve the first key. Heading gives every key its block, the
    // first included.
    const Case cases[] = {
        {"the report header stands for the first key", report::ReportFile::FirstKey::NoHeading,
         {QStringLiteral("HEADER"), QStringLiteral("A1"), QStringLiteral("A2"), QString(), QStringLiteral("SOL B"),
          QStringLiteral("B1"), QString(), QStringLiteral("SOL A"), QStringLiteral("A3")}},
        {"every key has its heading", report::ReportFile::FirstKey::Heading,
         {QStringLiteral("HEADER"), QString(), QStringLiteral("SOL A"), QStringLiteral("A1"), QStringLiteral("A2"),
          QString(), QStringLiteral("SOL B"), QStringLiteral("B1"), QString(), QStringLiteral("SOL A"),
          QStringLiteral("A3")}},
    };
    for (const Case& c : cases) {
        report::ReportFile file(dir.path(), QStringLiteral("Fin_processed.txt"));
        file.setHeader({QStringLiteral("HEADER")});
        file.headingOnKeyChange(heading, c.first);
        // A key set while no row follows writes nothing.
        file.setKey(QStringLiteral("Z"));
        for (const char* row : {"A1", "A2", "B1", "A3"}) {
            // Keys run A, A, B, A. Returning to A is a change too, so A gets a second heading.
            file.setKey(QString(QLatin1Char(row[0])));
            file.addRow(QString::fromLatin1(row));
        }
        file.commit();
        EXPECT_EQ(bytesOf(file.path()), crlf(c.expected)) << c.what;
    }
}

TEST_F(ReportFileTest, LinesAreWindows1252)
{
    report::ReportFile file(dir.path(), QStringLiteral("Ledger_beneficiary.txt"));
    file.addRow(QStringLiteral("\u20ac 5 \u4e2d"));
    file.commit();
    // The euro sign is written as the single byte 0x80. A character Windows-1252 lacks becomes
    // '?', and the line ends in CR LF.
    EXPECT_EQ(bytesOf(file.path()), QByteArray("\x80 5 ?\r\n"));
}

TEST(ReportHeaders, SharedShapes)
{
    // Empty office values still leave the label and separator, followed by a blank line, title,
    // rule, header lines and a closing rule.
    EXPECT_EQ(report::headers::officeLine({}, {}, QStringLiteral("T"), QStringLiteral("--"), {QStringLiteral("h")}),
              (QStringList{QStringLiteral(" Office Name :  - "), QString(), QStringLiteral("T"),
                           QStringLiteral("--"), QStringLiteral("h"), QStringLiteral("--")}));
    // The line with empty office values is exactly 18 characters long, blanks included.
    EXPECT_EQ(QStringLiteral(" Office Name :  - ").size(), 18);
    EXPECT_EQ(report::headers::threeBlankLines(QStringLiteral("T"), QStringLiteral("---"),
                                               {QStringLiteral("h1"), QStringLiteral("h2")}, QStringLiteral("----")),
              (QStringList{QString(), QString(), QString(), QStringLiteral("T"), QStringLiteral("---"),
                           QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("----")}));
    EXPECT_EQ(report::headers::oneBlankLine(QStringLiteral("T"), QStringLiteral("-"), {QStringLiteral("h")}),
              (QStringList{QString(), QStringLiteral("T"), QStringLiteral("-"), QStringLiteral("h"),
                           QStringLiteral("-")}));
    // The name is the prefix, then two-digit day, two-digit month, four-digit year, two-digit hour
    // and two-digit minute, then .txt.
    EXPECT_EQ(report::timestampedName(QStringLiteral("invalid_ac_no_"), QDateTime(QDate(2026, 12, 5), QTime(9, 7))),
              QStringLiteral("invalid_ac_no_051220260907.txt"));
}

TEST(ReportViewerHandOver, SetsTheReportPathAndShowsTheViewer)
{
    test::ProgramFolderFixture fixture;
    const QString path = fixture.path(QStringLiteral("Junk_ac.txt"));
    // showReport stores the path in the context and hands exactly that one report to the fixture's
    // windows to show.
    report::showReport(fixture.context(), path);
    EXPECT_EQ(fixture.context().reportFilePath, path);
    EXPECT_EQ(fixture.windows().reports, QStringList{path});
}

} // namespace
} // namespace corvalis
