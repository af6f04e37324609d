#include "platform/checksum.h"

#include "platform/windows1252.h"

#include <QtEndian>
#include <cstring>
#include <sqlite3.h>

namespace corvalis {

namespace {

constexpr std::uint32_t nullHash = 0x7FFFFFFFu;

std::uint32_t rotl4(std::uint32_t x) { return (x << 4) | (x >> 28); }

std::uint32_t hashBytes(const unsigned char* bytes, int size)
{
    while (size > 0 && bytes[size - 1] == ' ')
        --size;
    std::uint32_t x = 0;
    for (int i = 0; i < size; ++i)
        x = rotl4(x) ^ bytes[i];
    return x;
}

std::uint32_t hashText(const QString& text)
{
    const QByteArray bytes = cp1252::encode(text);
    return hashBytes(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
}

std::uint32_t hashVariant(const QVariant& v)
{
    if (v.isNull())
        return nullHash;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return static_cast<std::uint32_t>(v.toLongLong());
    default:
        return hashText(v.toString());
    }
}

std::uint32_t rotl(std::uint32_t x, int bits) { return bits == 0 ? x : (x << bits) | (x >> (32 - bits)); }

// SQLite hands text over as UTF-8; the seal is defined on the code page bytes.
// ASCII is the same in both, and most values are: they are hashed as they
// are read, and only a value with another character is encoded first.
// Eight turns of four bits bring a byte full circle, so its place in the
// hash depends only on its distance from the end, modulo eight: the bytes
// are folded eight at a time, and each of the eight lanes turned once.
std::uint32_t hashSqliteText(const unsigned char* text, int size)
{
    int end = size;
    while (end > 0 && text[end - 1] == ' ')
        --end;
    quint64 folded = 0, seen = 0;
    int start = end;
    for (; start >= 8; start -= 8) {
        const quint64 word = qFromLittleEndian<quint64>(text + start - 8);
        folded ^= word;
        seen |= word;
    }
    unsigned char head[8] = {};
    std::memcpy(head + 8 - start, text, size_t(start));
    folded ^= qFromLittleEndian<quint64>(head);
    seen |= qFromLittleEndian<quint64>(head);
    if (seen & 0x8080808080808080ull)
        return hashText(QString::fromUtf8(reinterpret_cast<const char*>(text), size));
    std::uint32_t x = 0;
    for (int lane = 0; lane < 8; ++lane)
        x ^= rotl(std::uint32_t((folded >> (8 * lane)) & 0xFF), 4 * (7 - lane));
    return x;
}

std::uint32_t hashSqliteValue(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return nullHash;
    case SQLITE_INTEGER:
        return static_cast<std::uint32_t>(sqlite3_value_int64(v));
    default: {
        const auto* text = sqlite3_value_text(v);
        return hashSqliteText(text, sqlite3_value_bytes(v));
    }
    }
}

void checksumFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    std::uint32_t h = 0;
    for (int i = 0; i < argc; ++i)
        h = rotl4(h) ^ hashSqliteValue(argv[i]);
    sqlite3_result_int(ctx, static_cast<std::int32_t>(h));
}

} // namespace

std::int32_t binaryChecksum(const QVariantList& values)
{
    std::uint32_t h = 0;
    for (const QVariant& v : values)
        h = rotl4(h) ^ hashVariant(v);
    return static_cast<std::int32_t>(h);
}

void registerChecksumFunction(sqlite3* db)
{
    sqlite3_create_function_v2(db, "binary_checksum", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                               nullptr, checksumFunction, nullptr, nullptr, nullptr);
}

} // namespace corvalis
