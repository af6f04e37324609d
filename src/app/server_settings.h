#pragma once

#include <QString>

namespace corvalis {

struct AppContext;

// The logic of the server settings window.
class ServerSettings {
public:
    explicit ServerSettings(AppContext& context) : context_(context) {}

    // Reads the stored settings: ServerName, CryptLength and SaPassword.
    // Returns the server name to show, upper-cased; empty when none is stored.
    QString load();

    enum class Blank { None, ServerName, Password };
    // The check before Save: which field is empty, with its message shown.
    Blank checkFields(const QString& serverText, const QString& passwordText);

    // Save with the two entries as typed: connect, set up the logins, create
    // and upgrade the tables, store the settings and, when asked twice,
    // empty and refill the office list. Returns false after a failure, which
    // has then been reported; what ran before it stays done.
    bool save(const QString& serverText, const QString& passwordText);

private:
    void offerOfficeListRefill();
    AppContext& context_;
    QString lastStatement_;
};

} // namespace corvalis
