#include "platform/secret_box.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <sodium.h>

namespace corvalis {

QString SecretBox::defaultKeyFile()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("corvalis/serinfo.key"));
}

QByteArray SecretBox::key(bool createMissing) const
{
    if (sodium_init() < 0)
        throw Error(QStringLiteral("The cryptography library could not be initialised."));
    QFile file(keyFile_);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray key = file.readAll();
        if (key.size() != crypto_secretbox_KEYBYTES)
            throw Error(QStringLiteral("The key file %1 is damaged.").arg(keyFile_));
        return key;
    }
    if (!createMissing)
        throw Error(QStringLiteral("The stored SA password cannot be read: the key file %1 is missing. "
                                   "Enter the server settings again.")
                        .arg(keyFile_));
    QDir().mkpath(QFileInfo(keyFile_).absolutePath());
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    QSaveFile out(keyFile_);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || out.write(key) != key.size() || !out.commit())
        throw Error(QStringLiteral("Cannot write the key file %1.").arg(keyFile_));
    return key;
}

QString SecretBox::seal(const QString& secret) const
{
    const QByteArray k = key(true);
    const QByteArray plain = secret.toUtf8();
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(k.constData()));
    return QString::fromLatin1(out.toBase64());
}

QString SecretBox::open(const QString& sealed) const
{
    const QByteArray k = key(false);
    const QByteArray in = QByteArray::fromBase64(sealed.trimmed().toLatin1());
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (in.size() < overhead)
        throw Error(QStringLiteral("The stored SA password is not readable. Enter the server settings again."));
    QByteArray plain(in.size() - overhead, Qt::Uninitialized);
    const auto* nonce = reinterpret_cast<const unsigned char*>(in.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(in.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(k.constData()))
        != 0)
        throw Error(QStringLiteral("The stored SA password was not sealed with this user's key. "
                                   "Enter the server settings again."));
    return QString::fromUtf8(plain);
}

} // namespace corvalis
