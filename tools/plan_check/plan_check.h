#pragma once

// Query plans of the statements a piece of work runs, for the tests and the
// benchmarks: a plan that reads a whole growing table is a fault long before
// the table is big enough for anyone to notice.

#include "platform/sql_connection.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace corvalis::plancheck {

// The steps of the statement's plan, as EXPLAIN QUERY PLAN words them
// ("SEARCH w USING INDEX ...", "SCAN f").
QStringList planOf(SqlConnection& connection, const Sql& statement);

// Records the statements run on a connection while it lives, expanded with
// their bound values. SQLite keeps one trace per connection: a second
// recorder on the same connection takes it over.
class StatementRecorder {
public:
    explicit StatementRecorder(SqlConnection& connection);
    ~StatementRecorder();
    StatementRecorder(const StatementRecorder&) = delete;
    StatementRecorder& operator=(const StatementRecorder&) = delete;

    const QStringList& statements() const { return statements_; }
    // Ends the recording before the recorder goes, so that the plans can be
    // asked for on the same connection without being recorded themselves.
    void stop();

private:
    static int onStatement(unsigned event, void* recorder, void* statement, void* detail);
    SqlConnection& connection_;
    QStringList statements_;
    bool recording_ = true;
};

// A step that reads every row of one of the tables asked about, or of an
// index of it from end to end; a partial index holds only the rows of its
// predicate, so reading it whole is no scan.
struct Scan {
    QString table;
    QString step;
    QString statement;
};
struct Scans {
    std::vector<Scan> scans;
    // Statements whose plan can no longer be asked for (their tables are
    // gone, as a temporary table is once its connection moved on).
    QStringList unexplained;
};
// The scans of `tables` in the plans of the data statements among
// `statements`, each distinct statement looked at once. The plan names a
// table by the alias the statement gives it; both are recognised.
Scans scansOf(SqlConnection& connection, const QStringList& statements, const QStringList& tables);

} // namespace corvalis::plancheck
