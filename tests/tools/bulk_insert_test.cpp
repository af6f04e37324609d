/*
 * Checks the seeding tool's batched inserter against a SQLite file in a temporary directory. A
 * BulkInsert takes a one-row statement, any fixed trailing parameters and a step size. It writes
 * added rows one whole step at a time, and flush() writes what is left. The tests cover order and
 * value fidelity, the refusal of a statement it cannot repeat or a row of the wrong size, and a
 * failing step losing only its own rows. They also check that UnjournaledLoad restores the journal
 * settings when it leaves scope, and that InsertThread feeds several targets and runs its
 * finishing task after their rows.
 */
#include "platform/errors.h"
#include "platform/sql_connection.h"
#include "seed/bulk_insert.h"
#include "seed/insert_thread.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace corvalis {
namespace {

using seed::BulkInsert;
using seed::InsertThread;
using seed::UnjournaledLoad;

// Each test gets a fresh file, so counts start at zero and rowid order equals insertion order.
class BulkInsertTest : public ::testing::Test {
protected:
    // dir is declared before db, so it is built before the initializer reads its path and
    // destroyed only after the connection is gone; reordering the two fields would break both.
    BulkInsertTest() : db(SqlConnection::openFile(QDir(dir.path()).filePath(QStringLiteral("t.sqlite")), true))
    {
        // The CHECK gives the tests a way to make a step fail, by adding n = 0; v has no declared
        // type, so each value keeps its own storage class.
        db->execute(Sql("CREATE TABLE main.t (n int CHECK (n > 0), s text, v, f text)"));
    }
    std::vector<Row> rows()
    {
        // typeof(s) tells NULL from the empty text, length(s) shows where SQLite's text functions
        // stop, and the fifth column pairs v's storage class with its text, e.g. "real:1.5".
        return db->rows(Sql("SELECT n, s, typeof(s), length(s), typeof(v) || ':' || coalesce(CAST(v AS TEXT), ''), f"
                            " FROM main.t ORDER BY rowid"));
    }
    // Joins n in rowid order, e.g. "1 2 5", so a lost step shows as a gap.
    QString numbers() { return db->scalar(Sql("SELECT group_concat(n, ' ') FROM (SELECT n FROM main.t ORDER BY rowid)")).toString(); }
    qint64 count() { return db->scalar(Sql("SELECT count(*) FROM main.t")).toLongLong(); }

    QTemporaryDir dir;
    std::unique_ptr<SqlConnection> db;
};

TEST_F(BulkInsertTest, RowsOfSeveralAStepKeepTheirOrderAndValues)
{
    // Three characters with a NUL in the middle, to check that the whole text is bound and not cut
    // at the NUL.
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    struct Case {
        QString text;
        QVariant value;
        QVariant storedText; // as SQLite gives it back
        int length;          // 0 for NULL
        QString storedValue; // its type and text
    };
    // Each case pairs what is bound with what SQLite is expected to return for columns s and v.
    const std::vector<Case> cases = {
        {QString(), QVariant(), QVariant(), 0, QStringLiteral("null:")},             // null text: NULL
        {QStringLiteral(""), 7, QStringLiteral(""), 0, QStringLiteral("integer:7")}, // empty text: ''
        {QStringLiteral("KA2707"), 1.5, QStringLiteral("KA2707"), 6, QStringLiteral("real:1.5")},
        {QStringLiteral("Réa Pëtra"), QStringLiteral("x"), QStringLiteral("Réa Pëtra"), 9, QStringLiteral("text:x")},
        // kept whole, although length() stops at the NUL
        {withNul, qint64(1) << 40, withNul, 1, QStringLiteral("integer:1099511627776")},
    };
    // The form the payments are stored in: the fixed value comes after the rows.
    BulkInsert insert(*db,
                      QStringLiteral("WITH r (n, s, v) AS (VALUES (?, ?, ?))"
                                     " INSERT INTO main.t (n, s, v, f) SELECT r.n, r.s, r.v, ? FROM r"),
                      {QStringLiteral("fixed")}, 2);
    // Three rounds of the five cases give 15 rows with n = round * 10 + i + 1, e.g. round 2, case
    // 3 gives 24; the rounds make rows cross step boundaries at different cases.
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < cases.size(); ++i)
            insert.add({int(round * 10 + i + 1), cases[i].text, cases[i].value});
    // With steps of 2, 15 rows make 7 whole steps, 14 rows; the 15th stays held until flush().
    EXPECT_EQ(count(), 14) << "whole steps only before the flush";
    insert.flush();
    // count() reports every row written, the flushed one included.
    EXPECT_EQ(insert.count(), 15);

    const std::vector<Row> stored = rows();
    ASSERT_EQ(stored.size(), 15u);
    for (std::size_t r = 0; r < stored.size(); ++r) {
        const Case& c = cases[r % cases.size()];
        const Row& row = stored[r];
        // Recomputes n from the position, e.g. r = 12: 12 / 5 = 2 and 12 % 5 = 2, so n = 23.
        EXPECT_EQ(row.value(0).toInt(), int((r / cases.size()) * 10 + r % cases.size() + 1)) << r;
        EXPECT_EQ(row.value(1).isNull(), c.storedText.isNull()) << r;
        EXPECT_EQ(row.value(1).toString(), c.storedText.toString()) << r;
        EXPECT_EQ(row.value(2).toString(), c.storedText.isNull() ? QStringLiteral("null") : QStringLiteral("text")) << r;
        EXPECT_EQ(row.value(3).toInt(), c.length) << r;
        EXPECT_EQ(row.value(4).toString(), c.storedValue) << r;
        EXPECT_EQ(row.value(5).toString(), QStringLiteral("fixed")) << r;
    }
}

TEST_F(BulkInsertTest, AStatementItCannotRepeatOrARowOfTheWrongSizeIsRefused)
{
    // The statement has no VALUES row to repeat, so construction throws before any row is taken.
    EXPECT_THROW((void)BulkInsert(*db, QStringLiteral("INSERT INTO main.t (n) SELECT ?"), {}, 4), SqlError);
    BulkInsert insert(*db, QStringLiteral("INSERT INTO main.t (n, s) VALUES (?, ?)"), {}, 4);
    // Both rows have the wrong size for the two placeholders and are refused at add(); the good
    // row after them shows the inserter stays usable.
    EXPECT_THROW(insert.add({1, QStringLiteral("a"), QStringLiteral("extra")}), SqlError);
    EXPECT_THROW(insert.add({1}), SqlError);
    insert.add({1, QStringLiteral("a")});
    insert.flush();
    EXPECT_EQ(count(), 1);
}

TEST_F(BulkInsertTest, AFailingStepFailsThatStepOnly)
{
    // Steps of two: rows 1 and 2 make the first step, and row 3 waits for a partner.
    BulkInsert insert(*db, QStringLiteral("INSERT INTO main.t (n, s) VALUES (?, ?)"), {}, 2);
    insert.add({1, QStringLiteral("a")});
    insert.add({2, QStringLiteral("b")});
    insert.add({3, QStringLiteral("c")});
    // Row 0 completes the second step together with row 3; the CHECK refuses it, so the whole step
    // fails and the throw comes from this add().
    EXPECT_THROW(insert.add({0, QStringLiteral("refused by the check")}), SqlError);
    // Row 5 starts a new step after the failure, and flush() writes it.
    insert.add({5, QStringLiteral("e")});
    insert.flush();
    EXPECT_EQ(numbers(), QStringLiteral("1 2 5")) << "the refused row's step held row 3 too";
}

TEST_F(BulkInsertTest, AnUnjournaledLoadGivesTheDatabaseItsSettingsBack)
{
    const auto setting = [&](const char* name) { return db->scalar(Sql(QStringLiteral("PRAGMA main.%1").arg(QLatin1String(name)))); };
    const QVariant mode = setting("journal_mode");
    const QVariant synchronous = setting("synchronous");
    {
        // While load lives, main has no journal and no syncing.
        const UnjournaledLoad load(*db, {QStringLiteral("main")});
        EXPECT_EQ(setting("journal_mode").toString(), QStringLiteral("off"));
        EXPECT_EQ(setting("synchronous").toInt(), 0);
    }
    EXPECT_EQ(setting("journal_mode"), mode);
    EXPECT_EQ(setting("synchronous"), synchronous);
    // Guards against a trivial pass: had the file already been unjournaled, the restore would not
    // have been tested.
    EXPECT_NE(mode.toString(), QStringLiteral("off"));
}

TEST_F(BulkInsertTest, AThreadStoresEveryTargetsRowsInOrderBeforeItsLastTask)
{
    db->execute(Sql("CREATE TABLE main.u (n int)"));
    // Targets are addressed by their index in the list given to InsertThread: toT is 0, toU is 1.
    BulkInsert toT(*db, QStringLiteral("INSERT INTO main.t (n, s) VALUES (?, ?)"), {}, 16);
    BulkInsert toU(*db, QStringLiteral("INSERT INTO main.u (n) VALUES (?)"), {}, 16);
    qint64 seenByTask = -1;
    // Taken before the thread starts; the finishing task writes through this handle with
    // seed::runStatement.
    sqlite3* handle = db->handle();
    {
        // The thread lives in an inner scope, so it is gone before the results are read.
        InsertThread thread({&toT, &toU});
        for (int n = 1; n <= 5000; ++n) {
            thread.add(0, {n, QString::number(n)});
            if (n % 3 == 0)
                thread.add(1, {n});
        }
        thread.finish([&] {
            // main.done keeps the count of t at the moment the task ran, so 5000 there proves
            // every row of t was in first.
            seed::runStatement(handle, QStringLiteral("CREATE TABLE main.done AS SELECT count(*) AS c FROM main.t"));
            seenByTask = 1;
        });
        thread.wait();
    }
    EXPECT_EQ(seenByTask, 1);
    EXPECT_EQ(db->scalar(Sql("SELECT c FROM main.done")).toLongLong(), 5000) << "the task ran after every row was in";
    EXPECT_EQ(count(), 5000);
    // t started empty, so n = rowid for each row shows the order was kept and s = n shows the
    // values were.
    EXPECT_EQ(db->scalar(Sql("SELECT count(*) FROM main.t WHERE n <> rowid OR s <> CAST(n AS TEXT)")).toLongLong(), 0);
    EXPECT_EQ(db->scalar(Sql("SELECT count(*) FROM main.u")).toLongLong(), 1666);
    // The k-th row of u must hold 3k.
    EXPECT_EQ(db->scalar(Sql("SELECT count(*) FROM main.u WHERE n <> rowid * 3")).toLongLong(), 0);
}

TEST_F(BulkInsertTest, AThreadsFailureReachesTheCaller)
{
    BulkInsert insert(*db, QStringLiteral("INSERT INTO main.t (n) VALUES (?)"), {}, 4);
    InsertThread thread({&insert});
    bool thrown = false;
    try {
        // A refused row stops the thread; the maker hears of it at a later
        // row or at the latest when it waits.
        for (int n = 1; n <= 100000; ++n)
            thread.add(0, {n == 50 ? 0 : n});
        thread.finish();
        thread.wait();
    } catch (const SqlError&) {
        thrown = true;
    }
    // Only that some SqlError reached the caller is checked, not where it was thrown.
    EXPECT_TRUE(thrown);
}

} // namespace
} // namespace corvalis
