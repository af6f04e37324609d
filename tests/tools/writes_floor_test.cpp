/*
 * Tests the benchmark that measures the cost of posting one day's payments. A seeded site holds
 * some history plus the day's open payments, and the floor must choose, stage and post exactly
 * those. The fixture sets the clock, seeds the server and only then connects, and its helpers read
 * staged references and count explicit indexes through that connection. A parameterised test runs
 * the whole measurement once with keys only and once with the tool's indexes, and a last test
 * checks the fixed-width lines the measurement writes.
 */
#include "bench/days_work.h"
#include "bench/writes_floor.h"
#include "db/tables.h"
#include "support/fixtures.h"
#include "transfer/extraction.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <string>

namespace corvalis {
namespace {

const QDate day(2026, 12, 12);
// No multiple of the 50 payments of an FTO: the day holds 1,000 open
// payments, and the seeder's own history ends just before them.
constexpr int askedPayments = 1003;
// The seeder adds askedPayments rows, of which this many form the day; the other 3 belong to its
// own history.
constexpr int dayPayments = 1000;

// The day's references as the set-up numbers them: XREF0000000 onwards.
QSet<QString> theDaysReferences()
{
    QSet<QString> references;
    for (int i = 0; i < dayPayments; ++i)
        references.insert(QStringLiteral("XREF%1").arg(i, 7, 10, QLatin1Char('0')));
    return references;
}

// The references of `a` that `b` lacks, sorted, for a readable failure.
std::string missingFrom(const QSet<QString>& a, const QSet<QString>& b)
{
    // A set difference, so an empty string means every reference of a is also in b; that empty
    // string is the passing value.
    QStringList missing = (a - b).values();
    missing.sort();
    return missing.join(QLatin1Char(' ')).toStdString();
}

class WritesFloorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is set first so that seeding and the connection both run at half past nine on
        // the day.
        fx.clock().set(QDateTime(day, QTime(9, 30)));
        bench::seedTheDaysWork(fx.server(), day, askedPayments);
        fx.connect();
    }
    SqlConnection& db() { return fx.context().connection(); }
    qint64 count(const QString& sql) { return db().scalar(Sql(sql)).toLongLong(); }
    QSet<QString> staged()
    {
        QSet<QString> references;
        db().forEachRow(Sql("SELECT ReferenceNo FROM dedaridiz.FinacleTrantemp"),
                        [&](const Row& row) { references.insert(row.value(0).toString()); });
        return references;
    }
    qint64 explicitIndexes()
    {
        // Indexes SQLite creates for keys by itself have no sql text, so only indexes created by a
        // statement are counted.
        return count("SELECT count(*) FROM dedaridiz.sqlite_schema WHERE type = 'index' AND sql IS NOT NULL");
    }

    test::ProgramFolderFixture fx;
};

TEST_F(WritesFloorTest, StagesTheDaysOpenPaymentsAndNoneOfTheHistory)
{
    // The seeder's own payments lie just before the day's, some of them in
    // the history already: a stretch of the last rows would take them.
    ASSERT_GE(count("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE ReferenceNo NOT LIKE 'XREF%'"),
              askedPayments - dayPayments);
    // The last 1003 rowids reach back past the day's 1000 into the seeder's history, some of it
    // already posted, so choosing by row position would stage those too.
    ASSERT_GT(count("SELECT count(*) FROM dedaridiz.FinacleTransactions t JOIN dedaridiz.WorkerRecords w"
                    " ON w.ReferenceNo = t.ReferenceNo WHERE w.rowid > (SELECT max(rowid) FROM dedaridiz.WorkerRecords) - 1003"),
              0);

    // The choice counts only the day's open payments, not the 1003 asked for.
    EXPECT_EQ(bench::chooseTheDaysPayments(db()), dayPayments);
    bench::stageTheDaysPayments(db(), day);
    const QSet<QString> floor = staged();
    EXPECT_EQ(floor.size(), dayPayments);
    EXPECT_EQ(missingFrom(floor, theDaysReferences()), "") << "staged, but none of the day's";
    EXPECT_EQ(missingFrom(theDaysReferences(), floor), "") << "the day's, but not staged";

    // And exactly what the extraction itself stages on the same site.
    db().execute(Sql("DELETE FROM dedaridiz.FinacleTrantemp"));
    // Two Yes answers are queued for the prompts the extraction raises; if the run stops short,
    // the failure prints every prompt text.
    fx.prompter().answer(MessageAnswer::Yes);
    fx.prompter().answer(MessageAnswer::Yes);
    ASSERT_EQ(transfer::Extraction(fx.context()).run(), transfer::Extraction::Outcome::Extracted)
        << fx.prompter().texts().join('\n').toStdString();
    const QSet<QString> extracted = staged();
    EXPECT_EQ(missingFrom(floor, extracted), "") << "staged by the floor alone";
    EXPECT_EQ(missingFrom(extracted, floor), "") << "staged by the extraction alone";
}

// Each kind of indexes on a site of its own.
class WritesFloorIndexesTest : public WritesFloorTest, public ::testing::WithParamInterface<bench::FloorIndexes> {};

TEST_P(WritesFloorIndexesTest, PostsEachOfTheDaysPaymentsOnceAndKeepsTheIndexesAsAsked)
{
    const qint64 toolsIndexes = explicitIndexes();
    // The site starts with every index the tool declares, so after the run KeysOnly must have
    // dropped them all and Tools kept them.
    ASSERT_EQ(toolsIndexes, qint64(tables::indexes().size()));
    const qint64 history = count("SELECT count(*) FROM dedaridiz.FinacleTransactions");
    const QString lines = fx.path(QStringLiteral("floor_lines.txt"));

    const bench::WritesFloor floor = bench::measureWritesFloor(db(), day, lines, GetParam());

    EXPECT_EQ(explicitIndexes(), GetParam() == bench::FloorIndexes::Tools ? toolsIndexes : 0);
    EXPECT_GT(floor.total(), 0.0);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTrantemp"), 0);
    // Each of the day's payments joins the history exactly once, and the staging table is left
    // empty.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FinacleTransactions"), history + dayPayments);
    EXPECT_EQ(count("SELECT count(*) FROM (SELECT ReferenceNo FROM dedaridiz.FinacleTransactions"
                    " WHERE ReferenceNo LIKE 'XREF%' GROUP BY ReferenceNo HAVING count(*) = 1)"),
              dayPayments);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE ReferenceNo LIKE 'XREF%' AND Flag = 'P'"),
              dayPayments);
    // No history record may carry the day's process time: only the day's payments are marked.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE ReferenceNo NOT LIKE 'XREF%'"
                    " AND ProcessDate = '2026-12-12 17:00:00'"),
              0);
    // One fixed-width line per payment, so the file size is the count times the line width.
    EXPECT_EQ(QFileInfo(lines).size(), qint64(dayPayments) * bench::ttumLineBytes);
}

INSTANTIATE_TEST_SUITE_P(KeysOnlyAndTools, WritesFloorIndexesTest,
                         ::testing::Values(bench::FloorIndexes::KeysOnly, bench::FloorIndexes::Tools),
                         [](const ::testing::TestParamInfo<bench::FloorIndexes>& indexes) {
                             // Names the instances so that failures read as KeysOnly or
                             // ToolsIndexes.
                             return indexes.param == bench::FloorIndexes::KeysOnly ? "KeysOnly" : "ToolsIndexes";
                         });

TEST(WriteLines, WritesTtumWidthLinesAndRefusesAFolderItCannotWriteIn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    bench::writeLines(path.toLocal8Bit(), 3);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Each line is 988 bytes, 986 spaces then CR LF, so the first line ends at offsets 986 and
    // 987.
    EXPECT_EQ(bytes.size(), 3 * 988);
    EXPECT_EQ(bytes.mid(986, 2), QByteArray("\r\n"));
    EXPECT_EQ(bytes.count(' '), 3 * 986);
    // A path inside a folder that does not exist must throw Error.
    EXPECT_THROW(bench::writeLines(dir.filePath(QStringLiteral("missing/lines.txt")).toLocal8Bit(), 1), Error);
}

} // namespace
} // namespace corvalis
