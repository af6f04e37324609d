/*
 * Seeds one bench site once for the whole suite, a server named BENCH with a day's work of
 * dayPayments payments, and checks what the set-up left in its dedaridiz database. Every stored
 * seal must match one recomputed in SQL. The day's file serials must be scattered upper-case
 * GUIDs, each with its payments. Offices, accounts and mappings must come in their expected
 * shares. The day's serials must not collide with the seeder's own. The tests only read, so they
 * share the site kept in static members.
 */
#include "bench/days_work.h"
#include "platform/server_folder.h"
#include "seed/server_builder.h"
#include "support/count_cases.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace corvalis {
namespace {

// With 500 payments, the tenth and nine-tenths shares below are whole numbers: 50 and 450.
constexpr int dayPayments = 500;

// One small site for the whole suite: seeding it is the slow part.
class BenchSetupTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test. The builder is opened on the server folder the
    // seeding made, and the result of find is dereferenced, so that folder has to exist.
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        bench::seedTheDaysSite(dir_->path(), QStringLiteral("BENCH"), QStringLiteral("Bench#1"), QDate(2026, 12, 12),
                               dayPayments);
        server_ = new seed::ServerBuilder(*ServerFolder::find(dir_->path(), QStringLiteral("BENCH")));
    }
    // The builder is deleted before the temporary directory that holds its files.
    static void TearDownTestSuite()
    {
        delete server_;
        delete dir_;
    }
    // Runs a query that returns one value on the BENCH server and reads it as a count.
    static qint64 count(const QString& sql) { return server_->connection().scalar(Sql(sql)).toLongLong(); }

    static QTemporaryDir* dir_;
    static seed::ServerBuilder* server_;
};
QTemporaryDir* BenchSetupTest::dir_ = nullptr;
seed::ServerBuilder* BenchSetupTest::server_ = nullptr;

TEST_F(BenchSetupTest, EveryStoredSealMatchesARecomputation)
{
    // Written out here with the default salt's value, apart from the tool's seal statements.
    const QString fto = QStringLiteral("binary_checksum(MsgSerial, Flag, DateUpd, RejectionReason, cntrname, clerkname,"
                                       " 'QM48TRAVL@BKZWD')");
    // The worker records' seal covers a different list of columns from the FTOs' seal, with the
    // same trailing salt.
    const QString worker = QStringLiteral("binary_checksum(MsgSerial, ReferenceNo, Flag, ProcessDate, RejectionReason,"
                                          " 'QM48TRAVL@BKZWD')");
    // The FTOs the seeder left open, which the set-up closes, and those it had closed itself.
    EXPECT_GE(count("SELECT count(*) FROM dedaridiz.FilesReceived f WHERE f.MsgSerial2 IS NULL AND f.Flag = 'P'"
                    " AND EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w WHERE w.MsgSerial = f.MsgSerial"
                    " AND w.Flag IS NULL)"),
              1);
    EXPECT_GE(count("SELECT count(*) FROM dedaridiz.FilesReceived WHERE MsgSerial2 IS NOT NULL AND Flag = 'P'"), 1);
    // Every processed FTO's stored seal equals the recomputed one; a missing seal counts as a
    // mismatch.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dedaridiz.FilesReceived WHERE Flag = 'P'"
                                   " AND (UpdChk IS NULL OR UpdChk <> %1)")
                        .arg(fto)),
              0);
    // At least dayPayments worker records have flag P or I, and each of them carries a matching
    // seal.
    EXPECT_GE(count("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE Flag IN ('P', 'I')"), dayPayments);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE Flag IN ('P', 'I')"
                                   " AND (UpdateChk IS NULL OR UpdateChk <> %1)")
                        .arg(worker)),
              0);
    // A record with no flag must carry no seal at all.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE Flag IS NULL AND UpdateChk IS NOT NULL"), 0);
}

TEST_F(BenchSetupTest, TheDaysFtosHaveScatteredUpperCaseGuidsAndTheirPayments)
{
    // An upper-case version-4 GUID: the third group starts with 4 and the fourth with 8, 9, A or
    // B.
    const QRegularExpression guid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    // The first eight and last twelve characters of each serial are collected. If both sets are as
    // large as the row count, no two serials share either end.
    QSet<QString> heads;
    QSet<QString> tails;
    const auto rows = server_->connection().rows(
        Sql("SELECT MsgSerial FROM dedaridiz.FilesReceived WHERE FTONumber LIKE 'Sign_MP1726006_%'"));
    // The day's FTOs are found by their FTONumber prefix; there are as many as the payments
    // divided by the payments per FTO.
    ASSERT_EQ(int(rows.size()), dayPayments / bench::daysWorkPaymentsPerFto);
    for (const Row& r : rows) {
        const QString serial = r.value(0).toString();
        EXPECT_TRUE(guid.match(serial).hasMatch()) << serial.toStdString();
        heads.insert(serial.left(8));
        tails.insert(serial.right(12));
    }
    // No shared prefix or suffix for an index to skip over.
    EXPECT_EQ(heads.size(), qsizetype(rows.size()));
    EXPECT_EQ(tails.size(), qsizetype(rows.size()));
    // Each of the day's FTOs has exactly 50 unflagged worker records joined by serial, and the
    // count of such FTOs equals all of the day's FTOs.
    EXPECT_EQ(count("SELECT count(*) FROM (SELECT f.MsgSerial FROM dedaridiz.FilesReceived f"
                    " JOIN dedaridiz.WorkerRecords w ON w.MsgSerial = f.MsgSerial"
                    " WHERE f.FTONumber LIKE 'Sign_MP1726006_%' AND w.Flag IS NULL GROUP BY f.MsgSerial"
                    " HAVING count(*) = 50)"),
              qint64(rows.size()));
}

TEST_F(BenchSetupTest, TheDaysOfficesAccountsAndMappingsHaveTheirShares)
{
    // Each pair is a count query and the count it must return. For example, with 500 payments, 50
    // accounts use the eleven-character form and 450 have a mapping row.
    test::expectCounts(server_->connection(), {
        {"SELECT count(*) FROM dedaridiz.Poinfo WHERE Pocode LIKE 'BSO%' AND Sol_id LIKE '4000%'", 40},
        {"SELECT count(*) FROM dedaridiz.WorkerRecords WHERE ReferenceNo LIKE 'XREF%'", dayPayments},
        // A tenth by the old account with leading zeros: eleven characters.
        {"SELECT count(*) FROM dedaridiz.WorkerRecords WHERE ReferenceNo LIKE 'XREF%' AND length(WorkerAccount) = 11"
         " AND WorkerAccount LIKE '00%'",
         dayPayments / 10},
        {"SELECT count(*) FROM dedaridiz.WorkerRecords WHERE ReferenceNo = 'XREF0000041' AND pocode = 'BSO01'"
         " AND Amount = 10041 AND WorkerAccount = '000000041'",
         1},
        {"SELECT count(*) FROM dedaridiz.WorkerRecords WHERE ReferenceNo = 'XREF0000013' AND WorkerAccount = '00000000013'",
         1},
        // Nine in ten mapped, each to its office's SOL ID.
        {"SELECT count(*) FROM dedaridiz.Finaclemaster WHERE SOL_ID LIKE '4000%'", dayPayments * 9 / 10},
        {"SELECT count(*) FROM dedaridiz.Finaclemaster WHERE Meridal_Account_Number = '000000049'", 0},
        {"SELECT count(*) FROM dedaridiz.Finaclemaster WHERE Meridal_Account_Number = '000000041'"
         " AND SOL_ID = '40000001' AND F_Meridal_Account_Number = '40000001SB000000041'",
         1},
    });
}

TEST_F(BenchSetupTest, TheDaysSerialsAreNoneOfTheSeedersForTheSameSeed)
{
    // The day's work of a large office goes into a server the seeder filled
    // with the same seed: a serial of both would stop the set-up.
    const QStringList day = bench::scatteredSerials(4000, 1);
    // The serials a 4000-payment day would use with seed 1, the same seed this server was filled
    // with.
    const QSet<QString> days(day.begin(), day.end());
    int seeded = 0;
    for (const Row& r : server_->connection().rows(
             Sql("SELECT MsgSerial FROM dedaridiz.FilesReceived WHERE FTONumber NOT LIKE 'Sign_MP1726006_%'"
                 " UNION SELECT MsgSerial FROM dedaridiz.FilesReceivedback"))) {
        ++seeded;
        EXPECT_FALSE(days.contains(r.value(0).toString())) << r.value(0).toString().toStdString();
    }
    // At least 40 seeded serials must be checked for the comparison to count.
    EXPECT_GE(seeded, 40);
}

// The same seed and count give the same list, another seed gives a different list, and the three
// serials are all distinct.
TEST(ScatteredSerials, AreTheSameForASeedAndDifferForAnother)
{
    const QStringList first = bench::scatteredSerials(3, 1);
    EXPECT_EQ(first, bench::scatteredSerials(3, 1));
    EXPECT_NE(first, bench::scatteredSerials(3, 2));
    EXPECT_EQ(QSet<QString>(first.begin(), first.end()).size(), 3);
}

} // namespace
} // namespace corvalis
