#pragma once

#include <QString>
#include <memory>

namespace corvalis {

struct AppContext;
class Error;
class SqlConnection;

// The message of a failed Save or start-up: the error's description and the
// statement built last, then, apart from them, the advice to enter the
// server settings again. A file or database file that cannot be written is
// named with its reason alone: no server name or password puts that right.
QString serverSettingsFailureMessage(const AppContext& context, const Error& error, const QString& statement);

// The logic of the server settings window.
class ServerSettings {
public:
    explicit ServerSettings(AppContext& context) : context_(context) {}

    // Reads the stored settings: ServerName, CryptLength and SaPassword.
    // Returns the server name to show, upper-cased; empty when none is stored.
    QString load();

    enum class Blank { None, ServerName, Password };
    // The check before Save: which field is empty (a server name of blanks
    // among them), with its message shown.
    Blank checkFields(const QString& serverText, const QString& passwordText);

    // Save with the two entries as typed: connect, set up the logins, create
    // and upgrade the tables, store the settings and, when asked twice,
    // empty and refill the office list. Returns false after a failure, which
    // has then been reported; what ran before it stays done, and until the
    // settings were stored the session keeps the server, password and
    // connection it had.
    bool save(const QString& serverText, const QString& passwordText);

private:
    struct WorkingSettings {
        QString serverName;
        QString saPassword;
        QString typedSaPassword;
        int cryptLength = 0;
        std::unique_ptr<SqlConnection> connection;
    };
    void restore(WorkingSettings working);
    void offerOfficeListRefill();
    AppContext& context_;
    QString lastStatement_;
};

} // namespace corvalis
