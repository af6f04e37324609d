/*
 * Opens the SA connections the program works through and keeps the server settings in the local
 * store. ConnectServer and reconnectFromStoredSettings fill serverConnection; ConnectSQL fills
 * setupConnection, but only after checking that the requested database exists. readStoredSettings
 * loads serverName and saPassword for ConnectServer to use. storeSettings writes the row that a
 * later readStoredSettings reads back.
 */
#include "db/server_connection.h"

#include "context/app_context.h"
#include "db/credential_shift.h"
#include "platform/errors.h"
#include "platform/secret_box.h"
#include "platform/sql_connection.h"

namespace corvalis {

std::unique_ptr<SqlConnection> openServerAsSa(AppContext& context, const QString& serverName, const QString& password)
{
    SqlConnection::Options options;
    options.password = password;
    return SqlConnection::open(context.programFolder, serverName, options);
}

void ConnectServer(AppContext& context)
{
    // The old connection is dropped first, so a failed open leaves no connection rather than the
    // previous one. The failure message is then shown and the program is ended.
    context.serverConnection.reset();
    try {
        context.serverConnection = openServerAsSa(context, context.serverName, context.saPassword);
    } catch (const Error& e) {
        context.prompter.critical(e.description(), titles::utility);
        context.endProgram();
    }
}

void reconnectFromStoredSettings(AppContext& context)
{
    const auto row = context.localStore().serinfo();
    context.serverConnection.reset();
    // Nothing is caught here, so a failed open reaches the caller. With no stored row, the server
    // name passed on is empty.
    context.serverConnection =
        openServerAsSa(context, row ? row->serverName.trimmed() : QString(), context.saPassword);
}

void ConnectSQL(AppContext& context, const QString& database)
{
    context.setupConnection.reset();
    try {
        auto connection = openServerAsSa(context, context.serverName.trimmed(), context.typedSaPassword.trimmed());
        if (!connection->databaseExists(database.trimmed()))
            throw Error(QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
                            .arg(database.trimmed()));
        // Stored only after the database check passes, so a login to a missing database leaves
        // setupConnection empty.
        context.setupConnection = std::move(connection);
    } catch (const Error& e) {
        context.prompter.critical(e.description(), titles::utility);
        context.endProgram();
    }
}

bool readStoredSettings(AppContext& context)
{
    const auto row = context.localStore().serinfo();
    if (!row)
        return false;
    context.serverName = row->serverName;
    context.saPassword = SecretBox(context.keyFile).open(row->password);
    // cryptLength is the length of the decrypted password, matching storeSettings, which takes it
    // from the trimmed one.
    context.cryptLength = int(context.saPassword.size());
    return true;
}

SerinfoRow serinfoRow(const QString& serverName, const QString& password, const QString& keyFile)
{
    const QString login = QStringLiteral("SA");
    // The stored login is always the fixed "SA" passed through encrypts. The trimmed password is
    // sealed with the key file, and the server name is trimmed too.
    return {serverName.trimmed(), encrypts(login, credentialShift, int(login.size())),
            SecretBox(keyFile).seal(password.trimmed())};
}

void storeSettings(AppContext& context, const QString& serverName, const QString& password)
{
    context.cryptLength = int(password.trimmed().size());
    context.localStore().saveSerinfo(serinfoRow(serverName, password, context.keyFile));
}

bool storedLoginIsClearText(const QString& field1)
{
    // Exact match only: "SA" or "sa" count, while "Sa" or padded text do not.
    return field1 == QLatin1String("SA") || field1 == QLatin1String("sa");
}

} // namespace corvalis
