#include "db/upgrade_schema.h"

#include "context/app_context.h"
#include "db/seal_writers.h"
#include "db/server_connection.h"
#include "context/settings.h"
#include "db/states.h"
#include "db/tables.h"
#include "db/text_keys.h"
#include "platform/errors.h"
#include "platform/sql_connection.h"
#include "platform/table_def.h"

#include <limits>

namespace corvalis {

namespace {

const QString& db() { return tables::database; }

void createTable(SqlConnection& connection, const TableDef& def)
{
    connection.execute(Sql(def.createSql(db())));
}

void createTableIfMissing(SqlConnection& connection, const TableDef& def)
{
    if (!connection.tableExists(db(), def.name))
        createTable(connection, def);
}

// Adds columns of `def` to its table, together or not at all.
void addColumns(SqlConnection& connection, const TableDef& def, const QStringList& names)
{
    Transaction transaction(connection);
    for (const QString& name : names) {
        const ColumnDef* column = def.findColumn(name);
        connection.execute(Sql(QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN %3")
                                   .arg(quoteIdentifier(db()), quoteIdentifier(def.name), def.columnSql(*column))));
    }
    transaction.commit();
}

void addColumnsIfMissing(SqlConnection& connection, const TableDef& def, const QString& guardColumn,
                         const QStringList& names)
{
    if (!connection.column(db(), def.name, guardColumn))
        addColumns(connection, def, names);
}

QStringList columnsFrom(const TableDef& def, int first)
{
    QStringList names = def.columnNames();
    return names.mid(first);
}

// The layout a table has now, as the catalog reports it: the starting point
// of a width or key change that must leave every other column as it is.
TableDef currentLayout(SqlConnection& connection, const QString& table, const QString& keyName)
{
    TableDef def;
    def.name = connection.tableName(db(), table);
    for (const ColumnInfo& column : connection.columns(db(), table))
        def.columns.push_back({column.name, column.declaredType, column.notNull});
    def.key = connection.primaryKeyColumns(db(), table);
    def.keyName = keyName;
    return def;
}

// Sets a column to varchar(width) whenever its declared width differs,
// narrower or wider. A value the new width cannot hold fails the step and
// leaves the table as it was.
void setWidth(SqlConnection& connection, const TableDef& table, const QString& column, int width)
{
    if (connection.columnWidth(db(), table.name, column) == width)
        return;
    const auto info = connection.column(db(), table.name, column);
    if (!info)
        throw Error(QStringLiteral("ALTER TABLE ALTER COLUMN failed because column '%1' does not exist in table '%2'.")
                        .arg(column, table.name));
    const TableDef target = currentLayout(connection, table.name, table.keyName)
                                .withColumnType(info->name, QStringLiteral("varchar(%1)").arg(width));
    rebuildTable(connection, db(), target, tables::indexes());
}

// Earlier layouts declared GUID and datetime columns bare: the database
// tried every value as a number and folded case in each comparison. A table
// that still has such a column is rebuilt once with the normalised types,
// its rows, key, other columns and indexes kept.
void normaliseColumnTypes(SqlConnection& connection)
{
    for (const TableDef* table : tables::all()) {
        if (!connection.tableExists(db(), table->name))
            continue;
        const TableDef layout = currentLayout(connection, table->name, table->keyName);
        if (layout.hasBareNormalisableColumn())
            rebuildTable(connection, db(), layout.withNormalisedTypes(), tables::indexes());
    }
}

// Reference numbers that more than one posted credit carries, with how often,
// compared as the key would compare them.
QStringList repeatedReferences(SqlConnection& connection)
{
    QStringList out;
    connection.forEachRow(Sql("SELECT ReferenceNo, count(*) FROM dedaridiz.FinacleTransactions"
                              " GROUP BY ReferenceNo HAVING count(*) > 1 ORDER BY ReferenceNo"),
                          [&](const Row& r) {
                              out << QStringLiteral("%1 (%2 times)").arg(r.value(0).toString(), r.value(1).toString());
                          });
    return out;
}

// The user is told which references repeat; the list is cut so the message
// stays readable however many there are.
void reportRepeatedReferences(AppContext& context, const QStringList& repeated)
{
    constexpr int shown = 20;
    QString list = repeated.mid(0, shown).join(QStringLiteral(", "));
    if (repeated.size() > shown)
        list += QStringLiteral(" and %1 more").arg(repeated.size() - shown);
    context.prompter.show({QStringLiteral("These reference numbers are found on more than one Finacle credit: %1. "
                                          "The tool goes on, but it cannot make the reference number the key of the "
                                          "credits until they are corrected; contact Tarnel, Brenmoor.")
                               .arg(list),
                           titles::utility, MessageIcon::Exclamation, MessageButtons::Ok});
}

// Older installations keyed FinacleTransactions on the payment's date,
// FTO, office and amount; the key is the payment's reference alone. While
// references repeat, the old key stays (a table left without any key would
// take the same credit twice) and the rest of the upgrade goes on; returns
// whether the key is the reference now.
bool moveStagingKeyToReference(AppContext& context, SqlConnection& connection)
{
    const TableDef& table = tables::finacleTransactions();
    static const QStringList oldKeyColumns = {QStringLiteral("Amount"), QStringLiteral("Msgserial"),
                                              QStringLiteral("pocode"), QStringLiteral("TransDate")};
    bool oldKey = false;
    for (const QString& column : connection.primaryKeyColumns(db(), table.name))
        oldKey = oldKey || oldKeyColumns.contains(column, Qt::CaseInsensitive);
    if (!oldKey)
        return true;
    const QStringList repeated = repeatedReferences(connection);
    if (!repeated.isEmpty()) {
        reportRepeatedReferences(context, repeated);
        return false;
    }
    rebuildTable(connection, db(), currentLayout(connection, table.name, table.keyName).withKey(table.key),
                 tables::indexes());
    return true;
}


// Payments the money-order side rejected for their office code count as
// closed once they carry a RecordSeal; a sealed one is never sealed again.
void sealInvalidOfficePayments(SqlConnection& connection, const QString& recordSalt)
{
    const QString where = QStringLiteral("rtrim(RejectionReason) = 'Invalid PO Code' COLLATE NOCASE AND UpdateChk IS NULL");
    if (connection.hasRow(Sql(QStringLiteral("SELECT 1 FROM dedaridiz.WorkerRecords WHERE %1 LIMIT 1").arg(where))))
        connection.execute(seals::recordSealPayments(QStringLiteral("UpdateChk"), recordSalt, where));
}

// Every closed FTO not yet transmitted leaves with a seal that matches its
// columns; a transmitted one keeps whatever seal it went out with.
void resealClosedFtos(SqlConnection& connection, const QString& sealSalt)
{
    const QString where = QStringLiteral("UpdChk IS NOT NULL AND Flag IS NOT NULL AND Formno IS NOT NULL"
                                         " AND %1 AND UpdChk <> %2")
                              .arg(states::ftoNotTransmitted(), seals::ftoSealExpression());
    connection.execute(seals::sealFtos(sealSalt, where, {sealSalt}));
}

// Meridal's tables name one office by the same code, compared as the server
// compared it: a trailing blank or another letter case in one of them does
// not part the office from itself.
const QString sameOfficeCode =
    textkey::key(QStringLiteral("a.pocode")) + QStringLiteral(" = ") + textkey::key(QStringLiteral("b.pocode"));

struct OwnOffice {
    QString pocode;
    QString poname;
    QVariant pincode;
};

OwnOffice readOwnOffice(SqlConnection& connection)
{
    const auto row = connection.firstRow(Sql(QStringLiteral("SELECT a.pocode, a.poname, b.pincode"
                                                            " FROM post.default_po_name a JOIN post.poinfo b ON %1"
                                                            " ORDER BY a.pocode LIMIT 1")
                                                 .arg(sameOfficeCode)));
    if (!row)
        throw Error(QStringLiteral("Meridal's own office in post.default_po_name is missing from its office list"
                                   " post.poinfo: the Environment row cannot be written."));
    return {row->value(0).toString().trimmed(), row->value(1).toString().trimmed(), row->value(2)};
}

// Environment.Pocode is an int holding the PIN code: converted as the server
// converted text, blank to 0, anything not a number refused.
int pinCodeNumber(const QVariant& pincode)
{
    const QString text = pincode.toString().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw Error(QStringLiteral("Conversion failed when converting the varchar value '%1' to data type int.").arg(text));
    return int(value);
}

// The row is replaced in one transaction: Environment never stands empty or
// half written, so the start-up never sees it without its flag. The flag is
// 3 once the layout is complete; below that the next start upgrades again.
void rewriteEnvironment(SqlConnection& connection, const OwnOffice& office, int flag)
{
    const int pincode = pinCodeNumber(office.pincode);
    Transaction transaction(connection);
    connection.execute(Sql("DELETE FROM dedaridiz.Environment"));
    connection.execute(Sql("INSERT INTO dedaridiz.Environment (Poname, Pocode, Computername, ovrapath, pocode1, flag)"
                           " VALUES (?, ?, '', '', ?, ?)",
                           {office.poname, pincode, office.pocode, flag}));
    transaction.commit();
}

} // namespace

void createIndexes(SqlConnection& connection)
{
    // In one step: a site never stands with an index retired and its
    // replacement not yet made, where a growing table would be read whole.
    Transaction transaction(connection);
    for (const QString& name : tables::retiredIndexes())
        connection.execute(Sql(QStringLiteral("DROP INDEX IF EXISTS %1.%2").arg(quoteIdentifier(db()), quoteIdentifier(name))));
    for (const IndexDef& index : tables::indexes()) {
        if (!connection.tableExists(db(), index.table))
            continue;
        bool complete = true;
        for (const QString& column : index.columns)
            complete = complete && connection.column(db(), index.table, column).has_value();
        if (complete)
            connection.execute(Sql(index.createSql(db())));
    }
    transaction.commit();
}

void fillPoinfoFromMeridal(SqlConnection& connection)
{
    // The category is one character wide, so it never carries a trailing
    // blank, and its column compares without regard to case.
    Transaction transaction(connection);
    connection.execute(Sql(QStringLiteral("INSERT INTO dedaridiz.Poinfo (Pocode, POName, DBName, POCategory, Sol_id, Status)"
                                          " SELECT a.pocode, a.poname, b.dbname, a.pocategory, NULL, NULL"
                                          " FROM post.poinfo a JOIN post.sodb_name b ON %1"
                                          " WHERE a.pocategory <> 'H'"
                                          " ORDER BY a.pocode")
                               .arg(sameOfficeCode)));
    connection.execute(Sql("INSERT INTO dedaridiz.Poinfo (Pocode, POName, DBName, POCategory, Sol_id, Status)"
                           " SELECT pocode, poname, 'POST', 'H', NULL, NULL FROM post.poinfo WHERE pocategory = 'H'"
                           " ORDER BY pocode"));
    transaction.commit();
}

void UpgradeSchema(AppContext& context)
{
    ConnectServer(context);
    SqlConnection& c = context.connection();
    if (!c.isAttached(db()))
        throw Error(QStringLiteral("Database '%1' does not exist on server %2.").arg(db(), c.server().name()));

    const int tray = tables::trayHeaderColumns();
    const int moneyOrder = tables::workerRecordsMoneyOrderColumns();

    // The backup tray: headers with the money-order side's 16 columns first,
    // then the PFMS columns; payments in the order of WorkerRecords.
    createTableIfMissing(c, tables::filesReceivedBack().firstColumns(tray));
    addColumnsIfMissing(c, tables::filesReceivedBack(), QStringLiteral("DrName"),
                        columnsFrom(tables::filesReceivedBack(), tray));
    createTableIfMissing(c, tables::workerRecordsBack().firstColumns(moneyOrder));
    addColumnsIfMissing(c, tables::workerRecords(), QStringLiteral("OldFTONumber"),
                        columnsFrom(tables::workerRecords(), moneyOrder));
    addColumnsIfMissing(c, tables::workerRecordsBack(), QStringLiteral("OldFTONumber"),
                        columnsFrom(tables::workerRecordsBack(), moneyOrder));

    // Environment: its flag column comes last, after the older columns.
    createTableIfMissing(c, tables::environment().firstColumns(5));
    addColumnsIfMissing(c, tables::environment(), QStringLiteral("pocode1"), {QStringLiteral("pocode1")});
    addColumnsIfMissing(c, tables::environment(), QStringLiteral("ovrapath"), {QStringLiteral("ovrapath")});

    // Poinfo starts with the older DBName width; the width step below sets it.
    createTableIfMissing(c, tables::poinfo().withColumnType(QStringLiteral("DBName"), QStringLiteral("varchar(12)")));
    createTableIfMissing(c, tables::finacleMaster());
    createTableIfMissing(c, tables::finacleTransactions());
    createTableIfMissing(c, tables::finacleTrantemp());
    createTableIfMissing(c, tables::finacleDelete());
    normaliseColumnTypes(c);
    createIndexes(c);

    setWidth(c, tables::poinfo(), QStringLiteral("DBName"), 20);
    setWidth(c, tables::finacleTransactions(), QStringLiteral("MeridalNo"), 20);
    setWidth(c, tables::finacleTransactions(), QStringLiteral("FTONumber"), 21);
    const bool keyInPlace = moveStagingKeyToReference(context, c);

    sealInvalidOfficePayments(c, context.setting(setting::recordSalt));
    resealClosedFtos(c, context.setting(setting::sealSalt));

    addColumnsIfMissing(c, tables::finacleTransactions(), QStringLiteral("filenumber"), {QStringLiteral("filenumber")});

    // Without Meridal's own office the row cannot be written: stop before
    // anything of Environment changes, so it keeps its old row.
    const OwnOffice office = readOwnOffice(c);
    addColumnsIfMissing(c, tables::environment(), QStringLiteral("flag"), {QStringLiteral("flag")});
    rewriteEnvironment(c, office, keyInPlace ? 3 : 1);

    if (!c.hasRow(Sql("SELECT 1 FROM dedaridiz.Poinfo LIMIT 1")))
        fillPoinfoFromMeridal(c);
}

} // namespace corvalis
