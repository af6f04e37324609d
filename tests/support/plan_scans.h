#pragma once

#include "db/tables.h"
#include "plan_check/plan_check.h"
#include "platform/errors.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace corvalis::test {

// The statements `work` runs whose plans read one of `tables` by a scan,
// each with the scan: empty when every one of them is read through an
// index. The tool's indexes are made first. A statement whose plan cannot
// be asked for afterwards is listed too, so that it is never passed unseen.
inline QStringList scansDuring(SqlConnection& connection, const QStringList& tables, const std::function<void()>& work)
{
    for (const IndexDef& index : tables::indexes())
        connection.execute(Sql(index.createSql(tables::database)));
    plancheck::StatementRecorder recorder(connection);
    work();
    recorder.stop();
    const plancheck::Scans found = plancheck::scansOf(connection, recorder.statements(), tables);
    QStringList out;
    for (const plancheck::Scan& scan : found.scans)
        out << scan.step + QStringLiteral(" in: ") + scan.statement.left(160);
    for (const QString& statement : found.unexplained)
        out << QStringLiteral("no plan for: ") + statement.left(160);
    return out;
}

// The statements `work` runs, their values in place.
inline QStringList statementsDuring(SqlConnection& connection, const std::function<void()>& work)
{
    plancheck::StatementRecorder recorder(connection);
    work();
    recorder.stop();
    return recorder.statements();
}

// Every statement `work` runs, with the steps of its plan (none for a
// statement whose plan can no longer be asked for: over a temporary table
// the work has dropped again). The tool's indexes are made first.
struct StatementPlan {
    QString statement;
    QStringList steps;
};
inline std::vector<StatementPlan> plansDuring(SqlConnection& connection, const std::function<void()>& work)
{
    for (const IndexDef& index : tables::indexes())
        connection.execute(Sql(index.createSql(tables::database)));
    std::vector<StatementPlan> plans;
    for (const QString& text : statementsDuring(connection, work)) {
        StatementPlan plan{text, {}};
        if (text.startsWith(QLatin1String("SELECT")) || text.startsWith(QLatin1String("UPDATE"))
            || text.startsWith(QLatin1String("DELETE")) || text.startsWith(QLatin1String("INSERT"))
            || text.startsWith(QLatin1String("WITH")))
            try {
                plan.steps = plancheck::planOf(connection, Sql(text));
            } catch (const Error&) {
            }
        plans.push_back(plan);
    }
    return plans;
}

// The first step of the plan of each statement `work` runs that starts with
// `start`: where the statement begins to read.
inline QStringList firstStepsOf(SqlConnection& connection, const QString& start, const std::function<void()>& work)
{
    QStringList first;
    for (const StatementPlan& plan : plansDuring(connection, work))
        if (plan.statement.startsWith(start) && !plan.steps.isEmpty())
            first << plan.steps.front();
    return first;
}

} // namespace corvalis::test
