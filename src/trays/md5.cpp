#include "trays/md5.h"

#include "platform/errors.h"
#include "platform/windows1252.h"

#include <QCryptographicHash>

namespace corvalis {

QByteArray clsMD5::digest(const QString& text) const
{
    // The character position was a 16-bit count: longer texts never digested.
    if (text.size() > maxTextLength)
        throw Error(QStringLiteral("Overflow"));
    return QCryptographicHash::hash(cp1252::encode(text), QCryptographicHash::Md5);
}

QString clsMD5::DigestStrToHexStr(const QString& text) const
{
    return QString::fromLatin1(digest(text).toHex().toUpper());
}

} // namespace corvalis
