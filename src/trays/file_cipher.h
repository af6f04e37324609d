#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace corvalis {

class Prompter;

// The enciphered file ("moh"): "enc", the kind, the salt as a little-endian
// 32-bit integer, a check value of the password, then the data XORed with a
// key stream of MD5 digests of the password, "?" and a counting number.
namespace cipher {
inline constexpr int kindMd5 = 1;
inline constexpr int headerBytes = 8;
inline constexpr int md5BlockBytes = 16;
inline const QString extension = QStringLiteral("moh");

inline const QString notEncipheredMessage = QStringLiteral("Error, input file is not an encrypted file");
inline const QString wrongPasswordMessage = QStringLiteral("Password incorrect, please try again");
// Kinds 2 and 3 have a header but no digest: such a file could be written
// only without its data, so neither direction takes them.
inline const QString unsupportedKindMessage = QStringLiteral("Only kind 1 (MD5) files can be enciphered or deciphered");

// A salt the writer may use: 0 to 2147483647, from a generator seeded by the clock.
std::int32_t randomSalt();
} // namespace cipher

// The key bytes of a text: the MD5 digits paired from the second digit on,
// so byte k is the low half of digest byte k and the high half of byte k+1,
// and the last byte is the low half of digest byte 15 alone. Hexadecimal
// output gives the 32 digits themselves; a kind other than 1 gives nothing.
QByteArray md5KeyBytes(const QString& text, bool hexOutput = false, int kind = cipher::kindMd5);

// The byte-by-byte XOR of two values of equal length; empty when they differ.
QByteArray xorBytes(const QByteArray& a, const QByteArray& b);

// The text after the last "." of a name; the whole name when it has none.
QString afterLastDot(const QString& name);

// Enciphers a file whose target ends in "moh", or deciphers a source that
// ends in "moh" (extensions compared without regard to case); does nothing
// for other names. Deciphering hands back the file's kind. A file that is
// not enciphered, a wrong password or another kind than 1 is told to the
// user and leaves no target. The target is written whole or not at all.
// Throws corvalis::Error when a file cannot be read or written.
void encipherOrDecipherFile(Prompter& prompter, const QString& source, const QString& target, const QString& password,
                            int& kind);

// Enciphers source into target under the given salt, whatever the names.
// Throws corvalis::Error on a file failure or a file too long for the
// 32-bit counter of the key stream.
void encipherFile(const QString& source, const QString& target, const QString& password, std::int32_t salt);
// The same from bytes in memory, so that the plain text never lies in a file.
void encipherData(const QByteArray& plain, const QString& target, const QString& password, std::int32_t salt);

// The plain bytes of a kind 1 enciphered file; nothing when the file cannot
// be read, is not enciphered, or the password does not open it.
std::optional<QByteArray> decipheredData(const QString& source, const QString& password);

} // namespace corvalis
