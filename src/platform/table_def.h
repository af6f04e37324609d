#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace corvalis {

class SqlConnection;

struct ColumnDef {
    QString name;
    QString type; // declared as the server declared it: "varchar(20)", "money", "int"
    bool notNull = false;
};

// A table's layout, from which its DDL is made: text columns compare without
// regard to case (but for the normalised types below), and a declared width is
// a limit the database enforces.
struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    QString keyName; // primary key constraint, e.g. PK_Poinfo; empty for none
    QStringList key;

    QString createSql(const QString& database, const QString& asName = {}) const;
    QString columnSql(const ColumnDef& column) const;
    QStringList columnNames() const;
    const ColumnDef* findColumn(const QString& name) const;

    TableDef withColumnType(const QString& column, const QString& type) const;
    // Bare uniqueidentifier and datetime columns declared with their normalised types.
    TableDef withNormalisedTypes() const;
    bool hasBareNormalisableColumn() const;
    TableDef withKey(const QStringList& columns) const;
    TableDef firstColumns(int count) const;
    TableDef allNullable() const;
    TableDef renamed(const QString& newName, const QString& newKeyName) const;
};

struct IndexDef {
    QString name;
    QString table;
    QStringList columns;
    QString where; // a partial index: only the rows this predicate holds for (bare column names)
    QString createSql(const QString& database) const;
};

// Declared types of columns whose values are written in one form only (a GUID
// in upper case, a datetime as "yyyy-MM-dd HH:mm:ss"). The trailing word gives
// them TEXT affinity, so the database never tries a value as a number, and
// they compare byte for byte: folding case could change no answer.
inline const QString guidType = QStringLiteral("uniqueidentifier text");
inline const QString dateTimeType = QStringLiteral("datetime text");
bool isNormalisedType(const QString& type);
// The normalised type an earlier layout declared bare ("uniqueidentifier",
// "datetime"); nothing for any other type.
std::optional<QString> normalisedTypeOf(const QString& bareType);

// The n of varchar(n), char(n), nvarchar(n); nothing for other types.
std::optional<int> declaredWidth(const QString& type);
bool isTextType(const QString& type);

// A value refused by a column's declared width: the column and its width,
// read from the server's description of the refusal ("CHECK constraint
// failed: length("DBName") <= 20").
struct WidthRefusal {
    QString column;
    int width = 0;
};
// Nothing when the description is of any other failure.
std::optional<WidthRefusal> widthRefusal(const QString& description);

// Brings a table to `target` in one transaction, as the server's ALTER
// COLUMN and key changes did: a new table is made, the rows copied, the old
// one dropped and the new renamed; the given indexes are made again. A value
// the new layout refuses (too long, a duplicate key) fails the rebuild and
// leaves the table exactly as it was; one too long for its new width is
// named with its table, column, width and row (SqlError without a
// statement: the rebuild's own copy is nothing the user knows).
void rebuildTable(SqlConnection& connection, const QString& database, const TableDef& target,
                  const std::vector<IndexDef>& indexes);

} // namespace corvalis
