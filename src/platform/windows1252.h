#pragma once

#include <QByteArray>
#include <QString>

// The code page of every text file the tool reads or writes, and of the bytes
// the checksum and the credential shift work on.
namespace corvalis::cp1252 {

// Characters the code page cannot hold become '?'.
QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);

// The code of one character in the code page, or -1 when it has none.
int codeOf(QChar c);
// The character of a code 0..255; a bijection over all 256 codes.
QChar charOf(int code);

} // namespace corvalis::cp1252
