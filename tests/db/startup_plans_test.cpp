#include "db/states.h"
#include "db/tables.h"
#include "db/text_keys.h"
#include "platform/errors.h"
#include "plan_check/plan_check.h"
#include "support/fixtures.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

namespace corvalis {
namespace {

// The tool's and the money-order side's tables, with every index the tool
// declares.
SqlConnection& withEveryTableAndIndex(test::ProgramFolderFixture& env)
{
    env.server().createMoneyOrderTables();
    env.server().createToolTables();
    SqlConnection& db = env.server().connection();
    for (const IndexDef& index : tables::indexes())
        db.execute(Sql(index.createSql(tables::database)));
    return db;
}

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

// Each partial index serves the state it is declared for: a statement that
// asks for that state through its predicate in states can be planned through
// the index. SQLite takes a partial index only for a WHERE that holds the
// index's own terms, so a predicate written differently in the two places
// would leave the statement reading the whole history. INDEXED BY makes the
// planner fail rather than pick another index while the tables are empty.
TEST(StartupPlans, EveryPartialIndexServesTheStatementsOfItsState)
{
    test::ProgramFolderFixture env;
    SqlConnection& db = withEveryTableAndIndex(env);
    const QString w = QStringLiteral("w");
    const QString f = QStringLiteral("f");
    const QString t = QStringLiteral("t");
    // Each statement holds "%1" where the INDEXED BY clause follows its
    // table. An index that holds several states has a statement for each.
    const std::map<QString, QStringList> statements = {
        {QStringLiteral("IX_WorkerRecords_OpenWork"),
         {QStringLiteral("UPDATE dedaridiz.WorkerRecords %1 SET UpdateChk = NULL WHERE %2 AND UpdateChk IS NOT NULL")
              .arg(QStringLiteral("%1"), states::paymentOpen()),
          QStringLiteral("UPDATE dedaridiz.WorkerRecords %1 SET Formno = 1 WHERE %2 AND UpdateChk IS NOT NULL AND Flag <> 'E'"
                         " AND EXISTS (SELECT 1 FROM dedaridiz.FilesReceived f WHERE f.MsgSerial = WorkerRecords.MsgSerial AND %3)")
              .arg(QStringLiteral("%1"), states::paymentUnnumbered(), states::ftoTransmitted(f)),
          QStringLiteral("SELECT MsgSerial FROM dedaridiz.WorkerRecords w %1 WHERE %2 AND %3")
              .arg(QStringLiteral("%1"), states::paymentHasOutcome(w), states::paymentUnsealed(w)),
          QStringLiteral("SELECT 1 FROM dedaridiz.WorkerRecords w %1 WHERE w.MsgSerial = 'A' AND %2")
              .arg(QStringLiteral("%1"), states::paymentOutcomeMissing(w))}},
        {QStringLiteral("IX_FilesReceived_FlagOpen"),
         {QStringLiteral("SELECT 1 FROM dedaridiz.FilesReceived f %1 WHERE %2 LIMIT 1").arg(QStringLiteral("%1"), states::ftoUnflagged(f))}},
        {QStringLiteral("IX_FinacleTransactions_Unposted"),
         {QStringLiteral("SELECT count(*) FROM dedaridiz.FinacleTransactions t %1 WHERE %2").arg(QStringLiteral("%1"), states::creditUnposted(t))}},
        // The reports ask for a range of days, which implies a date.
        {QStringLiteral("IX_WorkerRecords_Processed"),
         {QStringLiteral("SELECT w.pocode FROM dedaridiz.WorkerRecords w %1 WHERE w.ProcessDate >= '2025-04-01 00:00:00'"
                         " AND w.ProcessDate < '2026-04-01 00:00:00'")}},
        {QStringLiteral("IX_FinacleTransactions_Unmatched"),
         {QStringLiteral("SELECT rtrim(t.MeridalNo), min(t.Sol_ID) FROM dedaridiz.FinacleTransactions t %1 WHERE %2"
                         " GROUP BY rtrim(t.MeridalNo)")
              .arg(QStringLiteral("%1"), states::creditUnmatched(t))}},
        {QStringLiteral("IX_Finaclemaster_NoOldAccount"),
         {QStringLiteral("DELETE FROM dedaridiz.Finaclemaster %1 WHERE %2").arg(QStringLiteral("%1"), states::mappingWithoutOldAccount())}},
        {QStringLiteral("IX_Finaclemaster_Swapped"),
         {QStringLiteral("DELETE FROM dedaridiz.Finaclemaster %1 WHERE %2").arg(QStringLiteral("%1"), states::mappingSwapped())}},
    };
    for (const IndexDef& index : tables::indexes()) {
        if (index.where.isEmpty())
            continue;
        const auto found = statements.find(index.name);
        if (found == statements.end()) {
            ADD_FAILURE() << index.name.toStdString() << " has no statement of its state here";
            continue;
        }
        for (const QString& statement : found->second) {
            const QString sql = statement.arg(QStringLiteral("INDEXED BY ") + index.name);
            QStringList plan;
            try {
                db.forEachRow(Sql(QStringLiteral("EXPLAIN QUERY PLAN ") + sql),
                              [&](const Row& row) { plan << row.value(3).toString(); });
            } catch (const Error& e) {
                ADD_FAILURE() << index.name.toStdString() << " cannot serve " << sql.toStdString() << ": "
                              << e.description().toStdString();
                continue;
            }
            EXPECT_TRUE(plan.join(QLatin1Char('\n')).contains(QStringLiteral("INDEX ") + index.name))
                << sql.toStdString() << "\n" << plan.join(QLatin1Char('\n')).toStdString();
        }
    }
}
// Each index that is not partial is kept for a statement of the tool that
// finds its rows through it; an index no statement needs only costs every
// write of its table. The statements are written as the tool writes them.
// A partial index listed here must also be the planner's own choice.
TEST(StartupPlans, EveryIndexServesAStatementOfTheTool)
{
    test::ProgramFolderFixture env;
    SqlConnection& db = withEveryTableAndIndex(env);
    const std::map<QString, QString> statements = {
        {QStringLiteral("IX_FilesReceived_DateUpd"),
         QStringLiteral("SELECT MsgSerial FROM dedaridiz.FilesReceived WHERE cntrname = ? AND MsgSerial2 IS NOT NULL"
                        " AND DateUpd >= ? ORDER BY rowid LIMIT 1")},
        {QStringLiteral("IX_FilesReceived_FTONumber"),
         QStringLiteral("SELECT MsgSerial FROM dedaridiz.FilesReceived WHERE %1")
             .arg(textkey::matches(QStringLiteral("FTONumber"), QStringLiteral("?")))},
        {QStringLiteral("IX_FilesReceived_MsgSerial2"),
         QStringLiteral("UPDATE dedaridiz.FilesReceived SET DateUpd = NULL WHERE %1 AND UpdChk IS NULL AND DateUpd <= ?")
             .arg(states::ftoNotTransmitted())},
        {QStringLiteral("IX_WorkerRecords_MsgSerialReference"),
         QStringLiteral("SELECT f.MsgSerial FROM dedaridiz.FilesReceived f WHERE f.MsgSerial = ? AND %1")
             .arg(states::everyPaymentOf(QStringLiteral("f"), states::paymentHasOutcome(QStringLiteral("w"))))},
        {QStringLiteral("IX_WorkerRecords_ReferenceNo"),
         QStringLiteral("SELECT UpdateChk FROM dedaridiz.WorkerRecords WHERE ReferenceNo = ?")},
        // A year's payments of one range of offices, the office compared by
        // its key.
        {QStringLiteral("IX_WorkerRecords_Processed"),
         QStringLiteral("SELECT w.pocode, w.WorkerAccount FROM dedaridiz.WorkerRecords w WHERE w.ProcessDate >= ?"
                        " AND w.ProcessDate < ? AND %1 >= ? AND +w.Flag = 'P'")
             .arg(textkey::key(QStringLiteral("w.pocode")))},
        {QStringLiteral("IX_WorkerRecords_archive_ProcessedOffice"),
         QStringLiteral("SELECT w.pocode, w.WorkerAccount FROM dedaridiz.WorkerRecords_archive w WHERE w.ProcessDate >= ?"
                        " AND w.ProcessDate < ? AND %1 >= ? AND +w.Flag = 'P'")
             .arg(textkey::key(QStringLiteral("w.pocode")))},
        // The references found more than once among the archived payments,
        // counted in the index's order.
        {QStringLiteral("IX_WorkerRecords_archive_ReferenceNo"),
         QStringLiteral("SELECT ReferenceNo FROM dedaridiz.WorkerRecords_archive WHERE ReferenceNo >= ?"
                        " GROUP BY ReferenceNo HAVING count(ReferenceNo) > 1")},
        {QStringLiteral("IX_WorkerRecordsback_MsgSerial"),
         QStringLiteral("DELETE FROM dedaridiz.WorkerRecordsback WHERE MsgSerial IN (SELECT value FROM json_each(?))")},
        {QStringLiteral("IX_FilesReceived_archive_MsgSerial"),
         QStringLiteral("DELETE FROM dedaridiz.FilesReceived_archive WHERE MsgSerial = ?")},
        {QStringLiteral("IX_WorkerRecords_archive_MsgSerial"),
         QStringLiteral("SELECT w.pocode FROM dedaridiz.WorkerRecords_archive w WHERE +w.Flag = 'P'"
                        " AND w.MsgSerial IN (SELECT value FROM json_each(?))")},
        {QStringLiteral("IX_FinacleTransactions_Prepared"),
         QStringLiteral("SELECT TransDate, Amount FROM dedaridiz.FinacleTransactions WHERE Status <> 'E'"
                        " AND PreparedDate >= ? AND PreparedDate < ?")},
        {QStringLiteral("IX_FinacleTransactions_Processed"),
         QStringLiteral("SELECT filenumber FROM dedaridiz.FinacleTransactions WHERE ProcessedDate >= ? AND ProcessedDate < ?"
                        " GROUP BY filenumber ORDER BY filenumber")},
        {QStringLiteral("IX_FinacleTransactions_Status"),
         QStringLiteral("SELECT 1 FROM dedaridiz.FinacleTransactions WHERE Status IN (?, ?)")},
        // An FTO's posted credits, whatever became of its payments.
        {QStringLiteral("IX_FinacleTransactions_Msgserial"),
         QStringLiteral("SELECT f.MsgSerial FROM dedaridiz.FilesReceived f WHERE f.MsgSerial IN (SELECT value FROM"
                        " json_each(?)) AND %1")
             .arg(states::ftoHasHistoryCredit(QStringLiteral("f.MsgSerial"), QStringLiteral("t.ProcessedDate IS NOT NULL")))},
        {QStringLiteral("IX_FinacleTrantemp_Msgserial"),
         QStringLiteral("SELECT 1 FROM dedaridiz.FinacleTrantemp WHERE Msgserial IN (SELECT MsgSerial FROM"
                        " dedaridiz.FilesReceived WHERE %1 AND UpdChk IS NULL AND DateUpd <= ?) LIMIT 1")
             .arg(states::ftoNotTransmitted())},
        {QStringLiteral("IX_Finaclemaster_Meridal"),
         QStringLiteral("SELECT Finacle_Account_Number, SOL_ID FROM dedaridiz.Finaclemaster WHERE Meridal_Account_Number = ?"
                        " ORDER BY Finacle_Account_Number LIMIT 1")},
        {QStringLiteral("IX_Finaclemaster_FMeridal"),
         QStringLiteral("SELECT 1 FROM dedaridiz.Finaclemaster m WHERE m.F_Meridal_Account_Number = ?")},
        // Open payments of FTOs not transmitted: from the few open payments
        // to their FTO, never from every untransmitted FTO to its payments.
        {QStringLiteral("IX_WorkerRecords_OpenWork"),
         QStringLiteral("SELECT w.rowid FROM dedaridiz.FilesReceived f JOIN dedaridiz.WorkerRecords w"
                        " ON w.MsgSerial = f.MsgSerial WHERE %1 AND %2 AND length(w.WorkerAccount) > 10")
             .arg(states::ftoNotTransmitted(QStringLiteral("f")), states::paymentOpen(QStringLiteral("w")))},
    };
    for (const IndexDef& index : tables::indexes()) {
        const auto statement = statements.find(index.name);
        if (statement == statements.end() && !index.where.isEmpty())
            continue;
        if (statement == statements.end()) {
            ADD_FAILURE() << index.name.toStdString() << " serves no statement here";
            continue;
        }
        // The plan does not depend on the values bound.
        const QVariantList binds(statement->second.count(QLatin1Char('?')), QVariant());
        const QStringList plan = plancheck::planOf(db, Sql(statement->second, binds));
        const QRegularExpression throughIndex(QStringLiteral("INDEX %1\\b").arg(index.name));
        EXPECT_TRUE(plan.join(QLatin1Char('\n')).contains(throughIndex))
            << statement->second.toStdString() << "\n" << plan.join(QLatin1Char('\n')).toStdString();
    }
}
} // namespace
} // namespace corvalis
