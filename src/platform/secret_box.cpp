/*
 * Keeps one secret-box key per user in a file of its own and uses it to seal and open short
 * secrets as Base64 text. Both seal and open get the key from key(), which checks three things:
 * that the file exists, that it has no group or other permission bit, and that it holds exactly
 * crypto_secretbox_KEYBYTES bytes. When sealing, any failed check makes newKey() write a fresh
 * key, so texts sealed under the old key no longer open. When opening, a failed check throws
 * SecretUnreadable.
 */
#include "platform/secret_box.h"

#include "platform/errors.h"
#include "platform/file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sodium.h>

namespace corvalis {

QString SecretBox::defaultKeyFile()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("corvalis/serinfo.key"));
}

namespace {
constexpr QFileDevice::Permissions othersMayUse = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                  | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                  | QFileDevice::WriteOther | QFileDevice::ExeOther;
const QString enterAgain = QStringLiteral(" Enter the server settings again.");
} // namespace

QByteArray SecretBox::key(Use use) const
{
    // sodium_init may be called any number of times; only a negative result means libsodium cannot
    // be used.
    if (sodium_init() < 0)
        throw Error(QStringLiteral("The cryptography library could not be initialised."));
    QFile file(keyFile_);
    if (!file.exists()) {
        if (use == Use::Seal)
            return newKey();
        throw SecretUnreadable(
            QStringLiteral("The stored SA password cannot be read: the key file %1 is missing.").arg(keyFile_)
            + enterAgain);
    }
    // A key others may read seals nothing: it is never used, and sealing
    // anew replaces it.
    if (file.permissions() & othersMayUse) {
        if (use == Use::Seal)
            return newKey();
        throw SecretUnreadable(
            QStringLiteral("The key file %1 may be read by other users and is not used.").arg(keyFile_) + enterAgain);
    }
    // A file that cannot be opened leaves the key empty, so it reaches the size check below and
    // counts as damaged.
    QByteArray key;
    if (file.open(QIODevice::ReadOnly))
        key = file.readAll();
    if (key.size() != crypto_secretbox_KEYBYTES) {
        if (use == Use::Seal)
            return newKey();
        throw SecretUnreadable(QStringLiteral("The key file %1 is damaged.").arg(keyFile_) + enterAgain);
    }
    return key;
}

QByteArray SecretBox::newKey() const
{
    // The folder the key lives in is made for it, and so open to its user
    // alone; a folder that is there already is left as its owner set it.
    const QString folder = QFileInfo(keyFile_).absolutePath();
    if (!QDir(folder).exists()
        && (!QDir().mkpath(folder)
            || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)))
        throw Error(QStringLiteral("Cannot make the key folder %1.").arg(folder));
    // The key is random bytes from crypto_secretbox_keygen, and the file's mode is set to 0600
    // before the key is written to it.
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    FileWriter out(keyFile_);
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(key);
    out.commit();
    return key;
}

QString SecretBox::seal(const QString& secret) const
{
    const QByteArray k = key(Use::Seal);
    const QByteArray plain = secret.toUtf8();
    // Layout: nonce, then MAC, then ciphertext as long as the UTF-8 text. For "abc" that is 24 +
    // 16 + 3 = 43 bytes, which is 60 characters of Base64.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A fresh random nonce on each call, so sealing one secret twice gives two different texts; it
    // sits in front so open can read it back.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(k.constData()));
    return QString::fromLatin1(out.toBase64());
}

QString SecretBox::open(const QString& sealed) const
{
    const QByteArray k = key(Use::Open);
    const QByteArray in = QByteArray::fromBase64(sealed.trimmed().toLatin1());
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Anything shorter than nonce plus MAC, 40 bytes, cannot hold even an empty secret.
    if (in.size() < overhead)
        throw SecretUnreadable(QStringLiteral("The stored SA password is not readable.") + enterAgain);
    QByteArray plain(in.size() - overhead, Qt::Uninitialized);
    const auto* nonce = reinterpret_cast<const unsigned char*>(in.constData());
    // The MAC covers the ciphertext, so an altered text and a text sealed under another key both
    // fail here and get the same message.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(in.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(k.constData()))
        != 0)
        throw SecretUnreadable(QStringLiteral("The stored SA password was not sealed with this user's key.")
                               + enterAgain);
    return QString::fromUtf8(plain);
}

} // namespace corvalis
