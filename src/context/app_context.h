#pragma once

#include "context/menu_state.h"
#include "context/settings.h"
#include "platform/clock.h"
#include "platform/local_store.h"
#include "platform/locale_info.h"
#include "platform/prompter.h"
#include "platform/sql_connection.h"

#include <QString>
#include <memory>

namespace corvalis {

// What the logic asks of the windows: the modal windows it opens in the
// middle of a task. The GUI shows real windows; tests record the calls.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // Shows the report viewer modally over the current window.
    virtual void showReport(const QString& reportFile) = 0;
    // Shows the server settings window modally.
    virtual void showServerSettings() = 0;
};

// The run-time state every window shares for the whole run, handed to each
// task in place of globals.
struct AppContext {
    AppContext(QString folder, const Clock& clk, Prompter& prompt, const LocaleInfo& loc, WindowHost& host,
               QString secretKeyFile);

    QString programFolder;
    const Clock& clock;
    Prompter& prompter;
    const LocaleInfo& locale;
    WindowHost& windows;
    QString keyFile; // the key that seals the sa password in serinfo

    std::unique_ptr<SqlConnection> serverConnection; // ServerConnection
    std::unique_ptr<SqlConnection> setupConnection;  // the login set-up connection

    QString serverName;
    QString saPassword;
    QString typedSaPassword;
    int cryptLength = 0;
    QString loggedInUser;
    QString reportFilePath;
    bool quitRequested = false;
    // The main frame's menu: the start-up and the task windows enable and
    // disable its entries here, the frame shows them.
    MenuState menu;

    // pcode.sqlite, opened on first use. Throws when the file is missing.
    LocalStore& localStore();
    void closeLocalStore() { store_.reset(); }
    QString setting(const SettingKey& key) { return readSetting(localStore(), key); }

    // The shared connection; throws corvalis::Error when none is open.
    SqlConnection& connection();
    void closeConnection() { serverConnection.reset(); }

    // Asks the program to end and unwinds the running action to its window.
    [[noreturn]] void endProgram();

private:
    std::unique_ptr<LocalStore> store_;
};

// Message-box titles the tool's windows share.
namespace titles {
inline const QString utility = QStringLiteral("Meridal - Utility");
inline const QString infoDone = QStringLiteral("Info Done");
inline const QString infoData = QStringLiteral("Info Data");
inline const QString info = QStringLiteral("Info");
inline const QString message = QStringLiteral("Message");
inline const QString dataTransfer = QStringLiteral("Data transfer");
inline const QString passError = QStringLiteral("Pass Error");
} // namespace titles

} // namespace corvalis
