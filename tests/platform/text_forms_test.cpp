/*
 * Checks the text and value forms shared across the platform. Covered here are Money amounts in
 * paise, with their printed forms and refused overflow, and MoneyTotal sums past 64 bits with
 * their paise text. Also covered are SQL functions present on every connection (exact_sum, guid,
 * file_text_fault), the SQL expression for whole rupees, and reading stored amounts and display
 * dates. The Windows-1252 encoding and its rule for file text, the credential shift, CRLF text
 * files, and LIKE escaping complete the set. Most tests are tables of inputs and expected text,
 * with each failure tagged by its input. The SQL tests use a throwaway file database in a
 * temporary folder.
 */
#include "db/credential_shift.h"
#include "platform/errors.h"
#include "platform/money.h"
#include "platform/sql_connection.h"
#include "platform/sql_values.h"
#include "platform/text_file.h"
#include "platform/windows1252.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <vector>

namespace corvalis {
namespace {

TEST(Money, TextForms)
{
    struct Case {
        qint64 paise;
        const char* fixed2;
        const char* dotted;
        const char* plain;
    };
    // Per row: fixed2 keeps a leading zero and two decimals, dotted drops the zero before the
    // point (5 gives ".05", -50 gives "-.50"), and plain drops trailing zeros and a bare point
    // (150000 gives "1500", 150050 gives "1500.5").
    const Case cases[] = {
        {150000, "1500.00", "1500.00", "1500"}, {150050, "1500.50", "1500.50", "1500.5"},
        {5, "0.05", ".05", "0.05"},             {50, "0.50", ".50", "0.5"},
        {0, "0.00", ".00", "0"},                {-12345, "-123.45", "-123.45", "-123.45"},
        {-50, "-0.50", "-.50", "-0.5"},
    };
    for (const Case& c : cases) {
        const Money m = Money::fromPaise(c.paise);
        EXPECT_EQ(m.fixed2(), QString::fromLatin1(c.fixed2)) << c.paise;
        EXPECT_EQ(m.dotted(), QString::fromLatin1(c.dotted)) << c.paise;
        EXPECT_EQ(m.plain(), QString::fromLatin1(c.plain)) << c.paise;
    }
}

// A sum or difference that leaves the range is refused, never wrapped
// round into another amount.
TEST(Money, ArithmeticPastTheRangeIsRefused)
{
    const Money top = Money::fromPaise(std::numeric_limits<qint64>::max());
    const Money bottom = Money::fromPaise(std::numeric_limits<qint64>::min());
    // Steps that end exactly on the limits are allowed: top - 1 + 1 returns to top, and bottom + 1
    // - 1 returns to bottom.
    EXPECT_EQ((top - Money::fromPaise(1)) + Money::fromPaise(1), top);
    EXPECT_EQ(bottom + Money::fromPaise(1) - Money::fromPaise(1), bottom);
    EXPECT_THROW(top + Money::fromPaise(1), MoneyOverflow);
    EXPECT_THROW(bottom + Money::fromPaise(-1), MoneyOverflow);
    EXPECT_THROW(bottom - Money::fromPaise(1), MoneyOverflow);
    // 0 - bottom would be 2^63, one past the largest qint64, so it is refused like the sums above.
    EXPECT_THROW(Money() - bottom, MoneyOverflow);
    Money sum = top;
    // A refused compound assignment leaves its left side unchanged.
    EXPECT_THROW(sum += Money::fromPaise(1), MoneyOverflow);
    EXPECT_EQ(sum, top);
}

// A total holds sums past an amount's range exactly and prints them whole,
// in the forms of an amount.
TEST(MoneyTotal, SumsPastTheRangeAreExactAndPrintedWhole)
{
    struct Case {
        const char* what;
        std::vector<qint64> paise;
        const char* fixed2;
        const char* dotted;
        const char* plain;
        const char* whole;
        const char* paiseText;
    };
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    constexpr qint64 bottom = std::numeric_limits<qint64>::min();
    // "one past the top" is 2^63 paise, printed as 92233720368547758.08. "below a rupee" is -70 +
    // 20 = -50 paise: -0.50 prints as in Money, and its whole rupee is -1, rounding half away from
    // zero. "below the bottom" is -2^64 - 50 = -18446744073709551666 paise; its whole rupees,
    // -184467440737095516.66, round to -184467440737095517.
    const Case cases[] = {
        {"nothing", {}, "0.00", ".00", "0", "0", "0"},
        {"within the range", {150000, 50}, "1500.50", "1500.50", "1500.5", "1501", "150050"},
        {"one past the top", {top, 1}, "92233720368547758.08", "92233720368547758.08", "92233720368547758.08",
         "92233720368547758", "9223372036854775808"},
        // 2^64 + 100 paise: what a 64-bit sum would print as 1.00.
        {"round the 64 bits", {top, top, 102}, "184467440737095517.16", "184467440737095517.16",
         "184467440737095517.16", "184467440737095517", "18446744073709551716"},
        {"the bottom", {bottom}, "-92233720368547758.08", "-92233720368547758.08", "-92233720368547758.08",
         "-92233720368547758", "-9223372036854775808"},
        {"below the bottom", {bottom, bottom, -50}, "-184467440737095516.66", "-184467440737095516.66",
         "-184467440737095516.66", "-184467440737095517", "-18446744073709551666"},
        {"below a rupee", {-70, 20}, "-0.50", "-.50", "-0.5", "-1", "-50"},
    };
    for (const Case& c : cases) {
        MoneyTotal total;
        for (const qint64 paise : c.paise)
            total += Money::fromPaise(paise);
        EXPECT_EQ(total.fixed2(), QString::fromLatin1(c.fixed2)) << c.what;
        EXPECT_EQ(total.dotted(), QString::fromLatin1(c.dotted)) << c.what;
        EXPECT_EQ(total.plain(), QString::fromLatin1(c.plain)) << c.what;
        EXPECT_EQ(total.wholeRupees(), QString::fromLatin1(c.whole)) << c.what;
        EXPECT_EQ(total.paiseText(), QString::fromLatin1(c.paiseText)) << c.what;
        // paiseText must read back through fromPaiseText to an equal total, for every case
        // including those past 64 bits.
        EXPECT_EQ(MoneyTotal::fromPaiseText(total.paiseText()), total) << c.what;
    }
    // money() gives an amount only while the total fits one. One paisa past top leaves it empty,
    // yet the total still compares above top.
    MoneyTotal past;
    past += Money::fromPaise(top);
    EXPECT_EQ(past.money(), Money::fromPaise(top));
    past += Money::fromPaise(1);
    EXPECT_FALSE(past.money());
    EXPECT_GT(past, MoneyTotal(Money::fromPaise(top)));
    // Refused inputs: empty text, a lone minus, a letter, a decimal point, and a leading space.
    // Only an optional minus followed by digits is read.
    for (const char* bad : {"", "-", "12a", "1.5", " 1"})
        EXPECT_FALSE(MoneyTotal::fromPaiseText(QString::fromLatin1(bad))) << bad;
    // 36 digits are read, one more is no total an aggregate could give.
    const QString widest(36, QLatin1Char('9'));
    EXPECT_EQ(MoneyTotal::fromPaiseText(widest).value_or(MoneyTotal()).paiseText(), widest);
    EXPECT_EQ(MoneyTotal::fromPaiseText(QLatin1Char('-') + widest).value_or(MoneyTotal()).paiseText(),
              QLatin1Char('-') + widest);
    EXPECT_FALSE(MoneyTotal::fromPaiseText(widest + QLatin1Char('9')));
}

// The server's own sum() fails past an integer's range and total() is a
// float: exact_sum() gives the exact sum, as an integer while it fits.
TEST(SqlValues, ExactSumOfAmountsIsExactPastAnIntegersRange)
{
    QTemporaryDir dir;
    auto c = SqlConnection::openFile(dir.filePath(QStringLiteral("sums.sqlite")), true);
    // The paise column has no declared type, so text and reals are stored as given and reach
    // exact_sum unconverted.
    c->execute(Sql("CREATE TABLE amounts (grp INTEGER, paise)"));
    struct Case {
        const char* what;
        QVariantList paise;
        QVariant sum; // as SQL returns it
        const char* plain;
    };
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    // A NULL inside a group is skipped. A sum past the top comes back as text, while one that
    // returns into range ("past the top and back") comes back as an integer. A real with no
    // fraction counts as whole paise. A group holding only NULL sums to NULL and gives no total.
    const Case cases[] = {
        {"within the range", {qint64(150000), qint64(50), QVariant()}, qint64(150050), "1500.5"},
        {"past the top", {top, qint64(1)}, QStringLiteral("9223372036854775808"), "92233720368547758.08"},
        {"past the top and back", {top, qint64(1), qint64(-1)}, top, "92233720368547758.07"},
        {"below the bottom", {std::numeric_limits<qint64>::min(), qint64(-5)},
         QStringLiteral("-9223372036854775813"), "-92233720368547758.13"},
        {"a real of whole paise", {qint64(5), 10.0}, qint64(15), "0.15"},
        {"no amount", {QVariant()}, QVariant(), nullptr},
    };
    // Case g is stored as group g. All rows are inserted before any group is summed, so each sum
    // sees only its own rows.
    for (int g = 0; g < int(std::size(cases)); ++g)
        for (const QVariant& paise : cases[g].paise)
            c->execute(Sql("INSERT INTO amounts VALUES (?, ?)", {g, paise}));
    for (int g = 0; g < int(std::size(cases)); ++g) {
        const Case& k = cases[g];
        const QVariant sum = c->scalar(Sql("SELECT exact_sum(paise) FROM amounts WHERE grp = ?", {g}));
        EXPECT_EQ(sum.isNull(), k.sum.isNull()) << k.what;
        EXPECT_EQ(sum.toString(), k.sum.toString()) << k.what;
        // sqlvalue::moneyTotal reads the sum in either form, integer or text.
        const std::optional<MoneyTotal> read = sqlvalue::moneyTotal(sum);
        EXPECT_EQ(read ? read->plain() : QString(), k.plain ? QString::fromLatin1(k.plain) : QString()) << k.what;
    }
    // Group 1 holds top and 1, so the built-in sum overflows and the connection throws.
    EXPECT_THROW(c->scalar(Sql("SELECT sum(paise) FROM amounts WHERE grp = 1")), Error);
    // A value that is no whole number of paise fails the statement.
    for (const QVariant& bad : {QVariant(10.5), QVariant(QStringLiteral("ten"))}) {
        c->execute(Sql("INSERT INTO amounts VALUES (99, ?)", {bad}));
        try {
            c->scalar(Sql("SELECT exact_sum(paise) FROM amounts WHERE grp = 99"));
            ADD_FAILURE() << "summed " << bad.toString().toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("is not a stored amount"))) << e.description().toStdString();
        }
        // Each bad value is removed before the next is tried, so each failure comes from one value
        // alone.
        c->execute(Sql("DELETE FROM amounts WHERE grp = 99"));
    }
}

TEST(Money, ParsesAmountsAndRefusesOthers)
{
    // Surrounding spaces are trimmed and a missing leading zero is accepted. Three decimals, a
    // thousands comma, and a lone point are refused.
    EXPECT_EQ(Money::parse(QStringLiteral("1500"))->paise(), 150000);
    EXPECT_EQ(Money::parse(QStringLiteral(" 12.5 "))->paise(), 1250);
    EXPECT_EQ(Money::parse(QStringLiteral(".05"))->paise(), 5);
    EXPECT_EQ(Money::parse(QStringLiteral("-0.50"))->paise(), -50);
    for (const char* bad : {"", "abc", "1.234", "1,000", "."})
        EXPECT_FALSE(Money::parse(QString::fromLatin1(bad))) << bad;
}

TEST(SqlValues, CanonicalForms)
{
    // The canonical form has no braces or surrounding spaces and uses upper-case hex. Anything
    // else gives an empty string.
    EXPECT_EQ(sqlvalue::guid(QStringLiteral("{6f9619ff-8b86-d011-b42d-00c04fc964ff}")),
              QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_EQ(sqlvalue::guid(QStringLiteral(" 6f9619ff-8b86-d011-b42d-00c04fc964ff ")),
              QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_TRUE(sqlvalue::guid(QStringLiteral("not a guid")).isEmpty());
    EXPECT_EQ(sqlvalue::dateTime(QDate(2026, 3, 1)), QStringLiteral("2026-03-01 00:00:00"));
    // The range is half-open, from midnight to the next midnight, so 31 December ends at 1 January
    // of the next year.
    const auto range = sqlvalue::dayRange(QDate(2026, 12, 31));
    EXPECT_EQ(range.from, QStringLiteral("2026-12-31 00:00:00"));
    EXPECT_EQ(range.until, QStringLiteral("2027-01-01 00:00:00"));
    // Only trailing spaces are removed; the leading space stays.
    EXPECT_EQ(sqlvalue::rightTrimmed(QStringLiteral(" ab  ")), QStringLiteral(" ab"));
}

// A serial read from a web site's list compares with the stored serials as
// an identifier: guid() in SQL gives the stored form, or nothing.
TEST(SqlValues, GuidInSqlGivesTheStoredForm)
{
    QTemporaryDir dir;
    auto c = SqlConnection::openFile(dir.filePath(QStringLiteral("guids.sqlite")), true);
    const QString stored = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    const struct {
        QVariant text;
        QVariant expected;
    } cases[] = {
        {stored, stored},
        {QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"), stored},
        {QStringLiteral("{6F9619FF-8b86-D011-b42d-00C04FC964FF}"), stored},
        {QStringLiteral(" 6f9619ff-8b86-d011-b42d-00c04fc964ff  "), stored},
        {QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964f"), QVariant()},
        {QStringLiteral("not a guid"), QVariant()},
        {QStringLiteral(""), QVariant()},
        {QVariant(), QVariant()},
    };
    for (const auto& k : cases) {
        const QVariant got = c->scalar(Sql("SELECT guid(?)", {k.text}));
        EXPECT_EQ(got.isNull(), k.expected.isNull()) << k.text.toString().toStdString();
        EXPECT_EQ(got.toString(), k.expected.toString()) << k.text.toString().toStdString();
    }
}

// Reports print whole rupees in C++, the manual-payment file has the server
// round a whole table: both must give the same rupee for every amount.
TEST(Money, WholeRupeesRoundHalvesAwayFromZeroInCodeAndInSql)
{
    const struct {
        qint64 paise;
        qint64 rupees;
    } cases[] = {{0, 0},       {49, 0},      {50, 1},        {12349, 123}, {12350, 124}, {-49, 0},
                 {-50, -1},    {-12350, -124}, {-12349, -123}, {150000, 1500}};
    QTemporaryDir dir;
    auto c = SqlConnection::openFile(dir.filePath(QStringLiteral("rupees.sqlite")), true);
    c->execute(Sql("CREATE TABLE amounts (paise INTEGER)"));
    for (const auto& row : cases)
        c->execute(Sql("INSERT INTO amounts (paise) VALUES (?)", {row.paise}));
    for (const auto& row : cases) {
        EXPECT_EQ(Money::fromPaise(row.paise).wholeRupees(), row.rupees) << row.paise;
        // sqlvalue::wholeRupees returns an SQL expression over the named column, which arg places
        // into the query text. Its result must come back as a whole number, not a real, and equal
        // the C++ rounding.
        const QVariant inSql = c->scalar(Sql(QStringLiteral("SELECT %1 FROM amounts WHERE paise = ?")
                                                 .arg(sqlvalue::wholeRupees(QStringLiteral("paise"))),
                                             {row.paise}));
        EXPECT_TRUE(sqlvalue::isWholeNumber(inSql)) << row.paise;
        EXPECT_EQ(inSql.toLongLong(), row.rupees) << row.paise;
    }
}

TEST(SqlValues, DisplayDatesAreDayMonthYear)
{
    // Display dates are day/month/year with two-digit day and month. A null date gives an empty
    // string.
    EXPECT_EQ(sqlvalue::displayDate(QDate(2026, 3, 1)), QStringLiteral("01/03/2026"));
    EXPECT_EQ(sqlvalue::displayDate(QDate()), QString());
    // Parsing trims spaces. It refuses ISO order, an impossible day such as 31 February, a
    // two-digit year, and month 13.
    EXPECT_EQ(sqlvalue::parseDisplayDate(QStringLiteral(" 01/03/2026 ")), QDate(2026, 3, 1));
    for (const char* bad : {"", "2026-03-01", "31/02/2026", "01/03/26", "03/13/2026"})
        EXPECT_FALSE(sqlvalue::parseDisplayDate(QString::fromLatin1(bad)).isValid()) << bad;
}

TEST(SqlValues, StoredMoneyIsPaiseAndNothingElse)
{
    // As QSQLITE hands them back: INTEGER as a long long, a SUM or an
    // expression possibly as a real.
    EXPECT_EQ(sqlvalue::money(QVariant(qint64(150050)))->paise(), 150050);
    EXPECT_EQ(sqlvalue::money(QVariant(50))->paise(), 50);
    EXPECT_EQ(sqlvalue::money(QVariant(150000.0))->paise(), 150000);
    EXPECT_FALSE(sqlvalue::money(QVariant()).has_value());
    // A qint64-typed QVariant holding no value counts as no amount, like an empty QVariant.
    EXPECT_FALSE(sqlvalue::money(QVariant(QMetaType::fromType<qint64>())).has_value());
    // A text could be rupees or paise, a fraction is no stored amount.
    for (const QVariant& bad : {QVariant(QStringLiteral("1500.00")), QVariant(QStringLiteral("150000")),
                                QVariant(1500.5)})
        EXPECT_THROW(sqlvalue::money(bad), Error) << bad.toString().toStdString();
}

TEST(Windows1252, EveryByteSurvivesARoundTrip)
{
    // All 256 byte values must decode and encode back to the same bytes. A character the page
    // lacks encodes as '?'.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    EXPECT_EQ(cp1252::encode(cp1252::decode(all)), all);
    EXPECT_EQ(cp1252::encode(QStringLiteral("\u20ac\u2019x")), QByteArray("\x80\x92x"));
    EXPECT_EQ(cp1252::encode(QStringLiteral("\u4e2d")), QByteArray("?"));
}

// What may go into the bank's files: printable characters the code page
// holds. Each row is let through or stopped by one part of the rule alone.
TEST(Windows1252, FileTextIsPrintableTextTheCodePageHolds)
{
    const struct {
        QString text;
        const char* fault;
    } cases[] = {
        {QStringLiteral("3620000072"), ""},
        {QString(), ""},
        {QStringLiteral("Caf\u00e9 \u20ac \u00a0~ !"), ""},               // Latin-1 and the page's own 0x80..0x9F
        {QStringLiteral("12345\r\n678"), "a carriage return (CR) at position 6"},
        {QStringLiteral("12345\n678"), "a line feed (LF) at position 6"},
        {QStringLiteral("\tSB"), "a tab at position 1"},
        {QStringLiteral("AB\u007f"), "the control character U+007F at position 3"},
        {QString(QChar(0x81)), "the control character U+0081 at position 1"}, // a code the page leaves to C1
        {QStringLiteral("x\u0007"), "the control character U+0007 at position 2"},
        {QStringLiteral("40\u0950"), "the character \"\u0950\" (U+0950) at position 3"},
        {QStringLiteral("\U0001F600z"), "the character \"\U0001F600\" (U+1F600) at position 1"},
        {QStringLiteral("a\U0001F600\n"), "the character \"\U0001F600\" (U+1F600) at position 2"},
        {QString(QChar(0xD800)) + QStringLiteral("z"), "the character U+D800 at position 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp1252::fileTextFault(c.text), QString::fromUtf8(c.fault)) << c.text.toStdString();
    // visibleControls keeps printable text and shows each control in angle brackets, so é passes
    // through unchanged.
    EXPECT_EQ(cp1252::visibleControls(QStringLiteral("12345\r\n678\t\u0007\u00e9")),
              QStringLiteral("12345<CR><LF>678<TAB><U+0007>\u00e9"));
}

// The same rule as an SQL function on every connection.
TEST(Windows1252, FileTextFaultIsAnSqlFunction)
{
    QTemporaryDir dir;
    auto db = SqlConnection::openFile(dir.filePath(QStringLiteral("f.sqlite")), true);
    // The SQL form returns NULL for allowed text, for NULL and for an integer, and otherwise the
    // same message as the C++ rule.
    const auto fault = [&](const QVariant& value) { return db->scalar(Sql("SELECT file_text_fault(?)", {value})); };
    EXPECT_TRUE(fault(QStringLiteral("3620000072")).isNull());
    EXPECT_TRUE(fault(QVariant()).isNull());
    EXPECT_TRUE(fault(qint64(3620000072)).isNull());
    EXPECT_EQ(fault(QStringLiteral("36200\n72")).toString(), QStringLiteral("a line feed (LF) at position 6"));
}

TEST(CredentialShift, RoundTripsEveryPrintablePassword)
{
    QString printable;
    for (int c = 0x20; c <= 0x7E; ++c)
        printable.append(QChar(c));
    // Every printable ASCII character must change under the shift and come back under the reverse
    // shift.
    const QString scrambled = encrypts(printable, credentialShift, int(printable.size()));
    EXPECT_NE(scrambled, printable);
    EXPECT_EQ(decrypts(scrambled, credentialShift, int(scrambled.size())), printable);
    // Only `count` characters take part.
    EXPECT_EQ(encrypts(QStringLiteral("SAxyz"), credentialShift, 2).size(), 2);
    EXPECT_EQ(decrypts(encrypts(QStringLiteral("SA"), 1, 2), 1, 2), QStringLiteral("SA"));
    // A shift of 1 raises each character's code by 1, so 'A' becomes 'B'.
    EXPECT_EQ(encrypts(QStringLiteral("A"), 1, 1), QStringLiteral("B"));
}

TEST(CredentialShift, WrapsWithinTheByteBothWays)
{
    // 0xFD, 0xFE and 0xFF raised by 3 come round to 0x00, 0x01 and 0x02.
    const QString high = QStringLiteral("\u00fd\u00fe\u00ff");
    const QString low = QString(QChar(0)) + QChar(1) + QChar(2);
    EXPECT_EQ(encrypts(high, credentialShift, 3), low);
    EXPECT_EQ(decrypts(low, credentialShift, 3), high);
    // Into and out of the page's high half: '~' (0x7E) becomes 0x81.
    EXPECT_EQ(encrypts(QStringLiteral("~"), credentialShift, 1), QString(cp1252::charOf(0x81)));
    // The shift works on the page's byte, not the Unicode code point. '€' is byte 0x80 in the
    // page, and lowering it by 3 gives 0x7D, '}'.
    EXPECT_EQ(decrypts(QStringLiteral("\u20ac"), credentialShift, 1), QStringLiteral("}"));
}

TEST(TextFile, WritesCodePageLinesWithCrLfAndReadsThemBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.txt"));
    // Lines are encoded in the code page and each one, the last included, ends in CRLF. The empty
    // line in the middle survives the round trip.
    writeTextFile(path, {QStringLiteral("caf\u00e9"), QString(), QStringLiteral("\u20ac 5")});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("caf\xe9\r\n\r\n\x80 5\r\n"));
    EXPECT_EQ(readTextFile(path), (QStringList{QStringLiteral("caf\u00e9"), QString(), QStringLiteral("\u20ac 5")}));
}

TEST(TextFile, AnUncommittedWriterLeavesTheEarlierFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.txt"));
    writeTextFile(path, {QStringLiteral("old")});
    {
        // The writer is destroyed without being committed, so the file must still hold the earlier
        // line.
        TextFileWriter writer(path);
        writer.writeLine(QStringLiteral("new"));
    }
    EXPECT_EQ(readTextFile(path), QStringList{QStringLiteral("old")});
}

} // namespace
} // namespace corvalis

namespace corvalis {
namespace {
TEST(LikeLiteral, EscapesTheWildcardsAndTheEscapeCharacter)
{
    // The escape character is a backslash. Underscore, percent and the backslash itself each get a
    // backslash before them, while a quote and an empty text pass through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"B1_0", "B1\\_0"}, {"50%", "50\\%"}, {"a\\b", "a\\\\b"}, {"O'NEIL", "O'NEIL"}, {"", ""}};
    for (const auto& [typed, literal] : cases)
        EXPECT_EQ(sqlvalue::likeLiteral(QString::fromLatin1(typed)), QString::fromLatin1(literal)) << typed;
}
} // namespace
} // namespace corvalis
