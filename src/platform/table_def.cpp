/*
 * Builds SQLite table and index definitions from TableDef and IndexDef layouts, and rebuilds a
 * table to a new layout inside one transaction. columnSql() turns each column into a definition
 * with NOT NULL, a NOCASE collation for text and a length CHECK for a declared width, and
 * createSql() joins those with the primary key. The with*, firstColumns, allNullable and renamed
 * methods each return an altered copy and leave the original as it is, so a caller derives a
 * target layout from an existing one. rebuildTable() makes the target under a staging name, copies
 * the shared columns, drops the old table, renames the staging one and makes the matching indexes
 * again. When the copy fails on a width check, widthRefusal() parses the message that widthCheck's
 * form produces, and the offending row is looked up so it can be named.
 */
#include "platform/table_def.h"

#include "platform/sql_connection.h"

#include <QRegularExpression>

namespace corvalis {

// Matches only at the start of the type, ignoring case, with optional n and var prefixes:
// "NVARCHAR( 40 )" gives 40, while "varchar(max)" or "text" gives nothing because the group needs
// digits.
std::optional<int> declaredWidth(const QString& type)
{
    static const QRegularExpression form(QStringLiteral("^\\s*n?(?:var)?char\\s*\\(\\s*(\\d+)\\s*\\)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = form.match(type);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

// The type is trimmed and lower-cased; any type containing "char" counts as text, and the other
// three names must match exactly.
bool isTextType(const QString& type)
{
    const QString t = type.trimmed().toLower();
    return t.contains(QStringLiteral("char")) || t == QStringLiteral("uniqueidentifier") || t == QStringLiteral("text")
        || t == QStringLiteral("ntext");
}

// Only the two exact normalised declarations qualify, ignoring case and surrounding spaces; a bare
// "uniqueidentifier" does not.
bool isNormalisedType(const QString& type)
{
    const QString t = type.trimmed();
    return t.compare(guidType, Qt::CaseInsensitive) == 0 || t.compare(dateTimeType, Qt::CaseInsensitive) == 0;
}

// An already normalised type such as "datetime text" is not equal to the bare name, so it gives
// nothing, and applying withNormalisedTypes() a second time changes nothing.
std::optional<QString> normalisedTypeOf(const QString& bareType)
{
    const QString t = bareType.trimmed();
    if (t.compare(QStringLiteral("uniqueidentifier"), Qt::CaseInsensitive) == 0)
        return guidType;
    if (t.compare(QStringLiteral("datetime"), Qt::CaseInsensitive) == 0)
        return dateTimeType;
    return std::nullopt;
}

namespace {
// The check that makes a declared width a limit; widthRefusal() reads it back.
const QString widthCheck = QStringLiteral("CHECK (length(%1) <= %2)");
} // namespace

// Reads back SQLite's failure message for a widthCheck on a quoted column. Group 1 is the name
// between the double quotes, where an embedded quote appears doubled and is undoubled here; group
// 2 is the width. The pattern is not anchored, so a prefix before the message does not stop the
// match.
std::optional<WidthRefusal> widthRefusal(const QString& description)
{
    static const QRegularExpression refused(
        QStringLiteral("CHECK constraint failed: length\\(\"((?:[^\"]|\"\")+)\"\\) <= (\\d+)"));
    const auto m = refused.match(description);
    if (!m.hasMatch())
        return std::nullopt;
    return WidthRefusal{m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\"")), m.captured(2).toInt()};
}

// Clauses come in a fixed order: the quoted name, the declared type, NOT NULL, COLLATE NOCASE for
// text types other than the normalised ones, and then the width CHECK. For a NOT NULL
// "varchar(20)" column all four clauses are added.
QString TableDef::columnSql(const ColumnDef& column) const
{
    QString sql = quoteIdentifier(column.name) + QLatin1Char(' ') + column.type;
    if (column.notNull)
        sql += QStringLiteral(" NOT NULL");
    if (isTextType(column.type) && !isNormalisedType(column.type))
        sql += QStringLiteral(" COLLATE NOCASE");
    // The check quotes the column name the same way, which is what makes widthRefusal() able to
    // read the name back from a failure.
    if (const auto width = declaredWidth(column.type))
        sql += QLatin1Char(' ') + widthCheck.arg(quoteIdentifier(column.name)).arg(*width);
    return sql;
}

// asName lets the same layout be created under another name, as rebuildTable() does for its
// staging table; the constraint keeps keyName either way. With an empty key no PRIMARY KEY clause
// is written and keyName is not used.
QString TableDef::createSql(const QString& database, const QString& asName) const
{
    QStringList parts;
    for (const ColumnDef& column : columns)
        parts.append(columnSql(column));
    if (!key.isEmpty()) {
        QStringList quoted;
        for (const QString& k : key)
            quoted.append(quoteIdentifier(k));
        parts.append(QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)").arg(quoteIdentifier(keyName), quoted.join(", ")));
    }
    return QStringLiteral("CREATE TABLE %1.%2 (%3)")
        .arg(quoteIdentifier(database), quoteIdentifier(asName.isEmpty() ? name : asName), parts.join(", "));
}

QStringList TableDef::columnNames() const
{
    QStringList names;
    for (const ColumnDef& column : columns)
        names.append(column.name);
    return names;
}

// Matches ignoring case, and the first match wins. The pointer refers into columns and is only
// usable while that vector is neither changed nor destroyed.
const ColumnDef* TableDef::findColumn(const QString& columnName) const
{
    for (const ColumnDef& column : columns)
        if (column.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

// Every column whose name matches, ignoring case, takes the new type; an unknown name gives an
// unchanged copy.
TableDef TableDef::withColumnType(const QString& column, const QString& type) const
{
    TableDef copy = *this;
    for (ColumnDef& c : copy.columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            c.type = type;
    return copy;
}

TableDef TableDef::withNormalisedTypes() const
{
    TableDef copy = *this;
    for (ColumnDef& c : copy.columns)
        if (const auto type = normalisedTypeOf(c.type))
            c.type = *type;
    return copy;
}

// True exactly when withNormalisedTypes() would change at least one column.
bool TableDef::hasBareNormalisableColumn() const
{
    for (const ColumnDef& c : columns)
        if (normalisedTypeOf(c.type))
            return true;
    return false;
}

TableDef TableDef::withKey(const QStringList& columnNames) const
{
    TableDef copy = *this;
    copy.key = columnNames;
    return copy;
}

// Keeps at most count columns, and key and keyName are copied unchanged. A negative count becomes
// a huge size_t, so the min keeps every column.
TableDef TableDef::firstColumns(int count) const
{
    TableDef copy = *this;
    copy.columns.resize(std::min<std::size_t>(copy.columns.size(), std::size_t(count)));
    return copy;
}

// Clears NOT NULL and the primary key together, but keeps the types, so the collations and width
// checks of columnSql() still apply.
TableDef TableDef::allNullable() const
{
    TableDef copy = *this;
    for (ColumnDef& c : copy.columns)
        c.notNull = false;
    copy.key.clear();
    copy.keyName.clear();
    return copy;
}

// Only the table name and the key's constraint name change; the key columns stay as they were.
TableDef TableDef::renamed(const QString& newName, const QString& newKeyName) const
{
    TableDef copy = *this;
    copy.name = newName;
    copy.keyName = newKeyName;
    return copy;
}

// Only the index name is qualified by database, as SQLite's CREATE INDEX takes the table from the
// index's own schema. IF NOT EXISTS makes a repeated call harmless, and where is appended exactly
// as given.
QString IndexDef::createSql(const QString& database) const
{
    QStringList quoted;
    for (const QString& c : columns)
        quoted.append(quoteIdentifier(c));
    QString sql = QStringLiteral("CREATE INDEX IF NOT EXISTS %1.%2 ON %3 (%4)")
                      .arg(quoteIdentifier(database), quoteIdentifier(name), quoteIdentifier(table), quoted.join(", "));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return sql;
}

namespace {

// Names the first row, in the order of the table's key, whose value does not
// fit the width the rebuild gives its column: by its key, or by its place in
// the table when it has none.
QString tooWideForNewWidth(SqlConnection& connection, const QString& database, const QString& table,
                           const WidthRefusal& refusal)
{
    // The key comes from the existing table as the connection reports it. With no key, rows are
    // ordered and named by rowid.
    const QStringList key = connection.primaryKeyColumns(database, table);
    QStringList keyColumns;
    for (const QString& k : key)
        keyColumns << quoteIdentifier(k);
    const QString column = quoteIdentifier(refusal.column);
    const QString order = keyColumns.isEmpty() ? QStringLiteral("rowid") : keyColumns.join(QStringLiteral(", "));
    // Selects the ordering columns and then the value's length for the first row that is too long,
    // with the width bound as a parameter. For a key (A, B) the row holds A, B and the length, so
    // the length sits at index keyColumns.size(); without a key the row holds rowid and the
    // length.
    const auto row = connection.firstRow(Sql(QStringLiteral("SELECT %1, length(%2) FROM %3.%4 WHERE length(%2) > ?"
                                                            " ORDER BY %1 LIMIT 1")
                                                 .arg(order, column, quoteIdentifier(database), quoteIdentifier(table)),
                                             {refusal.width}));
    // This general wording stays in the message when the query finds no row.
    QString which = QStringLiteral("a row holds a longer value");
    if (row) {
        QStringList named;
        for (int i = 0; i < keyColumns.size(); ++i)
            named << QStringLiteral("%1 '%2'").arg(key[i], row->value(i).toString());
        which = keyColumns.isEmpty()
                    ? QStringLiteral("row %1 of the table holds a value of %2 characters")
                          .arg(row->value(0).toString(), row->value(1).toString())
                    : QStringLiteral("the row with %1 holds a value of %2 characters")
                          .arg(named.join(QStringLiteral(", ")), row->value(keyColumns.size()).toString());
    }
    return QStringLiteral("The column %1 of table %2 is to hold at most %3 characters, but %4. The table was left as"
                          " it was: shorten that value, then try again.")
        .arg(refusal.column, table)
        .arg(refusal.width)
        .arg(which);
}

} // namespace

void rebuildTable(SqlConnection& connection, const QString& database, const TableDef& target,
                  const std::vector<IndexDef>& indexes)
{
    // existing is the name the connection reports, used for reading, dropping and naming rows; the
    // staging name and the final name both come from target.
    const QString existing = connection.tableName(database, target.name);
    const QString staging = target.name + QStringLiteral("__rebuild");
    // Only columns in both the old and the new layout are copied, and old columns missing from the
    // target are dropped. A new NOT NULL column that has no old counterpart makes the copy fail
    // when the table holds rows.
    QStringList shared;
    for (const ColumnInfo& column : connection.columns(database, existing))
        if (target.findColumn(column.name))
            shared.append(quoteIdentifier(column.name));
    const QString db = quoteIdentifier(database);

    // commit() is reached only when every step has succeeded; a throw from any later statement
    // skips it.
    Transaction transaction(connection);
    connection.execute(Sql(target.createSql(database, staging)));
    try {
        connection.execute(Sql(QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM %1.%4")
                                   .arg(db, quoteIdentifier(staging), shared.join(", "), quoteIdentifier(existing))));
    } catch (const SqlError& e) {
        // A width refusal is replaced by a message naming the row, queried from the old table,
        // which is still unchanged at this point; the new SqlError carries an empty statement. Any
        // other failure, such as a duplicate key, is rethrown as it came.
        if (const auto refusal = widthRefusal(e.description()))
            throw SqlError(tooWideForNewWidth(connection, database, existing, *refusal), QString());
        throw;
    }
    // The old table is dropped only after the copy has succeeded, and the rename then gives the
    // staging table the target's name.
    connection.execute(Sql(QStringLiteral("DROP TABLE %1.%2").arg(db, quoteIdentifier(existing))));
    connection.execute(Sql(QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3")
                               .arg(db, quoteIdentifier(staging), quoteIdentifier(target.name))));
    // Dropping the old table removed its indexes, so those listed for this table, matched ignoring
    // case, are made again.
    for (const IndexDef& index : indexes)
        if (index.table.compare(target.name, Qt::CaseInsensitive) == 0)
            connection.execute(Sql(index.createSql(database)));
    transaction.commit();
}

} // namespace corvalis
