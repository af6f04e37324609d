#include "db/states.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

// The statements the start-up runs on every start find their rows through
// the indexes of the open work, never by reading the whole history: a plan
// that scans a growing table is a fault even while the tables are small.
TEST(StartupPlans, StatementsOverGrowingTablesUseTheOpenWorkIndexes)
{
    test::ProgramFolderFixture env;
    env.server().createMoneyOrderTables();
    env.server().createToolTables();
    SqlConnection& db = env.server().connection();
    struct Case {
        const char* name;
        QString statement;
        const char* index;
    };
    const std::vector<Case> cases = {
        {"seals of open payments cleared",
         QStringLiteral("UPDATE dedaridiz.WorkerRecords SET UpdateChk = NULL WHERE Flag IS NULL AND UpdateChk IS NOT NULL"),
         "IX_WorkerRecords_Open"},
        {"sealed payments of transmitted FTOs numbered",
         QStringLiteral("UPDATE dedaridiz.WorkerRecords SET Formno = 1 WHERE Formno IS NULL AND UpdateChk IS NOT NULL"
                        " AND Flag <> 'E' AND EXISTS (SELECT 1 FROM dedaridiz.FilesReceived f"
                        " WHERE f.MsgSerial = WorkerRecords.MsgSerial AND f.MsgSerial2 IS NOT NULL)"),
         "IX_WorkerRecords_Unnumbered"},
        {"transmitted FTOs without a flag",
         QStringLiteral("SELECT count(*) FROM dedaridiz.FilesReceived WHERE MsgSerial2 IS NOT NULL AND Flag IS NULL"),
         "IX_FilesReceived_Unflagged"},
        {"closable FTOs", states::closableFtoQuery(), "IX_WorkerRecords_MsgSerialState"},
        {"mappings without old account",
         QStringLiteral("DELETE FROM dedaridiz.Finaclemaster WHERE %1").arg(states::mappingWithoutOldAccount()),
         "IX_Finaclemaster_NoOldAccount"},
        {"swapped mappings", QStringLiteral("DELETE FROM dedaridiz.Finaclemaster WHERE %1").arg(states::mappingSwapped()),
         "IX_Finaclemaster_Swapped"},
    };
    for (const Case& c : cases) {
        QStringList plan;
        db.forEachRow(Sql(QStringLiteral("EXPLAIN QUERY PLAN ") + c.statement),
                      [&](const Row& row) { plan << row.value(3).toString(); });
        const QString text = plan.join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.index))) << c.name << ":\n" << text.toStdString();
        for (const QString& step : plan)
            EXPECT_FALSE(step.startsWith(QStringLiteral("SCAN")) && !step.contains(QStringLiteral("INDEX")))
                << c.name << ": " << step.toStdString();
    }
}

} // namespace
} // namespace corvalis
