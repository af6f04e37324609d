/*
 * Opens, creates and reads the program folder's SQLite store through the one connection a
 * LocalStore owns. open refuses a missing file, and a file lacking any of the four tables listed
 * in storeTables. create runs each table's DDL on the file. The accessors then read and write the
 * serinfo and settings tables over that connection.
 */
#include "platform/local_store.h"

#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>

namespace corvalis {

QString LocalStore::pathIn(const QString& programFolder) { return QDir(programFolder).filePath(fileName()); }

namespace {

// Pairs a table's name, which open checks for, with the statement create runs to make it.
struct StoreTable {
    const char* name;
    const char* ddl;
};

// Both open and create walk this one list, so a table added here is made by create and then
// required by open.
const StoreTable storeTables[] = {
    {"serinfo", "CREATE TABLE IF NOT EXISTS serinfo (servername TEXT COLLATE NOCASE, loginname TEXT, password TEXT)"},
    {"pos", "CREATE TABLE IF NOT EXISTS pos (pocode TEXT COLLATE NOCASE, poname TEXT COLLATE NOCASE,"
            " dbname TEXT COLLATE NOCASE, ob INTEGER)"},
    {"Users", "CREATE TABLE IF NOT EXISTS Users (username TEXT COLLATE NOCASE, password TEXT)"},
    {"settings", "CREATE TABLE IF NOT EXISTS settings (name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, value TEXT)"},
};

} // namespace

std::unique_ptr<LocalStore> LocalStore::open(const QString& programFolder)
{
    const QString path = pathIn(programFolder);
    // The path is checked before opening, so a missing file is reported with its full native path.
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(path)));
    auto connection = SqlConnection::openFile(path);
    // An empty file is a database without tables to SQLite: it is named
    // with what it lacks, not met later as a failing statement.
    for (const StoreTable& table : storeTables)
        if (!connection->tableExists(QStringLiteral("main"), QString::fromLatin1(table.name)))
            throw Error(QStringLiteral("The local store %1 has no table %2: the file is empty or is not the tool's"
                                       " local store.")
                            .arg(QDir::toNativeSeparators(path), QString::fromLatin1(table.name)));
    return std::unique_ptr<LocalStore>(new LocalStore(std::move(connection)));
}

void LocalStore::create(const QString& programFolder)
{
    // IF NOT EXISTS in each DDL means create can be repeated on a file that already holds the
    // tables.
    auto connection = SqlConnection::openFile(pathIn(programFolder), true);
    for (const StoreTable& table : storeTables)
        connection->execute(Sql(table.ddl));
}

std::optional<SerinfoRow> LocalStore::serinfo()
{
    // Only the row with the lowest rowid is read, and later rows are ignored. saveSerinfo edits
    // this same row.
    const auto row = connection_->firstRow(Sql("SELECT servername, loginname, password FROM main.serinfo ORDER BY rowid LIMIT 1"));
    if (!row)
        return std::nullopt;
    return SerinfoRow{row->value(0).toString(), row->value(1).toString(), row->value(2).toString()};
}

void LocalStore::saveSerinfo(const SerinfoRow& row)
{
    // A null rowid means the table is empty, so the row is inserted. Otherwise the first row is
    // updated by its rowid and any later rows stay as they are.
    const QVariant first = connection_->scalar(Sql("SELECT rowid FROM main.serinfo ORDER BY rowid LIMIT 1"));
    if (first.isNull())
        connection_->execute(Sql("INSERT INTO main.serinfo (servername, loginname, password) VALUES (?, ?, ?)",
                                 {row.serverName, row.login, row.password}));
    else
        connection_->execute(Sql("UPDATE main.serinfo SET servername = ?, loginname = ?, password = ? WHERE rowid = ?",
                                 {row.serverName, row.login, row.password, first}));
}

QString LocalStore::setting(const QString& name, const QString& fallback)
{
    const QVariant v = connection_->scalar(Sql("SELECT value FROM main.settings WHERE name = ?", {name}));
    // A null result, as when no row has the name, gives the fallback.
    return v.isNull() ? fallback : v.toString();
}

void LocalStore::setSetting(const QString& name, const QString& value)
{
    // The upsert relies on name being the NOCASE primary key: "Theme" and "theme" are one setting,
    // and a second save replaces the value.
    connection_->execute(Sql("INSERT INTO main.settings (name, value) VALUES (?, ?)"
                             " ON CONFLICT (name) DO UPDATE SET value = excluded.value",
                             {name, value}));
}

} // namespace corvalis
