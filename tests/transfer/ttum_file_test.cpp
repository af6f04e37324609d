/*
 * Checks the fixed-width TTUM writer. Single lines come from ttum::creditLine and ttum::debitLine.
 * Whole files come from ttum::fileBytes and the share-by-share ttum::FileLines. The tests compare
 * these with one another, with golden files, and with what test::readTtum reads back. A
 * FieldTooWide refusal must give the same description whether one line or a whole file meets it.
 * The tests also cover credit ordering, file names and SOL ID checks.
 */
#include "transfer/ttum_file.h"

#include "platform/windows1252.h"
#include "support/golden.h"
#include "support/ttum_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

using ttum::Credit;

// Head office SOL ID passed to every call. It begins the debit's account, the narration of each
// credit ("12345678-…") and each file name.
const QString ho = QStringLiteral("12345678");
// Appears day first in the debit narration ("Dazod_for_12122026") and in file names.
const QDate day(2026, 12, 12);

// Builds a Credit from a paise count. Tests that don't care about the FTO number take the default,
// whose 21 characters exactly fill the 30-character narration after the 9-character "12345678-"
// prefix.
Credit credit(const QString& ref, const QString& account, const QString& sol, qint64 paise,
              const QString& fto = QStringLiteral("MP1726006_260713FTO_1"))
{
    return Credit{ref, account, sol, Money::fromPaise(paise), fto};
}

// EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros only work in functions
// returning void. A missing golden file gives empty bytes, so the caller's comparison fails as
// well.
QByteArray golden(const QString& name)
{
    QFile file(test::goldenPath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// The credits come in as R3, R2, R1, but the golden file holds them sorted. The debit is their
// sum: 15050 + 5 + 15000 = 30055 paise.
TEST(TtumFile, SmallBatchMatchesTheHandWrittenFileWhateverOrderTheRowsCameIn)
{
    const QByteArray bytes =
        ttum::fileBytes(ho, day, 1,
                        {credit("R3", "2000000002", "12345679", 15050, "  MP1737007_050214FTO_6 "),
                         credit("R2", "1000000001", "12345678", 5), credit("R1", "1000000001", "12345678", 15000)});
    EXPECT_EQ(bytes, golden(QStringLiteral("ttum_small_batch.txt")));
    const test::TtumContent content = test::readTtum(bytes, QStringLiteral("small batch"));
    ASSERT_EQ(content.credits.size(), 3u);
    EXPECT_EQ(content.debit.paise, 30055);
}

// The amount occupies columns 28 to 44. The largest value that fits, 9999999999999999 paise,
// prints as 99999999999999.99, exactly 17 characters.
TEST(TtumFile, AmountFieldIsAPointAndTwoDecimalsRightAlignedInSeventeen)
{
    struct Case {
        qint64 paise;
        const char* field;
    };
    const Case cases[] = {
        {0, "             0.00"},
        {5, "             0.05"},
        {15000, "           150.00"},
        {15050, "           150.50"},
        {9999999999999999, "99999999999999.99"},
    };
    for (const Case& c : cases) {
        const QString line = ttum::creditLine(ho, credit("R1", "1000000001", "12345678", c.paise));
        // Each line, whatever its amount, keeps ttum::lineLength characters.
        ASSERT_EQ(line.size(), ttum::lineLength);
        EXPECT_EQ(line.mid(28, 17), QString::fromLatin1(c.field)) << c.paise;
    }
}

TEST(TtumFile, AnAmountWiderThanItsFieldIsRefusedNamingTheReference)
{
    try {
        // 10000000000000000 paise prints as 100000000000000.00, 18 characters, one past the field.
        // The refusal has to name REF77 so the clerk can find the row.
        ttum::creditLine(ho, credit("REF77", "1000000001", "12345678", 10000000000000000));
        FAIL() << "an 18-character amount was written";
    } catch (const ttum::FieldTooWide& refusal) {
        EXPECT_TRUE(refusal.description().contains(QStringLiteral("REF77"))) << refusal.description().toStdString();
    }
}

// The amount field has no room for a sign: Finacle would read "-150.00" as
// a credit, or refuse the whole file.
TEST(TtumFile, ANegativeAmountIsRefusedNamingTheReferenceAsAValueTooWideIs)
{
    // Each negative amount is refused twice: once by the line alone and once inside a file. Both
    // refusals must give identical text.
    for (const qint64 paise : {qint64(-1), qint64(-15000)}) {
        const Credit negative = credit("REF88", "1000000001", "12345678", paise);
        QString lineRefusal;
        QString fileRefusal;
        try {
            ttum::creditLine(ho, negative);
        } catch (const ttum::FieldTooWide& refusal) {
            lineRefusal = refusal.description();
        }
        // Its sum with the other credit is positive: only the credit refuses it.
        try {
            // R0 is 100000 paise, so with -15000 the sum is 85000 and the debit would fit.
            ttum::fileBytes(ho, day, 1, {credit("R0", "1000000001", "12345678", 100000), negative});
        } catch (const ttum::FieldTooWide& refusal) {
            fileRefusal = refusal.description();
        }
        EXPECT_TRUE(lineRefusal.contains(QStringLiteral("reference number REF88"))) << lineRefusal.toStdString();
        EXPECT_TRUE(lineRefusal.endsWith(QStringLiteral("No TTUM file is written."))) << lineRefusal.toStdString();
        EXPECT_EQ(fileRefusal, lineRefusal) << paise;
    }
    // A zero debit is written as 0.00, but anything below zero is refused, as it is for a credit.
    EXPECT_THROW(ttum::debitLine(ho, Money::fromPaise(-1), day, 1), ttum::FieldTooWide);
    EXPECT_EQ(ttum::debitLine(ho, Money::fromPaise(0), day, 1).mid(28, 17), QStringLiteral("             0.00"));
}

TEST(TtumFile, ADebitWiderThanItsFieldIsRefusedThoughEveryCreditFits)
{
    // Each credit fits its field, but together they make 10000000000000000 paise, which needs 18
    // characters. Only the debit refuses.
    const std::vector<Credit> credits = {credit("R1", "1000000001", "12345678", 9999999999999999),
                                         credit("R2", "1000000002", "12345678", 1)};
    EXPECT_THROW(ttum::fileBytes(ho, day, 4, credits), ttum::FieldTooWide);
}

// Credits that each fit their field but whose sum passes 64 bits: a sum
// that wrapped round would give the debit 1.00. The debit carries the
// exact sum, which no field holds, and is refused naming its batch.
TEST(TtumFile, ADebitPastSixtyFourBitsIsRefusedNamingTheBatchAndItsExactSum)
{
    // 1844 full-width credits plus LAST. The expected text 184467440737095517.16 is that exact sum
    // in rupees: 21 characters, four past the field.
    std::vector<Credit> credits;
    for (int i = 0; i < 1844; ++i)
        credits.push_back(credit(QStringLiteral("R%1").arg(i), "1000000001", "12345678", 9999999999999999));
    // 2^64 + 100 paise in all.
    credits.push_back(credit("LAST", "1000000001", "12345678", 6744073709553560));
    try {
        ttum::fileBytes(ho, day, 4, credits);
        FAIL() << "a debit of a sum past 64 bits was written";
    } catch (const ttum::FieldTooWide& refusal) {
        EXPECT_TRUE(refusal.description().contains(QStringLiteral("the debit of batch 4")))
            << refusal.description().toStdString();
        EXPECT_TRUE(refusal.description().contains(QStringLiteral("184467440737095517.16")))
            << refusal.description().toStdString();
    }
}

// Credit layout: account 0–15 padded with blanks, currency 16–18, SOL ID 19–26, C or D at 27,
// amount 28–44, narration 45–74. Blanks then fill out the line: 75 + 911 = 986 characters.
TEST(TtumFile, FieldsStandAtTheirPositions)
{
    // The credit's SOL ID (12345679) stands at 19. The narration prefix is the head office's
    // (12345678), not the credit's own.
    const QString line = ttum::creditLine(ho, credit("R1", "1000000001", "12345679", 15000));
    EXPECT_EQ(line.left(16), QStringLiteral("1000000001      "));
    EXPECT_EQ(line.mid(16, 3), QStringLiteral("INR"));
    EXPECT_EQ(line.mid(19, 8), QStringLiteral("12345679"));
    EXPECT_EQ(line.mid(27, 1), QStringLiteral("C"));
    EXPECT_EQ(line.mid(45, 30), QStringLiteral("12345678-MP1726006_260713FTO_1"));
    EXPECT_EQ(line.mid(75), QString(911, QLatin1Char(' ')));

    const QString debit = ttum::debitLine(ho, Money::fromPaise(123), day, 1);
    // The debit's account is the head office SOL ID followed by a fixed suffix. Its SOL ID and D
    // share columns 19–27.
    EXPECT_EQ(debit.left(16), QStringLiteral("123456780410    "));
    EXPECT_EQ(debit.mid(19, 9), QStringLiteral("12345678D"));
    EXPECT_EQ(debit.mid(28, 17), QStringLiteral("             1.23"));
    EXPECT_EQ(debit.mid(45, 30), QStringLiteral("Dazod_for_12122026            "));
    // Day before month.
    EXPECT_EQ(ttum::debitLine(ho, Money::fromPaise(123), QDate(2026, 11, 3), 1).mid(45, 30),
              QStringLiteral("Dazod_for_03112026            "));
}

TEST(TtumFile, ALongNarrationIsCutToThirty)
{
    // The narration is "12345678-" plus this 30-character FTO number. It is cut to its first 30
    // characters, so it ends at "FTO_1".
    const QString line =
        ttum::creditLine(ho, credit("R1", "1000000001", "12345678", 100, "MP1726006_260713FTO_140850_p2w"));
    EXPECT_EQ(line.mid(45, 30), QStringLiteral("12345678-MP1726006_260713FTO_1"));
    EXPECT_EQ(line.size(), ttum::lineLength);
}

// The file's lines are put together byte by byte for speed; each must be
// the line the layout itself gives, whatever blanks and characters the
// values carry.
TEST(TtumFile, EachCreditLineOfAFileIsTheLayoutsLine)
{
    // Cases with blanks, tabs, full-width fields, characters inside the code page, empty values
    // and a zero amount. None is refused, so the byte-built file must match the layout's line
    // exactly.
    const Credit cases[] = {
        credit("R1", "\t1000000001 ", " 12345678\t", 15050),
        credit("R2", "1234567890123456", "12345678", 9999999999999999), // both fields full
        credit("R3", QString::fromUtf8("10\u20ac00\u00e9001"), QString::fromUtf8("1234\u0160678"), 1),
        credit("R4", "1000000001", "12345678", 100, "MP1726006_260713FT   O_14"), // blanks where it is cut
        credit("R5", "1000000001", "12345678", 100, " "),
        credit("R6", "", "", 0, ""),
        // Amounts whose digits stop before, at and after the point.
        credit("R7", "1000000001", "12345678", 5),
        credit("R8", "1000000001", "12345678", 10),
        credit("R9", "1000000001", "12345678", 15000),
        credit("R10", "1000000001", "12345678", 123456789012345),
        credit("R11", "1000000001", "12345678", 100, "\t MP1726006_260713FTO_140850_p2w\t"),
    };
    for (const Credit& c : cases) {
        // A one-credit file starts with that credit's line, so only that prefix is compared. The
        // debit line follows it.
        const QByteArray bytes = ttum::fileBytes(ho, day, 1, {c});
        // The reference is the layout's own line, encoded in code page 1252 and ended by CR LF.
        const QByteArray expected = cp1252::encode(ttum::creditLine(ho, c)) + "\r\n";
        EXPECT_EQ(bytes.left(expected.size()), expected) << c.referenceNo.toStdString();
    }
}

TEST(TtumFile, AFileRefusesAValueTooWideInTheLayoutsWords)
{
    // In turn: an account of 17 characters against 16, a SOL ID of 9 against 8, and an
    // 18-character amount.
    const Credit tooWide[] = {
        credit("R1", "12345678901234567", "12345678", 100),
        credit("R2", "1000000001", "123456789", 100),
        credit("R3", "1000000001", "12345678", 10000000000000000),
    };
    for (const Credit& c : tooWide) {
        QString fileRefusal;
        QString lineRefusal;
        try {
            // R0 comes first, so the refusal is met on a credit that isn't the file's first.
            ttum::fileBytes(ho, day, 1, {credit("R0", "1000000001", "12345678", 100), c});
        } catch (const ttum::FieldTooWide& e) {
            fileRefusal = e.description();
        }
        try {
            ttum::creditLine(ho, c);
        } catch (const ttum::FieldTooWide& e) {
            lineRefusal = e.description();
        }
        // Without this check, a file that wrote without refusing would still pass. Its empty text
        // would equal an empty line refusal.
        EXPECT_FALSE(fileRefusal.isEmpty()) << c.referenceNo.toStdString();
        EXPECT_EQ(fileRefusal, lineRefusal);
    }
}

// A line break would split the record and a character the code page lacks
// reach Finacle as '?': the file refuses both where a line is built,
// naming the reference. A break past the narration's cut never reaches it.
TEST(TtumFile, AFileRefusesACharacterItCannotHoldInTheLayoutsWords)
{
    // Positions count from 1. In the narration case, the "12345678-" prefix puts the CR at 9 + 5 =
    // 14. The quoted value is the 30 characters left after the cut, the CR counting as one.
    const struct {
        Credit credit;
        const char* refusal;
    } cases[] = {
        {credit("R1", QStringLiteral("12345\r\n678"), "12345678", 100),
         "The value \"12345<CR><LF>678\" of field account holds a carriage return (CR) at position 6, which the file "
         "cannot hold."},
        {credit("R2", "1000000001", QStringLiteral("1234\n678"), 100),
         "The value \"1234<LF>678\" of field SOL ID holds a line feed (LF) at position 5, which the file cannot hold."},
        {credit("R3", "1000000001", "12345678", 100, QStringLiteral("MP17\r26006_260713FTO_1")),
         "The value \"12345678-MP17<CR>26006_260713FTO_\" of field narration holds a carriage return (CR) at position "
         "14, which the file cannot hold."},
        {credit("R4", QStringLiteral("10000\u0950001"), "12345678", 100),
         "The value \"10000\u0950001\" of field account holds the character \"\u0950\" (U+0950) at position 6, which "
         "the file cannot hold."},
        {credit("R5", "1000000001", QStringLiteral("1234\u0141678"), 100),
         "The value \"1234\u0141678\" of field SOL ID holds the character \"\u0141\" (U+0141) at position 5, which the "
         "file cannot hold."},
        {credit("R6", QStringLiteral("1000\t000001"), "12345678", 100),
         "The value \"1000<TAB>000001\" of field account holds a tab at position 5, which the file cannot hold."},
    };
    for (const auto& c : cases) {
        // Every refusal takes this form: the reference, the field's own reason, then the closing
        // sentence.
        const QString expected = QStringLiteral("The TTUM line of reference number %1 cannot be written: %2 No TTUM file "
                                                "is written.")
                                     .arg(c.credit.referenceNo, QString::fromUtf8(c.refusal));
        QString fileRefusal;
        QString lineRefusal;
        try {
            ttum::fileBytes(ho, day, 1, {credit("R0", "1000000001", "12345678", 100), c.credit});
        } catch (const ttum::FieldTooWide& e) {
            fileRefusal = e.description();
        }
        try {
            ttum::creditLine(ho, c.credit);
        } catch (const ttum::FieldTooWide& e) {
            lineRefusal = e.description();
        }
        EXPECT_EQ(fileRefusal, expected) << c.credit.referenceNo.toStdString();
        EXPECT_EQ(lineRefusal, expected) << c.credit.referenceNo.toStdString();
    }
    // The first 21 FTO characters fill the narration, so the CR would be its 31st character and is
    // cut away. The file holds just two CR LF pairs: the credit's line and the debit's.
    const Credit pastTheCut = credit("R7", "1000000001", "12345678", 100, QStringLiteral("MP1726006_260713FTO_1\r\nx"));
    EXPECT_EQ(ttum::creditLine(ho, pastTheCut).mid(45, 30), QStringLiteral("12345678-MP1726006_260713FTO_1"));
    EXPECT_EQ(ttum::fileBytes(ho, day, 1, {pastTheCut}).count("\r\n"), 2);
}

// The lines go to the file 64 KiB at a time, 67 lines of 988 bytes being
// the first to pass it: a file of just under, just over and twice that
// many credits holds each credit once, in its order, read back line by
// line.
TEST(TtumFile, AFileOfManySharesHoldsEachCreditOnceInItsOrder)
{
    // 66 credit lines take 65,208 bytes and 67 take 66,196, either side of 65,536. 134 and 135 are
    // twice those counts.
    for (const int count : {66, 67, 134, 135}) {
        SCOPED_TRACE(count);
        std::vector<Credit> credits;
        QStringList expected;
        for (int i = 0; i < count; ++i) {
            // Accounts rise with i under a single SOL ID, so sorting keeps the order the credits
            // were added in. The amounts, 100 + i, are distinct, so each line can be matched to
            // its credit.
            const QString account = QStringLiteral("10000%1").arg(i, 5, 10, QLatin1Char('0'));
            credits.push_back(credit(QStringLiteral("R%1").arg(i), account, "12345678", 100 + i));
            expected << account + QLatin1Char('|') + Money::fromPaise(100 + i).fixed2();
        }
        QByteArray bytes;
        // The sink receives each share as it is ready, and the test appends them. finish writes
        // the debit for the given day and batch. Only after it are the collected bytes compared.
        ttum::FileLines lines(ho, [&](QByteArray& share) { bytes += share; });
        for (const Credit& c : credits)
            lines.addCredit(c);
        lines.finish(day, 1);
        const test::TtumContent content = test::readTtum(bytes, QStringLiteral("%1 credits").arg(count));
        QStringList read;
        for (const test::TtumLine& line : content.credits)
            read << line.account + QLatin1Char('|') + line.amount;
        EXPECT_EQ(read, expected);
        // count credit lines plus one debit line, each 986 characters plus CR LF.
        EXPECT_EQ(bytes.size(), qsizetype(count + 1) * (ttum::lineLength + 2));
        // Writing share by share must give the same bytes as fileBytes.
        EXPECT_EQ(bytes, ttum::fileBytes(ho, day, 1, credits));
    }
}

TEST(TtumFile, AnEmptyBatchIsTheDebitLineAlone)
{
    const QByteArray bytes = ttum::fileBytes(ho, day, 2, {});
    EXPECT_EQ(bytes, golden(QStringLiteral("ttum_debit_only.txt")));
    // The result is dropped. The file is read back only so the reader's own checks run on a file
    // of the debit alone.
    test::readTtum(bytes, QStringLiteral("debit only"));
}

TEST(TtumFile, CreditsOrderBySolIdThenAccountThenReference)
{
    // credit(ref, account, sol): A has SOL 1, so it leads. Under SOL 2 with account 1 come a and
    // C. With case folded, a sorts before C, though binary order would put 'C' (0x43) before 'a'
    // (0x61). B, with account 2, comes last.
    std::vector<Credit> credits = {credit("B", "2", "2", 1), credit("A", "2", "1", 1), credit("C", "1", "2", 1),
                                   credit("a", "1", "2", 1)};
    ttum::sortCredits(credits);
    QStringList refs;
    for (const Credit& c : credits)
        refs << c.referenceNo;
    EXPECT_EQ(refs, (QStringList{"A", "a", "C", "B"}));
}

// Texts compare as the server compares them: ASCII letters folded, every
// other character by its UTF-8 bytes, so that U+FF21 comes before a
// character past U+FFFF (UTF-16 would put it after) and É before é.
TEST(TtumFile, AccountsCompareByTheirBytesBeyondAscii)
{
    const auto account = [](const char* utf8) {
        // The SOL ID and reference are the same on both sides, so only the account decides.
        return ttum::CreditOrder{ttum::orderKey("12345678"), ttum::orderKey(QByteArrayView(utf8)), ttum::orderKey("R")};
    };
    EXPECT_TRUE(ttum::comesBefore(account("\xEF\xBC\xA1"), account("\xF0\x9F\x98\x80")));
    EXPECT_FALSE(ttum::comesBefore(account("\xF0\x9F\x98\x80"), account("\xEF\xBC\xA1")));
    EXPECT_TRUE(ttum::comesBefore(account("\xC3\x89"), account("\xC3\xA9")));
    EXPECT_FALSE(ttum::comesBefore(account("b"), account("A")));
    // Folded, "a" and "A" are equal keys, so neither comes before the other.
    EXPECT_FALSE(ttum::comesBefore(account("a"), account("A")));
}

TEST(TtumFile, NamesAndTheNamesThatMayBeRemoved)
{
    // The name is the SOL ID, "dazod", the batch number, then the date and time as ddMMyyyyhhmm: 3
    // Jan 2027 17:05 gives 030120271705.
    EXPECT_EQ(ttum::fileName(ho, 0, QDateTime(day, QTime(0, 0))), QStringLiteral("12345678_dazod_0_121220260000.txt"));
    EXPECT_EQ(ttum::fileName(ho, 12, QDateTime(QDate(2027, 1, 3), QTime(17, 5))),
              QStringLiteral("12345678_dazod_12_030120271705.txt"));

    struct Case {
        const char* name;
        bool ttum;
    };
    // Whatever begins with the office's SOL ID and "_dazod_" and ends in
    // ".txt" could be uploaded as one of the set.
    const Case cases[] = {
        {"12345678_dazod_1_121220260000.txt", true},
        {"12345678_dazod_10_121220261759.txt", true},
        {"12345678_dazod_-1_121220260000.txt", true},     // a batch below zero
        {"12345678_dazod_3_copy.txt", true},              // a clerk's copy
        {"12345678_dazod__121220260000.txt", true},
        {"12345678_dazod_.txt", true},
        {"12345678_DAZOD_1_121220260000.TXT", true},      // as the office's system matches names
        {"12345678_dazod_1_121220260000.txt.bak", false},
        {"12345678_dazod_1_121220260000.txt.kept", false},
        {"12345678_dazod.txt", false},
        {"12345678dazod_1_121220260000.txt", false},
        {"87654321_dazod_1_121220260000.txt", false},     // another office
        {"x12345678_dazod_1_121220260000.txt", false},
        {"ttum_files.placing", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ttum::isTtumFileName(ho, QString::fromLatin1(c.name)), c.ttum) << c.name;
        // isAnyTtumFileName ignores which office the name belongs to. It also accepts the one case
        // from another office, the name starting with '8'.
        EXPECT_EQ(ttum::isAnyTtumFileName(QString::fromLatin1(c.name)), c.ttum || c.name[0] == '8') << c.name;
    }
    // The SOL ID part must be all digits for any office.
    EXPECT_FALSE(ttum::isAnyTtumFileName(QStringLiteral("1234567a_dazod_1.txt")));

    // Seven digits, nine digits, a letter, a path and an empty string are all refused. Only eight
    // digits pass.
    for (const char* bad : {"1234567", "123456789", "1234567a", "../12345", ""})
        EXPECT_FALSE(ttum::isValidHoSolId(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(ttum::isValidHoSolId(ho));
}

} // namespace
} // namespace corvalis
