#pragma once

#include "db/tables.h"
#include "platform/errors.h"
#include "platform/sql_connection.h"

#include <QStringList>
#include <functional>
#include <vector>
#include <sqlite3.h>

namespace corvalis::test {

// The statements `work` runs whose plans read one of `tables` by a scan,
// each with the scan: empty when every one of them is read through an
// index. The tool's indexes are made first.
inline QStringList scansDuring(SqlConnection& connection, const QStringList& tables, const std::function<void()>& work)
{
    for (const IndexDef& index : tables::indexes())
        connection.execute(Sql(index.createSql(tables::database)));
    QStringList statements;
    sqlite3* db = connection.handle();
    const auto record = [](unsigned, void* context, void* statement, void*) {
        if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))) {
            static_cast<QStringList*>(context)->append(QString::fromUtf8(sql));
            sqlite3_free(sql);
        }
        return 0;
    };
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, record, &statements);
    work();
    sqlite3_trace_v2(db, 0, nullptr, nullptr);

    QStringList scans;
    for (const QString& text : statements) {
        if (!text.startsWith(QLatin1String("SELECT")) && !text.startsWith(QLatin1String("UPDATE"))
            && !text.startsWith(QLatin1String("DELETE")) && !text.startsWith(QLatin1String("INSERT")))
            continue;
        for (const Row& step : connection.rows(Sql(QStringLiteral("EXPLAIN QUERY PLAN ") + text))) {
            const QString detail = step.value(3).toString();
            if (!detail.startsWith(QLatin1String("SCAN")))
                continue;
            for (const QString& table : tables)
                if (detail.contains(table, Qt::CaseInsensitive) || text.contains(QStringLiteral("%1 %2").arg(table, detail.mid(5).section(QLatin1Char(' '), 0, 0)), Qt::CaseInsensitive))
                    scans << detail + QStringLiteral(" in: ") + text.left(160);
        }
    }
    return scans;
}

// The statements `work` runs, their values in place.
inline QStringList statementsDuring(SqlConnection& connection, const std::function<void()>& work)
{
    QStringList statements;
    sqlite3* db = connection.handle();
    const auto record = [](unsigned, void* context, void* statement, void*) {
        if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))) {
            static_cast<QStringList*>(context)->append(QString::fromUtf8(sql));
            sqlite3_free(sql);
        }
        return 0;
    };
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, record, &statements);
    work();
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    return statements;
}

// Every statement `work` runs, with the steps of its plan. The tool's
// indexes are made first.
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
            || text.startsWith(QLatin1String("DELETE")) || text.startsWith(QLatin1String("INSERT")))
            try {
                for (const Row& step : connection.rows(Sql(QStringLiteral("EXPLAIN QUERY PLAN ") + text)))
                    plan.steps << step.value(3).toString();
            } catch (const Error&) {
                // Over a temporary table the work has dropped again.
            }
        plans.push_back(plan);
    }
    return plans;
}

} // namespace corvalis::test
