#include "plan_check/plan_check.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

// Every index test of the tool passes when the checker finds nothing: it
// must find a scan by the table's name, by its alias and through a whole
// index, and must not take a search, or the reading of a partial index, for one.
TEST(PlanCheck, FindsScansOfTheTablesAskedAboutAndNothingElse)
{
    QTemporaryDir dir;
    auto db = SqlConnection::openFile(dir.filePath(QStringLiteral("p.sqlite")), true);
    db->execute(Sql("CREATE TABLE Payments (ref TEXT, amount INTEGER, open INTEGER)"));
    db->execute(Sql("CREATE INDEX ix_Payments_ref ON Payments (ref)"));
    db->execute(Sql("CREATE INDEX ix_Payments_unpriced ON Payments (ref) WHERE amount IS NULL"));
    db->execute(Sql("CREATE TABLE Offices (code TEXT)"));

    plancheck::StatementRecorder recorder(*db);
    const struct {
        const char* statement;
        const char* scanned; // nullptr: no scan of Payments
    } cases[] = {
        {"SELECT amount FROM Payments WHERE open = 1", "Payments"},
        {"SELECT p.amount FROM Payments p WHERE p.open = 1", "Payments"},
        {"SELECT count(*) FROM Payments AS pay", "Payments"},
        {"UPDATE Payments SET open = 0 WHERE amount = 5", "Payments"},
        {"SELECT amount FROM Payments WHERE ref = 'R1'", nullptr},
        {"SELECT ref FROM Payments ORDER BY ref", "Payments"},
        {"SELECT ref FROM Payments WHERE amount IS NULL", nullptr},
        {"SELECT code FROM Offices", nullptr},
        {"SELECT p.amount FROM Offices o JOIN Payments p ON p.ref = o.code", nullptr},
    };
    for (const auto& c : cases)
        db->forEachRow(Sql(c.statement), [](const Row&) {});
    recorder.stop();
    ASSERT_EQ(recorder.statements().size(), std::size(cases));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        const plancheck::Scans found =
            plancheck::scansOf(*db, {QString::fromLatin1(c.statement)}, {QStringLiteral("Payments")});
        EXPECT_TRUE(found.unexplained.isEmpty());
        if (!c.scanned) {
            EXPECT_TRUE(found.scans.empty()) << found.scans.front().step.toStdString();
            continue;
        }
        ASSERT_EQ(found.scans.size(), 1u);
        EXPECT_EQ(found.scans.front().table, QLatin1String(c.scanned));
        EXPECT_TRUE(found.scans.front().step.startsWith(QLatin1String("SCAN")));
    }

    // A statement whose table went away is listed, never passed as clean.
    db->execute(Sql("DROP TABLE Offices"));
    const plancheck::Scans gone = plancheck::scansOf(*db, {QStringLiteral("SELECT code FROM Offices")}, {});
    EXPECT_EQ(gone.unexplained, QStringList{QStringLiteral("SELECT code FROM Offices")});
}

} // namespace
} // namespace corvalis
