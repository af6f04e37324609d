/*
 * Checks that a SqlConnection compiles each SQL text once, keeps the compiled statement and gives
 * it back on the next run, and that a kept statement behaves like a freshly prepared one.
 * PrepareCounter counts compiles through SQLite's authorizer. statementsHeld walks the
 * connection's statement list to count what is still prepared or still stepping. failureOf turns a
 * thrown SqlError into one comparable string. Every test builds a Site: a temporary server folder
 * with a database named extra beside master, and an administrator connection whose table t holds
 * rows 1 'a', 2 'b' and 3 'c'.
 */
#include "platform/errors.h"
#include "platform/sql_connection.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace corvalis {
namespace {

// Counts the statements SQLite compiles on a connection, from its own
// authorizer: a simple SELECT, INSERT or DELETE asks for its action once per
// compile, whoever compiles it.
class PrepareCounter {
public:
    // Installs the authorizer with this object as its user data. SQLite keeps one authorizer per
    // connection, so this replaces any authorizer set before.
    explicit PrepareCounter(SqlConnection& connection) : handle_(connection.handle())
    {
        sqlite3_set_authorizer(handle_, &PrepareCounter::authorize, this);
    }
    // Unhooks the callback so the connection never calls into a destroyed counter. Copying is
    // deleted because a copy's destructor would unhook the original's callback as well.
    ~PrepareCounter() { sqlite3_set_authorizer(handle_, nullptr, nullptr); }
    PrepareCounter(const PrepareCounter&) = delete;
    PrepareCounter& operator=(const PrepareCounter&) = delete;
    int count() const { return count_; }
    void reset() { count_ = 0; }

private:
    // SQLite calls the authorizer while it compiles a statement, not while it steps through one,
    // so the count measures prepares and not runs. Only the three statement-level actions are
    // counted, so column reads and other actions leave the count alone. Returning SQLITE_OK
    // permits every action.
    static int authorize(void* self, int action, const char*, const char*, const char*, const char*)
    {
        if (action == SQLITE_SELECT || action == SQLITE_INSERT || action == SQLITE_DELETE)
            ++static_cast<PrepareCounter*>(self)->count_;
        return SQLITE_OK;
    }
    // The handle is kept so the destructor unhooks the same connection the constructor hooked.
    sqlite3* handle_;
    int count_ = 0;
};

// The statements the connection holds prepared; those part way through
// their rows each hold a read lock on what they read.
int statementsHeld(SqlConnection& connection, bool onlyStepping)
{
    sqlite3* db = connection.handle();
    int held = 0;
    // Passing nullptr starts the walk at the connection's first statement. The || binds tighter
    // than ?:, so every statement counts 1 when onlyStepping is false. When it is true, only
    // statements that sqlite3_stmt_busy reports as started and not yet reset count.
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        held += !onlyStepping || sqlite3_stmt_busy(s) ? 1 : 0;
    return held;
}
int statementsStepping(SqlConnection& connection) { return statementsHeld(connection, true); }

// The message and the statement it shows, as the clerk would read them.
std::string failureOf(const std::function<void()>& work)
{
    // Any exception other than SqlError passes through. A run that throws nothing returns "no
    // failure", so an expected error that never came shows up as a plain string mismatch.
    try {
        work();
    } catch (const SqlError& e) {
        return (e.description() + QStringLiteral(" | ") + e.statement()).toStdString();
    }
    return "no failure";
}

void makeDatabase(const QString& file, const QString& value)
{
    // The old file is removed first, so calling this again on the same path replaces the
    // database's contents rather than adding a second table.
    QFile::remove(file);
    auto db = SqlConnection::openFile(file, true);
    db->execute(Sql("CREATE TABLE e (v TEXT)"));
    db->execute(Sql("INSERT INTO e (v) VALUES (?)", {value}));
}

// A server with one extra database beside master, whose main file holds a
// small table t of three rows.
struct Site {
    // The extra database file must exist before the administrator connection opens. The members
    // are constructed in declaration order: dir creates the folder that server uses, and db is
    // destroyed first, before the folder goes.
    Site()
    {
        makeDatabase(server.databaseFile(QStringLiteral("extra")), QStringLiteral("first"));
        db = SqlConnection::openAsAdministrator(server, true);
        db->execute(Sql("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT)"));
        db->execute(Sql("INSERT INTO t (k, v) VALUES (1, 'a'), (2, 'b'), (3, 'c')"));
    }
    QTemporaryDir dir;
    ServerFolder server{dir.path()};
    std::unique_ptr<SqlConnection> db;
};

TEST(StatementCache, ATextIsPreparedOnceHoweverItIsRun)
{
    Site site;
    SqlConnection& db = *site.db;
    PrepareCounter prepares(db);
    // byKey supplies only its text. Each run below builds a new Sql from that text with a fresh
    // binding, so any reuse has to come from the cache, not from this object.
    const Sql byKey("SELECT v FROM t WHERE k = ?");
    QStringList seen;
    // Four rounds over three keys, each key read through scalar, rows, forEachRow and hasRow. With
    // the miss on key 9, that makes 52 runs of one text, and all of them should share a single
    // compile.
    for (int round = 0; round < 4; ++round) {
        for (int k = 1; k <= 3; ++k) {
            const Sql statement(byKey.text, {k});
            seen << db.scalar(statement).toString();
            seen << db.rows(statement).at(0).value(0).toString();
            db.forEachRow(statement, [&](const Row& row) { seen << row.value(0).toString(); });
            EXPECT_TRUE(db.hasRow(statement));
        }
        EXPECT_FALSE(db.hasRow(Sql(byKey.text, {9})));
    }
    EXPECT_EQ(prepares.count(), 1);
    // 4 rounds × 3 keys × 3 readers that add a value gives 36 entries; hasRow adds none.
    EXPECT_EQ(seen.size(), 4 * 3 * 3);
    // The first round reads key 1 three times, then key 2, then key 3, so its nine values join to
    // "aaabbbccc".
    EXPECT_EQ(seen.mid(0, 9).join(QString()), QStringLiteral("aaabbbccc"));

    // Twenty inserts and twenty deletes use two texts between them, so exactly two compiles are
    // expected. Each execute returns the number of rows it changed, which is 1 here.
    prepares.reset();
    for (int k = 10; k < 30; ++k)
        EXPECT_EQ(db.execute(Sql("INSERT INTO t (k, v) VALUES (?, ?)", {k, QStringLiteral("n")})), 1);
    for (int k = 10; k < 30; ++k)
        EXPECT_EQ(db.execute(Sql("DELETE FROM t WHERE k = ?", {k})), 1);
    EXPECT_EQ(prepares.count(), 2);
    EXPECT_EQ(db.lastStatement(), QStringLiteral("DELETE FROM t WHERE k = ?"));
}

TEST(StatementCache, TheCacheKeepsToItsBound)
{
    Site site;
    // There are 2000 distinct texts, "SELECT 0" to "SELECT 1999". Keeping every one of them would
    // leave 2000 statements prepared, so the bound has to drop older ones.
    for (int i = 0; i < 2000; ++i)
        site.db->scalar(Sql(QStringLiteral("SELECT %1").arg(i)));
    EXPECT_LT(statementsHeld(*site.db, false), 1000);
}

// What reusing a statement could get wrong, each against the same small site.
TEST(StatementCache, ReusedStatementsBehaveAsFreshOnes)
{
    // name labels the failing case through SCOPED_TRACE, and check runs against a Site of its own.
    struct Case {
        const char* name;
        std::function<void(Site&)> check;
    };
    const std::vector<Case> cases = {
        {"a text run again while its rows are being read gets a statement of its own",
         [](Site& site) {
             SqlConnection& db = *site.db;
             const Sql all("SELECT k FROM t ORDER BY k");
             QStringList outer;
             // Three levels read one text while the level outside is still stepping. Handing out
             // the busy statement again would reset the outer cursor and cut its rows short. Each
             // level must therefore get a separate statement and still see 1,2,3.
             db.forEachRow(all, [&](const Row& row) {
                 outer << row.value(0).toString();
                 QStringList inner;
                 db.forEachRow(all, [&](const Row& r) {
                     inner << r.value(0).toString();
                     EXPECT_EQ(db.rows(all).size(), 3u);
                 });
                 EXPECT_EQ(inner.join(QLatin1Char(',')), QStringLiteral("1,2,3"));
                 EXPECT_EQ(db.firstRow(all)->value(0).toInt(), 1);
             });
             EXPECT_EQ(outer.join(QLatin1Char(',')), QStringLiteral("1,2,3"));
             // Once every loop has ended, no statement is left stepping.
             EXPECT_EQ(statementsStepping(db), 0);
         }},
        {"a statement of a database detached and attached again reads the database attached now",
         [](Site& site) {
             SqlConnection& db = *site.db;
             const Sql read("SELECT v FROM extra.e");
             {
                 // The handle returned by attach detaches extra when it leaves this scope, so the
                 // next read of the same text must fail with no such table.
                 auto extra = db.attach(QStringLiteral("extra"), Access::ReadOnly);
                 EXPECT_EQ(db.scalar(read).toString(), QStringLiteral("first"));
             }
             EXPECT_EQ(failureOf([&] { db.scalar(read); }),
                       "no such table: extra.e | SELECT v FROM extra.e");
             // The file is replaced with one whose row reads "second". After attaching again, the
             // kept text must read the file attached now.
             makeDatabase(site.server.databaseFile(QStringLiteral("extra")), QStringLiteral("second"));
             auto extra = db.attach(QStringLiteral("extra"), Access::ReadOnly);
             EXPECT_EQ(db.scalar(read).toString(), QStringLiteral("second"));
         }},
        {"a statement that failed fails the same way again and then runs",
         [](Site& site) {
             SqlConnection& db = *site.db;
             const QString insert = QStringLiteral("INSERT INTO t (k, v) VALUES (?, ?)");
             const std::string refused =
                 "UNIQUE constraint failed: t.k | INSERT INTO t (k, v) VALUES (?, ?)";
             EXPECT_EQ(db.execute(Sql(insert, {7, QStringLiteral("g")})), 1);
             // Key 1 already exists. The same refusal is expected twice, so a statement that
             // failed is reset and can be reused. The valid insert of key 8 then succeeds through
             // it.
             EXPECT_EQ(failureOf([&] { db.execute(Sql(insert, {1, QStringLiteral("x")})); }), refused);
             EXPECT_EQ(failureOf([&] { db.execute(Sql(insert, {1, QStringLiteral("x")})); }), refused);
             EXPECT_EQ(db.lastStatement(), insert);
             EXPECT_EQ(db.execute(Sql(insert, {8, QStringLiteral("h")})), 1);
             // Ordered by key, the values are a, b, c, then g (7) and h (8), giving "abcgh".
             EXPECT_EQ(db.scalar(Sql("SELECT group_concat(v, '') FROM (SELECT v FROM t ORDER BY k)")).toString(),
                       QStringLiteral("abcgh"));

             // The text fails at compile time, so nothing is kept, and the second run reports the
             // same error.
             const Sql broken("SELECT missing FROM t");
             const std::string noColumn = "no such column: missing | SELECT missing FROM t";
             EXPECT_EQ(failureOf([&] { db.scalar(broken); }), noColumn);
             EXPECT_EQ(failureOf([&] { db.scalar(broken); }), noColumn);
         }},
        {"a value bound once is not there the next time",
         [](Site& site) {
             SqlConnection& db = *site.db;
             const QString insert = QStringLiteral("INSERT INTO t (k, v) VALUES (?, ?)");
             db.execute(Sql(insert, {4, QStringLiteral("d")}));
             // An empty QVariant binds SQL NULL.
             db.execute(Sql(insert, {5, QVariant()}));
             EXPECT_EQ(db.scalar(Sql("SELECT count(*) FROM t WHERE k = 5 AND v IS NULL")).toInt(), 1);

             const QString echo = QStringLiteral("SELECT ?");
             EXPECT_EQ(db.scalar(Sql(echo, {QStringLiteral("left behind")})).toString(), QStringLiteral("left behind"));
             // With no value given, the run must fail on the count of values rather than reuse
             // "left behind" from the previous binding.
             EXPECT_EQ(failureOf([&] { db.scalar(Sql(echo)); }), "Parameter count mismatch | SELECT ?");
             EXPECT_TRUE(db.scalar(Sql(echo, {QVariant()})).isNull());
         }},
        {"no statement is left part way through its rows",
         [](Site& site) {
             SqlConnection& db = *site.db;
             const Sql all("SELECT k FROM t ORDER BY k");
             // Each of these reads one row or stops early, the last by throwing from its callback.
             // Each must reset its statement so none keeps a read lock.
             EXPECT_EQ(db.firstRow(all)->value(0).toInt(), 1);
             EXPECT_TRUE(db.hasRow(all));
             EXPECT_EQ(db.scalar(all).toInt(), 1);
             EXPECT_THROW(db.forEachRow(all, [](const Row&) { throw Error(QStringLiteral("stop")); }), Error);
             EXPECT_EQ(statementsStepping(db), 0);

             // Another connection can then write and commit at once.
             auto other = SqlConnection::openAsAdministrator(site.server);
             // With a zero busy timeout, the other connection's commit fails at once instead of
             // waiting if a read lock were still held.
             other->execute(Sql("PRAGMA busy_timeout = 0"));
             {
                 Transaction write(*other);
                 other->execute(Sql("INSERT INTO t (k, v) VALUES (40, 'z')"));
                 write.commit();
             }
             // Row 40 from the other connection brings t to four rows.
             EXPECT_EQ(db.scalar(Sql("SELECT count(*) FROM t")).toInt(), 4);
         }},
        {"a table dropped reads as it did before the statement was kept",
         [](Site& site) {
             SqlConnection& db = *site.db;
             const Sql read("SELECT v FROM gone");
             // The helper creates gone, reads it once (no rows, so the scalar is null) so that the
             // text is kept, drops gone through the given connection, and returns the failure of
             // reading it again.
             const auto readGone = [&](SqlConnection& dropping) {
                 db.execute(Sql("CREATE TABLE gone (v TEXT)"));
                 EXPECT_TRUE(db.scalar(read).isNull());
                 dropping.execute(Sql("DROP TABLE gone"));
                 return failureOf([&] { db.scalar(read); });
             };
             // Dropped here, SQLite knows at once that the text names no table.
             EXPECT_EQ(readGone(db), "no such table: gone | SELECT v FROM gone");
             // Dropped by another program, it finds out as the statement starts.
             auto other = SqlConnection::openAsAdministrator(site.server);
             EXPECT_EQ(readGone(*other), "no such table: gone | SELECT v FROM gone");
         }},
    };
    // Each case gets a fresh Site, so rows, attachments and kept statements from one case never
    // reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site site;
        c.check(site);
    }
}

} // namespace
} // namespace corvalis
