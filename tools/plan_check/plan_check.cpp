/*
 * Finds full-table scans in the statements that a connection runs. StatementRecorder uses SQLite's
 * statement trace to collect the expanded SQL of each statement until stop or destruction. scansOf
 * then runs EXPLAIN QUERY PLAN on each distinct statement that reads or writes data, and reports
 * SCAN steps that touch a listed table. It skips scans through partial indexes, and it files
 * statements whose plan cannot be obtained as unexplained.
 */
#include "plan_check/plan_check.h"

#include "platform/errors.h"

#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>

namespace corvalis::plancheck {

QStringList planOf(SqlConnection& connection, const Sql& statement)
{
    QStringList steps;
    // Column 3 of EXPLAIN QUERY PLAN is the step's detail text; passing the binds lets statements
    // with placeholders be explained.
    connection.forEachRow(Sql(QStringLiteral("EXPLAIN QUERY PLAN ") + statement.text, statement.binds),
                          [&](const Row& row) { steps << row.value(3).toString(); });
    return steps;
}

StatementRecorder::StatementRecorder(SqlConnection& connection) : connection_(connection)
{
    // This replaces any trace callback already on the handle and passes this as context, so the
    // recorder must stop before it is destroyed.
    sqlite3_trace_v2(connection_.handle(), SQLITE_TRACE_STMT, &StatementRecorder::onStatement, this);
}

StatementRecorder::~StatementRecorder() { stop(); }

void StatementRecorder::stop()
{
    // Calling stop twice is harmless, because the second call returns here.
    if (!recording_)
        return;
    sqlite3_trace_v2(connection_.handle(), 0, nullptr, nullptr);
    recording_ = false;
}

int StatementRecorder::onStatement(unsigned, void* recorder, void* statement, void*)
{
    // Expanded SQL has the bound values inlined, so one statement run with different binds is
    // recorded once per run; a null result is skipped.
    if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))) {
        static_cast<StatementRecorder*>(recorder)->statements_.append(QString::fromUtf8(sql));
        sqlite3_free(sql);
    }
    return 0;
}

namespace {

bool readsOrWritesData(const QString& statement)
{
    static const QStringList verbs = {QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                      QStringLiteral("DELETE"), QStringLiteral("WITH")};
    return verbs.contains(statement.section(QLatin1Char(' '), 0, 0), Qt::CaseInsensitive);
}

// The table's own name and the aliases the statement gives it.
QStringList namesOf(const QString& statement, const QString& table)
{
    static const QStringList keywords = {QStringLiteral("WHERE"), QStringLiteral("JOIN"), QStringLiteral("ON"),
                                         QStringLiteral("SET"),   QStringLiteral("LEFT"), QStringLiteral("INNER"),
                                         QStringLiteral("GROUP"), QStringLiteral("ORDER"), QStringLiteral("LIMIT"),
                                         QStringLiteral("VALUES"), QStringLiteral("SELECT"), QStringLiteral("UNION")};
    QStringList names{table};
    // This matches the table name followed by the next word, e.g. "WorkerRecords w WHERE" captures
    // w, while "WorkerRecords WHERE" captures WHERE, which the keyword list then filters out.
    const QRegularExpression alias(QStringLiteral("\\b%1\\s+(?:AS\\s+)?([A-Za-z_]\\w*)").arg(table),
                                   QRegularExpression::CaseInsensitiveOption);
    for (auto it = alias.globalMatch(statement); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!keywords.contains(name, Qt::CaseInsensitive))
            names.append(name);
    }
    return names;
}

// The scanned name is the table or its alias; a scan of one of the table's
// indexes names the index, which carries the table's name.
bool scansTable(const QString& step, const QString& statement, const QString& table)
{
    // The second word of the step, e.g. "SCAN w" gives w.
    const QString scanned = step.section(QLatin1Char(' '), 1, 1);
    // The substring test also matches index or table names that merely contain this table's name.
    return step.contains(table, Qt::CaseInsensitive) || namesOf(statement, table).contains(scanned, Qt::CaseInsensitive);
}

// A scan through a partial index reads only the rows its predicate holds
// for, the open work among the history, never the whole table.
bool scansPartialIndex(SqlConnection& connection, const QString& step)
{
    static const QRegularExpression through(QStringLiteral("USING (?:COVERING )?INDEX (\\w+)$"));
    const auto m = through.match(step);
    if (!m.hasMatch())
        return false;
    // Every attached schema is checked, and the index name is compared without regard to case.
    for (const Row& database : connection.rows(Sql("PRAGMA database_list")))
        if (connection.hasRow(Sql(QStringLiteral("SELECT 1 FROM %1.sqlite_schema WHERE type = 'index' AND name = ?"
                                                 " COLLATE NOCASE AND sql LIKE '% WHERE %'")
                                      .arg(quoteIdentifier(database.value(1).toString())),
                                  {m.captured(1)})))
            return true;
    return false;
}

} // namespace

Scans scansOf(SqlConnection& connection, const QStringList& statements, const QStringList& tables)
{
    Scans out;
    QSet<QString> seen;
    for (const QString& statement : statements) {
        // Exact duplicate text is explained once, so a statement recorded many times yields its
        // scans once.
        if (seen.contains(statement) || !readsOrWritesData(statement))
            continue;
        seen.insert(statement);
        QStringList plan;
        try {
            plan = planOf(connection, Sql(statement));
        } catch (const Error&) {
            out.unexplained << statement;
            continue;
        }
        for (const QString& step : plan) {
            // SEARCH steps use an index lookup and are never reported; only SCAN steps are
            // checked.
            if (!step.startsWith(QLatin1String("SCAN")) || scansPartialIndex(connection, step))
                continue;
            for (const QString& table : tables)
                if (scansTable(step, statement, table)) {
                    out.scans.push_back({table, step, statement});
                    // Each step is reported against the first listed table it matches.
                    break;
                }
        }
    }
    return out;
}

} // namespace corvalis::plancheck
