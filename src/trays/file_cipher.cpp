/*
 * Reads and writes the enciphered "moh" format: an 8-byte header of "enc", a kind byte and a
 * little-endian salt, then a 16-byte password check, then the data XORed block by block with keys
 * from KeyStream. encipherFile and encipherData write the header and check, then pass the data
 * through applyKeys. decipher and decipheredData read the salt back with saltOf, compare the check
 * and run the same key stream, since XOR with the same keys undoes itself. One KeyStream serves a
 * whole run, so blocks must go through it in order from the first data byte. Files are written
 * through FileWriter and committed only after every chunk is written.
 */
#include "trays/file_cipher.h"

#include "platform/errors.h"
#include "platform/file_writer.h"
#include "platform/prompter.h"
#include "platform/windows1252.h"
#include "trays/md5.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <limits>

namespace corvalis {

namespace {

// The highest counter the key stream may reach, the largest signed 32-bit value; checkCounterRange
// tests the last block's counter against it.
constexpr qint64 counterMax = std::numeric_limits<std::int32_t>::max();
// Because 65536 is a multiple of 16, every chunk after the first starts on a block boundary, so
// applyKeys never splits one key across two chunks.
constexpr qint64 chunkBytes = 64 * 1024; // a whole number of blocks

// Pairs nibbles across neighbouring digest bytes: with digest bytes 0xAB then 0xCD, key byte 0 is
// 0xBC; byte 15 has no neighbour and keeps only its own low nibble, so it is always below 16.
QByteArray shiftedDigest(const QByteArray& md5)
{
    QByteArray key(cipher::md5BlockBytes, '\0');
    for (int k = 0; k < cipher::md5BlockBytes; ++k) {
        const int low = quint8(md5.at(k)) & 0x0F;
        const int nextHigh = k + 1 < cipher::md5BlockBytes ? (quint8(md5.at(k + 1)) >> 4) : 0;
        key[k] = char(k + 1 < cipher::md5BlockBytes ? low * 16 + nextHigh : low);
    }
    return key;
}

// The text whose digest is the file's password check; salt 42 gives the password followed by
// "?42".
QString saltedText(const QString& password, qint64 number)
{
    return password + QLatin1Char('?') + QString::number(number);
}

// The key blocks of one run: the digest of the password, "?" and the counter
// for each block, made without building a text per block.
class KeyStream {
public:
    KeyStream(const QString& password, std::int32_t salt)
        : prefix_(cp1252::encode(password + QLatin1Char('?'))), counter_(~qint64(salt)),
          md5_(QCryptographicHash::Md5)
    {
        // The digest class takes no longer text; the counter adds at most 11 characters.
        if (password.size() + 1 + 11 > clsMD5::maxTextLength)
            throw Error(QStringLiteral("Overflow"));
    }

    // The key of the next block; the counter then counts on.
    QByteArray next()
    {
        // One hash object serves every block, so it must be reset; otherwise each key would also
        // cover the text of all earlier blocks.
        md5_.reset();
        md5_.addData(prefix_);
        md5_.addData(QByteArray::number(counter_));
        ++counter_;
        return shiftedDigest(md5_.result());
    }

private:
    QByteArray prefix_;
    // Starts at the salt's complement: salt 5 gives counters -6, -5, -4 and so on, one per block,
    // and salt -1 starts at 0.
    qint64 counter_;
    QCryptographicHash md5_;
};

// The counter starts at the salt's complement and counts one per block; it
// must stay a signed 32-bit number to the last block.
void checkCounterRange(std::int32_t salt, qint64 dataBytes)
{
    // Rounds up so that a partial last block counts: 17 bytes give 2 blocks. Salt INT32_MIN starts
    // the counter at the maximum, which allows just one block.
    const qint64 blocks = (dataBytes + cipher::md5BlockBytes - 1) / cipher::md5BlockBytes;
    if (blocks > 0 && ~qint64(salt) + blocks - 1 > counterMax)
        throw Error(QStringLiteral("The file is too long to be enciphered under this salt."));
}

void openForReading(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("File not found: %1 (%2)").arg(file.fileName(), file.errorString()));
}

// XORs a chunk that starts on a block boundary with the next keys.
void applyKeys(QByteArray& chunk, KeyStream& keys)
{
    for (qsizetype at = 0; at < chunk.size(); at += cipher::md5BlockBytes) {
        const QByteArray key = keys.next();
        // The last block of the data may be short, and then only the first bytes of its key are
        // used.
        const qsizetype length = std::min<qsizetype>(cipher::md5BlockBytes, chunk.size() - at);
        for (qsizetype i = 0; i < length; ++i)
            chunk[at + i] = char(chunk.at(at + i) ^ key.at(i));
    }
}

// XORs the rest of the source into the target, block by block.
void streamData(QFile& source, FileWriter& target, const QString& password, std::int32_t salt)
{
    // Counts only the bytes after the current position, so when deciphering, the header and
    // password check already read are left out.
    checkCounterRange(salt, source.size() - source.pos());
    KeyStream keys(password, salt);
    while (!source.atEnd()) {
        QByteArray chunk = source.read(chunkBytes);
        // An empty read with no error just ends the loop through atEnd; a read error throws before
        // the caller reaches commit.
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            throw Error(QStringLiteral("Input past end of file: %1").arg(source.fileName()));
        applyKeys(chunk, keys);
        target.write(chunk);
    }
}

QByteArray header(int kind, std::int32_t salt)
{
    QByteArray bytes("enc");
    bytes.append(char(kind));
    // Salt 0x01020304 is written as 04 03 02 01 after the kind byte; saltOf reads these four bytes
    // back from offset 4.
    const auto value = quint32(salt);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((value >> shift) & 0xFF));
    return bytes;
}

std::int32_t saltOf(const QByteArray& header)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value |= quint32(quint8(header.at(4 + i))) << (8 * i);
    return std::int32_t(value);
}

void decipher(Prompter& prompter, QFile& source, const QString& target, const QString& password, int& kind)
{
    const QByteArray head = source.read(cipher::headerBytes);
    // The kind goes back to the caller even when the header is then rejected.
    kind = head.size() >= 4 ? quint8(head.at(3)) : 0;
    if (head.size() < cipher::headerBytes || !head.startsWith("enc") || kind == 0 || kind > 3) {
        prompter.show({cipher::notEncipheredMessage, QString(), MessageIcon::None, MessageButtons::Ok});
        return;
    }
    if (kind != cipher::kindMd5) {
        prompter.show({cipher::unsupportedKindMessage, QString(), MessageIcon::None, MessageButtons::Ok});
        return;
    }
    const std::int32_t salt = saltOf(head);
    // The check is compared before any target is opened, so a wrong password leaves no file
    // behind.
    if (source.read(cipher::md5BlockBytes) != md5KeyBytes(saltedText(password, salt), false, kind)) {
        prompter.show({cipher::wrongPasswordMessage, QString(), MessageIcon::None, MessageButtons::Ok});
        return;
    }
    FileWriter out(target);
    streamData(source, out, password, salt);
    out.commit();
}

} // namespace

std::int32_t cipher::randomSalt()
{
    return std::int32_t(QRandomGenerator::global()->generate() & 0x7FFFFFFFu);
}

QByteArray md5KeyBytes(const QString& text, bool hexOutput, int kind)
{
    if (kind != cipher::kindMd5)
        return {};
    const QString digits = clsMD5().DigestStrToHexStr(text);
    if (hexOutput)
        return digits.toLatin1();
    return shiftedDigest(QByteArray::fromHex(digits.toLatin1()));
}

QByteArray xorBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return {};
    QByteArray out(a.size(), '\0');
    for (qsizetype i = 0; i < a.size(); ++i)
        out[i] = char(a.at(i) ^ b.at(i));
    return out;
}

QString afterLastDot(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.mid(dot + 1);
}

void encipherFile(const QString& source, const QString& target, const QString& password, std::int32_t salt)
{
    QFile in(source);
    openForReading(in);
    FileWriter out(target);
    out.write(header(cipher::kindMd5, salt));
    out.write(md5KeyBytes(saltedText(password, salt)));
    streamData(in, out, password, salt);
    out.commit();
}

void encipherData(const QByteArray& plain, const QString& target, const QString& password, std::int32_t salt)
{
    checkCounterRange(salt, plain.size());
    KeyStream keys(password, salt);
    FileWriter out(target);
    out.write(header(cipher::kindMd5, salt));
    out.write(md5KeyBytes(saltedText(password, salt)));
    for (qsizetype at = 0; at < plain.size(); at += chunkBytes) {
        QByteArray chunk = plain.mid(at, chunkBytes);
        applyKeys(chunk, keys);
        out.write(chunk);
    }
    out.commit();
}

std::optional<QByteArray> decipheredData(const QString& source, const QString& password)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = in.read(cipher::headerBytes);
    if (head.size() < cipher::headerBytes || !head.startsWith("enc") || quint8(head.at(3)) != cipher::kindMd5)
        return std::nullopt;
    const std::int32_t salt = saltOf(head);
    if (in.read(cipher::md5BlockBytes) != md5KeyBytes(saltedText(password, salt)))
        return std::nullopt;
    // The rest of the file is read whole and XORed in memory, so the plain bytes are never written
    // to disk.
    QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return std::nullopt;
    KeyStream keys(password, salt);
    applyKeys(data, keys);
    return data;
}

void encipherOrDecipherFile(Prompter& prompter, const QString& source, const QString& target, const QString& password,
                            int& kind)
{
    // Extensions compare without regard to case: "data.MOH" gives "moh". When both names end in
    // moh, the source wins and is deciphered.
    const bool fromEnciphered = afterLastDot(source).toLower() == cipher::extension;
    const bool toEnciphered = afterLastDot(target).toLower() == cipher::extension;
    if (!fromEnciphered && !toEnciphered)
        return;
    QFile in(source);
    openForReading(in);
    if (fromEnciphered) {
        decipher(prompter, in, target, password, kind);
        return;
    }
    // When enciphering, kind is only read, as the caller's chosen kind, and is not set.
    if (kind != cipher::kindMd5) {
        prompter.show({cipher::unsupportedKindMessage, QString(), MessageIcon::None, MessageButtons::Ok});
        return;
    }
    // Closed here because encipherFile opens the source again by its name.
    in.close();
    // Each encipherment draws a fresh salt, so the same file under the same password gives
    // different output each time.
    encipherFile(source, target, password, cipher::randomSalt());
}

} // namespace corvalis
