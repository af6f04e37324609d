#include "db/states.h"
#include "db/tables.h"
#include "plan_check/plan_check.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

// The statements the start-up runs on every start find their rows by index
// searches or by reading a partial index of the open work, never by reading
// the whole history: a plan that scans a growing table is a fault even
// while the tables are small.
TEST(StartupPlans, StatementsOverGrowingTablesUseTheOpenWorkIndexes)
{
    test::ProgramFolderFixture env;
    env.server().createMoneyOrderTables();
    env.server().createToolTables();
    SqlConnection& db = env.server().connection();
    QStringList openWorkIndexes;
    for (const IndexDef& index : tables::indexes())
        if (!index.where.isEmpty())
            openWorkIndexes << index.name;
    const auto readsHistory = [&](const QString& step) {
        if (!step.startsWith(QStringLiteral("SCAN")) || step.contains(QStringLiteral("json_each")))
            return false;
        for (const QString& index : openWorkIndexes)
            if (step.endsWith(QStringLiteral("INDEX ") + index))
                return false;
        return true;
    };
    struct Case {
        const char* name;
        QString statement;
    };
    const std::vector<Case> cases = {
        {"seals of open payments cleared",
         QStringLiteral("UPDATE dedaridiz.WorkerRecords SET UpdateChk = NULL WHERE Flag IS NULL AND UpdateChk IS NOT NULL")},
        {"sealed payments of transmitted FTOs numbered",
         QStringLiteral("UPDATE dedaridiz.WorkerRecords SET Formno = 1 WHERE Formno IS NULL AND UpdateChk IS NOT NULL"
                        " AND Flag <> 'E' AND EXISTS (SELECT 1 FROM dedaridiz.FilesReceived f"
                        " WHERE f.MsgSerial = WorkerRecords.MsgSerial AND f.MsgSerial2 IS NOT NULL)")},
        {"transmitted FTOs without a flag",
         QStringLiteral("SELECT count(*) FROM dedaridiz.FilesReceived WHERE MsgSerial2 IS NOT NULL AND Flag IS NULL")},
        {"closable FTOs", states::closableFtoQuery()},
        {"settled FTOs",
         QStringLiteral("SELECT f.MsgSerial FROM dedaridiz.FilesReceived f WHERE f.MsgSerial2 IS NULL AND f.Flag IS NOT NULL"
                        " AND %1")
             .arg(states::everyPaymentOf(QStringLiteral("f"), states::paymentSettled(QStringLiteral("w"))))},
        {"mappings without old account",
         QStringLiteral("DELETE FROM dedaridiz.Finaclemaster WHERE %1").arg(states::mappingWithoutOldAccount())},
        {"swapped mappings", QStringLiteral("DELETE FROM dedaridiz.Finaclemaster WHERE %1").arg(states::mappingSwapped())},
    };
    for (const Case& c : cases) {
        for (const QString& step : plancheck::planOf(db, Sql(c.statement)))
            EXPECT_FALSE(readsHistory(step)) << c.name << ": " << step.toStdString();
    }
}

} // namespace
} // namespace corvalis
