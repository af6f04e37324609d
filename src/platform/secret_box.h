#pragma once

#include <QString>

namespace corvalis {

// Seals a secret under a key kept in a file of the user's own, outside the
// program folder and readable by that user only, so that a copy of the
// program folder does not carry the sa password.
class SecretBox {
public:
    // The key file of the user running the tool.
    static QString defaultKeyFile();

    explicit SecretBox(QString keyFile) : keyFile_(std::move(keyFile)) {}

    // Creates the key file (mode 0600) on first use.
    QString seal(const QString& secret) const;
    // Throws corvalis::Error when the text was not sealed under this key.
    QString open(const QString& sealed) const;

private:
    QByteArray key(bool createMissing) const;
    QString keyFile_;
};

} // namespace corvalis
