#pragma once

#include <QString>
#include <memory>

namespace corvalis {

struct AppContext;
struct SerinfoRow;
class SqlConnection;

// Opens a connection as sa to the named server. Throws corvalis::Error.
std::unique_ptr<SqlConnection> openServerAsSa(AppContext& context, const QString& serverName,
                                              const QString& password);

// Opens the shared connection from ServerName and SaPassword. A failure shows
// its description under "Meridal - Utility" and ends the program.
void ConnectServer(AppContext& context);

// The inline reconnect: reads serinfo and opens the shared connection with the
// stored server name, trimmed, and SaPassword. Failures throw corvalis::Error
// to the caller, whose own handling applies.
void reconnectFromStoredSettings(AppContext& context);

// Opens the login set-up connection to a database. A failure shows its
// description under "Meridal - Utility" and ends the program.
void ConnectSQL(AppContext& context, const QString& database);

// Reads serinfo into ServerName, CryptLength and SaPassword; returns false and
// changes nothing when serinfo has no row.
bool readStoredSettings(AppContext& context);
// Writes serinfo: the server name in clear, the login name through the
// credential shift and the password sealed under the user's key.
void storeSettings(AppContext& context, const QString& serverName, const QString& password);
// The serinfo row of a server name and sa password, both trimmed.
SerinfoRow serinfoRow(const QString& serverName, const QString& password, const QString& keyFile);
// A serinfo row from before the login name was scrambled.
bool storedLoginIsClearText(const QString& field1);

} // namespace corvalis
