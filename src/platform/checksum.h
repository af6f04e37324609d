#pragma once

#include <QByteArray>
#include <QVariant>
#include <QVariantList>
#include <cstdint>

struct sqlite3;

namespace corvalis {

// The seal function the stored seals were computed with: for each argument
// h = rotl32(h, 4) XOR hash(argument). Text is hashed as Windows-1252 bytes
// without trailing blanks; an integer as its low 32 bits; NULL as 0x7FFFFFFF.
std::int32_t binaryChecksum(const QVariantList& values);

// Registers binary_checksum(...) on a SQLite connection.
void registerChecksumFunction(sqlite3* db);

} // namespace corvalis
