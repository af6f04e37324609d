/*
 * Checks the declared layouts of the Meridal tables against two sources: a fixed list of table
 * names and column orders, and the schema a test server builds. The first test walks that list
 * through each accessor and spot-checks two column types. The second builds a server with two
 * offices and compares each built table with its declaration, column by column. It counts the
 * tables it checks against the list, so a table added to postTables or bproTables without a layout
 * entry makes it fail.
 */
#include "db/meridal_tables.h"

#include "platform/sql_connection.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

// Splits on single spaces, so each columns string below must hold exactly one space between names;
// a doubled space would give an empty name that no table has.
QStringList names(const char* list) { return QString::fromLatin1(list).split(QLatin1Char(' ')); }

// Ties an accessor to the table name and column order it must return; the accessor is called
// afresh for every check rather than stored.
struct Layout {
    const TableDef& (*table)();
    const char* name;
    const char* columns;
};

// The columns the tool and its reports read, in the order the server holds them.
const Layout layouts[] = {
    {meridal::poinfo, "poinfo", "pocode poname pocategory pincode"},
    {meridal::sodbName, "sodb_name", "pocode dbname"},
    {meridal::defaultPoName, "default_po_name", "pocode poname pocategory"},
    {meridal::lastWorkingDay, "last_working_day", "workingdate lastdate daybegin workingdate2"},
    {meridal::ledger, "ledger", "acctno Amount lotdate remarks transtype pocode"},
    {meridal::boDetails, "bo_details", "acctno branch_name scheme"},
    {meridal::indexreg, "indexreg", "acctno name1"},
    {meridal::personTable, "person_table", "person_name person_password"},
    {meridal::personUserMapping, "person_user_mapping_table", "person_name user_name"},
    {meridal::userTable, "user_table", "user_name user_class"},
    {meridal::disabledPersonTable, "disabled_person_table", "person_name"},
};

TEST(MeridalTables, EachTableHasTheColumnsTheToolReads)
{
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        EXPECT_EQ(layout.table().name, QString::fromLatin1(layout.name));
        EXPECT_EQ(layout.table().columnNames(), names(layout.columns));
    }
    // Only these two types are pinned here; the second test compares every declared type with what
    // the server built.
    EXPECT_EQ(meridal::ledger().findColumn(QStringLiteral("Amount"))->type, QStringLiteral("money"));
    EXPECT_EQ(meridal::lastWorkingDay().findColumn(QStringLiteral("daybegin"))->type, QStringLiteral("varchar(1)"));
}

TEST(MeridalTables, ABuiltServerHoldsExactlyTheDeclaredLayouts)
{
    test::ProgramFolderFixture fx;
    fx.server().createMeridal();
    fx.server().addOffice({QStringLiteral("1270700"), QStringLiteral("Varunapur H.O"), QStringLiteral("571401"),
                           QStringLiteral("H"), QStringLiteral("POST")});
    fx.server().addOffice({QStringLiteral("1270701"), QStringLiteral("Ambali S.O"), QStringLiteral("571402"),
                           QStringLiteral("S"), QStringLiteral("so1270701")});
    SqlConnection& db = fx.server().connection();

    // Compares the built table with its declaration by position, so a reordered column fails even
    // when the names match as a set.
    const auto expectLayout = [&](const QString& database, const TableDef& table) {
        SCOPED_TRACE((database + QLatin1Char('.') + table.name).toStdString());
        const std::vector<ColumnInfo> built = db.columns(database, table.name);
        // Inside the lambda ASSERT_EQ returns from the lambda only, so a size mismatch skips the
        // indexed loop for this table and the test goes on with the next one.
        ASSERT_EQ(built.size(), table.columns.size());
        for (std::size_t i = 0; i < built.size(); ++i) {
            EXPECT_EQ(built[i].name, table.columns[i].name);
            EXPECT_EQ(built[i].declaredType, table.columns[i].type);
        }
    };
    std::size_t checked = 0;
    for (const TableDef& table : meridal::postTables()) {
        expectLayout(meridal::post, table);
        ++checked;
    }
    for (const TableDef& table : meridal::bproTables()) {
        expectLayout(meridal::bpro, table);
        ++checked;
    }
    // Every table in both lists must have a layout entry above, and the entries must add up to the
    // same number as the lists.
    EXPECT_EQ(checked, std::size(layouts));

    // A sub office keeps the same ledger in a database of its own.
    auto ledger = db.attach(QStringLiteral("so1270701"), Access::ReadOnly);
    expectLayout(ledger.alias(), meridal::ledger());
    // Looks in the attached database's own sqlite_schema under its alias, so the ledger index must
    // exist in the sub office database, not only in post.
    EXPECT_TRUE(db.hasRow(Sql(QStringLiteral("SELECT 1 FROM %1.sqlite_schema WHERE type = 'index' AND name = ?")
                                  .arg(ledger.alias()),
                              {meridal::ledgerIndex().name})));
}

} // namespace
} // namespace corvalis
