/*
 * Keeps the server's logins, database users, role memberships and properties in the master
 * database, all reached through the SqlConnection handed to ServerCatalog; its other calls expect
 * the tables that createTables makes. Passwords are stored only as libsodium pwhash strings.
 * verifyLogin checks a password against the stored string and records each success in a
 * process-wide VerifiedLogins cache, keyed by server, login and stored hash, so later checks in
 * the same run skip the slow hash. The server_admin functions create a server folder with its
 * master catalog and sa login, add empty database files, and restore a database from a backup
 * file.
 */
#include "platform/server_catalog.h"

#include "platform/errors.h"
#include "platform/file_writer.h"
#include "platform/private_files.h"
#include "platform/sql_connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <map>
#include <mutex>
#include <sodium.h>

namespace corvalis {

namespace {

void ensureSodium()
{
    if (sodium_init() < 0)
        throw Error(QStringLiteral("The cryptography library could not be initialised."));
}

// Minimum uses libsodium's lowest operation and memory limits and Interactive its interactive
// ones; the limits are written into the resulting string, so verifying needs no cost argument.
QString hashPassword(const QString& password, HashCost cost)
{
    ensureSodium();
    const QByteArray bytes = password.toUtf8();
    char hashed[crypto_pwhash_STRBYTES];
    const auto ops = cost == HashCost::Minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const auto mem = cost == HashCost::Minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    // crypto_pwhash_str fails chiefly when the memory limit cannot be allocated, hence the
    // message; its output is NUL-terminated ASCII, which fromLatin1 reads up to the NUL.
    if (crypto_pwhash_str(hashed, bytes.constData(), static_cast<unsigned long long>(bytes.size()), ops, mem) != 0)
        throw Error(QStringLiteral("Not enough memory to hash a password."));
    return QString::fromLatin1(hashed);
}

// Logins verified in this run. A password hash is slow to check on purpose;
// the tool connects again and again with the same login, so each login is
// verified once per run. An entry holds the server, the login, the stored
// hash it was verified against (a changed password is verified again) and a
// keyed digest of the password, never the password itself.
class VerifiedLogins {
public:
    // Matches only when an entry exists under the key and its digest equals the password's digest;
    // sodium_memcmp takes the same time wherever the bytes differ, and both digests are
    // crypto_generichash_BYTES long.
    bool contains(const QString& key, const QByteArray& password) const
    {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(key);
        return it != entries_.end() && sodium_memcmp(it->second.constData(), digest(password).constData(),
                                                     std::size_t(it->second.size())) == 0;
    }
    void add(const QString& key, const QByteArray& password)
    {
        std::lock_guard lock(mutex_);
        entries_[key] = digest(password);
    }

private:
    // BLAKE2b keyed with key_, which is random for each process, so a digest tells nothing about
    // the password outside this run.
    QByteArray digest(const QByteArray& password) const
    {
        QByteArray out(crypto_generichash_BYTES, '\0');
        crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), std::size_t(out.size()),
                           reinterpret_cast<const unsigned char*>(password.constData()),
                           static_cast<unsigned long long>(password.size()), key_, sizeof key_);
        return out;
    }
    unsigned char key_[crypto_generichash_KEYBYTES] = {};
    mutable std::mutex mutex_;
    std::map<QString, QByteArray> entries_;

public:
    // The key is filled when verifiedLogins() first builds the object, which happens only after
    // verifyLogin has called ensureSodium.
    VerifiedLogins() { randombytes_buf(key_, sizeof key_); }
};

VerifiedLogins& verifiedLogins()
{
    // One function-local static shared by every ServerCatalog and every thread; its mutex guards
    // the map.
    static VerifiedLogins logins;
    return logins;
}

} // namespace

// IF NOT EXISTS lets this run on a master that already has some or all of the tables. NOCASE on
// the names makes 'SA' and 'sa' one login and one row key.
void ServerCatalog::createTables()
{
    master_.execute(Sql("CREATE TABLE IF NOT EXISTS logins ("
                        " name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,"
                        " password_hash TEXT NOT NULL,"
                        " sid TEXT NOT NULL UNIQUE)"));
    master_.execute(Sql("CREATE TABLE IF NOT EXISTS database_users ("
                        " database_name TEXT NOT NULL COLLATE NOCASE,"
                        " user_name TEXT NOT NULL COLLATE NOCASE,"
                        " login_sid TEXT,"
                        " default_schema TEXT COLLATE NOCASE,"
                        " PRIMARY KEY (database_name, user_name))"));
    master_.execute(Sql("CREATE TABLE IF NOT EXISTS database_role_members ("
                        " database_name TEXT NOT NULL COLLATE NOCASE,"
                        " role_name TEXT NOT NULL COLLATE NOCASE,"
                        " user_name TEXT NOT NULL COLLATE NOCASE,"
                        " PRIMARY KEY (database_name, role_name, user_name))"));
    master_.execute(Sql("CREATE TABLE IF NOT EXISTS server_properties ("
                        " name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,"
                        " value TEXT)"));
}

bool ServerCatalog::loginExists(const QString& login)
{
    return master_.hasRow(Sql("SELECT 1 FROM main.logins WHERE name = ?", {login}));
}

// The sid is a new UUID in upper case without braces. The result is true only when execute reports
// exactly one row, so a login inserted meanwhile by another copy gives false.
bool ServerCatalog::createLogin(const QString& login, const QString& password, HashCost cost)
{
    // Checked first, so an existing login costs no password hash.
    if (loginExists(login))
        return false;
    // Another copy may add the login while the hash is made: the one made
    // first stays, as a login that exists is never made again.
    return master_.execute(Sql("INSERT INTO main.logins (name, password_hash, sid) VALUES (?, ?, ?)"
                               " ON CONFLICT (name) DO NOTHING",
                               {login, hashPassword(password, cost),
                                QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()}))
           == 1;
}

bool ServerCatalog::verifyLogin(const QString& login, const QString& password)
{
    ensureSodium();
    // A master without the logins table is an error rather than a failed login, so a wrong master
    // is not reported as a wrong password.
    if (!master_.tableExists(QStringLiteral("main"), QStringLiteral("logins")))
        throw Error(QStringLiteral("The master database of server %1 has no login catalog.").arg(master_.server().name()));
    const QByteArray stored = master_.scalar(Sql("SELECT password_hash FROM main.logins WHERE name = ?", {login}))
                                  .toString()
                                  .toLatin1();
    // An unknown login reads as an empty hash and fails here without any hashing.
    if (stored.isEmpty())
        return false;
    const QByteArray bytes = password.toUtf8();
    // The cache key is the cleaned server path, the login in lower case and the stored hash, one
    // per line; for path /p/servers/main/ and login SA it begins "/p/servers/main\nsa\n". Lower
    // case follows the NOCASE name column, and because the hash is part of the key, a changed
    // password misses the cache.
    const QString key = QDir::cleanPath(master_.server().path()) + QLatin1Char('\n') + login.toLower()
        + QLatin1Char('\n') + QString::fromLatin1(stored);
    if (verifiedLogins().contains(key, bytes))
        return true;
    // Only a successful slow check is cached, so a wrong password is checked in full every time.
    if (crypto_pwhash_str_verify(stored.constData(), bytes.constData(), static_cast<unsigned long long>(bytes.size())) != 0)
        return false;
    verifiedLogins().add(key, bytes);
    return true;
}

QString ServerCatalog::loginSid(const QString& login)
{
    return master_.scalar(Sql("SELECT sid FROM main.logins WHERE name = ?", {login})).toString();
}

std::optional<DatabaseUser> ServerCatalog::databaseUser(const QString& database, const QString& user)
{
    const auto row = master_.firstRow(Sql("SELECT database_name, user_name, login_sid, default_schema"
                                          " FROM main.database_users WHERE database_name = ? AND user_name = ?",
                                          {database, user}));
    if (!row)
        return std::nullopt;
    // A NULL login_sid reads as an empty string, which DatabaseUser takes as a lost login link.
    return DatabaseUser{row->value(0).toString(), row->value(1).toString(), row->value(2).toString(),
                        row->value(3).toString()};
}

void ServerCatalog::addDatabaseUser(const QString& database, const QString& user, const QString& login,
                                    const QString& defaultSchema)
{
    // The database must exist and the login must have a sid; OR IGNORE leaves an existing user row
    // as it is.
    if (!master_.databaseExists(database))
        throw Error(QStringLiteral("Database '%1' does not exist.").arg(database));
    const QString sid = loginSid(login);
    if (sid.isEmpty())
        throw Error(QStringLiteral("'%1' is not a valid login or you do not have permission.").arg(login));
    master_.execute(Sql("INSERT OR IGNORE INTO main.database_users (database_name, user_name, login_sid, default_schema)"
                        " VALUES (?, ?, ?, ?)",
                        {database, user, sid, defaultSchema}));
}

void ServerCatalog::linkUserToLogin(const QString& database, const QString& user, const QString& login)
{
    // When the login is unknown, the subquery yields NULL and the user's link is cleared; when the
    // user is unknown, no row changes.
    master_.execute(Sql("UPDATE main.database_users SET login_sid = (SELECT sid FROM main.logins WHERE name = ?)"
                        " WHERE database_name = ? AND user_name = ?",
                        {login, database, user}));
}

void ServerCatalog::setDefaultSchema(const QString& database, const QString& user, const QString& schema)
{
    master_.execute(Sql("UPDATE main.database_users SET default_schema = ? WHERE database_name = ? AND user_name = ?",
                        {schema, database, user}));
}

void ServerCatalog::addRoleMember(const QString& database, const QString& role, const QString& user)
{
    // Only the user is checked; the role name is stored as given, and OR IGNORE drops a repeated
    // membership.
    if (!databaseUser(database, user))
        throw Error(QStringLiteral("User or role '%1' does not exist in this database.").arg(user));
    master_.execute(Sql("INSERT OR IGNORE INTO main.database_role_members (database_name, role_name, user_name)"
                        " VALUES (?, ?, ?)",
                        {database, role, user}));
}

QStringList ServerCatalog::roles(const QString& database, const QString& user)
{
    QStringList names;
    // ORDER BY uses the column's NOCASE collation, so names sort without regard to ASCII case.
    master_.forEachRow(Sql("SELECT role_name FROM main.database_role_members WHERE database_name = ? AND user_name = ?"
                           " ORDER BY role_name",
                           {database, user}),
                       [&](const Row& row) { names.append(row.value(0).toString()); });
    return names;
}

QString ServerCatalog::productVersion()
{
    const QVariant v = master_.scalar(Sql("SELECT value FROM main.server_properties WHERE name = 'productversion'"));
    // A null result, as when no productversion row is stored, falls back to defaultProductVersion.
    return v.isNull() ? defaultProductVersion() : v.toString();
}

void ServerCatalog::setProductVersion(const QString& version)
{
    // Upsert on the NOCASE name column: the single productversion row is inserted, or its value
    // replaced.
    master_.execute(Sql("INSERT INTO main.server_properties (name, value) VALUES ('productversion', ?)"
                        " ON CONFLICT (name) DO UPDATE SET value = excluded.value",
                        {version}));
}

namespace server_admin {

ServerFolder createServer(const QString& programFolder, const QString& name, const QString& saPassword,
                          HashCost cost)
{
    const QString trimmed = name.trimmed();
    // A name must be non-empty, hold no slash or backslash and not start with a dot, so it stays
    // one folder below servers/; " Main " becomes "Main", while "../x" and ".hidden" are refused.
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char('\\'))
        || trimmed.startsWith(QLatin1Char('.')))
        throw Error(QStringLiteral("\"%1\" is not a server name.").arg(name));
    // The tool trims the sa password it is given, so the login takes it
    // trimmed too: blanks around it would make a server nobody can use.
    const QString password = saPassword.trimmed();
    if (password.isEmpty())
        throw Error(QStringLiteral("The sa password must not be empty."));
    // find ignores case, so "MAIN" counts as taken when servers/main exists; the new folder itself
    // is named in lower case.
    if (ServerFolder::find(programFolder, trimmed))
        throw Error(QStringLiteral("Server %1 exists already.").arg(trimmed));
    const QString path = QDir(ServerFolder::serversRoot(programFolder)).filePath(trimmed.toLower());
    // Also makes servers/ when it is missing, with each new folder open to owner and group only.
    makeOwnerAndGroupFolder(path);
    ServerFolder server(path);
    // Any failure once the folder exists removes the whole folder, so a half-made server never
    // stays behind to block the name.
    try {
        auto master = SqlConnection::openAsAdministrator(server, true);
        ServerCatalog catalog(*master);
        catalog.createTables();
        catalog.setProductVersion(ServerCatalog::defaultProductVersion());
        catalog.createLogin(QStringLiteral("sa"), password, cost);
    } catch (...) {
        QDir(path).removeRecursively();
        throw;
    }
    return server;
}

void addDatabase(const ServerFolder& server, const QString& database)
{
    if (!isValidDatabaseName(database.trimmed()))
        throw Error(QStringLiteral("\"%1\" is not a database name.").arg(database));
    if (server.hasDatabase(database))
        throw Error(QStringLiteral("Database %1 exists already on server %2.").arg(database, server.name()));
    // The file is made empty first with the owner-and-group mode, and NewOnly makes this throw if
    // the file has appeared since hasDatabase looked.
    createOwnerAndGroupFile(server.databaseFile(database));
    // A UUID connection name cannot clash with another connection in this process; the inner block
    // destroys db before removeDatabase, which Qt expects once no QSqlDatabase of that name is
    // alive.
    const QString connectionName = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(server.databaseFile(database));
        if (!db.open())
            throw Error(QStringLiteral("Cannot create database %1: %2").arg(database, db.lastError().text()));
        // An empty SQLite file is only written once it holds something.
        db.exec(QStringLiteral("PRAGMA user_version = 1"));
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

void restoreDatabase(const ServerFolder& server, const QString& database, const QString& sourceFile)
{
    if (!isValidDatabaseName(database.trimmed()))
        throw Error(QStringLiteral("\"%1\" is not a database name.").arg(database));
    // There is no hasDatabase check here: an existing database of that name is replaced, and a new
    // name creates one.
    if (!QFileInfo(sourceFile).isFile())
        throw Error(QStringLiteral("The backup file %1 does not exist.").arg(sourceFile));
    const QString target = server.databaseFile(database);
    QFile source(sourceFile);
    if (!source.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read the backup file %1: %2").arg(sourceFile, source.errorString()));
    // The copy is written beside the database and synced whole before it
    // takes the database's name in one step: until then the earlier
    // database stays, and a power cut never leaves a name over data that
    // had not reached the disk.
    FileWriter copy(target);
    // Payments and accounts: for the owner and the clerks' group only.
    copy.setPermissions(ownerAndGroupOnly);
    // 1 << 20 = 1,048,576 bytes per read, so a large backup is never held in memory whole.
    constexpr qint64 chunkBytes = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(chunkBytes);
        // An empty read without an error only means no more data; with an error, the loop throws
        // before a short copy can be committed.
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            throw Error(QStringLiteral("Cannot read the backup file %1: %2").arg(sourceFile, source.errorString()));
        copy.write(chunk);
    }
    copy.commit();
}

} // namespace server_admin

} // namespace corvalis
