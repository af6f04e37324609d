/*
 * Tests how reads are split into parts. KeyRanges cut a key's sampled values into ranges,
 * RowidRanges cut the span of a table's rowids, and readPartsInParallel, readInParallel and
 * anyRowInParallel run one callback for each part. The range tests turn each range into a WHERE
 * clause with condition() and binds() and check which rows each part holds, so every row must land
 * in exactly one range. The parallel tests share a fixture whose server has one sub office ledger,
 * and they check each part's connection, thread, visible data, cache, refusal of writes and the
 * order of its errors.
 */
#include "platform/errors.h"
#include "platform/parallel_read.h"
#include "support/fixtures.h"

#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

namespace corvalis {
namespace {

// ---- the ranges of a key ----

struct Weighted {
    QVariant key;
    // How many sampled rows hold that key: the weight that fromSample spreads over the parts.
    int rows;
};

// Turns the weighted keys into the two-column rows that a "SELECT k, count(*) ... GROUP BY k"
// sample yields, in the order given.
std::vector<Row> sampleOf(const std::vector<Weighted>& keys)
{
    std::vector<Row> rows;
    for (const Weighted& k : keys)
        rows.push_back({k.key, k.rows});
    return rows;
}

// An invalid QVariant, used as the sampled key of rows that have none.
const QVariant noKey{};

struct RangeCase {
    const char* name;
    std::vector<Weighted> sample;
    // How many ranges are asked for; fromSample may return fewer.
    int parts;
    // The binds of each range in turn: its first key and the next range's.
    std::vector<QVariantList> binds;
};

TEST(KeyRanges, AreCutWhereTheSampledRowsBeforeAKeyFillTheRangesBeforeIt)
{
    // A worked example with equal weights: 40 rows in 4 parts make 10 rows a range, and B, C and D
    // each have a multiple of 10 rows before them, so the cuts fall there. With one more key than
    // parts, 5 rows in 4 parts make 1.25 rows a range. C has 2 rows before it, D has 3 and E has
    // 4, so A and B share the first range. A single range needs no binds, shown as one empty list.
    const std::vector<RangeCase> cases = {
        {"equal weights cut at the quarters",
         {{"A", 10}, {"B", 10}, {"C", 10}, {"D", 10}},
         4,
         {{"B"}, {"B", "C"}, {"C", "D"}, {"D"}}},
        {"rows without a key weigh nothing",
         {{noKey, 100}, {"A", 10}, {"B", 10}},
         2,
         {{"B"}, {"B"}}},
        {"a heavy key fills its range alone",
         {{"A", 100}, {"B", 1}, {"C", 1}},
         4,
         {{"B"}, {"B", "C"}, {"C"}}},
        {"never more ranges than asked", {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}, {"F", 1}}, 2, {{"D"}, {"D"}}},
        {"fewer keys than parts", {{"A", 1}, {"B", 1}}, 4, {{"B"}, {"B"}}},
        {"one more key than parts",
         {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}},
         4,
         {{"C"}, {"C", "D"}, {"D", "E"}, {"E"}}},
        {"one part is one range", {{"A", 10}, {"B", 10}}, 1, {{}}},
        {"no sample is one range", {}, 4, {{}}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyRanges ranges = KeyRanges::fromSample(sampleOf(c.sample), c.parts);
        // Asserted rather than expected, so the loop below never indexes past the expected binds.
        ASSERT_EQ(ranges.count(), int(c.binds.size()));
        for (int part = 0; part < ranges.count(); ++part)
            EXPECT_EQ(ranges.binds(part), c.binds[size_t(part)]) << part;
    }
}

// The ranges of a case-blind key over a table with rows that have no key:
// together they hold every row once, and keys equal but for case share a
// range.
TEST(KeyRanges, HoldEveryRowOnceInTheKeysOwnCollation)
{
    QTemporaryDir dir;
    auto db = SqlConnection::openFile(dir.filePath(QStringLiteral("keys.sqlite")), true);
    // The key compares without case, so 'a' and 'A' are one key to the sample and to the range
    // conditions; two rows have no key.
    db->execute(Sql("CREATE TABLE t (id INTEGER PRIMARY KEY, k TEXT COLLATE NOCASE)"));
    db->execute(Sql("INSERT INTO t (k) VALUES (NULL), ('a'), ('A'), ('b'), ('B'), ('c'), ('d'), ('D'), (NULL)"));
    // Grouped under the column's collation, the sample has 7 keyed rows over a, b, c and d, plus
    // the null group. 3 parts make about 2.33 rows a range, so the cuts fall at c, which has 4
    // rows before it, and at d, which has 5.
    const KeyRanges ranges = KeyRanges::fromSample(db->rows(Sql("SELECT k, count(*) FROM t GROUP BY k ORDER BY k")), 3);

    std::vector<QStringList> held;
    for (int part = 0; part < ranges.count(); ++part) {
        QStringList keys;
        // The range's SQL condition on k, with its binds, picks the part's rows. coalesce shows a
        // null key as '-', and ordering by id keeps the insert order that the expected lists
        // follow.
        db->forEachRow(Sql(QStringLiteral("SELECT coalesce(k, '-') FROM t WHERE %1 ORDER BY id")
                               .arg(ranges.condition(QStringLiteral("k"), part)),
                           ranges.binds(part)),
                       [&](const Row& r) { keys.append(r.value(0).toString()); });
        held.push_back(keys);
    }
    // The rows with a null key come back in the first range, together with the keys below c.
    const std::vector<QStringList> expected = {{"-", "a", "A", "b", "B", "-"}, {"c"}, {"d", "D"}};
    EXPECT_EQ(held, expected);
}

// The ranges of a key whose values are not all text, as a damaged table or
// a column declared without a type can hold: numbers sort before every
// text and blobs after it, so only a text can cut the key where the
// column's collation says. Every row is held once, whatever its key.
TEST(KeyRanges, HoldEveryRowOnceWhateverTheTypeOfItsKey)
{
    struct Case {
        const char* name;
        const char* column; // the key's declaration
        const char* keys;   // the rows' keys, as SQL
        int parts;
        int ranges; // one for each text key, up to the parts
    };
    // In the second case the column has no declared type, so '15' stays text beside the numbers
    // and makes three texts with 'a' and 'B'. In the third case 'zz' and 'ZZ ' differ by the
    // trailing blank under NOCASE, which gives three texts with '0'.
    const Case cases[] = {
        {"blobs beside texts that sort after them as text", "k TEXT COLLATE NOCASE",
         "('a'), ('B'), ('c'), ('D'), (x'41'), (x'42'), (x'43'), (NULL)", 4, 4},
        {"numbers whose texts sort apart from their values", "k COLLATE NOCASE",
         "(1), (2.5), (9), (10), (11), ('15'), ('a'), ('B'), (x'00'), (NULL)", 8, 3},
        {"every kind, a part for each key", "k COLLATE NOCASE",
         "(-1), (1e300), ('0'), ('zz'), ('ZZ '), (x''), (x'FF'), (NULL), (NULL)", 8, 3},
        {"no text at all", "k", "(3), (1), (2), (x'01')", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        auto db = SqlConnection::openFile(dir.filePath(QStringLiteral("keys.sqlite")), true);
        // The column clause is spliced in as written, so each case decides the key's type and
        // collation.
        db->execute(Sql(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, %1)").arg(QLatin1String(c.column))));
        db->execute(Sql(QStringLiteral("INSERT INTO t (k) VALUES %1").arg(QLatin1String(c.keys))));
        const KeyRanges ranges =
            KeyRanges::fromSample(db->rows(Sql("SELECT k, count(*) FROM t GROUP BY k ORDER BY k")), c.parts);
        EXPECT_EQ(ranges.count(), c.ranges);

        std::vector<int> held;
        for (int part = 0; part < ranges.count(); ++part)
            db->forEachRow(
                Sql(QStringLiteral("SELECT id FROM t WHERE %1").arg(ranges.condition(QStringLiteral("k"), part)),
                    ranges.binds(part)),
                [&](const Row& r) { held.push_back(r.value(0).toInt()); });
        // Sorting the collected ids and comparing them with all ids catches both a row held by two
        // ranges and a row held by none.
        std::sort(held.begin(), held.end());
        std::vector<int> every;
        db->forEachRow(Sql("SELECT id FROM t ORDER BY id"), [&](const Row& r) { every.push_back(r.value(0).toInt()); });
        EXPECT_EQ(held, every);
    }
}

// ---- the ranges of a table's rowids ----

// Rows by their rowids, each range in turn; every rowid must be held once,
// a row added after the ranges were cut (past either end) included, and
// rowids as far apart as they go.
TEST(RowidRanges, HoldEveryRowOnceWhateverTheGapsAndCount)
{
    // The extreme rowids check that cutting the span does not overflow: from least to greatest
    // there are 2^64 rowids, more than a qint64 can count.
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    constexpr qint64 greatest = std::numeric_limits<qint64>::max();
    struct Case {
        const char* name;
        std::vector<qint64> rowids;
        int parts;
        std::vector<qint64> addedAfterTheCut;
        std::vector<std::vector<qint64>> held;
    };
    // A worked example for the extremes: 2^64 rowids in 8 parts make 2^61 rowids a range. So least
    // falls in the first range, -1 in the fourth, 0 in the fifth and greatest in the eighth, and
    // the ranges between them hold nothing. The gaps case likewise cuts the span from 1 to 12, not
    // the six rows: 4 rowids a range leaves its middle range empty.
    const Case cases[] = {
        {"no rows: one range", {}, 4, {}, {{}}},
        {"one row: one range", {7}, 4, {}, {{7}}},
        {"fewer rows than parts", {5, 6}, 4, {}, {{5}, {6}}},
        {"as many rows as parts", {5, 6, 7}, 3, {}, {{5}, {6}, {7}}},
        {"one more row than parts", {1, 2, 3, 4, 5}, 4, {}, {{1}, {2}, {3}, {4, 5}}},
        {"gaps: cut by rowid, not by row", {1, 2, 3, 10, 11, 12}, 3, {}, {{1, 2, 3}, {}, {10, 11, 12}}},
        {"rows past both ends", {5, 6, 7, 8}, 2, {1, 99}, {{1, 5, 6}, {7, 8, 99}}},
        {"the least and the greatest rowid", {least, -1, 0, greatest}, 8, {},
         {{least}, {}, {}, {-1}, {0}, {}, {}, {greatest}}},
        {"more rowids between the ends than the greatest", {0, 1, greatest - 2}, 8, {},
         {{0, 1}, {}, {}, {}, {}, {}, {}, {greatest - 2}}},
        {"the last rowids", {greatest - 3, greatest - 2, greatest - 1, greatest}, 3, {},
         {{greatest - 3}, {greatest - 2}, {greatest - 1, greatest}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        auto db = SqlConnection::openFile(dir.filePath(QStringLiteral("rowids.sqlite")), true);
        // An INTEGER PRIMARY KEY column is the table's rowid, so inserting ids sets the rowids
        // directly.
        db->execute(Sql("CREATE TABLE t (id INTEGER PRIMARY KEY)"));
        for (qint64 rowid : c.rowids)
            db->execute(Sql("INSERT INTO t (id) VALUES (?)", {rowid}));
        // The ranges are cut from the table as it is now. Rows inserted afterwards show that the
        // first range has no lower end and the last has no upper end.
        const RowidRanges ranges = RowidRanges::of(*db, QStringLiteral("t"), c.parts);
        for (qint64 rowid : c.addedAfterTheCut)
            db->execute(Sql("INSERT INTO t (id) VALUES (?)", {rowid}));
        std::vector<std::vector<qint64>> held;
        for (int part = 0; part < ranges.count(); ++part) {
            std::vector<qint64> rowids;
            // The condition is written against the qualified t.rowid and filled with the part's
            // binds.
            db->forEachRow(Sql(QStringLiteral("SELECT id FROM t WHERE %1 ORDER BY id")
                                   .arg(ranges.condition(QStringLiteral("t.rowid"), part)),
                               ranges.binds(part)),
                           [&](const Row& r) { rowids.push_back(r.value(0).toLongLong()); });
            held.push_back(rowids);
        }
        EXPECT_EQ(held, c.held);
    }
}

// ---- reading in parts ----

struct PartSeen {
    // These defaults mark a field that no part filled in.
    int part = -1;
    SqlConnection* reader = nullptr;
    std::thread::id thread;
    qint64 rows = 0;
};

// What each of `parts` parts saw: its connection, its thread and the
// number `count` gave it.
std::vector<PartSeen> seeParts(SqlConnection& db, int parts, const char* count)
{
    // The results come back in part order, which the tests check through each entry's part number;
    // each part reads its count on its own reader.
    return readPartsInParallel(db, parts, [&](SqlConnection& reader, int part) {
        return PartSeen{part, &reader, std::this_thread::get_id(), reader.scalar(Sql(count)).toLongLong()};
    });
}

class ReadInParallel : public ::testing::Test {
protected:
    ReadInParallel()
    {
        // Every test gets a server holding the Meridal databases, a head office and one sub
        // office, whose ledger so01db has a single posting of 700 that the attach tests sum.
        fx.server().createMeridal();
        fx.server().addOffice({QStringLiteral("HO001"), QStringLiteral("Brenmoor HO"), QStringLiteral("560001"),
                               QStringLiteral("H"), QStringLiteral("POST")});
        fx.server().addOffice({QStringLiteral("SO01"), QStringLiteral("Kestal SO"), QStringLiteral("560011"),
                               QStringLiteral("S"), QStringLiteral("so01db")});
        fx.server().addLedgerPosting(QStringLiteral("so01db"), QStringLiteral("A1"), 700,
                                     QDateTime(QDate(2026, 12, 12), QTime(0, 0)), QStringLiteral("DAZOD"),
                                     QStringLiteral("C"), QStringLiteral("SO01"));
    }

    test::ProgramFolderFixture fx;
};

TEST_F(ReadInParallel, EachPartReadsOnAConnectionAndThreadOfItsOwnAndComesBackInOrder)
{
    SqlConnection& db = fx.connect();
    // Counted first on the caller's connection, so each part's count shows that its reader sees
    // the same rows.
    const qint64 offices = db.scalar(Sql("SELECT count(*) FROM post.sodb_name")).toLongLong();
    ASSERT_GT(offices, 0);
    const auto seen = seeParts(db, 4, "SELECT count(*) FROM post.sodb_name");
    ASSERT_EQ(seen.size(), 4u);
    for (int part = 0; part < 4; ++part) {
        EXPECT_EQ(seen[size_t(part)].part, part);
        // With four parts, every part reads on a connection other than the caller's and off the
        // calling thread.
        EXPECT_NE(seen[size_t(part)].reader, &db);
        EXPECT_NE(seen[size_t(part)].thread, std::this_thread::get_id());
        EXPECT_EQ(seen[size_t(part)].rows, offices);
        // A reader is gone when its part ends, so its address may come
        // again; the threads all live until the read ends.
        for (int other = 0; other < part; ++other)
            EXPECT_NE(seen[size_t(part)].thread, seen[size_t(other)].thread);
    }
}

// A question over every row is answered yes by whichever part holds the
// one row that meets it, its binds coming after the part's own.
TEST_F(ReadInParallel, AnyRowIsFoundInWhicheverPartItLies)
{
    SqlConnection& db = fx.connect();
    db.execute(Sql("CREATE TABLE main.probe (v INTEGER)"));
    // A recursive CTE fills probe with v from 1 to 100.
    db.execute(Sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)"
                   " INSERT INTO main.probe (v) SELECT i FROM n"));
    const QString probe = QStringLiteral("main.probe");
    // Values at the start, middle and end of the table fall in different parts; the condition may
    // name the table as t.
    for (int v : {1, 50, 100})
        EXPECT_TRUE(anyRowInParallel(db, probe, QStringLiteral("t.v = ?"), {v})) << v;
    EXPECT_FALSE(anyRowInParallel(db, probe, QStringLiteral("v = ?"), {101}));
    // Two binds with no integer between them, so no row meets the condition.
    EXPECT_FALSE(anyRowInParallel(db, probe, QStringLiteral("v > ? AND v < ?"), {50, 51}));
    db.execute(Sql("DELETE FROM main.probe"));
    // An empty table, and a condition without binds.
    EXPECT_FALSE(anyRowInParallel(db, probe, QStringLiteral("v IS NOT NULL")));
}

TEST_F(ReadInParallel, ASinglePartIsReadOnTheConnectionItself)
{
    SqlConnection& db = fx.connect();
    const auto seen = seeParts(db, 1, "SELECT 1");
    ASSERT_EQ(seen.size(), 1u);
    // With one part there is nothing to spread, so the caller's connection and thread do the read.
    EXPECT_EQ(seen[0].reader, &db);
    EXPECT_EQ(seen[0].thread, std::this_thread::get_id());
}

TEST_F(ReadInParallel, InsideATransactionThePartsReadItsChangesOnTheConnectionItself)
{
    SqlConnection& db = fx.connect();
    Transaction transaction(db);
    // A temp table and uncommitted rows are visible only on this connection, so parts reading
    // anywhere else would count none, not 2.
    db.execute(Sql("CREATE TEMP TABLE written (x)"));
    db.execute(Sql("INSERT INTO temp.written VALUES (1), (2)"));
    const auto seen = seeParts(db, 3, "SELECT count(*) FROM temp.written");
    ASSERT_EQ(seen.size(), 3u);
    for (int part = 0; part < 3; ++part) {
        EXPECT_EQ(seen[size_t(part)].part, part);
        // While a transaction is open, every part runs on the caller's connection, though each
        // keeps its own part number.
        EXPECT_EQ(seen[size_t(part)].reader, &db);
        EXPECT_EQ(seen[size_t(part)].rows, 2);
    }
}

TEST_F(ReadInParallel, TheReadersSeeTheDatabasesAttachedWhenTheReadStarts)
{
    SqlConnection& db = fx.connect();
    // Attached before the read starts and held until the test ends, so both readers sum the one
    // posting of 700.
    auto ledger = db.attach(QStringLiteral("so01db"), Access::ReadOnly);
    const auto totals = readPartsInParallel(
        db, 2, [](SqlConnection& reader, int) { return reader.scalar(Sql("SELECT sum(Amount) FROM so01db.ledger")).toLongLong(); });
    EXPECT_EQ(totals, (std::vector<qint64>{700, 700}));
}

// A cache asked for is each reader's, for every database; the connection
// the parts came from keeps its own.
TEST_F(ReadInParallel, EachReaderKeepsTheCacheAskedForOfEveryDatabase)
{
    SqlConnection& db = fx.connect();
    auto ledger = db.attach(QStringLiteral("so01db"), Access::ReadOnly);
    const auto cacheOf = [](SqlConnection& c, const char* database) {
        return c.scalar(Sql(QStringLiteral("PRAGMA %1.cache_size").arg(QLatin1String(database)))).toLongLong();
    };
    // The caller's own setting, read beforehand, to show afterwards that the readers' size did not
    // reach it.
    const qint64 own = cacheOf(db, "so01db");
    const auto caches = readPartsInParallel(
        db, 2,
        [&](SqlConnection& reader, int) {
            return std::vector<qint64>{cacheOf(reader, "post"), cacheOf(reader, "so01db")};
        },
        512);
    EXPECT_EQ(caches, (std::vector<std::vector<qint64>>{{-512, -512}, {-512, -512}}));
    EXPECT_EQ(cacheOf(db, "so01db"), own);
    // Guards the check above: if the caller's size were already -512, that check would prove
    // nothing.
    EXPECT_NE(own, -512);
}

TEST_F(ReadInParallel, AReaderCannotChangeData)
{
    SqlConnection& db = fx.connect();
    const int offices = db.scalar(Sql("SELECT count(*) FROM post.sodb_name")).toInt();
    ASSERT_GT(offices, 0);
    // Only part 1 tries to delete. Its reader refuses with a SqlError that reaches the caller, and
    // the count afterwards shows that no row went.
    EXPECT_THROW(readInParallel(db, 2,
                                [](SqlConnection& reader, int part) {
                                    if (part == 1)
                                        reader.execute(Sql("DELETE FROM post.sodb_name"));
                                }),
                 SqlError);
    EXPECT_EQ(db.scalar(Sql("SELECT count(*) FROM post.sodb_name")).toInt(), offices);
}

TEST_F(ReadInParallel, TheFirstFailingPartsErrorReachesTheCallerOnceEveryPartHasEnded)
{
    SqlConnection& db = fx.connect();
    std::atomic<bool> slowPartEnded{false};
    try {
        // Parts 1 and 2 throw at once, so which one fails first in time is not fixed, and the
        // expected error is part 1's, the lower part. Part 0 sleeps 50 ms; its flag, checked after
        // the catch, shows that the caller waited for it.
        readInParallel(db, 3, [&](SqlConnection&, int part) {
            if (part == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                slowPartEnded = true;
            }
            if (part == 2)
                throw Error(QStringLiteral("part two"));
            if (part == 1)
                throw Error(QStringLiteral("part one"));
        });
        // Reached only if readInParallel returned without throwing.
        FAIL() << "no error reached the caller";
    } catch (const Error& e) {
        EXPECT_EQ(e.description(), QStringLiteral("part one"));
    }
    EXPECT_TRUE(slowPartEnded);
}

} // namespace
} // namespace corvalis
