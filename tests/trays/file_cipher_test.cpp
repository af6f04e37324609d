/*
 * Checks the enciphered file layout and the helpers around it. It compares the output byte for
 * byte with referenceFile, a separate implementation of the layout, and with fixed hex files. The
 * layout is a four-byte header ending in the kind, then the salt as four little-endian bytes, then
 * a sixteen-byte check key made from the password and the salt. After that come the data, XORed in
 * sixteen-byte blocks with keys taken from a counter that starts at minus the salt minus one.
 * encipherOrDecipherFile takes its direction from the names and reports refusals through a
 * ScriptedPrompter. Every refusal, whether a wrong password, a bad header, another kind or a
 * counter out of range, is checked to leave no target file.
 */
#include "platform/errors.h"
#include "support/fixtures.h"
#include "trays/file_cipher.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

// A second, plain implementation of the file layout, written from its
// description digit by digit: the key of a text is its MD5 digits read in
// pairs starting at the second digit, the last byte the 32nd digit alone.
QByteArray referenceKey(const QString& text)
{
    // The 32 upper-case hex digits of the text's MD5 are read as Latin-1 characters.
    const QString digits =
        QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex().toUpper());
    QByteArray key;
    // For i from 1 to 15 the pair is digits 2i-1 and 2i: i=1 takes indices 1 and 2, and i=15 takes
    // 29 and 30. Digit 0 is never used.
    for (int i = 1; i <= 16; ++i) {
        // The sixteenth byte comes from digit 31 alone, so its value is at most 0x0F.
        const QString pair = i < 16 ? digits.mid(2 * i - 1, 2) : digits.mid(31, 1);
        key.append(char(pair.toInt(nullptr, 16)));
    }
    return key;
}

QByteArray referenceFile(const QByteArray& plain, const QString& password, qint32 salt)
{
    // The header's three letters come first, then kind 1, the only kind these helpers write.
    QByteArray out("enc\x01", 4);
    const quint32 s = quint32(salt);
    // The salt is stored low byte first: salt 1 gives 01 00 00 00, and salt 2147483647 gives FF FF
    // FF 7F.
    out.append(char(s & 0xFF)).append(char((s >> 8) & 0xFF)).append(char((s >> 16) & 0xFF)).append(char(s >> 24));
    // The check key depends only on the password and the salt, so a reader can recompute it from a
    // candidate password and compare.
    out.append(referenceKey(password + QStringLiteral("?") + QString::number(salt)));
    // qint64 holds minus the salt minus one for every qint32 salt. Salt 0 starts the blocks at -1,
    // -2 and so on, and the minimum salt starts them at 2147483647.
    qint64 counter = -qint64(salt) - 1;
    // A 17-byte input gives blocks at 0 and 16; the second has one byte and uses only the first
    // byte of its key.
    for (int at = 0; at < plain.size(); at += 16, ++counter) {
        const QByteArray key = referenceKey(password + QStringLiteral("?") + QString::number(counter));
        for (int i = at; i < std::min<int>(at + 16, int(plain.size())); ++i)
            out.append(char(plain.at(i) ^ key.at(i - at)));
    }
    // The result is 24 header bytes plus one byte per input byte.
    return out;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // EXPECT rather than ASSERT, because ASSERT_* can only return from functions that return void.
    // A file that fails to open yields an empty array and logs its path.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // The ASSERT leaves writeAll only, not the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray plainOf(int n)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes.append(char((i * 37 + 11) & 0xFF));
    return bytes;
}

const QString password = QStringLiteral("wpfk@7361");

// Each test gets its own temporary directory, removed with the fixture, and a prompter that
// records what would be shown.
class FileCipher : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QTemporaryDir dir;
    test::ScriptedPrompter prompter;
};

TEST(Md5KeyBytes, PairsTheDigitsFromTheSecondOn)
{
    EXPECT_EQ(md5KeyBytes(QStringLiteral("abc")), QByteArray::fromHex("00150983CD24FB0D6963F7D28E17F702"));
    // With its second argument true, the function returns the hex digits themselves, 32
    // characters, not the decoded bytes.
    EXPECT_EQ(md5KeyBytes(QStringLiteral("abc"), true), QByteArray("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_TRUE(md5KeyBytes(QStringLiteral("abc"), false, 2).isEmpty());
    EXPECT_TRUE(md5KeyBytes(QStringLiteral("abc"), false, 3).isEmpty());
    // The texts cover the empty string, a counter of -1, and both ends of the 32-bit range.
    for (const char* text : {"", "wpfk@7361?0", "wpfk@7361?-1", "wpfk@7361?-2147483648", "x?2147483647"})
        EXPECT_EQ(md5KeyBytes(QString::fromLatin1(text)), referenceKey(QString::fromLatin1(text))) << text;
}

TEST(XorBytes, XorsEqualLengthsOnly)
{
    EXPECT_EQ(xorBytes(QByteArray::fromHex("0FF0AA"), QByteArray::fromHex("FF0FAA")), QByteArray::fromHex("F0FF00"));
    // Unequal lengths give an empty result rather than an XOR of the shorter length.
    EXPECT_TRUE(xorBytes(QByteArray("ab"), QByteArray("abc")).isEmpty());
    EXPECT_TRUE(xorBytes(QByteArray(), QByteArray()).isEmpty());
}

TEST(AfterLastDot, TakesTheLastExtensionOrTheWholeName)
{
    EXPECT_EQ(afterLastDot(QStringLiteral("/a.b/c.xml.MOH")), QStringLiteral("MOH"));
    // Without a dot the whole input comes back, not an empty string.
    EXPECT_EQ(afterLastDot(QStringLiteral("noextension")), QStringLiteral("noextension"));
}

// Worked out apart from both implementations (a short script of the layout).
TEST_F(FileCipher, KnownFilesByteForByte)
{
    // An empty input produces a 24-byte file: header, salt and check key only.
    writeAll(path("empty.xml"), QByteArray());
    encipherFile(path("empty.xml"), path("empty.moh"), password, 0);
    EXPECT_EQ(readAll(path("empty.moh")), QByteArray::fromHex("656e630100000000e45ca72ead00d58ec65a2bda52ec860c"));

    // Seventeen bytes make one full block and one single-byte block.
    writeAll(path("seventeen.xml"), QByteArray("0123456789ABCDEFG"));
    encipherFile(path("seventeen.xml"), path("seventeen.moh"), password, 1);
    EXPECT_EQ(readAll(path("seventeen.moh")),
              QByteArray::fromHex("656e63010100000084e695ddec96422c4eb9d0bf7d3e510e39277804f461440819f45e08ea34a94917"));
}

TEST_F(FileCipher, EnciphersAndDeciphersEverySizeAndSalt)
{
    // The sizes cover empty, one byte, exactly one block, one byte over, and 41 = 2×16+9. The
    // salts include the largest positive value.
    for (int size : {0, 1, 16, 17, 41}) {
        for (qint32 salt : {0, 1, 2147483647}) {
            SCOPED_TRACE(testing::Message() << size << " bytes, salt " << salt);
            const QByteArray plain = plainOf(size);
            writeAll(path("plain.xml"), plain);
            encipherFile(path("plain.xml"), path("out.moh"), password, salt);
            const QByteArray enciphered = readAll(path("out.moh"));
            EXPECT_EQ(enciphered.size(), 24 + size);
            EXPECT_EQ(enciphered, referenceFile(plain, password, salt));
            encipherData(plain, path("memory.moh"), password, salt);
            EXPECT_EQ(readAll(path("memory.moh")), referenceFile(plain, password, salt)) << "from memory, the same bytes";
            // Deciphering in memory must return the original bytes wrapped in an engaged optional.
            EXPECT_EQ(decipheredData(path("out.moh"), password), std::optional<QByteArray>(plain));

            // kind goes in as 0; deciphering sets it to the file's kind, 1.
            int kind = 0;
            encipherOrDecipherFile(prompter, path("out.moh"), path("back.xml"), password, kind);
            EXPECT_EQ(kind, 1);
            EXPECT_EQ(readAll(path("back.xml")), plain);
        }
    }
    // No message may appear across all fifteen size and salt pairs.
    EXPECT_TRUE(prompter.messages().empty());
}

TEST_F(FileCipher, TwoRunsUseDifferentSaltsAndBothDecipher)
{
    writeAll(path("plain.xml"), plainOf(41));
    // Kind 1 asks for kind-1 enciphering. encipherOrDecipherFile takes no salt, so it picks one on
    // each run, and the two outputs differ.
    int kind = 1;
    // The upper-case .MOH extension is still taken as an enciphered target.
    encipherOrDecipherFile(prompter, path("plain.xml"), path("one.MOH"), password, kind);
    encipherOrDecipherFile(prompter, path("plain.xml"), path("two.moh"), password, kind);
    EXPECT_NE(readAll(path("one.MOH")), readAll(path("two.moh")));
    encipherOrDecipherFile(prompter, path("one.MOH"), path("one.xml"), password, kind);
    encipherOrDecipherFile(prompter, path("two.moh"), path("two.xml"), password, kind);
    EXPECT_EQ(readAll(path("one.xml")), plainOf(41));
    EXPECT_EQ(readAll(path("two.xml")), plainOf(41));
    // Bytes 4 to 7 hold the salt little-endian, so the top bit of byte 3 is its sign bit.
    const QByteArray salt = readAll(path("one.MOH")).mid(4, 4);
    EXPECT_EQ(quint8(salt.at(3)) & 0x80, 0) << "the writer's salts are never negative";
}

TEST_F(FileCipher, AWrongPasswordLeavesNoTarget)
{
    writeAll(path("plain.xml"), plainOf(17));
    encipherFile(path("plain.xml"), path("out.moh"), password, 5);
    int kind = 0;
    // The password differs from the right one in its last character only.
    encipherOrDecipherFile(prompter, path("out.moh"), path("back.xml"), QStringLiteral("wpfk@7362"), kind);
    EXPECT_EQ(prompter.texts(), QStringList{cipher::wrongPasswordMessage});
    EXPECT_FALSE(QFile::exists(path("back.xml")));
}

TEST_F(FileCipher, DecipheringInMemoryGivesNothingForWhatDoesNotOpen)
{
    writeAll(path("plain.xml"), plainOf(20));
    encipherFile(path("plain.xml"), path("out.moh"), password, 5);
    EXPECT_EQ(decipheredData(path("out.moh"), QStringLiteral("other")), std::nullopt);
    // A plain file and a missing file both give nullopt, not an exception.
    EXPECT_EQ(decipheredData(path("plain.xml"), password), std::nullopt);
    EXPECT_EQ(decipheredData(path("missing.moh"), password), std::nullopt);
    QByteArray kind2 = readAll(path("out.moh"));
    // Index 3 is the kind byte; kind 2 is refused, not deciphered.
    kind2[3] = 2;
    writeAll(path("kind2.moh"), kind2);
    EXPECT_EQ(decipheredData(path("kind2.moh"), password), std::nullopt);
}

TEST_F(FileCipher, HeadersThatAreNotEncipheredFilesLeaveNoTarget)
{
    // The body is eight zero bytes and sixteen 'k's. Dropping four of them after a four-byte
    // header gives 24 bytes, the size of an empty enciphered file.
    const QByteArray body = QByteArray(8, '\0') + QByteArray(16, 'k');
    const std::vector<QByteArray> headers = {QByteArray("enc\x00", 4), QByteArray("enc\x04", 4),
                                             QByteArray("env\x01", 4), QByteArray("<?xm", 4), QByteArray("en")};
    for (const QByteArray& head : headers) {
        prompter.clear();
        // The two-byte header is written alone, shorter than any header.
        writeAll(path("bad.moh"), head + (head.size() == 4 ? body.mid(4) : QByteArray()));
        int kind = 1;
        encipherOrDecipherFile(prompter, path("bad.moh"), path("bad.xml"), password, kind);
        // Kinds 0 and 4, a wrong third letter, XML text and a short file all count as not
        // enciphered. Kind 2 instead gets the unsupported-kind message.
        EXPECT_EQ(prompter.texts(), QStringList{cipher::notEncipheredMessage}) << head.toHex().toStdString();
        EXPECT_FALSE(QFile::exists(path("bad.xml")));
    }
}

TEST_F(FileCipher, OtherKindsAreRefusedBothWays)
{
    // A kind-2 header with 24 more bytes: the same size as an empty enciphered file.
    writeAll(path("kind2.moh"), QByteArray("enc\x02", 4) + QByteArray(4 + 20, 'x'));
    int kind = 1;
    encipherOrDecipherFile(prompter, path("kind2.moh"), path("kind2.xml"), password, kind);
    EXPECT_EQ(kind, 2) << "the file's kind is handed back";
    EXPECT_FALSE(QFile::exists(path("kind2.xml")));

    writeAll(path("plain.xml"), plainOf(3));
    kind = 3;
    // Asking to encipher with kind 3 is refused as well.
    encipherOrDecipherFile(prompter, path("plain.xml"), path("kind3.moh"), password, kind);
    EXPECT_FALSE(QFile::exists(path("kind3.moh")));
    // Two messages, one for each refusal.
    EXPECT_EQ(prompter.texts(), (QStringList{cipher::unsupportedKindMessage, cipher::unsupportedKindMessage}));
}

TEST_F(FileCipher, TheTargetIsReplacedWhole)
{
    writeAll(path("out.moh"), QByteArray(500, 'z'));
    writeAll(path("plain.xml"), plainOf(1));
    int kind = 1;
    encipherOrDecipherFile(prompter, path("plain.xml"), path("out.moh"), password, kind);
    // 25 = 24 + 1, so none of the 500 earlier bytes remain.
    EXPECT_EQ(readAll(path("out.moh")).size(), 25);
}

TEST_F(FileCipher, NamesWithoutTheEncipheredExtensionAreLeftAlone)
{
    writeAll(path("plain.xml"), plainOf(3));
    int kind = 1;
    // A .txt target is neither enciphered nor deciphered, and nothing is said.
    encipherOrDecipherFile(prompter, path("plain.xml"), path("plain.txt"), password, kind);
    EXPECT_FALSE(QFile::exists(path("plain.txt")));
    EXPECT_TRUE(prompter.messages().empty());
}

TEST_F(FileCipher, AMissingSourceFails)
{
    int kind = 1;
    // A missing source throws Error instead of showing a message.
    EXPECT_THROW(encipherOrDecipherFile(prompter, path("none.xml"), path("none.moh"), password, kind), Error);
    EXPECT_FALSE(QFile::exists(path("none.moh")));
}

TEST_F(FileCipher, ACounterLeavingItsRangeIsRefused)
{
    // A stored salt of -2147483648 starts the counter at 2147483647: one
    // block fits, a second would leave the 32-bit range.
    QByteArray file("enc\x01\x00\x00\x00\x80", 8);
    // The check key is built for the stored salt, so the password is accepted and only the counter
    // can fail.
    file.append(md5KeyBytes(password + QStringLiteral("?-2147483648")));
    writeAll(path("edge.moh"), file + QByteArray(16, 'a'));
    int kind = 0;
    encipherOrDecipherFile(prompter, path("edge.moh"), path("edge.xml"), password, kind);
    // Sixteen bytes use counter 2147483647 alone and decipher fully.
    EXPECT_EQ(readAll(path("edge.xml")).size(), 16);

    writeAll(path("over.moh"), file + QByteArray(17, 'a'));
    // The seventeenth byte needs counter 2147483648, beyond 32 bits, so the run throws before any
    // target is written.
    EXPECT_THROW(encipherOrDecipherFile(prompter, path("over.moh"), path("over.xml"), password, kind), Error);
    EXPECT_FALSE(QFile::exists(path("over.xml")));
}

} // namespace
} // namespace corvalis
