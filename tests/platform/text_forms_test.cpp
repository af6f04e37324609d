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

TEST(Money, ParsesAmountsAndRefusesOthers)
{
    EXPECT_EQ(Money::parse(QStringLiteral("1500"))->paise(), 150000);
    EXPECT_EQ(Money::parse(QStringLiteral(" 12.5 "))->paise(), 1250);
    EXPECT_EQ(Money::parse(QStringLiteral(".05"))->paise(), 5);
    EXPECT_EQ(Money::parse(QStringLiteral("-0.50"))->paise(), -50);
    for (const char* bad : {"", "abc", "1.234", "1,000", "."})
        EXPECT_FALSE(Money::parse(QString::fromLatin1(bad))) << bad;
}

TEST(SqlValues, CanonicalForms)
{
    EXPECT_EQ(sqlvalue::guid(QStringLiteral("{6f9619ff-8b86-d011-b42d-00c04fc964ff}")),
              QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_EQ(sqlvalue::guid(QStringLiteral(" 6f9619ff-8b86-d011-b42d-00c04fc964ff ")),
              QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_TRUE(sqlvalue::guid(QStringLiteral("not a guid")).isEmpty());
    EXPECT_EQ(sqlvalue::dateTime(QDate(2026, 3, 1)), QStringLiteral("2026-03-01 00:00:00"));
    const auto range = sqlvalue::dayRange(QDate(2026, 12, 31));
    EXPECT_EQ(range.from, QStringLiteral("2026-12-31 00:00:00"));
    EXPECT_EQ(range.until, QStringLiteral("2027-01-01 00:00:00"));
    EXPECT_EQ(sqlvalue::rightTrimmed(QStringLiteral(" ab  ")), QStringLiteral(" ab"));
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
        const QVariant inSql = c->scalar(Sql(QStringLiteral("SELECT %1 FROM amounts WHERE paise = ?")
                                                 .arg(sqlvalue::wholeRupees(QStringLiteral("paise"))),
                                             {row.paise}));
        EXPECT_TRUE(sqlvalue::isWholeNumber(inSql)) << row.paise;
        EXPECT_EQ(inSql.toLongLong(), row.rupees) << row.paise;
    }
}

TEST(SqlValues, DisplayDatesAreDayMonthYear)
{
    EXPECT_EQ(sqlvalue::displayDate(QDate(2026, 3, 1)), QStringLiteral("01/03/2026"));
    EXPECT_EQ(sqlvalue::displayDate(QDate()), QString());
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
    EXPECT_FALSE(sqlvalue::money(QVariant(QMetaType::fromType<qint64>())).has_value());
    // A text could be rupees or paise, a fraction is no stored amount.
    for (const QVariant& bad : {QVariant(QStringLiteral("1500.00")), QVariant(QStringLiteral("150000")),
                                QVariant(1500.5)})
        EXPECT_THROW(sqlvalue::money(bad), Error) << bad.toString().toStdString();
}

TEST(Windows1252, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    EXPECT_EQ(cp1252::encode(cp1252::decode(all)), all);
    EXPECT_EQ(cp1252::encode(QStringLiteral("\u20ac\u2019x")), QByteArray("\x80\x92x"));
    EXPECT_EQ(cp1252::encode(QStringLiteral("\u4e2d")), QByteArray("?"));
}

TEST(CredentialShift, RoundTripsEveryPrintablePassword)
{
    QString printable;
    for (int c = 0x20; c <= 0x7E; ++c)
        printable.append(QChar(c));
    const QString scrambled = encrypts(printable, credentialShift, int(printable.size()));
    EXPECT_NE(scrambled, printable);
    EXPECT_EQ(decrypts(scrambled, credentialShift, int(scrambled.size())), printable);
    // Only `count` characters take part.
    EXPECT_EQ(encrypts(QStringLiteral("SAxyz"), credentialShift, 2).size(), 2);
    EXPECT_EQ(decrypts(encrypts(QStringLiteral("SA"), 1, 2), 1, 2), QStringLiteral("SA"));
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
    EXPECT_EQ(decrypts(QStringLiteral("\u20ac"), credentialShift, 1), QStringLiteral("}"));
}

TEST(TextFile, WritesCodePageLinesWithCrLfAndReadsThemBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.txt"));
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
    const std::pair<const char*, const char*> cases[] = {
        {"B1_0", "B1\\_0"}, {"50%", "50\\%"}, {"a\\b", "a\\\\b"}, {"O'NEIL", "O'NEIL"}, {"", ""}};
    for (const auto& [typed, literal] : cases)
        EXPECT_EQ(sqlvalue::likeLiteral(QString::fromLatin1(typed)), QString::fromLatin1(literal)) << typed;
}
} // namespace
} // namespace corvalis
