/*
 * Tests SqlConnection and its helpers against real SQLite files: refused COMMITs, attaching more
 * office databases than SQLite holds at once, failed detaches, damaged and locked files, write
 * locks beside parallel reads, remembered login checks, statements run with checks skipped, bound
 * lists and raw row reads. Each test opens one file in a QTemporaryDir or builds a whole program
 * folder through ProgramFolderFixture. It then compares what the connection reports with what
 * plain sqlite3 calls see on the same handle or file. Failures are told apart by type, with
 * DatabaseInUse caught before the wider Error wherever both could arise.
 */
#include "platform/errors.h"
#include "platform/parallel_read.h"
#include "platform/server_catalog.h"
#include "platform/sql_connection.h"
#include "support/fixtures.h"
#include "support/foreign_lock.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <optional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace corvalis {
namespace {

using test::ProgramFolderFixture;

// QVariant::toInt turns a NULL or non-numeric result into 0, so a missing table would throw rather
// than read as 0 only because scalar itself throws.
int count(SqlConnection& c, const char* query) { return c.scalar(Sql(query)).toInt(); }

// sqlite3_get_autocommit is zero while SQLite has a transaction open on the handle, so this checks
// the database's own state rather than the connection's transactionDepth count.
bool transactionOpen(SqlConnection& c) { return sqlite3_get_autocommit(c.handle()) == 0; }

// A table whose rows must name a parent that exists by the time of COMMIT:
// the database refuses the COMMIT itself.
std::unique_ptr<SqlConnection> fileWithDeferredCheck(const QTemporaryDir& dir)
{
    // The caller's QTemporaryDir must outlive the returned connection, because deleting the
    // directory removes local.sqlite under it.
    auto c = SqlConnection::openFile(dir.filePath(QStringLiteral("local.sqlite")), true);
    c->execute(Sql("PRAGMA foreign_keys = ON"));
    c->execute(Sql("CREATE TABLE parent (id INTEGER PRIMARY KEY)"));
    // DEFERRABLE INITIALLY DEFERRED moves the parent check from each INSERT to COMMIT, so an
    // orphan child row is accepted by execute and only commit() fails.
    c->execute(Sql("CREATE TABLE child (parent INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)"));
    return c;
}

TEST(Transactions, ARefusedCommitRollsBackAndReachesTheCaller)
{
    QTemporaryDir dir;
    auto c = fileWithDeferredCheck(dir);
    {
        Transaction transaction(*c);
        c->execute(Sql("INSERT INTO parent (id) VALUES (1)"));
        // Parent 5 does not exist, but the deferred check lets this insert through, so the failure
        // has to surface at commit().
        c->execute(Sql("INSERT INTO child (parent) VALUES (5)"));
        EXPECT_THROW(transaction.commit(), SqlError);
    }
    // After the guard's scope ends, SQLite and the connection must agree that nothing is left
    // open, and the zero counts show the valid parent row 1 was rolled back with the orphan.
    EXPECT_FALSE(transactionOpen(*c));
    EXPECT_EQ(c->transactionDepth(), 0);
    EXPECT_EQ(count(*c, "SELECT count(*) FROM parent"), 0);
    EXPECT_EQ(count(*c, "SELECT count(*) FROM child"), 0);

    // The connection is usable again.
    Transaction again(*c);
    // Adding parent 5 first makes the same child row valid, so a normal commit now succeeds on the
    // connection that saw the refusal.
    c->execute(Sql("INSERT INTO parent (id) VALUES (5)"));
    c->execute(Sql("INSERT INTO child (parent) VALUES (5)"));
    again.commit();
    EXPECT_EQ(count(*c, "SELECT count(*) FROM child"), 1);
}

TEST(Transactions, ARefusedCommitOfTheOuterTransactionTakesItsSavepointsWithIt)
{
    QTemporaryDir dir;
    auto c = fileWithDeferredCheck(dir);
    {
        Transaction outer(*c);
        {
            // The nested Transaction commits first without error, because its orphan row 7 is only
            // checked when the outermost COMMIT runs.
            Transaction inner(*c);
            c->execute(Sql("INSERT INTO child (parent) VALUES (7)"));
            inner.commit();
        }
        EXPECT_THROW(outer.commit(), SqlError);
    }
    EXPECT_FALSE(transactionOpen(*c));
    // The inner work it had already committed is gone too, so no row survives the outer refusal.
    EXPECT_EQ(count(*c, "SELECT count(*) FROM child"), 0);
}

// Builds one head office, whose database name is POST, and fourteen sub offices with databases
// so1db to so14db, each holding one ledger posting of 100 times its number.
class Ledgers : public ::testing::Test {
protected:
    // More sub offices than SQLite can hold attached at once.
    static constexpr int offices = 14;

    Ledgers()
    {
        fx.server().createMeridal();
        fx.server().addOffice({QStringLiteral("HO001"), QStringLiteral("Brenmoor HO"), QStringLiteral("560001"),
                               QStringLiteral("H"), QStringLiteral("POST")});
        fx.server().createMoneyOrderTables();
        for (int i = 1; i <= offices; ++i) {
            const QString db = QStringLiteral("so%1db").arg(i);
            // Office codes are zero-padded to two digits (SO03 for i = 3) while database names are
            // not (so3db), and the tests look offices up by database name.
            fx.server().addOffice({QStringLiteral("SO%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Office %1").arg(i),
                                   QStringLiteral("5600%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("S"), db});
            fx.server().addLedgerPosting(db, QStringLiteral("A%1").arg(i), 100 * i,
                                         QDateTime(QDate(2026, 12, 12), QTime(0, 0)), QStringLiteral("DAZOD"),
                                         QStringLiteral("C"), QStringLiteral("SO%1").arg(i));
        }
    }

    // The attach guard lives only for this call: the tests below show it detaches at return
    // outside a transaction, and only at the transaction's end inside one.
    qint64 ledgerTotal(SqlConnection& db, const QString& database)
    {
        auto ledger = db.attach(database, Access::ReadOnly);
        // The schema is named by the alias attach chose, not by the database name, so the alias
        // goes through quoteIdentifier before it is put into the text.
        return db.scalar(Sql(QStringLiteral("SELECT sum(Amount) FROM %1.ledger").arg(quoteIdentifier(ledger.alias()))))
            .toLongLong();
    }

    ProgramFolderFixture fx;
};

TEST_F(Ledgers, EveryOfficeIsReadWhileTheOfficeListIsBeingRead)
{
    SqlConnection& db = fx.connect();
    qint64 total = 0;
    int visited = 0;
    // The office list statement stays open while each callback attaches another database, and 14
    // offices exceed SQLite's default limit of ten attached at once, so this only passes if each
    // attach is released in time; the POST row is the head office and is left out.
    db.forEachRow(Sql("SELECT dbname FROM post.sodb_name WHERE dbname <> 'POST' ORDER BY pocode"), [&](const Row& row) {
        total += ledgerTotal(db, row.value(0).toString());
        ++visited;
    });
    EXPECT_EQ(visited, offices);
    // Offices 1 to 14 sum to 105, so the expected total is 100 × 105 = 10500.
    EXPECT_EQ(total, 100 * (offices * (offices + 1) / 2));
    for (int i = 1; i <= offices; ++i)
        EXPECT_FALSE(db.isAttached(QStringLiteral("so%1db").arg(i))) << i;
}

TEST_F(Ledgers, EveryOfficeIsReadInsideATransactionAndDetachedAtItsEnd)
{
    SqlConnection& db = fx.connect();
    qint64 total = 0;
    {
        Transaction transaction(db);
        // Inside a transaction the five attaches pile up instead of being released, and they total
        // 100 × (1 + 2 + 3 + 4 + 5) = 1500.
        for (int i = 1; i <= 5; ++i)
            total += ledgerTotal(db, QStringLiteral("so%1db").arg(i));
        EXPECT_TRUE(db.isAttached(QStringLiteral("so1db")));
        transaction.commit();
    }
    EXPECT_EQ(total, 100 * 15);
    // Committing the transaction is what finally detaches them.
    EXPECT_FALSE(db.isAttached(QStringLiteral("so1db")));
}

TEST_F(Ledgers, AFailedDetachReachesTheCaller)
{
    SqlConnection& db = fx.connect();
    // A statement prepared directly on the connection's handle is invisible to SqlConnection, and
    // stepping it once leaves a read open on the attached schema, which makes SQLite refuse
    // DETACH.
    sqlite3_stmt* reading = nullptr;
    // The ASSERTs inside the lambda return only from the lambda, not from the test.
    const auto readBehindTheConnectionsBack = [&](const QString& alias) {
        const QByteArray sql = QStringLiteral("SELECT * FROM %1.ledger").arg(quoteIdentifier(alias)).toUtf8();
        ASSERT_EQ(sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &reading, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW);
    };

    {
        auto ledger = db.attach(QStringLiteral("so1db"), Access::ReadOnly);
        readBehindTheConnectionsBack(ledger.alias());
        try {
            // An explicit close() must throw an Error whose text names so1db, not the alias.
            ledger.close();
            ADD_FAILURE() << "detached";
        } catch (const Error& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("so1db"))) << e.description().toStdString();
        }
    }
    // Finalizing ends the stray read, so the next case starts with no pending statement on the
    // handle.
    sqlite3_finalize(reading);

    // The guard's own end reports it too.
    EXPECT_THROW(
        {
            auto ledger = db.attach(QStringLiteral("so2db"), Access::ReadOnly);
            readBehindTheConnectionsBack(ledger.alias());
        },
        Error);
    // The guard's destructor threw during unwinding of the block, and this finalize ends the
    // second stray read for the same reason as before.
    sqlite3_finalize(reading);
}

// Truncates the file and writes 4096 bytes of 'x', so the SQLite header is no longer valid; a
// failed open returns from this function early through ASSERT_TRUE.
void damage(const QString& file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(4096, 'x'));
}

TEST(DamagedFiles, TheMessageNamesTheDatabaseAndItsFile)
{
    // Each case names a file to damage and the fragments the error text must hold; the master case
    // expects no quoted database name, only its file.
    struct Case {
        const char* name;
        QString (*file)(ProgramFolderFixture&);
        QStringList expectedFragments;
    };
    const std::vector<Case> cases = {
        {"the tool's database",
         [](ProgramFolderFixture& fx) { return fx.server().server().databaseFile(QStringLiteral("dedaridiz")); },
         {QStringLiteral("\"dedaridiz\""), QStringLiteral("dedaridiz.sqlite"), QStringLiteral("damaged")}},
        {"Meridal's database",
         [](ProgramFolderFixture& fx) { return fx.server().server().databaseFile(QStringLiteral("post")); },
         {QStringLiteral("\"post\""), QStringLiteral("post.sqlite"), QStringLiteral("damaged")}},
        {"the server's master",
         [](ProgramFolderFixture& fx) { return fx.server().server().masterFile(); },
         {QStringLiteral("master.sqlite"), QStringLiteral("damaged")}},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case, so damage done to one file never carries into the next
        // open.
        ProgramFolderFixture fx;
        fx.server().createMeridal();
        fx.server().createMoneyOrderTables();
        const QString file = c.file(fx);
        damage(file);
        SqlConnection::Options options;
        options.password = QString::fromLatin1(ProgramFolderFixture::saPassword);
        try {
            // open must fail while reading the damaged file, and catching Error means any failure
            // type counts as long as the text names the database and its file.
            SqlConnection::open(fx.folder(), QString::fromLatin1(ProgramFolderFixture::serverName), options);
            ADD_FAILURE() << c.name << ": opened";
        } catch (const Error& e) {
            for (const QString& fragment : c.expectedFragments)
                EXPECT_TRUE(e.description().contains(fragment)) << c.name << ": " << e.description().toStdString();
        }
    }
}

TEST(DamagedFiles, ADamagedLocalFileIsNamed)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pcode.sqlite"));
    damage(file);
    try {
        SqlConnection::openFile(file);
        FAIL() << "opened";
    } catch (const Error& e) {
        EXPECT_TRUE(e.description().contains(file)) << e.description().toStdString();
    }
}

// A database held by another program is reported as in use, never as
// damaged, and only after a short wait; whichever it is, in the same words.
TEST(LockedFiles, TheMessageSaysInUseTheSameForEveryDatabase)
{
    struct Case {
        const char* name;
        QString (*file)(ProgramFolderFixture&);
    };
    const std::vector<Case> cases = {
        {"the tool's database",
         [](ProgramFolderFixture& fx) { return fx.server().server().databaseFile(QStringLiteral("dedaridiz")); }},
        {"Meridal's database, read only",
         [](ProgramFolderFixture& fx) { return fx.server().server().databaseFile(QStringLiteral("post")); }},
        {"the server's master", [](ProgramFolderFixture& fx) { return fx.server().server().masterFile(); }},
    };
    for (const Case& c : cases) {
        ProgramFolderFixture fx;
        fx.server().createMeridal();
        fx.server().createMoneyOrderTables();
        // The foreign lock is held from outside the connection for the length of one case and is
        // let go when the iteration ends.
        test::ForeignLock lock(c.file(fx));
        SqlConnection::Options options;
        options.password = QString::fromLatin1(ProgramFolderFixture::saPassword);
        try {
            SqlConnection::open(fx.folder(), QString::fromLatin1(ProgramFolderFixture::serverName), options);
            ADD_FAILURE() << c.name << ": opened";
        } catch (const DatabaseInUse& e) {
            // Every database, whichever file is locked, must give the very same
            // test::inUseMessage.
            EXPECT_EQ(e.description(), test::inUseMessage) << c.name;
        } catch (const Error& e) {
            ADD_FAILURE() << c.name << ": " << e.description().toStdString();
        }
    }
}

TEST(LockedFiles, AStatementThatMeetsTheLockChangesNothing)
{
    ProgramFolderFixture fx;
    fx.server().createMoneyOrderTables();
    SqlConnection& c = fx.connect();
    // The table is created before any lock is taken, so only the statements under test meet it.
    c.execute(Sql("CREATE TABLE dedaridiz.t (x)"));
    const QString file = fx.server().server().databaseFile(QStringLiteral("dedaridiz"));
    // A read on its own, and a change inside a transaction.
    const struct {
        const char* statement;
        bool inTransaction;
    } cases[] = {{"SELECT count(*) FROM dedaridiz.t", false},
                 {"INSERT INTO dedaridiz.t (x) VALUES ('A')", true}};
    for (const auto& k : cases) {
        test::ForeignLock lock(file);
        const auto run = [&] {
            // The optional lets one lambda run the statement either bare or inside a Transaction,
            // depending on the case.
            std::optional<Transaction> transaction;
            if (k.inTransaction)
                transaction.emplace(c);
            c.execute(Sql(k.statement));
            if (transaction)
                transaction->commit();
        };
        try {
            run();
            ADD_FAILURE() << k.statement << ": ran";
        } catch (const DatabaseInUse& e) {
            EXPECT_EQ(e.description(), test::inUseMessage) << k.statement;
        }
        // The failure must leave the connection's count of transactions back at zero.
        EXPECT_EQ(c.transactionDepth(), 0);
        lock.release();
        // Checked after the lock is released, so a transaction left open by the failed statement
        // would still show here.
        EXPECT_FALSE(transactionOpen(c)) << k.statement;
        // The refused INSERT left no row behind.
        EXPECT_EQ(count(c, "SELECT count(*) FROM dedaridiz.t"), 0) << k.statement;
        run(); // usable again once the other program lets go
        // DELETE reports rows changed: 1 after the INSERT case and 0 after the read case, and it
        // also empties the table for the next case.
        EXPECT_EQ(c.execute(Sql("DELETE FROM dedaridiz.t")), k.inTransaction ? 1 : 0);
    }
}

// Whether another program could take the write lock of a database file
// now, without waiting.
bool writeLockFree(const QString& file)
{
    sqlite3* db = nullptr;
    // A separate handle, so it competes for the file's lock like another program would.
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // BEGIN IMMEDIATE takes the write lock at once and returns busy when someone else holds it,
    // since this handle has no busy timeout to wait with.
    const bool free = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    // ROLLBACK releases the lock if BEGIN took it, and is harmless if BEGIN failed.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return free;
}

// A write lock holds every database the connection may change, and lets
// nothing be changed under it; reads in parts still run side by side on
// connections of their own, and see what it sees.
TEST(WriteLocks, HoldEveryDatabaseWhileReadsInPartsGoOn)
{
    ProgramFolderFixture fx;
    fx.server().createMoneyOrderTables();
    SqlConnection& c = fx.connect();
    c.execute(Sql("CREATE TABLE dedaridiz.t (x)"));
    // The recursive CTE inserts 1 through 100, whose sum is 100 × 101 / 2 = 5050.
    c.execute(Sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)"
                  " INSERT INTO dedaridiz.t (x) SELECT i FROM n"));
    const QString dedaridiz = fx.server().server().databaseFile(QStringLiteral("dedaridiz"));
    const QString master = fx.server().server().masterFile();
    {
        WriteLock lock(c);
        EXPECT_FALSE(writeLockFree(dedaridiz));
        EXPECT_FALSE(writeLockFree(master));
        // The write lock is not counted as a Transaction, so the depth stays zero.
        EXPECT_EQ(c.transactionDepth(), 0);
        // Four parts run on reader connections of their own; each part reports whether its reader
        // is distinct from c and the sum it sees.
        const auto seen = readPartsInParallel(c, 4, [&](SqlConnection& reader, int) {
            return std::pair{&reader != &c, reader.scalar(Sql("SELECT sum(x) FROM dedaridiz.t")).toInt()};
        });
        for (const auto& [own, sum] : seen) {
            EXPECT_TRUE(own);
            EXPECT_EQ(sum, 5050);
        }
        // Row x = 77 is among the 100 inserted, so the parallel search must find it with its bound
        // value.
        EXPECT_TRUE(anyRowInParallel(c, QStringLiteral("dedaridiz.t"), QStringLiteral("x = ?"), {77}));
        EXPECT_THROW(c.execute(Sql("INSERT INTO dedaridiz.t (x) VALUES (0)")), SqlError);
        // A Transaction cannot even begin while the lock is held.
        EXPECT_THROW({ Transaction refused(c); }, Error);
        lock.release();
        EXPECT_TRUE(writeLockFree(dedaridiz));
        // Releasing the lock leaves SQLite with no transaction of its own open on the handle.
        EXPECT_FALSE(transactionOpen(c));
    }
    // Usable as before once it is let go.
    Transaction transaction(c);
    c.execute(Sql("INSERT INTO dedaridiz.t (x) VALUES (0)"));
    transaction.commit();
    // The 100 rows from before plus the one inserted after release.
    EXPECT_EQ(count(c, "SELECT count(*) FROM dedaridiz.t"), 101);
}

// Another copy's change meets the lock and waits for it, then goes through.
TEST(WriteLocks, AnotherCopysChangeWaitsForItThenGoesThrough)
{
    ProgramFolderFixture fx;
    fx.server().createMoneyOrderTables();
    SqlConnection& c = fx.connect();
    c.execute(Sql("CREATE TABLE dedaridiz.t (x)"));
    std::optional<test::ForeignWriteUnderWay> other;
    std::atomic<bool> started{false};
    std::thread waiting;
    {
        WriteLock lock(c);
        // started only shows that the thread has begun; the write itself may already be waiting on
        // the lock.
        waiting = std::thread([&] {
            started = true;
            other.emplace(fx.server().server().databaseFile(QStringLiteral("dedaridiz")),
                          "INSERT INTO t (x) VALUES ('other')");
        });
        while (!started)
            std::this_thread::yield();
        // The sleep gives the foreign write time to meet the lock, and the zero count shows it has
        // not landed while the lock is held.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(count(c, "SELECT count(*) FROM dedaridiz.t"), 0);
    }
    // The lock was released at the end of the scope above, which lets the waiting write through;
    // join also makes the thread's emplace of other visible here.
    waiting.join();
    other->finish();
    EXPECT_EQ(count(c, "SELECT count(*) FROM dedaridiz.t"), 1);
}

// A login verified once in a run is not verified again; what the shortcut
// must never do is let in a password that would not pass.
TEST(LoginVerification, OnlyTheVerifiedPasswordOfTheSameLoginAndServerIsRemembered)
{
    ProgramFolderFixture one;
    ProgramFolderFixture other;
    ServerCatalog first(one.server().connection());
    ServerCatalog second(other.server().connection());
    // Minimum hash cost keeps each createLogin and first verify fast in a test.
    first.createLogin(QStringLiteral("dazod"), QStringLiteral("right"), HashCost::Minimum);
    second.createLogin(QStringLiteral("dazod"), QStringLiteral("another"), HashCost::Minimum);

    // This first success is what would be remembered; it is asserted because every later check
    // compares against it.
    ASSERT_TRUE(first.verifyLogin(QStringLiteral("dazod"), QStringLiteral("right")));
    // Login names match regardless of case, while the next lines show passwords do not.
    EXPECT_TRUE(first.verifyLogin(QStringLiteral("DAZOD"), QStringLiteral("right")));
    EXPECT_FALSE(first.verifyLogin(QStringLiteral("dazod"), QStringLiteral("Right")));
    EXPECT_FALSE(first.verifyLogin(QStringLiteral("dazod"), QStringLiteral("")));
    // The same login name on another server, with a different password, must not pass on the
    // strength of the first server's success.
    EXPECT_FALSE(second.verifyLogin(QStringLiteral("dazod"), QStringLiteral("right")));
    EXPECT_FALSE(first.verifyLogin(QStringLiteral("sa2"), QStringLiteral("right")));

    // A new password replaces the old one at once.
    one.server().connection().execute(Sql("DELETE FROM main.logins WHERE name = 'dazod'"));
    first.createLogin(QStringLiteral("dazod"), QStringLiteral("changed"), HashCost::Minimum);
    // Deleting and recreating the login must make the remembered password fail at once.
    EXPECT_FALSE(first.verifyLogin(QStringLiteral("dazod"), QStringLiteral("right")));
    EXPECT_TRUE(first.verifyLogin(QStringLiteral("dazod"), QStringLiteral("changed")));
}

// A copy between tables of one definition skips their checks; every other
// run checks them again, that of the copy's own statement kept from its
// unchecked run included, whether the copy succeeded or failed.
TEST(SkippedChecks, OnlyTheCopySkipsThem)
{
    QTemporaryDir dir;
    auto c = SqlConnection::openFile(dir.filePath(QStringLiteral("l.sqlite")), true);
    for (const char* table : {"a", "b"})
        c->execute(Sql(QStringLiteral("CREATE TABLE %1 (k TEXT PRIMARY KEY, v TEXT CHECK (length(v) <= 2))")
                           .arg(QLatin1String(table))));
    // Table a holds v = 'ab', and appending the tail 'c' gives 'abc', three characters, one more
    // than the CHECK allows.
    c->execute(Sql("INSERT INTO a (k, v) VALUES ('1', 'ab')"));
    const QString copy = QStringLiteral("INSERT INTO b SELECT k || ?, v || ? FROM a");
    const auto copyOf = [&](const char* key, const char* tail) {
        return Sql(copy, {QString::fromLatin1(key), QString::fromLatin1(tail)});
    };

    // With checks skipped, 'abc' lands in b under key '1x' and one row is reported.
    EXPECT_EQ(c->executeSkippingChecks(copyOf("x", "c")), 1);
    EXPECT_EQ(c->scalar(Sql("SELECT v FROM b WHERE k = '1x'")).toString(), QStringLiteral("abc"));
    EXPECT_THROW(c->execute(copyOf("y", "c")), SqlError);
    // An empty tail leaves 'ab', which passes the check normally, adding key '1z'.
    EXPECT_EQ(c->execute(copyOf("z", "")), 1);

    // The key refuses the copy.
    EXPECT_THROW(c->executeSkippingChecks(copyOf("x", "")), SqlError);
    // The failed copy's text is still what lastStatement reports.
    EXPECT_EQ(c->lastStatement(), copy);
    // The checks are back on after the failed copy, so 'abc' is refused in a as well.
    EXPECT_THROW(c->execute(Sql("INSERT INTO a (k, v) VALUES ('2', 'abc')")), SqlError);
    EXPECT_EQ(count(*c, "SELECT count(*) FROM b"), 2);

    // Work of several statements, one of them skipping on its own: the
    // checks stay off until the whole work ends.
    c->skippingChecks([&] {
        EXPECT_EQ(c->executeSkippingChecks(copyOf("p", "c")), 1);
        // A plain execute inside skippingChecks still skips, because the inner
        // executeSkippingChecks ending must not turn the checks back on.
        EXPECT_EQ(c->execute(copyOf("q", "c")), 1);
    });
    EXPECT_THROW(c->execute(copyOf("r", "c")), SqlError);
    // b holds 1x, 1z, 1p and 1q.
    EXPECT_EQ(count(*c, "SELECT count(*) FROM b"), 4);
}

TEST(BoundLists, ValuesReachTheStatementWhole)
{
    QTemporaryDir dir;
    auto c = SqlConnection::openFile(dir.filePath(QStringLiteral("l.sqlite")), true);
    // An apostrophe, double quotes, a non-Latin letter, a string shaped like SQL and a null
    // QString must each come back unchanged.
    const QStringList values = {QStringLiteral("it's"), QStringLiteral("a \"quoted\" text"), QStringLiteral("ऋ"),
                                QStringLiteral("x') OR 1=1 --"), QString()};
    // json_each yields the list's elements with their positions as key, so ORDER BY key returns
    // them in the order given.
    std::vector<Row> rows = c->rows(Sql(QStringLiteral("SELECT value FROM json_each(?) ORDER BY key"), {boundList(values)}));
    ASSERT_EQ(rows.size(), std::size_t(values.size()));
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(rows[std::size_t(i)].value(0).toString(), values[i]) << i;
    // Numbers stay numbers through the list: 1 + 20 + 300 = 321.
    EXPECT_EQ(c->scalar(Sql(QStringLiteral("SELECT sum(value) FROM json_each(?)"), {boundList(QVariantList{1, 20, 300})}))
                  .toInt(),
              321);
    // 'b' is tested against the bound list through inBoundList and is found in it, giving 1.
    EXPECT_EQ(c->scalar(Sql(QStringLiteral("SELECT 'b' %1").arg(inBoundList), {boundList(QStringList{"a", "b"})})).toInt(),
              1);
}

// The long reads that build files read SQLite's columns themselves: each
// kind of value and of bound value must come out as the QVariant read gives it.
TEST(RawRows, ValuesAndBindsReadAsStored)
{
    QTemporaryDir dir;
    auto c = SqlConnection::openFile(dir.filePath(QStringLiteral("l.sqlite")), true);
    c->execute(Sql("CREATE TABLE t (k INTEGER, txt TEXT, n INTEGER)"));
    // 10000000000000001 is above 2^53, so reading it through a double would round it to
    // 10000000000000000.
    c->execute(Sql("INSERT INTO t VALUES (1, 'FTO ऋ é', 10000000000000001), (2, NULL, NULL), (3, '', -5),"
                   " (4, 'skipped', 0)"));
    struct Seen {
        qint64 k;
        QString text;
        bool textNull;
        qint64 n;
        bool nNull;
    };
    std::vector<Seen> seen;
    // One bind of each kind the connection is handed: text, whole number,
    // fraction and null.
    c->forEachRawRow(Sql("SELECT k, txt, n FROM t WHERE k <> ? AND k < ? AND k < ? AND ? IS NULL ORDER BY k",
                         {QStringLiteral("4"), 5, 4.5, QVariant()}),
                     [&](const RawRow& row) {
                         seen.push_back({row.integer(0), row.text(1), row.isNull(1), row.integer(2), row.isNull(2)});
                     });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text, QStringLiteral("FTO ऋ é"));
    EXPECT_EQ(seen[0].n, 10000000000000001LL);
    EXPECT_FALSE(seen[0].nNull);
    EXPECT_TRUE(seen[1].textNull);
    // A NULL text reads as an empty QString with isNull true, whereas row 3's '' reads as empty
    // but not null.
    EXPECT_TRUE(seen[1].text.isEmpty());
    EXPECT_TRUE(seen[1].nNull);
    EXPECT_FALSE(seen[2].textNull);
    EXPECT_EQ(seen[2].n, -5);
}

TEST(RawRows, AFailedReadNamesItsCauseAndStatement)
{
    ProgramFolderFixture fx;
    fx.server().createMoneyOrderTables();
    SqlConnection& c = fx.connect();
    c.execute(Sql("CREATE TABLE dedaridiz.t (x)"));
    // Rows are read and thrown away, so only errors matter here.
    const auto read = [&](const char* statement) { c.forEachRawRow(Sql(statement), [](const RawRow&) {}); };
    try {
        read("SELECT missing FROM dedaridiz.t");
        ADD_FAILURE() << "read";
    } catch (const SqlError& e) {
        // The error keeps SQLite's own message and the exact statement text that failed.
        EXPECT_TRUE(e.description().contains(QStringLiteral("no such column: missing"))) << e.description().toStdString();
        EXPECT_EQ(e.statement(), QStringLiteral("SELECT missing FROM dedaridiz.t"));
    }
    test::ForeignLock lock(fx.server().server().databaseFile(QStringLiteral("dedaridiz")));
    // A lock held by another program must surface from a raw read as DatabaseInUse, not as a plain
    // SqlError.
    EXPECT_THROW(read("SELECT x FROM dedaridiz.t"), DatabaseInUse);
}

} // namespace
} // namespace corvalis
