#pragma once

#include <QByteArray>
#include <QString>

namespace corvalis {

// The MD5 digest of a text, as 32 upper-case hexadecimal digits. The text is
// digested as its single-byte characters (Windows-1252; a character the code
// page lacks becomes '?'), at most 32767 of them.
class clsMD5 {
public:
    static constexpr int maxTextLength = 32767;

    // Throws corvalis::Error ("Overflow") for a text longer than the limit.
    QString DigestStrToHexStr(const QString& text) const;
    // The 16 digest bytes of the same text, for callers that need them raw.
    QByteArray digest(const QString& text) const;
};

} // namespace corvalis
