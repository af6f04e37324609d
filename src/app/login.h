#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace corvalis {

struct AppContext;

// The logic of the login window.
class Login {
public:
    explicit Login(AppContext& context) : context_(context) {}

    enum class Start {
        Ready,           // the persons are listed
        DatabaseMissing, // the login window closes and the server settings window opens
    };

    // The window's start: reads the stored settings (opening the server
    // settings window when there are none or the sealed password cannot be
    // read), connects, checks that dedaridiz
    // exists and lists the persons who may log in. Ends the program where
    // the start refuses to go on.
    Start start();
    const QStringList& persons() const { return persons_; }

    // Checks the password of a person; on success LoggedInUser holds the
    // trimmed person name. A wrong password has been reported when this
    // returns false.
    bool check(const QString& person, const QString& password);

    // The password box never holds more than the 8 characters that count.
    static QString significantPassword(const QString& typed);

private:
    Start startFromServerSettings();
    // The stored sa password, or nothing (reported) when it cannot be read.
    std::optional<QString> storedPassword(const QString& sealed);
    void connectWithStoredSettings(const QString& storedServer, const QString& password);
    void listPersons();
    AppContext& context_;
    QStringList persons_;
};

} // namespace corvalis
