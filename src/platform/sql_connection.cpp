#include "platform/sql_connection.h"

#include "platform/checksum.h"
#include "platform/errors.h"
#include "platform/private_files.h"
#include "platform/server_catalog.h"
#include "platform/sql_values.h"
#include "platform/windows1252.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUrl>
#include <QUuid>
#include <QScopeGuard>
#include <QHash>
#include <deque>
#include <exception>
#include <list>
#include <utility>
#include <sqlite3.h>

namespace corvalis {

namespace {

QString attachUri(const QString& file, Access access)
{
    const QString mode = access == Access::ReadOnly ? QStringLiteral("ro") : QStringLiteral("rw");
    return QString::fromUtf8(QUrl::fromLocalFile(file).toEncoded()) + QStringLiteral("?mode=") + mode;
}

// Another program holding a database makes SQLite wait this long, then give
// up: a window is never frozen for longer without a word, and the clerk is
// told the database is in use rather than left waiting.
constexpr int busyTimeoutMs = 5000;

bool isLockCode(int code) { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }

// The error's own description: what SQLite said, without the words Qt's
// driver adds after it ("Unable to fetch row").
QString ownDescription(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
}

// The width of a result, read once: asking the query for its record on
// every row builds the record and reads every value a second time.
int columnCount(const QSqlQuery& query) { return query.record().count(); }

Row rowOf(const QSqlQuery& query, int columns)
{
    Row row;
    row.reserve(columns);
    for (int i = 0; i < columns; ++i)
        row.append(query.value(i));
    return row;
}

// The day's steps run the same few hundred texts many thousand times, and
// preparing a statement costs more than running most of them: each
// connection keeps this many prepared, the least recently used going first.
constexpr qsizetype keptStatements = 128;

// A text is kept apart for each number of values handed to it. Every run
// then binds every placeholder afresh, so no value of an earlier run can be
// left in place, and a wrong count still fails as on a new statement.
struct StatementKey {
    QString text;
    qsizetype binds = 0;
    bool operator==(const StatementKey&) const = default;
};

size_t qHash(const StatementKey& key, size_t seed = 0) { return qHashMulti(seed, key.text, key.binds); }

// After a change of the schema or of the databases attached, SQLite would
// prepare a kept statement again as it starts, and a text that no longer
// prepares would then fail with another message than a new statement's.
bool changesSchema(const QString& text)
{
    QStringView head(text);
    while (!head.isEmpty() && head.front().isSpace())
        head = head.sliced(1);
    for (const QStringView word : {u"CREATE", u"DROP", u"ALTER", u"ATTACH", u"DETACH"})
        if (head.startsWith(word, Qt::CaseInsensitive))
            return true;
    return false;
}

sqlite3_stmt* statementOf(const QSqlQuery& query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    return handle.isValid() ? *static_cast<sqlite3_stmt* const*>(handle.constData()) : nullptr;
}

} // namespace

class SqlConnection::StatementCache {
public:
    // The statement kept for that text, taken out for as long as it runs: a
    // text run again meanwhile (from a callback reading its rows) is
    // prepared anew rather than given the one still stepping.
    std::optional<QSqlQuery> take(const StatementKey& key)
    {
        const auto found = index_.constFind(key);
        if (found == index_.cend())
            return std::nullopt;
        const auto entry = found.value();
        index_.erase(found);
        std::optional<QSqlQuery> query(std::move(entry->query));
        kept_.erase(entry);
        return query;
    }

    void giveBack(const StatementKey& key, QSqlQuery query, quint64 generation)
    {
        // SQLite hands the error of a failed step on to the next reset, which
        // Qt reports as a failure of its own: a statement that failed goes.
        if (query.lastError().isValid() || generation != generation_ || index_.contains(key))
            return;
        // A statement part way through its rows holds a read lock on what it
        // reads, which would keep other programs from committing.
        query.finish();
        // Qt binds texts without copying them; a long bound list is let go
        // now rather than when the text next runs.
        if (sqlite3_stmt* statement = statementOf(query))
            sqlite3_clear_bindings(statement);
        for (qsizetype i = 0; i < key.binds; ++i)
            query.bindValue(int(i), QVariant());
        kept_.push_front(Entry{key, std::move(query)});
        index_.insert(key, kept_.begin());
        if (kept_.size() > std::size_t(keptStatements)) {
            index_.remove(kept_.back().key);
            kept_.pop_back();
        }
    }

    // Forgets every statement kept, and those running now once they end.
    void clear()
    {
        index_.clear();
        kept_.clear();
        ++generation_;
    }

    quint64 generation() const { return generation_; }

private:
    struct Entry {
        StatementKey key;
        QSqlQuery query;
    };
    std::list<Entry> kept_; // the most recently used first
    QHash<StatementKey, std::list<Entry>::iterator> index_;
    quint64 generation_ = 0;
};

// A statement lent to one run; it goes back to the cache when the run ends.
class SqlConnection::Prepared {
public:
    Prepared(StatementCache& cache, StatementKey key, QSqlQuery statement)
        : query(std::move(statement)), cache_(&cache), key_(std::move(key)), generation_(cache.generation())
    {
    }
    Prepared(Prepared&& other) noexcept
        : query(std::move(other.query)), cache_(std::exchange(other.cache_, nullptr)), key_(std::move(other.key_)),
          generation_(other.generation_)
    {
    }
    Prepared& operator=(Prepared&&) = delete;
    ~Prepared()
    {
        if (cache_)
            cache_->giveBack(key_, std::move(query), generation_);
    }

    QSqlQuery query;

private:
    StatementCache* cache_;
    StatementKey key_;
    quint64 generation_;
};

QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString boundList(const QStringList& values)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
}

QString boundList(const QVariantList& values)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(values)).toJson(QJsonDocument::Compact));
}

QString boundRows(const std::vector<Row>& rows)
{
    QJsonArray array;
    for (const Row& row : rows)
        array.append(QJsonArray::fromVariantList(row));
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QStringList trimmedFirstColumn(SqlConnection& connection, const Sql& query)
{
    QStringList values;
    connection.forEachRow(query, [&](const Row& row) { values.append(row.value(0).toString().trimmed()); });
    return values;
}

SqlConnection::SqlConnection(ServerFolder server, QString login)
    : server_(std::move(server)), login_(std::move(login)),
      connectionName_(QStringLiteral("corvalis-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      statements_(std::make_unique<StatementCache>())
{
}

SqlConnection::~SqlConnection()
{
    // Qt warns of queries that outlive their database.
    statements_.reset();
    if (db_.isValid())
        db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

void SqlConnection::openMaster(bool create)
{
    if (!create && !QFileInfo(server_.masterFile()).isFile())
        throw Error(QStringLiteral("The folder %1 is not a server: it has no master database.").arg(server_.path()));
    openMainFile(server_.masterFile(), create);
}

namespace {

// SQLite counts every allocation under one process-wide lock unless told
// not to before its first connection: reads on several threads at once
// would then take turns at that lock. Nothing here asks for the counts.
void configureSqliteOnce()
{
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

} // namespace

void SqlConnection::openMainFile(const QString& file, bool create, Access access)
{
    configureSqliteOnce();
    if (create && !QFileInfo::exists(file))
        createOwnerAndGroupFile(file);
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db_.setDatabaseName(create ? file : attachUri(file, access));
    if (access == Access::ReadWrite)
        writableAliases_.append(QStringLiteral("main"));
    db_.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!db_.open())
        throw Error(QStringLiteral("Cannot open the database file %1: %2").arg(file, ownDescription(db_.lastError())));
    registerChecksumFunction(handle());
    sqlvalue::registerExactSum(handle());
    sqlvalue::registerGuid(handle());
    cp1252::registerFileTextFault(handle());
    // A file that is there but not a database must fail now, not at the first query.
    try {
        scalar(Sql("SELECT count(*) FROM main.sqlite_schema"));
    } catch (const DatabaseInUse&) {
        throw;
    } catch (const Error& e) {
        throw Error(QStringLiteral("The database file %1 is damaged or is not a database: %2").arg(file, e.description()));
    }
}

std::unique_ptr<SqlConnection> SqlConnection::openFile(const QString& file, bool create)
{
    if (!create && !QFileInfo(file).isFile())
        throw Error(QStringLiteral("The file %1 does not exist.").arg(file));
    std::unique_ptr<SqlConnection> connection(new SqlConnection(ServerFolder(QFileInfo(file).absolutePath()), QString()));
    connection->openMainFile(file, create);
    return connection;
}

std::unique_ptr<SqlConnection> SqlConnection::open(const QString& programFolder, const QString& serverName,
                                                   const Options& options)
{
    const auto server = ServerFolder::find(programFolder, serverName);
    if (!server)
        throw Error(QStringLiteral("SQL Server \"%1\" does not exist or access denied: there is no server of that name.")
                        .arg(serverName.trimmed()));
    std::unique_ptr<SqlConnection> connection(new SqlConnection(*server, options.login));
    connection->openMaster();
    if (!ServerCatalog(*connection).verifyLogin(options.login, options.password))
        throw Error(QStringLiteral("Login failed for user '%1'.").arg(options.login));
    for (const QString& name : options.readWrite)
        connection->attachPermanently(name, Access::ReadWrite);
    for (const QString& name : options.readOnly)
        connection->attachPermanently(name, Access::ReadOnly);
    return connection;
}

SqlConnection::ReaderOrigin SqlConnection::readerOrigin()
{
    ReaderOrigin origin{server_, login_, {}};
    for (const Row& row : rows(Sql("SELECT name FROM pragma_database_list WHERE name NOT IN ('main', 'temp')"))) {
        const QString alias = row.value(0).toString();
        if (server_.hasDatabase(alias))
            origin.databases.append(alias);
    }
    return origin;
}

std::unique_ptr<SqlConnection> SqlConnection::openReader(const ReaderOrigin& origin)
{
    std::unique_ptr<SqlConnection> connection(new SqlConnection(origin.server, origin.login));
    connection->openMainFile(origin.server.masterFile(), false, Access::ReadOnly);
    for (const QString& database : origin.databases)
        connection->attachDatabase(database, Access::ReadOnly, origin.cacheKib);
    return connection;
}

std::unique_ptr<SqlConnection> SqlConnection::openAsAdministrator(const ServerFolder& server, bool createMaster)
{
    std::unique_ptr<SqlConnection> connection(new SqlConnection(server, QStringLiteral("sa")));
    connection->openMaster(createMaster);
    return connection;
}

sqlite3* SqlConnection::handle()
{
    return *static_cast<sqlite3* const*>(db_.driver()->handle().data());
}

void SqlConnection::fail(const QSqlError& error, const QString& statement)
{
    const QString driverText = ownDescription(error);
    bool numeric = false;
    const int native = error.nativeErrorCode().toInt(&numeric);
    const int code = numeric ? native : sqlite3_extended_errcode(handle());
    if (isLockCode(code))
        throw DatabaseInUse(statement);
    if ((code & 0xff) == SQLITE_FULL)
        throw DiskFull(driverText, statement);
    if ((code & 0xff) == SQLITE_READONLY)
        throwIfUnwritable(statement);
    static const QRegularExpression noTable(QStringLiteral("no such table: (\\w+)\\."));
    const auto m = noTable.match(driverText);
    if (m.hasMatch() && missingDatabases_.contains(m.captured(1), Qt::CaseInsensitive))
        throw SqlError(QStringLiteral("Database '%1' does not exist on server %2.").arg(m.captured(1), server_.name()),
                       statement);
    if (driverText.contains(QStringLiteral("readonly database")))
        throw SqlError(QStringLiteral("The statement tried to change a read-only database: %1").arg(driverText),
                       statement);
    throw SqlError(driverText, statement);
}

void SqlConnection::throwIfUnwritable(const QString& statement)
{
    sqlite3* db = handle();
    if (sqlite3_extended_errcode(db) == SQLITE_READONLY_DIRECTORY)
        throw UnwritableDatabase(
            QStringLiteral("The databases in the folder %1 cannot be written: this user may not create files there,"
                           " where each database keeps its journal.")
                .arg(QDir::toNativeSeparators(server_.path())),
            statement);
    // A file the system lets this user only read is opened for reading,
    // without a word, until a statement would change it.
    for (const QString& alias : std::as_const(writableAliases_)) {
        const QByteArray name = alias.toUtf8();
        if (sqlite3_db_readonly(db, name.constData()) == 1)
            throw UnwritableDatabase(QStringLiteral("The database file %1 cannot be written: this user may only read it.")
                                         .arg(QDir::toNativeSeparators(
                                             QString::fromUtf8(sqlite3_db_filename(db, name.constData())))),
                                     statement);
    }
}

SqlConnection::Prepared SqlConnection::run(const Sql& statement)
{
    lastStatement_ = statement.text;
    StatementKey key{statement.text, statement.binds.size()};
    std::optional<QSqlQuery> kept = statements_->take(key);
    Prepared prepared(*statements_, std::move(key), kept ? std::move(*kept) : QSqlQuery(db_));
    QSqlQuery& query = prepared.query;
    if (!kept) {
        query.setForwardOnly(true);
        if (!query.prepare(statement.text))
            fail(query.lastError(), statement.text);
    }
    const auto forgetKept = qScopeGuard([&] {
        if (changesSchema(statement.text))
            statements_->clear();
    });
    for (qsizetype i = 0; i < statement.binds.size(); ++i)
        query.bindValue(int(i), statement.binds.at(i));
    if (!query.exec())
        fail(query.lastError(), statement.text);
    return prepared;
}

bool SqlConnection::next(QSqlQuery& query, const Sql& statement)
{
    if (query.next())
        return true;
    if (query.lastError().isValid())
        fail(query.lastError(), statement.text);
    return false;
}

int SqlConnection::execute(const Sql& statement) { return run(statement).query.numRowsAffected(); }

struct SqlConnection::OpenResult {
    QSqlQuery& query;
    const Sql& statement;
    int columns;
    std::deque<Row> rest; // filled when the result had to be closed early
    bool closed = false;
};

void SqlConnection::forEachRow(const Sql& statement, const std::function<void(const Row&)>& visit)
{
    Prepared prepared = run(statement);
    QSqlQuery& query = prepared.query;
    OpenResult result{query, statement, columnCount(query)};
    openResults_.push_back(&result);
    const auto forget = qScopeGuard([&] { std::erase(openResults_, &result); });
    for (;;) {
        Row row;
        if (!result.closed) {
            if (!next(query, statement))
                break;
            row = rowOf(query, result.columns);
        } else {
            if (result.rest.empty())
                break;
            row = std::move(result.rest.front());
            result.rest.pop_front();
        }
        visit(row);
    }
}

void SqlConnection::finishOpenResults()
{
    for (OpenResult* result : openResults_) {
        if (result->closed)
            continue;
        while (next(result->query, result->statement))
            result->rest.push_back(rowOf(result->query, result->columns));
        result->query.finish();
        result->closed = true;
    }
}

std::vector<Row> SqlConnection::rows(const Sql& statement)
{
    std::vector<Row> result;
    forEachRow(statement, [&](const Row& row) { result.push_back(row); });
    return result;
}

std::optional<Row> SqlConnection::firstRow(const Sql& statement)
{
    Prepared prepared = run(statement);
    if (!next(prepared.query, statement))
        return std::nullopt;
    return rowOf(prepared.query, columnCount(prepared.query));
}

QVariant SqlConnection::scalar(const Sql& statement)
{
    const auto row = firstRow(statement);
    return row && !row->isEmpty() ? row->first() : QVariant();
}

bool SqlConnection::hasRow(const Sql& statement) { return firstRow(statement).has_value(); }

// ---- catalog ----

bool SqlConnection::isAttached(const QString& database)
{
    for (const Row& row : rows(Sql("SELECT name FROM pragma_database_list")))
        if (row.value(0).toString().compare(database, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString SqlConnection::tableName(const QString& database, const QString& table)
{
    if (!isAttached(database))
        return {};
    return scalar(Sql(QStringLiteral("SELECT name FROM %1.sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE")
                          .arg(quoteIdentifier(database.toLower())),
                      {table}))
        .toString();
}

QStringList SqlConnection::tableNames(const QString& database)
{
    QStringList names;
    if (!isAttached(database))
        return names;
    forEachRow(Sql(QStringLiteral("SELECT name FROM %1.sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"
                                  " ORDER BY name COLLATE NOCASE")
                       .arg(quoteIdentifier(database.toLower()))),
               [&](const Row& row) { names << row.value(0).toString(); });
    return names;
}

bool SqlConnection::tableExists(const QString& database, const QString& table)
{
    return !tableName(database, table).isEmpty();
}

std::vector<ColumnInfo> SqlConnection::columns(const QString& database, const QString& table)
{
    std::vector<ColumnInfo> result;
    const QString actual = tableName(database, table);
    if (actual.isEmpty())
        return result;
    forEachRow(Sql("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?, ?) ORDER BY cid",
                   {actual, database.toLower()}),
               [&](const Row& row) {
                   result.push_back({row.value(0).toString(), row.value(1).toString(), row.value(2).toInt() != 0,
                                     row.value(3).toInt()});
               });
    return result;
}

std::optional<ColumnInfo> SqlConnection::column(const QString& database, const QString& table, const QString& name)
{
    for (const ColumnInfo& info : columns(database, table))
        if (info.name.compare(name, Qt::CaseInsensitive) == 0)
            return info;
    return std::nullopt;
}

std::optional<int> SqlConnection::columnWidth(const QString& database, const QString& table, const QString& name)
{
    static const QRegularExpression width(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    const auto info = column(database, table, name);
    if (!info)
        return std::nullopt;
    const auto m = width.match(info->declaredType);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

QStringList SqlConnection::primaryKeyColumns(const QString& database, const QString& table)
{
    std::vector<ColumnInfo> key;
    for (const ColumnInfo& info : columns(database, table))
        if (info.primaryKeyPosition > 0)
            key.push_back(info);
    std::sort(key.begin(), key.end(),
              [](const ColumnInfo& a, const ColumnInfo& b) { return a.primaryKeyPosition < b.primaryKeyPosition; });
    QStringList names;
    for (const ColumnInfo& info : key)
        names.append(info.name);
    return names;
}

// ---- attachments ----

namespace {
constexpr int attachedCacheKib = 64 * 1024;
}

void SqlConnection::attachDatabase(const QString& database, Access access, std::optional<int> cacheKib)
{
    const QString alias = database.trimmed().toLower();
    if (!server_.hasDatabase(alias))
        throw Error(QStringLiteral("Cannot open database \"%1\": it does not exist on server %2.")
                        .arg(database.trimmed(), server_.name()));
    const QString file = server_.databaseFile(alias);
    writableAliases_.removeAll(alias);
    if (access == Access::ReadWrite)
        writableAliases_.append(alias);
    try {
        execute(Sql(QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdentifier(alias)), {attachUri(file, access)}));
    } catch (const DatabaseInUse&) {
        throw;
    } catch (const Error& e) {
        throw Error(QStringLiteral("Database \"%1\" of server %2 is damaged or cannot be opened (file %3): %4")
                        .arg(alias, server_.name(), file, e.description()));
    }
    // A file that is there but not a database must fail now, not at the first query.
    try {
        scalar(Sql(QStringLiteral("SELECT count(*) FROM %1.sqlite_schema").arg(quoteIdentifier(alias))));
    } catch (const Error& e) {
        try {
            execute(Sql(QStringLiteral("DETACH DATABASE %1").arg(quoteIdentifier(alias))));
        } catch (const Error&) {
        }
        if (const auto* busy = dynamic_cast<const DatabaseInUse*>(&e))
            throw *busy;
        throw Error(QStringLiteral("Database \"%1\" of server %2 is damaged or is not a database (file %3): %4")
                        .arg(alias, server_.name(), file, e.description()));
    }
    // A day's posting changes a hundred thousand rows of million-row tables
    // and their indexes: with the default few megabytes of cache their pages
    // are read and dropped over and over. The cache grows only as it is used.
    execute(Sql(QStringLiteral("PRAGMA %1.cache_size = -%2")
                    .arg(quoteIdentifier(alias))
                    .arg(cacheKib.value_or(attachedCacheKib))));
    // Some builds of SQLite zero every page a delete frees, which doubles
    // what emptying the day's staging table writes. FAST still zeroes what
    // is deleted from the pages a change writes anyway.
    execute(Sql(QStringLiteral("PRAGMA %1.secure_delete = FAST").arg(quoteIdentifier(alias))));
    missingDatabases_.removeAll(alias);
}

void SqlConnection::attachPermanently(const QString& database, Access access)
{
    const QString alias = database.trimmed().toLower();
    if (!server_.hasDatabase(alias)) {
        if (!missingDatabases_.contains(alias))
            missingDatabases_.append(alias);
        return;
    }
    if (!isAttached(alias))
        attachDatabase(alias, access);
}

SqlConnection::AttachGuard SqlConnection::attach(const QString& database, Access access)
{
    const QString alias = database.trimmed().toLower();
    if (isAttached(alias))
        return AttachGuard(this, alias, false);
    attachDatabase(alias, access);
    return AttachGuard(this, alias, true);
}

void SqlConnection::detach(const QString& alias)
{
    // A database read inside a transaction is held by it until it ends.
    if (depth_ > 0 || writeLocked_) {
        if (!detachAfterTransaction_.contains(alias))
            detachAfterTransaction_.append(alias);
        return;
    }
    finishOpenResults();
    try {
        execute(Sql(QStringLiteral("DETACH DATABASE %1").arg(quoteIdentifier(alias))));
    } catch (const Error& e) {
        throw SqlError(QStringLiteral("Database '%1' could not be detached: %2").arg(alias, e.description()),
                       lastStatement_);
    }
}

void SqlConnection::detachAfterTransaction()
{
    const QStringList aliases = std::exchange(detachAfterTransaction_, {});
    for (const QString& alias : aliases)
        detach(alias);
}

SqlConnection::AttachGuard::AttachGuard(SqlConnection* connection, QString alias, bool owned)
    : connection_(connection), alias_(std::move(alias)), owned_(owned), uncaught_(std::uncaught_exceptions())
{
}

SqlConnection::AttachGuard::AttachGuard(AttachGuard&& other) noexcept
    : connection_(other.connection_), alias_(std::move(other.alias_)), owned_(other.owned_), uncaught_(other.uncaught_)
{
    other.owned_ = false;
}

void SqlConnection::AttachGuard::close()
{
    if (!owned_)
        return;
    owned_ = false;
    connection_->detach(alias_);
}

SqlConnection::AttachGuard::~AttachGuard() noexcept(false)
{
    if (std::uncaught_exceptions() > uncaught_) {
        // The error on its way is the one to report; the database stays
        // attached until the connection closes.
        try {
            close();
        } catch (const Error&) {
        }
        return;
    }
    close();
}

void SqlConnection::skippingChecks(const std::function<void()>& work)
{
    // The setting is the connection's and is read as a statement is
    // prepared: setting it expires every prepared statement, so the cached
    // ones are prepared again, with their checks, once it is restored.
    // Error messages show the work's statement, not the setting.
    const auto checks = [this](bool on) {
        const QString last = lastStatement_;
        execute(Sql(on ? "PRAGMA ignore_check_constraints = OFF" : "PRAGMA ignore_check_constraints = ON"));
        lastStatement_ = last;
    };
    if (checksSkipped_ == 0)
        checks(false);
    ++checksSkipped_;
    try {
        work();
    } catch (...) {
        if (--checksSkipped_ == 0) {
            try {
                checks(true);
            } catch (const Error&) {
                // The work's own error is the one to report.
            }
        }
        throw;
    }
    if (--checksSkipped_ == 0)
        checks(true);
}

int SqlConnection::executeSkippingChecks(const Sql& statement)
{
    int changed = 0;
    skippingChecks([&] { changed = execute(statement); });
    return changed;
}

// ---- transactions ----

void SqlConnection::begin()
{
    if (writeLocked_)
        throw Error(QStringLiteral("No change can be made under a write lock that only reads."));
    if (depth_ == 0)
        execute(Sql("BEGIN IMMEDIATE"));
    else
        execute(Sql(QStringLiteral("SAVEPOINT level%1").arg(depth_)));
    ++depth_;
}

void SqlConnection::commit()
{
    --depth_;
    try {
        if (depth_ == 0)
            execute(Sql("COMMIT"));
        else
            execute(Sql(QStringLiteral("RELEASE SAVEPOINT level%1").arg(depth_)));
    } catch (const Error&) {
        abandonFailedCommit();
        throw;
    }
    if (depth_ == 0)
        detachAfterTransaction();
}

// A COMMIT the database refused (a deferred constraint, a busy file) can
// leave the transaction open: it is rolled back here, so that nothing of it
// stays half done and the next BEGIN works. The refusal itself is what the
// caller is told.
void SqlConnection::abandonFailedCommit()
{
    const QString failed = lastStatement_;
    try {
        if (depth_ > 0) {
            execute(Sql(QStringLiteral("ROLLBACK TO SAVEPOINT level%1").arg(depth_)));
            execute(Sql(QStringLiteral("RELEASE SAVEPOINT level%1").arg(depth_)));
        } else if (sqlite3_get_autocommit(handle()) == 0) {
            execute(Sql("ROLLBACK"));
        }
    } catch (const Error&) {
        // The refusal is the error to report.
    }
    lastStatement_ = failed;
    if (depth_ == 0) {
        try {
            detachAfterTransaction();
        } catch (const Error&) {
        }
    }
}

void SqlConnection::rollback()
{
    // The statement that failed stays the last one: the messages show it.
    const QString failed = lastStatement_;
    --depth_;
    try {
        if (depth_ == 0) {
            // SQLite may have ended the transaction already with the error
            // that brought us here.
            if (sqlite3_get_autocommit(handle()) == 0)
                execute(Sql("ROLLBACK"));
            detachAfterTransaction();
        } else {
            execute(Sql(QStringLiteral("ROLLBACK TO SAVEPOINT level%1").arg(depth_)));
            execute(Sql(QStringLiteral("RELEASE SAVEPOINT level%1").arg(depth_)));
        }
    } catch (...) {
        lastStatement_ = failed;
        throw;
    }
    lastStatement_ = failed;
}

void SqlConnection::beginWriteLock()
{
    if (depth_ > 0 || writeLocked_)
        throw Error(QStringLiteral("A write lock is taken outside any transaction or other write lock."));
    execute(Sql("BEGIN IMMEDIATE"));
    try {
        execute(Sql("PRAGMA query_only = ON"));
    } catch (const Error&) {
        execute(Sql("ROLLBACK"));
        throw;
    }
    writeLocked_ = true;
}

void SqlConnection::endWriteLock()
{
    if (!writeLocked_)
        return;
    writeLocked_ = false;
    // The statement built last in the step stays the last one: a failure
    // told after the lock is let go shows it.
    const QString last = lastStatement_;
    try {
        execute(Sql("PRAGMA query_only = OFF"));
        // Nothing was written, so nothing is lost: a rollback lets the lock
        // go without the journal a commit over several databases writes.
        if (sqlite3_get_autocommit(handle()) == 0)
            execute(Sql("ROLLBACK"));
    } catch (const Error&) {
        abandonFailedCommit();
        throw;
    }
    lastStatement_ = last;
    detachAfterTransaction();
}

WriteLock::WriteLock(SqlConnection& connection) : connection_(connection) { connection_.beginWriteLock(); }

WriteLock::~WriteLock()
{
    if (!held_)
        return;
    try {
        connection_.endWriteLock();
    } catch (const Error&) {
        // The error on its way out is the one to report.
    }
}

void WriteLock::release()
{
    held_ = false;
    connection_.endWriteLock();
}

Transaction::Transaction(SqlConnection& connection) : connection_(connection) { connection_.begin(); }

Transaction::~Transaction()
{
    if (done_)
        return;
    try {
        connection_.rollback();
    } catch (const Error&) {
        // SQLite has already rolled back a transaction its error ended.
    }
}

void Transaction::commit()
{
    done_ = true;
    connection_.commit();
}

bool RawRow::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

bool RawRow::isText(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_TEXT; }

qint64 RawRow::integer(int column) const { return sqlite3_column_int64(statement_, column); }

QString RawRow::text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement_, column)) : QString();
}

QByteArrayView RawRow::utf8(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(statement_, column)) : QByteArrayView();
}

std::optional<Money> RawRow::amount(int column) const
{
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
        return Money::fromPaise(sqlite3_column_int64(statement_, column));
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_FLOAT:
        return sqlvalue::money(sqlite3_column_double(statement_, column));
    default:
        return sqlvalue::money(text(column));
    }
}

void SqlConnection::forEachRawRow(const Sql& statement, const std::function<void(const RawRow&)>& visit)
{
    lastStatement_ = statement.text;
    sqlite3* db = handle();
    const auto failed = [&] {
        const int code = sqlite3_extended_errcode(db);
        fail(QSqlError(QStringLiteral("Unable to fetch row"), QString::fromUtf8(sqlite3_errmsg(db)),
                       QSqlError::StatementError, QString::number(code)),
             statement.text);
    };
    sqlite3_stmt* raw = nullptr;
    const QByteArray text = statement.text.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        failed();
    const auto finalize = qScopeGuard([&] { sqlite3_finalize(raw); });
    for (int i = 0; i < statement.binds.size(); ++i) {
        const QVariant& value = statement.binds.at(i);
        int bound = SQLITE_OK;
        if (value.isNull())
            bound = sqlite3_bind_null(raw, i + 1);
        else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
                 || value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::Bool)
            bound = sqlite3_bind_int64(raw, i + 1, value.toLongLong());
        else if (value.typeId() == QMetaType::Double)
            bound = sqlite3_bind_double(raw, i + 1, value.toDouble());
        else {
            const QByteArray utf8 = value.toString().toUtf8();
            bound = sqlite3_bind_text(raw, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        if (bound != SQLITE_OK)
            failed();
    }
    const RawRow row(raw);
    for (;;) {
        const int stepped = sqlite3_step(raw);
        if (stepped == SQLITE_DONE)
            break;
        if (stepped != SQLITE_ROW)
            failed();
        visit(row);
    }
}

} // namespace corvalis
