#pragma once

#include "platform/money.h"
#include "platform/server_folder.h"

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace corvalis {

// One statement: its text with '?' placeholders and the values bound to them.
// The text doubles as the display text of error messages.
struct Sql {
    Sql(QString statement, QVariantList values = {}) : text(std::move(statement)), binds(std::move(values)) {}
    Sql(const char* statement, QVariantList values = {}) : text(QString::fromUtf8(statement)), binds(std::move(values)) {}
    QString text;
    QVariantList binds;
};

using Row = QVariantList;

// A row of a result read straight from SQLite, without a QVariant per value:
// the long reads that build files read hundreds of thousands of rows. Valid
// only while the visit that was handed it runs.
class RawRow {
public:
    explicit RawRow(sqlite3_stmt* statement) : statement_(statement) {}
    bool isNull(int column) const;
    bool isText(int column) const;
    qint64 integer(int column) const;
    // A null reads as an empty text.
    QString text(int column) const;
    // The text's UTF-8 bytes as SQLite holds them; a null view for a null.
    QByteArrayView utf8(int column) const;
    // A stored amount, read as sqlvalue::money reads it: a value that is no
    // amount fails rather than being cut to whole paise.
    std::optional<Money> amount(int column) const;

private:
    sqlite3_stmt* statement_;
};

enum class Access { ReadWrite, ReadOnly };

struct ColumnInfo {
    QString name;
    QString declaredType; // as declared, width kept: "varchar(20)"
    bool notNull = false;
    int primaryKeyPosition = 0; // 1-based position in the key, 0 when not in it
};

// A connection to one server of the stand-in, as one login. The main database
// is master; other databases are attached under their own lower-case names, so
// statements name tables as dedaridiz.FilesReceived or post.poinfo.
class SqlConnection {
public:
    struct Options {
        QString login = QStringLiteral("sa");
        QString password;
        // Attached at open when their files exist; others on demand.
        QStringList readWrite = {QStringLiteral("dedaridiz")};
        QStringList readOnly = {QStringLiteral("post"), QStringLiteral("bpro")};
    };

    // Throws corvalis::Error with a description naming the cause: no such
    // server, a folder that is not a server, a refused login.
    static std::unique_ptr<SqlConnection> open(const QString& programFolder, const QString& serverName,
                                               const Options& options);
    // Opens master of a server folder without a login: the stand-in's own
    // administration and the test fixtures.
    static std::unique_ptr<SqlConnection> openAsAdministrator(const ServerFolder& server, bool createMaster = false);
    // Opens one database file as main, outside any server: the local store.
    static std::unique_ptr<SqlConnection> openFile(const QString& file, bool create = false);

    // What a second connection needs to read what this one reads: its
    // server, its login and the server's databases attached to it now.
    struct ReaderOrigin {
        ServerFolder server;
        QString login;
        QStringList databases;
        // The page cache the reader keeps of each database, when not the
        // usual: several readers at once each fill their own.
        std::optional<int> cacheKib;
    };
    ReaderOrigin readerOrigin();
    // Opens that second connection with every database read-only, on the
    // thread that is to use it. The login is not asked for again: the
    // connection it was taken from has proven it.
    static std::unique_ptr<SqlConnection> openReader(const ReaderOrigin& origin);

    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    const ServerFolder& server() const { return server_; }
    const QString& login() const { return login_; }

    // Runs a statement; returns the number of rows it changed.
    int execute(const Sql& statement);
    // Runs `work` with every table's CHECK constraints skipped. Only for
    // copies whose every value comes from a column declared no wider than
    // the one it fills, or is a literal that fits: each value met its width
    // when it was written, and checking it again costs a large copy about a
    // sixth of its time. Keys and NOT NULL are still enforced.
    void skippingChecks(const std::function<void()>& work);
    int executeSkippingChecks(const Sql& statement);
    std::vector<Row> rows(const Sql& statement);
    std::optional<Row> firstRow(const Sql& statement);
    // The first column of the first row; a null QVariant when there is no row.
    QVariant scalar(const Sql& statement);
    bool hasRow(const Sql& statement);
    // Reads a result forward only, row by row, without holding it in memory.
    // When `visit` ends an attachment, the rest of the result is read into
    // memory first: a database cannot be detached while a result is open.
    void forEachRow(const Sql& statement, const std::function<void(const Row&)>& visit);
    // The same read for results of many rows. `visit` runs no statement on
    // this connection: the result stays open until the last row.
    void forEachRawRow(const Sql& statement, const std::function<void(const RawRow&)>& visit);

    // The display text of the statement run last: error messages show it.
    const QString& lastStatement() const { return lastStatement_; }

    // ---- catalog ----
    bool databaseExists(const QString& database) const { return server_.hasDatabase(database); }
    bool isAttached(const QString& database);
    bool tableExists(const QString& database, const QString& table);
    std::vector<ColumnInfo> columns(const QString& database, const QString& table);
    std::optional<ColumnInfo> column(const QString& database, const QString& table, const QString& column);
    // The n of a declared varchar(n)/char(n); nothing for other types or no column.
    std::optional<int> columnWidth(const QString& database, const QString& table, const QString& column);
    QStringList primaryKeyColumns(const QString& database, const QString& table);
    // The actual spelling of a table's name, or empty when there is none.
    QString tableName(const QString& database, const QString& table);
    // The tables of an attached database by name, SQLite's own left out;
    // nothing when it is not attached.
    QStringList tableNames(const QString& database);

    // Attaches a database of the server for as long as the guard lives; a
    // database already attached is left as it is. Guards are made one at a
    // time, so a loop over any number of databases stays within SQLite's
    // limit of attachments; inside a transaction the database stays attached
    // until the transaction ends. A detach that fails throws from the
    // guard's end (or from close()), unless another error is already on its
    // way: keep guards as local variables.
    class AttachGuard {
    public:
        AttachGuard(AttachGuard&& other) noexcept;
        AttachGuard& operator=(AttachGuard&&) = delete;
        ~AttachGuard() noexcept(false);
        const QString& alias() const { return alias_; }
        // Detaches now; throws corvalis::Error when the detach fails.
        void close();

    private:
        friend class SqlConnection;
        AttachGuard(SqlConnection* connection, QString alias, bool owned);
        SqlConnection* connection_;
        QString alias_;
        bool owned_;
        int uncaught_;
    };
    // Throws corvalis::Error when the database does not exist on the server.
    AttachGuard attach(const QString& database, Access access);
    void attachPermanently(const QString& database, Access access);

    sqlite3* handle();
    QSqlDatabase& database() { return db_; }

    // Nesting: an inner transaction is a savepoint of the outer one.
    void begin();
    void commit();
    void rollback();
    // The transactions open. A write lock is none: nothing is written under
    // it, so another connection reads just what this one reads.
    int transactionDepth() const { return depth_; }

    // See WriteLock. Taken outside any transaction; none is begun under it.
    void beginWriteLock();
    void endWriteLock();

private:
    SqlConnection(ServerFolder server, QString login);
    void openMaster(bool create = false);
    void openMainFile(const QString& file, bool create, Access access = Access::ReadWrite);
    // `cacheKib`: the page cache kept of it, when not the usual.
    void attachDatabase(const QString& database, Access access, std::optional<int> cacheKib = std::nullopt);
    void detach(const QString& alias);
    void detachAfterTransaction();
    // Reads the rest of every open result into memory and closes it, so that
    // no statement holds a database any longer.
    void finishOpenResults();
    void abandonFailedCommit();
    struct OpenResult;
    class StatementCache;
    class Prepared;
    [[noreturn]] void fail(const QSqlError& error, const QString& statement);
    // Throws UnwritableDatabase when a read-only failure came from the
    // system's refusal to let this user write, not from a database opened
    // to be read.
    void throwIfUnwritable(const QString& statement);
    Prepared run(const Sql& statement);
    bool next(QSqlQuery& query, const Sql& statement);

    ServerFolder server_;
    QString login_;
    QString connectionName_;
    QSqlDatabase db_;
    QString lastStatement_;
    QStringList missingDatabases_;
    // The databases opened to be written, "main" among them when it is:
    // the system may have let the connection only read one of them.
    QStringList writableAliases_;
    QStringList detachAfterTransaction_;
    std::vector<OpenResult*> openResults_;
    std::unique_ptr<StatementCache> statements_;
    int depth_ = 0;
    bool writeLocked_ = false;
    int checksSkipped_ = 0;
};

// Commits on commit(), rolls back when it ends without one: the changes of
// one user action commit together or not at all.
class Transaction {
public:
    explicit Transaction(SqlConnection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    SqlConnection& connection_;
    bool done_ = false;
};

// Holds the server's write lock over a step that changes nothing in its
// databases but must not interleave with another copy's change: the TTUM
// files, read from the staging table and put in the program folder. It is
// a transaction's lock (BEGIN IMMEDIATE) with every change refused: another
// copy's change, or its own write lock, waits for it a few seconds, then
// fails with DatabaseInUse and changes nothing. Reads in parts still run
// side by side on other connections, which see what this one sees.
class WriteLock {
public:
    explicit WriteLock(SqlConnection& connection);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    // Lets it go before the end of the object.
    void release();

private:
    SqlConnection& connection_;
    bool held_ = true;
};

// A list of values handed to one statement as one bound JSON text, read
// there with json_each: `MsgSerial IN (SELECT value FROM json_each(?))`.
// The statement text stays the same whatever the list holds.
QString boundList(const QStringList& values);
QString boundList(const QVariantList& values);
// Rows handed to one statement the same way, each as a JSON array: column
// i of a row is json_extract(value, '$[i]').
QString boundRows(const std::vector<Row>& rows);
// "IN (SELECT value FROM json_each(?))": bind boundList(...) to its '?'.
inline const QString inBoundList = QStringLiteral("IN (SELECT value FROM json_each(?))");
// The first column of every row the query returns, as trimmed texts: the
// rows a task works on, chosen once and handed on as a bound list.
QStringList trimmedFirstColumn(SqlConnection& connection, const Sql& query);

// Quotes an identifier for SQL text. Only names checked against the catalog
// or fixed in the code are ever quoted into a statement.
QString quoteIdentifier(const QString& name);

} // namespace corvalis
