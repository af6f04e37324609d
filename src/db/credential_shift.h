#pragma once

#include <QString>

namespace corvalis {

// The one fixed shift of the tool: a stored serinfo row and the discrepancy
// file are readable only with the same value.
constexpr int credentialShift = 3;

// Each of the first `count` characters, taken as its Windows-1252 code,
// raised by `shift`. Characters after position `count` are dropped.
QString encrypts(const QString& text, int shift, int count);
// The same with the code lowered by `shift`.
QString decrypts(const QString& text, int shift, int count);

} // namespace corvalis
