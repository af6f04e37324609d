#pragma once

#include "db/tables.h"
#include "plan_check/plan_check.h"

#include <QStringList>
#include <functional>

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

} // namespace corvalis::test
