#include "platform/sheet_link.h"

#include "platform/errors.h"
#include "platform/local_store.h"
#include "platform/xls_reader.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>

namespace corvalis {

namespace {

// The link and its copy are TEMP tables of the local store's connection:
// private to this run of the tool, so that two copies importing on one
// program folder never read or drop each other's sheet.
const QString linkTable = QStringLiteral("Temp");
const QString copyTable = QStringLiteral("tempdata");
constexpr int rowsPerInsert = 2000;

bool linkedTableExists(SqlConnection& db, const QString& table)
{
    return db.hasRow(Sql("SELECT 1 FROM temp.sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE",
                         {table}));
}

void dropTable(SqlConnection& db, const QString& table)
{
    if (linkedTableExists(db, table))
        db.execute(Sql(QStringLiteral("DROP TABLE temp.%1").arg(quoteIdentifier(table))));
}

QString createSql(const QString& table, const QStringList& columns)
{
    QStringList defs;
    for (const QString& column : columns)
        defs << quoteIdentifier(column) + QStringLiteral(" COLLATE NOCASE");
    return QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(quoteIdentifier(table), defs.join(QStringLiteral(", ")));
}

// A whole number read as a real is stored as an integer, so that its text
// has no decimals and no exponent.
QJsonValue jsonCell(const QVariant& cell)
{
    if (cell.isNull() || !cell.isValid())
        return QJsonValue::Null;
    if (cell.typeId() == QMetaType::Double) {
        const double d = cell.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QJsonValue(qint64(d));
        return QJsonValue(d);
    }
    if (cell.typeId() == QMetaType::LongLong || cell.typeId() == QMetaType::Int)
        return QJsonValue(cell.toLongLong());
    return QJsonValue(cell.toString());
}

// SQLite tells column names apart without regard to the case of ASCII
// letters, and only of those.
QString columnKey(const QString& name)
{
    QString key = name;
    for (QChar& c : key)
        if (c.unicode() < 0x80)
            c = c.toLower();
    return key;
}

// Every column needs a name of its own in the link.
void requireDistinctColumns(const XlsSheet& sheet, const QString& workbook)
{
    const auto described = [&](int column) {
        const QString letters = xlsColumnLetters(column);
        if (sheet.headings.value(column).isEmpty())
            return QStringLiteral("column %1, which has no heading and goes by \"%2\"").arg(letters, sheet.columns[column]);
        return QStringLiteral("column %1 \"%2\"").arg(letters, sheet.columns[column]);
    };
    QHash<QString, int> seen;
    for (int c = 0; c < sheet.columns.size(); ++c) {
        const auto earlier = seen.constFind(columnKey(sheet.columns[c]));
        if (earlier == seen.constEnd()) {
            seen.insert(columnKey(sheet.columns[c]), c);
            continue;
        }
        throw Error(QStringLiteral("The sheet \"%1\" of %2 has two columns with one heading: %3 and %4. Give each column "
                                   "a heading of its own, save the workbook, then choose it again.")
                        .arg(sheet.name, QDir::toNativeSeparators(workbook), described(*earlier), described(c)));
    }
}

} // namespace

bool IsExistingTable(const QString& databaseFile, const QString& table)
{
    auto db = SqlConnection::openFile(databaseFile);
    return db->hasRow(Sql("SELECT 1 FROM main.sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE", {table}));
}

SheetLink::SheetLink(LocalStore& store, const QString& workbook, const QString& sheetName) : store_(store)
{
    SqlConnection& db = store_.connection();
    dropTable(db, linkTable);
    const XlsSheet sheet = readXlsSheet(workbook, sheetName);
    if (sheet.columns.isEmpty())
        throw Error(QStringLiteral("The sheet \"%1\" of %2 is empty.").arg(sheet.name, workbook));
    requireDistinctColumns(sheet, workbook);
    columns_ = sheet.columns;

    // No transaction: one would lock the store's own file against the other
    // copies, and a link filled half way is dropped here or by the next run.
    try {
        db.execute(Sql(createSql(linkTable, columns_)));
        QStringList extracts;
        for (int i = 0; i < columns_.size(); ++i)
            extracts << QStringLiteral("json_extract(value, '$[%1]')").arg(i);
        const QString insert = QStringLiteral("INSERT INTO temp.%1 SELECT %2 FROM json_each(?)")
                                   .arg(quoteIdentifier(linkTable), extracts.join(QStringLiteral(", ")));
        for (std::size_t from = 0; from < sheet.rows.size(); from += rowsPerInsert) {
            QJsonArray rows;
            for (std::size_t r = from; r < std::min(sheet.rows.size(), from + rowsPerInsert); ++r) {
                QJsonArray row;
                for (const QVariant& cell : sheet.rows[r])
                    row.append(jsonCell(cell));
                rows.append(row);
            }
            db.execute(Sql(insert, {QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))}));
        }
    } catch (const Error&) {
        dropQuietly();
        throw;
    }
}

SheetLink::~SheetLink() { dropQuietly(); }

void SheetLink::dropQuietly() noexcept
{
    try {
        dropTable(store_.connection(), linkTable);
    } catch (const Error&) {
        // A link that cannot be dropped now is replaced by the next run.
    }
}

void SheetLink::copyToTempdata()
{
    SqlConnection& db = store_.connection();
    dropTable(db, copyTable);
    db.execute(Sql(createSql(copyTable, columns_)));
    db.execute(Sql(QStringLiteral("INSERT INTO temp.%1 SELECT * FROM temp.%2")
                       .arg(quoteIdentifier(copyTable), quoteIdentifier(linkTable))));
}

QVariant cellText(const QVariant& cell)
{
    if (cell.isNull() || !cell.isValid())
        return QVariant();
    switch (cell.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return QString::number(cell.toLongLong());
    case QMetaType::Double: {
        const double d = cell.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        QString text = QString::number(d, 'f', 10);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text;
    }
    default:
        return cell.toString();
    }
}

} // namespace corvalis
