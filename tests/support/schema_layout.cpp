/*
 * Turns the tool's database layout into text lines so that two layouts compare as equal lists.
 * Each column becomes one line built from the table name, column name, declared type, not-null
 * flag and primary-key position, and each index with SQL becomes an "index on" line.
 */
#include "support/schema_layout.h"

#include "db/tables.h"

namespace corvalis::test {

QStringList databaseLayout(SqlConnection& c)
{
    QStringList out;
    // Ordering by lower(name) keeps the order the same when only the case of table names differs.
    for (const Row& table : c.rows(Sql("SELECT name FROM dedaridiz.sqlite_schema WHERE type = 'table' ORDER BY lower(name)"))) {
        const QString name = table.value(0).toString();
        for (const ColumnInfo& column : c.columns(tables::database, name))
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(name, column.name, column.declaredType)
                       .arg(column.notNull)
                       .arg(column.primaryKeyPosition);
    }
    // SQLite leaves sql null for the indexes it makes for its own constraints, so only declared
    // indexes are listed.
    for (const Row& index : c.rows(Sql("SELECT name, tbl_name FROM dedaridiz.sqlite_schema"
                                       " WHERE type = 'index' AND sql IS NOT NULL ORDER BY name")))
        out << QStringLiteral("index %1 on %2").arg(index.value(0).toString(), index.value(1).toString());
    return out;
}

} // namespace corvalis::test
