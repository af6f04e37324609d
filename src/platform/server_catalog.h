#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace corvalis {

class SqlConnection;
class ServerFolder;

// How much work a stored password hash costs. Interactive for real logins;
// the fixtures use the minimum so that a test run stays quick.
enum class HashCost { Interactive, Minimum };

struct DatabaseUser {
    QString database;
    QString name;
    QString loginSid;      // empty when the user's login link is lost
    QString defaultSchema;
};

// The server's own catalog, kept in master: logins with salted password
// hashes, database users with their login link and roles, server properties.
class ServerCatalog {
public:
    explicit ServerCatalog(SqlConnection& master) : master_(master) {}

    void createTables();

    bool loginExists(const QString& login);
    // Does nothing and returns false when the login exists already.
    bool createLogin(const QString& login, const QString& password, HashCost cost = HashCost::Interactive);
    bool verifyLogin(const QString& login, const QString& password);
    QString loginSid(const QString& login);

    std::optional<DatabaseUser> databaseUser(const QString& database, const QString& user);
    void addDatabaseUser(const QString& database, const QString& user, const QString& login,
                         const QString& defaultSchema = QStringLiteral("dbo"));
    void linkUserToLogin(const QString& database, const QString& user, const QString& login);
    void setDefaultSchema(const QString& database, const QString& user, const QString& schema);
    void addRoleMember(const QString& database, const QString& role, const QString& user);
    QStringList roles(const QString& database, const QString& user);

    QString productVersion();
    void setProductVersion(const QString& version);

    static QString defaultProductVersion() { return QStringLiteral("10.50.1600.1"); }

private:
    SqlConnection& master_;
};

// The stand-in's administration: what the server's own tools did.
namespace server_admin {
// Creates servers/<name>/ with master and the sa login, whose password is
// taken trimmed, as the tool takes it. Throws when the server exists already
// or the password is blank.
ServerFolder createServer(const QString& programFolder, const QString& name, const QString& saPassword,
                          HashCost cost = HashCost::Interactive);
// Adds an empty database file; throws when it exists.
void addDatabase(const ServerFolder& server, const QString& database);
// Copies a database file in, replacing the database of that name.
void restoreDatabase(const ServerFolder& server, const QString& database, const QString& sourceFile);
} // namespace server_admin

} // namespace corvalis
