/*
 * Builds the fixed layouts of Meridal's post and bpro tables and of the ledger index, each once,
 * in a function-local static. Each getter returns a reference to its own static, so callers share
 * one object that lives until the program ends. The two list getters copy those layouts into
 * vectors in the order the tables are created.
 */
#include "db/meridal_tables.h"

namespace corvalis::meridal {

namespace {

// Every column here gets the third ColumnDef field as false; the name and type are read as Latin-1
// text.
ColumnDef col(const char* name, const char* type) { return {QString::fromLatin1(name), QString::fromLatin1(type), false}; }

// Only the name and the columns are given; the TableDef's last two members are value-initialised,
// so they stay empty for every table here.
TableDef table(const char* name, std::vector<ColumnDef> columns)
{
    return TableDef{QString::fromLatin1(name), std::move(columns), {}, {}};
}

} // namespace

const TableDef& poinfo()
{
    // The static is built on the first call and reused after that; C++ runs that first build once,
    // even when callers arrive at the same time.
    static const TableDef def = table("poinfo", {col("pocode", "varchar(15)"), col("poname", "varchar(50)"),
                                                 col("pocategory", "varchar(1)"), col("pincode", "varchar(6)")});
    return def;
}

const TableDef& sodbName()
{
    static const TableDef def = table("sodb_name", {col("pocode", "varchar(15)"), col("dbname", "varchar(20)")});
    return def;
}

const TableDef& defaultPoName()
{
    static const TableDef def = table("default_po_name", {col("pocode", "varchar(15)"), col("poname", "varchar(50)"),
                                                          col("pocategory", "varchar(1)")});
    return def;
}

// Readers take these columns by position, so workingdate2 must stay fourth and no column may be
// inserted before it.
const TableDef& lastWorkingDay()
{
    // Working date, the day before, day-begin flag, the working date again.
    static const TableDef def = table("last_working_day", {col("workingdate", "datetime"), col("lastdate", "datetime"),
                                                           col("daybegin", "varchar(1)"), col("workingdate2", "datetime")});
    return def;
}

const TableDef& ledger()
{
    static const TableDef def = table("ledger", {col("acctno", "varchar(20)"), col("Amount", "money"),
                                                 col("lotdate", "datetime"), col("remarks", "varchar(100)"),
                                                 col("transtype", "varchar(5)"), col("pocode", "varchar(15)")});
    return def;
}

const TableDef& boDetails()
{
    static const TableDef def = table("bo_details", {col("acctno", "varchar(20)"), col("branch_name", "varchar(50)"),
                                                     col("scheme", "varchar(10)")});
    return def;
}

const TableDef& indexreg()
{
    static const TableDef def = table("indexreg", {col("acctno", "varchar(20)"), col("name1", "varchar(100)")});
    return def;
}

const TableDef& personTable()
{
    static const TableDef def = table("person_table", {col("person_name", "varchar(50)"),
                                                       col("person_password", "varchar(50)")});
    return def;
}

const TableDef& personUserMapping()
{
    static const TableDef def = table("person_user_mapping_table", {col("person_name", "varchar(50)"),
                                                                    col("user_name", "varchar(50)")});
    return def;
}

const TableDef& userTable()
{
    static const TableDef def = table("user_table", {col("user_name", "varchar(50)"), col("user_class", "varchar(20)")});
    return def;
}

const TableDef& disabledPersonTable()
{
    static const TableDef def = table("disabled_person_table", {col("person_name", "varchar(50)")});
    return def;
}

const std::vector<TableDef>& postTables()
{
    // Holds copies of the single defs in creation order. The copies are made once, from the same
    // statics the getters above return.
    static const std::vector<TableDef> list = {poinfo(), sodbName(), defaultPoName(), lastWorkingDay(),
                                               ledger(),  boDetails(), indexreg()};
    return list;
}

const std::vector<TableDef>& bproTables()
{
    static const std::vector<TableDef> list = {personTable(), personUserMapping(), userTable(), disabledPersonTable()};
    return list;
}

const IndexDef& ledgerIndex()
{
    // Indexes ledger on lotdate, then transtype. With lotdate leading, a look-up by day alone can
    // use the index, and so can a look-up by day and kind.
    static const IndexDef def{QStringLiteral("IX_ledger_lotdate"), QStringLiteral("ledger"),
                              {QStringLiteral("lotdate"), QStringLiteral("transtype")}};
    return def;
}

} // namespace corvalis::meridal
