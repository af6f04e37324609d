#pragma once

#include "platform/errors.h"

#include <QString>

namespace corvalis {

// The sealed secret cannot be read here: its key file is missing, damaged or
// open to other users, or the secret was sealed under another key. The way
// out is to enter the secret again, which seals it under a sound key.
class SecretUnreadable : public Error {
public:
    using Error::Error;
};

// Seals a secret under a key kept in a file of the user's own, outside the
// program folder and readable by that user only, so that a copy of the
// program folder does not carry the sa password.
class SecretBox {
public:
    // The key file of the user running the tool.
    static QString defaultKeyFile();

    explicit SecretBox(QString keyFile) : keyFile_(std::move(keyFile)) {}

    // Creates the key file (mode 0600, in a folder of mode 0700) on first
    // use; a key file that is damaged or open to other users is replaced.
    QString seal(const QString& secret) const;
    // Throws SecretUnreadable when the key file is missing, damaged or open
    // to other users, or the text was not sealed under this key.
    QString open(const QString& sealed) const;

private:
    enum class Use { Seal, Open };
    QByteArray key(Use use) const;
    QByteArray newKey() const;
    QString keyFile_;
};

} // namespace corvalis
