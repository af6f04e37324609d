#include "platform/checksum.h"

#include "platform/windows1252.h"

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

// SQLite hands text over as UTF-8; the seal is defined on the code page bytes.
// ASCII is the same in both, and most values are: they are hashed as they
// are read, and only a value with another character is encoded first.
std::uint32_t hashSqliteText(const unsigned char* text, int size)
{
    int end = size;
    while (end > 0 && text[end - 1] == ' ')
        --end;
    std::uint32_t x = 0;
    for (int i = 0; i < end; ++i) {
        if (text[i] >= 0x80)
            return hashText(QString::fromUtf8(reinterpret_cast<const char*>(text), size));
        x = rotl4(x) ^ text[i];
    }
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
