/*
 * Tests UpgradeSchema end to end against a fixture server. Each test builds a Site, which holds a
 * head office and two sub offices in the post tables and the money-order tables in the dedaridiz
 * schema. It then puts the dedaridiz tables into an older or broken shape, runs upgrade(), and
 * compares the result with referenceLayout(), with row snapshots taken beforehand, or with
 * expected strings. dumpOf and rowsOf turn tables into string lists, so that "nothing changed" and
 * "rows kept" become plain list comparisons. Some tests call createIndexes or
 * fillPoinfoFromMeridal directly to show that each of those steps succeeds whole or leaves things
 * as they were.
 */
#include "db/upgrade_schema.h"

#include "context/settings.h"
#include "db/tables.h"
#include "plan_check/plan_check.h"
#include "platform/errors.h"
#include "platform/sql_values.h"
#include "support/fixtures.h"
#include "support/schema_layout.h"
#include "support/seal_check.h"

#include <functional>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

using test::ProgramFolderFixture;

// The schema name the table definitions are created in; createTable and the column and key lookups
// below all pass it.
const QString db = tables::database;

// Turns UTF-8 literals into QString, so expected values written as char literals compare directly
// with query results.
QString text(const char* value) { return QString::fromUtf8(value); }

// The schema text and every row of every table, for "nothing changed".
QStringList dumpOf(SqlConnection& c)
{
    QStringList out;
    // Ordering by type, then name, makes the dump independent of the order objects were created
    // in, so two runs that create the same objects in a different order still dump equal.
    for (const Row& entry : c.rows(Sql("SELECT type, name, sql FROM dedaridiz.sqlite_schema ORDER BY type, name"))) {
        out << entry.value(0).toString() + QLatin1Char(' ') + entry.value(1).toString() + QLatin1Char(' ')
                   + entry.value(2).toString();
        // Only tables contribute rows; indexes and other schema entries contribute their SQL text
        // alone, so a changed index definition still shows up in the dump.
        if (entry.value(0).toString() != QLatin1String("table"))
            continue;
        QStringList rows;
        // The table name goes through quoteIdentifier before it is spliced into the statement.
        for (const Row& row : c.rows(Sql(QStringLiteral("SELECT * FROM dedaridiz.%1").arg(quoteIdentifier(entry.value(1).toString()))))) {
            QStringList fields;
            for (const QVariant& v : row)
                fields << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            rows << fields.join(QLatin1Char('|'));
        }
        // SELECT * without ORDER BY promises no order, and a rebuilt table may return its rows
        // differently, so rows are sorted before they are compared.
        rows.sort();
        out << rows;
    }
    return out;
}

// Unlike dumpOf, keeps the order the SELECT returns, so callers comparing against an exact list of
// several rows add their own ORDER BY.
QStringList rowsOf(SqlConnection& c, const QString& select)
{
    QStringList out;
    for (const Row& row : c.rows(Sql(select))) {
        QStringList fields;
        for (const QVariant& v : row)
            fields << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

// A head office and two sub offices with their ledgers; dedaridiz holds only
// the money-order tables, WorkerRecords in its 16-column layout.
class Site {
public:
    // The offices added here are the ones the Environment and Poinfo expectations spell out: HO001
    // with PIN 560001 becomes the Environment row, and all three offices become Poinfo rows.
    Site()
    {
        fx.server().createMeridal();
        // The fields are code, name, PIN, category and ledger database name, as the expectations
        // show: HO001 maps to DBName POST, and 560001 becomes the Environment Pocode.
        fx.server().addOffice({text("HO001"), text("Brenmoor HO"), text("560001"), text("H"), text("POST")});
        fx.server().addOffice({text("SO003"), text("Tarn SO"), text("560003"), text("S"), text("so003")});
        // SO002 is added after SO003, so insertion order differs from code order; the expectations
        // therefore query with ORDER BY Pocode.
        fx.server().addOffice({text("SO002"), text("Kestal SO"), text("560002"), text("S"), text("so002")});
        // The own office becomes pocode1 in the Environment row.
        fx.server().setOwnOffice(text("HO001"));
        // This passes false where referenceLayout passes true, so the Site starts from the older
        // layout that upgrade() must bring to the reference.
        fx.server().createMoneyOrderTables(false);
    }

    // Fills the server name and sa password into the context that UpgradeSchema is given;
    // exceptions it throws reach the calling test, and several tests depend on that.
    void upgrade()
    {
        fx.context().serverName = QString::fromLatin1(ProgramFolderFixture::serverName);
        fx.context().saPassword = QString::fromLatin1(ProgramFolderFixture::saPassword);
        UpgradeSchema(fx.context());
    }

    SqlConnection& admin() { return fx.server().connection(); }

    // Lets a test create a table in an older or altered shape before the upgrade meets it.
    void createTable(const TableDef& def) { admin().execute(Sql(def.createSql(db))); }

    // Each row gets a fresh GUID as Msgserial, so rows stay distinct under the old key (TransDate,
    // Msgserial, pocode, Amount) even when ReferenceNo repeats. The repeated-reference tests rely
    // on this.
    void addStagingRow(const QString& referenceNo, const QString& ftoNumber = text("FTO-1"))
    {
        // Every other column is fixed: account ACC1, date 11/12/2026, office SO002, amount 2500
        // and status E.
        admin().execute(Sql("INSERT INTO dedaridiz.FinacleTransactions (MeridalNo, TransDate, Msgserial, ReferenceNo,"
                            " pocode, Amount, FTONumber, Status) VALUES ('ACC1', '11/12/2026', ?, ?, 'SO002', 2500, ?, 'E')",
                            {sqlvalue::newGuid(), referenceNo, ftoNumber}));
    }

    ProgramFolderFixture fx;
};

// The layout an up-to-date installation has, built straight from the table
// definitions in a server of its own.
QStringList referenceLayout()
{
    // A separate fixture, so the reference layout never reflects what a test has done to its own
    // Site.
    ProgramFolderFixture reference;
    // Creates the current money-order tables plus the tool tables; every test that checks layout
    // expects all of them after one run.
    reference.server().createMoneyOrderTables(true);
    reference.server().createToolTables();
    return test::databaseLayout(reference.server().connection());
}

// Starting from the Site's tables with no Environment or Poinfo rows, one run must produce the
// reference layout, a single Environment row and one Poinfo row per office.
TEST(UpgradeSchema, EmptyDatabaseGetsEveryTableTheEnvironmentRowAndTheUnmappedOffices)
{
    Site site;
    const auto admin = [&]() -> SqlConnection& { return site.admin(); };
    const auto upgrade = [&] { site.upgrade(); };
    upgrade();

    EXPECT_EQ(test::databaseLayout(admin()), referenceLayout());
    // Poname and Pocode come from HO001's name and PIN, pocode1 is the own office, Computername
    // and ovrapath are empty strings rather than NULL, and flag is 3.
    EXPECT_EQ(rowsOf(admin(), text("SELECT Poname, Pocode, Computername, ovrapath, pocode1, flag FROM dedaridiz.Environment")),
              QStringList{text("Brenmoor HO|560001|||HO001|3")});
    // rowsOf prints the integer 560001 and the text '560001' the same way; typeof checks that the
    // PIN was stored as a number.
    EXPECT_EQ(admin().scalar(Sql("SELECT typeof(Pocode) FROM dedaridiz.Environment")).toString(), text("integer"));
    // Offices filled from the post tables get NULL Sol_id and Status; DBName is each office's
    // ledger database name.
    EXPECT_EQ(rowsOf(admin(), text("SELECT Pocode, POName, DBName, POCategory, Sol_id, Status FROM dedaridiz.Poinfo"
                                   " ORDER BY Pocode")),
              (QStringList{text("HO001|Brenmoor HO|POST|H|<null>|<null>"), text("SO002|Kestal SO|so002|S|<null>|<null>"),
                           text("SO003|Tarn SO|so003|S|<null>|<null>")}));
}

// Indexes of earlier versions give way to the ones that replace them, which
// the statements they served then use.
TEST(UpgradeSchema, RetiredIndexesGiveWayToTheirReplacements)
{
    struct Case {
        const char* name;
        const char* retired;
        const char* create;
        const char* replacement;
        const char* query;
    };
    // Each case creates one retired index and runs the upgrade. It then checks that only the
    // replacement exists and that the query the retired index served now plans through the
    // replacement.
    const Case cases[] = {
        {"every payment's seal, now the unsealed payments among the open work", "IX_WorkerRecords_UpdateChk",
         "CREATE INDEX dedaridiz.IX_WorkerRecords_UpdateChk ON WorkerRecords (UpdateChk)", "IX_WorkerRecords_OpenWork",
         "SELECT ReferenceNo FROM dedaridiz.WorkerRecords WHERE (UpdateChk IS NULL)"},
        {"the processing date, now with the office beside it", "IX_WorkerRecords_ProcessDate",
         "CREATE INDEX dedaridiz.IX_WorkerRecords_ProcessDate ON WorkerRecords (ProcessDate)",
         "IX_WorkerRecords_Processed",
         "SELECT ReferenceNo FROM dedaridiz.WorkerRecords WHERE ProcessDate >= '2025-04-01' AND pocode >= 'SO1'"},
        {"the processing date and office of every payment, now of the dated ones alone",
         "IX_WorkerRecords_ProcessedOffice",
         "CREATE INDEX dedaridiz.IX_WorkerRecords_ProcessedOffice ON WorkerRecords (ProcessDate, pocode)",
         "IX_WorkerRecords_Processed",
         "SELECT ReferenceNo FROM dedaridiz.WorkerRecords WHERE ProcessDate >= '2025-04-01' AND ProcessDate < '2026-04-01'"},
        {"the flag of every payment, now the open payments among the open work", "IX_WorkerRecords_Flag",
         "CREATE INDEX dedaridiz.IX_WorkerRecords_Flag ON WorkerRecords (Flag)", "IX_WorkerRecords_OpenWork",
         "SELECT ReferenceNo FROM dedaridiz.WorkerRecords WHERE (Flag IS NULL) AND UpdateChk IS NOT NULL"},
        {"the open payments by their seal, now among the open work by FTO", "IX_WorkerRecords_Open",
         "CREATE INDEX dedaridiz.IX_WorkerRecords_Open ON WorkerRecords (UpdateChk) WHERE (Flag IS NULL)",
         "IX_WorkerRecords_OpenWork", "SELECT ReferenceNo FROM dedaridiz.WorkerRecords WHERE (Flag IS NULL)"},
        {"the open payments by their flag, now among the open work by FTO", "IX_WorkerRecords_OpenFlag",
         "CREATE INDEX dedaridiz.IX_WorkerRecords_OpenFlag ON WorkerRecords (Flag, UpdateChk) WHERE (Flag IS NULL)",
         "IX_WorkerRecords_OpenWork", "SELECT ReferenceNo FROM dedaridiz.WorkerRecords WHERE (Flag IS NULL) AND MsgSerial = 'A'"},
        {"the unnumbered payments apart, now among the open work", "IX_WorkerRecords_Unnumbered",
         "CREATE INDEX dedaridiz.IX_WorkerRecords_Unnumbered ON WorkerRecords (MsgSerial) WHERE (Formno IS NULL)",
         "IX_WorkerRecords_OpenWork", "SELECT ReferenceNo FROM dedaridiz.WorkerRecords WHERE (Formno IS NULL) AND MsgSerial = 'A'"},
        {"the unsealed payments apart, now among the open work", "IX_WorkerRecords_Unsealed",
         "CREATE INDEX dedaridiz.IX_WorkerRecords_Unsealed ON WorkerRecords (UpdateChk) WHERE (UpdateChk IS NULL)",
         "IX_WorkerRecords_OpenWork", "SELECT ReferenceNo FROM dedaridiz.WorkerRecords WHERE (UpdateChk IS NULL)"},
        {"the payments by FTO with their state, now with their reference", "IX_WorkerRecords_MsgSerialState",
         "CREATE INDEX dedaridiz.IX_WorkerRecords_MsgSerialState ON WorkerRecords (MsgSerial, Flag, Formno, UpdateChk)",
         "IX_WorkerRecords_MsgSerialReference",
         "SELECT ReferenceNo FROM dedaridiz.WorkerRecords WHERE MsgSerial = 'A'"},
        {"the unflagged headers by MsgSerial2, now by their flag", "IX_FilesReceived_Unflagged",
         "CREATE INDEX dedaridiz.IX_FilesReceived_Unflagged ON FilesReceived (MsgSerial2) WHERE (Flag IS NULL)",
         "IX_FilesReceived_FlagOpen",
         "SELECT MsgSerial FROM dedaridiz.FilesReceived WHERE (MsgSerial2 IS NOT NULL) AND (Flag IS NULL)"},
        {"the Finacle account of every credit, now the unmatched credits alone", "IX_FinacleTransactions_FinacleNumber",
         "CREATE INDEX dedaridiz.IX_FinacleTransactions_FinacleNumber ON FinacleTransactions (FinacleNumber)",
         "IX_FinacleTransactions_Unmatched",
         "SELECT MeridalNo FROM dedaridiz.FinacleTransactions WHERE FinacleNumber IS NULL"},
        {"the Meridal account of every credit, which no statement asks for", "IX_FinacleTransactions_MeridalNo",
         "CREATE INDEX dedaridiz.IX_FinacleTransactions_MeridalNo ON FinacleTransactions (MeridalNo)",
         "IX_FinacleTransactions_Unposted",
         "SELECT MeridalNo FROM dedaridiz.FinacleTransactions WHERE Msgserial = 'A' AND (Status = 'E' OR ProcessedDate IS NULL)"},
    };
    // Each case builds a new Site, so an index left over from one case cannot satisfy the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site site;
        // The staging table is created explicitly so the two cases with indexes on it have a table
        // to index.
        site.createTable(tables::finacleTransactions());
        site.admin().execute(Sql(c.create));
        site.upgrade();
        // Asking for both names at once and expecting only the replacement checks the drop and the
        // creation in a single comparison.
        EXPECT_EQ(rowsOf(site.admin(), QStringLiteral("SELECT name FROM dedaridiz.sqlite_schema WHERE type = 'index'"
                                                      " AND name IN ('%1', '%2')")
                                           .arg(QLatin1String(c.retired), QLatin1String(c.replacement))),
                  QStringList{QLatin1String(c.replacement)});
        // The plan must be a single line that names the replacement index; a table scan, or a plan
        // through another index, fails the case.
        const QStringList plan = plancheck::planOf(site.admin(), Sql(c.query));
        ASSERT_EQ(plan.size(), 1);
        EXPECT_TRUE(plan.front().contains(QStringLiteral("INDEX ") + QLatin1String(c.replacement)))
            << plan.front().toStdString();
    }
}

// The indexes change in one step: a failure on the way leaves the retired
// ones where they were, so the statements never meet a table with neither.
TEST(UpgradeSchema, IndexesChangeInOneStepOrNotAtAll)
{
    Site site;
    SqlConnection& c = site.admin();
    // A retired index that the step is expected to drop.
    c.execute(Sql("CREATE INDEX dedaridiz.IX_WorkerRecords_OpenFlag ON WorkerRecords (Flag, UpdateChk) WHERE (Flag IS NULL)"));
    // The Site's tables already carry IX_WorkerRecords_OpenWork, because the DROP has no IF
    // EXISTS. Removing it makes createIndexes try to create it again.
    c.execute(Sql("DROP INDEX dedaridiz.IX_WorkerRecords_OpenWork"));
    // A table of the new index's name makes its creation fail.
    c.execute(Sql("CREATE TABLE dedaridiz.IX_WorkerRecords_OpenWork (x)"));

    // createIndexes is called on its own rather than through upgrade(), so the failure belongs to
    // the index step alone.
    EXPECT_THROW(createIndexes(c), Error);

    // The retired index survives the failed creation, so the drop did not take effect without the
    // creation.
    EXPECT_TRUE(c.hasRow(Sql("SELECT 1 FROM dedaridiz.sqlite_schema WHERE name = 'IX_WorkerRecords_OpenFlag'")));
}

TEST(UpgradeSchema, SecondRunChangesNothingAndAnyRunRewritesTheEnvironmentRow)
{
    Site site;
    auto& fx = site.fx;
    const auto admin = [&]() -> SqlConnection& { return site.admin(); };
    const auto upgrade = [&] { site.upgrade(); };
    // The FTO's serial links the payment below to it; the payment's Invalid PO Code reason and R
    // flag give the seal step something to act on in the first run.
    const QString serial = fx.server().addFto({.ftoNumber = text("FTO-1"), .dateUpd = text("2026-12-11 00:00:00"),
                                                .updChk = 0, .flag = text("P"), .rejectionReason = text(""),
                                                .cntrname = text("Kestal"), .clerkname = text("asha"), .formno = 1});
    fx.server().addPayment({.msgSerial = serial, .referenceNo = text("REF-1"), .workerName = text("Ravi"),
                            .pocode = text("SO002"), .workerAccount = text("ACC1"), .amountPaise = 2500,
                            .transDate = text("11/12/2026"), .flag = text("R"),
                            .rejectionReason = text("Invalid PO Code")});
    upgrade();
    // The snapshot covers both schema text and every row, so the second run must alter neither the
    // layout nor any data.
    const QStringList afterFirst = dumpOf(admin());

    upgrade();
    EXPECT_EQ(dumpOf(admin()), afterFirst);

    // A row left half written, or more than one, becomes Meridal's row again.
    admin().execute(Sql("UPDATE dedaridiz.Environment SET Poname = 'Old name', flag = 1"));
    admin().execute(Sql("INSERT INTO dedaridiz.Environment (Poname, flag) VALUES ('Second', 1)"));
    upgrade();
    // Equal to the first run's dump, so the run replaced the changed values and removed the extra
    // row, leaving one Environment row as before.
    EXPECT_EQ(dumpOf(admin()), afterFirst);
}

TEST(UpgradeSchema, OlderInstallationIsBroughtToTheCurrentLayoutKeepingItsRows)
{
    Site site;
    const auto admin = [&]() -> SqlConnection& { return site.admin(); };
    const auto upgrade = [&] { site.upgrade(); };
    // The older staging table has only its first 14 columns, different widths for MeridalNo and
    // FTONumber, and the old four-column key.
    const TableDef oldStaging = tables::finacleTransactions()
                                    .firstColumns(14)
                                    .withColumnType(text("MeridalNo"), text("varchar(16)"))
                                    .withColumnType(text("FTONumber"), text("varchar(100)"))
                                    .withKey({text("TransDate"), text("Msgserial"), text("pocode"), text("Amount")});
    site.createTable(tables::filesReceivedBack().firstColumns(16));
    site.createTable(tables::workerRecordsBack().firstColumns(16));
    // Only the first four Environment columns, which the INSERT below fills.
    site.createTable(tables::environment().firstColumns(4));
    // DBName is varchar(12), narrower than the 20 characters the width test names as its target.
    site.createTable(tables::poinfo().withColumnType(text("DBName"), text("varchar(12)")));
    site.createTable(tables::finacleMaster());
    site.createTable(oldStaging);
    // An outdated head-office row, which the run must replace with the own office's values.
    admin().execute(Sql("INSERT INTO dedaridiz.Environment (Poname, Pocode, Computername, ovrapath)"
                        " VALUES ('Old HO', 1, '', '')"));
    // A mapped office with Sol_id and Status set, which a refill from the post tables would not
    // produce.
    admin().execute(Sql("INSERT INTO dedaridiz.Poinfo (Pocode, POName, DBName, POCategory, Sol_id, Status)"
                        " VALUES ('SO002', 'Kestal SO', 'so002', 'S', '12345678', 'Y')"));
    // Distinct references, so the key can move to ReferenceNo without any message.
    site.addStagingRow(text("REF-1"));
    site.addStagingRow(text("REF-2"));

    upgrade();

    EXPECT_EQ(test::databaseLayout(admin()), referenceLayout());
    // filenumber does not exist in the old staging table, so the kept rows show NULL in it after
    // the upgrade.
    EXPECT_EQ(rowsOf(admin(), text("SELECT ReferenceNo, MeridalNo, Amount, FTONumber, Status, filenumber"
                                   " FROM dedaridiz.FinacleTransactions ORDER BY ReferenceNo")),
              (QStringList{text("REF-1|ACC1|2500|FTO-1|E|<null>"), text("REF-2|ACC1|2500|FTO-1|E|<null>")}));
    // An office list with rows is never refilled: the mapping stays.
    EXPECT_EQ(rowsOf(admin(), text("SELECT Pocode, DBName, Sol_id, Status FROM dedaridiz.Poinfo")),
              QStringList{text("SO002|so002|12345678|Y")});
    // The old Environment row is replaced by HO001's values even though a row was present.
    EXPECT_EQ(rowsOf(admin(), text("SELECT Poname, Pocode, pocode1, flag FROM dedaridiz.Environment")),
              QStringList{text("Brenmoor HO|560001|HO001|3")});
}

// A table as earlier versions declared it: GUID and datetime columns bare.
TableDef bareTyped(const TableDef& def)
{
    // The definition is copied so the caller's TableDef keeps the current types; only GUID and
    // datetime columns are changed, and the rest stay as defined.
    TableDef copy = def;
    for (ColumnDef& column : copy.columns) {
        if (column.type == guidType)
            column.type = text("uniqueidentifier");
        else if (column.type == dateTimeType)
            column.type = text("datetime");
    }
    return copy;
}

TEST(UpgradeSchema, BareGuidAndDateTimeColumnsAreRetypedOnceKeepingRowsAndIndexes)
{
    Site site;
    SqlConnection& c = site.admin();
    // The Site's own versions of these four tables are dropped so they can be recreated with bare
    // types.
    for (const char* table : {"FilesReceived", "WorkerRecords", "FilesReceived_archive", "WorkerRecords_archive"})
        c.execute(Sql(QStringLiteral("DROP TABLE dedaridiz.%1").arg(text(table))));
    for (const TableDef& def :
         {tables::filesReceived(), tables::workerRecords().firstColumns(tables::workerRecordsMoneyOrderColumns()),
          tables::filesReceivedArchive(), tables::workerRecordsArchive(), tables::filesReceivedBack(),
          tables::finacleTransactions()})
        site.createTable(bareTyped(def));
    // Indexes are built on the bare tables, so the retyping must carry them over for the layout to
    // match the reference.
    createIndexes(c);
    const QString serial = site.fx.server().addFto({.ftoNumber = text("FTO-1"), .dateUpd = text("2026-12-11 00:00:00"),
                                                     .flag = text("P")});
    site.fx.server().addPayment({.msgSerial = serial, .referenceNo = text("REF-1"), .workerName = text("Ravi"),
                                 .pocode = text("SO002"), .workerAccount = text("ACC1"), .amountPaise = 2500,
                                 .transDate = text("11/12/2026"), .flag = text("P"),
                                 .processDate = text("2026-12-11 10:30:00")});
    site.addStagingRow(text("REF-1"));
    // Counts the rows in the three tables whose serial equals its lower-case form. There is one
    // row per table, so the count is 3 when all three comparisons ignore case.
    const QString lowerSerialMatches = text("SELECT (SELECT count(*) FROM dedaridiz.FilesReceived WHERE MsgSerial = lower(MsgSerial))"
                                            " + (SELECT count(*) FROM dedaridiz.WorkerRecords WHERE MsgSerial = lower(MsgSerial))"
                                            " + (SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE Msgserial = lower(Msgserial))");
    // The old layout must first compare serials without case, or the count of 0 after the upgrade
    // would prove nothing.
    ASSERT_EQ(c.scalar(Sql(lowerSerialMatches)).toInt(), 3) << "the old layout folds case";
    const auto everyColumnOf = [](const TableDef& def) {
        // Names every column in definition order and sorts by rowid, so the snapshots compare
        // values column by column in a fixed row order.
        return QStringLiteral("SELECT %1 FROM dedaridiz.%2 ORDER BY rowid").arg(def.columnNames().join(", "), def.name);
    };
    const QStringList selects = {
        everyColumnOf(tables::filesReceived()),
        everyColumnOf(tables::workerRecords().firstColumns(tables::workerRecordsMoneyOrderColumns())),
        everyColumnOf(tables::finacleTransactions())};
    QStringList before;
    for (const QString& select : selects)
        before << rowsOf(c, select);

    site.upgrade();

    EXPECT_EQ(test::databaseLayout(c), referenceLayout());
    // After retyping, no serial equals its lower-case form. The values are unchanged (see below),
    // so they contain upper-case letters and the comparison has become exact.
    EXPECT_EQ(c.scalar(Sql(lowerSerialMatches)).toInt(), 0);
    QStringList after;
    for (const QString& select : selects)
        after << rowsOf(c, select);
    // Retyping must carry every value across unchanged.
    EXPECT_EQ(after, before);

    const QStringList afterFirst = dumpOf(c);
    site.upgrade();
    // A second run must find nothing left to retype and rewrite nothing.
    EXPECT_EQ(dumpOf(c), afterFirst);
}

// A value the new width cannot hold fails the step, and the message names
// the table, the column, the width and the first row, by its key, whose
// value does not fit: not the rebuild's own copy, which the user never saw.
TEST(UpgradeSchema, WidthChangesSetTheTargetOrFailLeavingTheTableAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(Site&)> prepare;
        const char* table;
        const char* column;
        const char* expectedType;
        // A null pointer marks a case in which the step succeeds.
        const char* refusal; // the failure's description; none when the step succeeds
    };
    // Adds an office whose DBName is length repetitions of 'd', so a case can place a value
    // exactly at, below or above a width.
    const auto office = [](Site& t, const char* pocode, int length) {
        t.admin().execute(Sql("INSERT INTO dedaridiz.Poinfo (Pocode, DBName) VALUES (?, ?)",
                              {text(pocode), QString(length, QLatin1Char('d'))}));
    };
    const std::vector<Case> cases = {
        {"a wider DBName is narrowed to 20",
         [&](Site& t) {
             // Values of 5 and 20 characters both fit 20, so the column narrows from varchar(30)
             // to varchar(20).
             t.createTable(tables::poinfo().withColumnType(text("DBName"), text("varchar(30)")));
             t.admin().execute(Sql("INSERT INTO dedaridiz.Poinfo (Pocode, DBName) VALUES ('SO002', 'so002')"));
             office(t, "SO009", 20);
         },
         "Poinfo", "DBName", "varchar(20)", nullptr},
        {"a DBName of 21 characters does not fit 20",
         [&](Site& t) {
             t.createTable(tables::poinfo().withColumnType(text("DBName"), text("varchar(30)")));
             // Lengths 20, 25 and 21 go to SO001, SO004 and SO002. The message names SO002, the
             // first too-long row in Pocode order (SO002 before SO004), not the longest value or
             // the last one inserted.
             office(t, "SO001", 20);
             office(t, "SO004", 25);
             office(t, "SO002", 21);
         },
         "Poinfo", "DBName", "varchar(30)",
         "The column DBName of table Poinfo is to hold at most 20 characters, but the row with Pocode 'SO002' holds"
         " a value of 21 characters. The table was left as it was: shorten that value, then try again."},
        {"an FTO number of 25 characters does not fit 21",
         [](Site& t) {
             t.createTable(tables::finacleTransactions().withColumnType(text("FTONumber"), text("varchar(100)")));
             // REF-2's 21 characters fit the target of 21 exactly, so REF-1 with 25 is the only
             // row named.
             t.addStagingRow(text("REF-2"), QString(21, QLatin1Char('9')));
             t.addStagingRow(text("REF-1"), QString(25, QLatin1Char('9')));
         },
         "FinacleTransactions", "FTONumber", "varchar(100)",
         "The column FTONumber of table FinacleTransactions is to hold at most 21 characters, but the row with"
         " ReferenceNo 'REF-1' holds a value of 25 characters. The table was left as it was: shorten that value, then"
         " try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site t;
        c.prepare(t);
        const QString table = text(c.table);
        const QString select = QStringLiteral("SELECT * FROM dedaridiz.%1").arg(table);
        // The snapshot lets both outcomes be checked: narrowing keeps the rows, and a refusal
        // leaves them untouched.
        const QStringList before = rowsOf(t.admin(), select);

        if (c.refusal) {
            try {
                t.upgrade();
                ADD_FAILURE() << "the step did not fail";
            } catch (const SqlError& e) {
                EXPECT_EQ(e.description(), text(c.refusal));
                // The error is expected to carry the description alone, with an empty statement.
                EXPECT_EQ(e.statement(), QString());
            }
        } else {
            t.upgrade();
        }

        // The declared type is either the target width or, after a refusal, the width the case
        // started with.
        EXPECT_EQ(t.admin().column(db, table, text(c.column))->declaredType, text(c.expectedType));
        EXPECT_EQ(rowsOf(t.admin(), select), before);
        // A failed step stops the upgrade before the Environment row is written.
        EXPECT_EQ(t.admin().scalar(Sql("SELECT count(*) FROM dedaridiz.Environment")).toInt(), c.refusal ? 0 : 1);
    }
}

TEST(UpgradeSchema, OldCompositeKeyMovesToTheReferenceOrStaysWhenReferencesRepeat)
{
    // The key earlier versions used; addStagingRow varies Msgserial, so duplicate references still
    // fit under it.
    const TableDef oldKeyed = tables::finacleTransactions().withKey(
        {text("TransDate"), text("Msgserial"), text("pocode"), text("Amount")});

    {
        SCOPED_TRACE("distinct references");
        Site t;
        t.createTable(oldKeyed);
        t.addStagingRow(text("REF-1"));
        t.addStagingRow(text("REF-2"));
        t.upgrade();
        EXPECT_EQ(t.admin().primaryKeyColumns(db, text("FinacleTransactions")), QStringList{text("ReferenceNo")});
        EXPECT_EQ(t.admin().scalar(Sql("SELECT count(*) FROM dedaridiz.FinacleTransactions")).toInt(), 2);
        // The index on the staging table is created once the key has moved.
        EXPECT_TRUE(t.admin().hasRow(Sql("SELECT 1 FROM dedaridiz.sqlite_schema WHERE name = 'IX_FinacleTransactions_Unposted'")));
    }
    {
        SCOPED_TRACE("references repeated");
        Site t;
        t.createTable(oldKeyed);
        t.addStagingRow(text("REF-1"));
        t.addStagingRow(text("REF-1"));
        t.addStagingRow(text("REF-2"));
        // ref-2 differs from REF-2 only in case, and the key would treat them as equal, so REF-2
        // counts as repeated.
        t.addStagingRow(text("ref-2")); // the key would compare it as REF-2
        t.addStagingRow(text("REF-3"));
        // Repeated references must not stop the upgrade: the old key stays, no row is lost, and a
        // single message lists the repeats.
        ASSERT_NO_THROW(t.upgrade());
        EXPECT_EQ(t.admin().primaryKeyColumns(db, text("FinacleTransactions")), oldKeyed.key);
        EXPECT_EQ(t.admin().scalar(Sql("SELECT count(*) FROM dedaridiz.FinacleTransactions")).toInt(), 5);
        ASSERT_EQ(t.fx.prompter().messages().size(), 1u);
        const Message& m = t.fx.prompter().messages().front();
        // The message carries the title shown and does not name the table; REF-3 appears once and
        // is left out of the list.
        EXPECT_EQ(m.title, text("Meridal - Utility"));
        EXPECT_TRUE(m.text.contains(text("REF-1 (2 times), REF-2 (2 times).")));
        EXPECT_FALSE(m.text.contains(text("REF-3")));
        EXPECT_FALSE(m.text.contains(text("FinacleTransactions"), Qt::CaseInsensitive));
        // The steps after the key ran: the file number, the offices, the
        // Environment row, whose flag asks the next start to try again.
        EXPECT_TRUE(t.admin().column(db, text("FinacleTransactions"), text("filenumber")).has_value());
        EXPECT_EQ(t.admin().scalar(Sql("SELECT count(*) FROM dedaridiz.Poinfo")).toInt(), 3);
        // flag is 1 rather than the 3 a full run writes, and the test's own comment ties that to a
        // retry on the next start.
        EXPECT_EQ(rowsOf(t.admin(), text("SELECT pocode1, flag FROM dedaridiz.Environment")), QStringList{text("HO001|1")});

        // Once the references are corrected the next run moves the key.
        t.fx.prompter().clear();
        // Renames only the later of the two REF-1 rows, chosen by max(rowid), to REF-4, so REF-1
        // no longer repeats.
        t.admin().execute(Sql("UPDATE dedaridiz.FinacleTransactions SET ReferenceNo = 'REF-4'"
                              " WHERE rowid = (SELECT max(rowid) FROM dedaridiz.FinacleTransactions WHERE ReferenceNo = 'REF-1')"));
        // COLLATE BINARY makes the match exact, so only the lower-case ref-2 is deleted and REF-2
        // stays.
        t.admin().execute(Sql("DELETE FROM dedaridiz.FinacleTransactions WHERE ReferenceNo = 'ref-2' COLLATE BINARY"));
        // With every reference now unique, this run moves the key, shows no message and writes
        // flag 3.
        t.upgrade();
        EXPECT_TRUE(t.fx.prompter().messages().empty());
        EXPECT_EQ(t.admin().primaryKeyColumns(db, text("FinacleTransactions")), QStringList{text("ReferenceNo")});
        EXPECT_EQ(rowsOf(t.admin(), text("SELECT flag FROM dedaridiz.Environment")), QStringList{text("3")});
    }
}

// A very long list of repeated references is cut, so the message stays readable.
TEST(UpgradeSchema, ManyRepeatedReferencesAreNamedUpToTwenty)
{
    Site t;
    t.createTable(tables::finacleTransactions().withKey({text("TransDate"), text("Msgserial"), text("pocode"), text("Amount")}));
    // 23 references, each inserted twice, so every one of them repeats.
    for (int i = 1; i <= 23; ++i) {
        // Zero-padding gives R01 to R23, so text order matches numeric order and R20 is the
        // twentieth.
        const QString ref = QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0'));
        t.addStagingRow(ref);
        t.addStagingRow(ref);
    }
    t.upgrade();
    ASSERT_EQ(t.fx.prompter().messages().size(), 1u);
    const QString& message = t.fx.prompter().messages().front().text;
    // The first 20 are named and the remaining 23 - 20 = 3 are counted: the list ends at R20 and
    // R21 does not appear.
    EXPECT_TRUE(message.contains(text("R20 (2 times) and 3 more.")));
    EXPECT_FALSE(message.contains(text("R21")));
}

TEST(UpgradeSchema, ClosedUntransmittedFtosAndInvalidOfficePaymentsAreSealed)
{
    Site site;
    auto& fx = site.fx;
    const auto admin = [&]() -> SqlConnection& { return site.admin(); };
    const auto upgrade = [&] { site.upgrade(); };
    const QVariant closedDay = text("2026-12-11 00:00:00");
    // A closed FTO has UpdChk 0, flag P and its clerk fields set; msgSerial2 tells transmitted
    // FTOs from untransmitted ones.
    const auto closedFto = [&](const char* number, QVariant msgSerial2) {
        return fx.server().addFto({.ftoNumber = text(number), .dateUpd = closedDay, .updChk = 0,
                                   .msgSerial2 = msgSerial2, .flag = text("P"), .rejectionReason = text(""),
                                   .cntrname = text("Kestal"), .clerkname = text("asha"), .formno = 1});
    };
    const QString untransmitted = closedFto("FTO-1", {});
    const QString transmitted = closedFto("FTO-2", sqlvalue::newGuid());
    // The open FTO has no UpdChk value, which stays NULL after the run.
    const QString open = fx.server().addFto({.ftoNumber = text("FTO-3"), .dateUpd = closedDay});
    // Every payment belongs to the open FTO and has flag R; they differ only in rejection reason
    // and existing UpdateChk.
    const auto payment = [&](const char* ref, const char* reason, QVariant updateChk) {
        fx.server().addPayment({.msgSerial = open, .referenceNo = text(ref), .workerName = text("Ravi"),
                                .pocode = text("SO002"), .workerAccount = text("ACC9"), .amountPaise = 2500,
                                .transDate = text("11/12/2026"), .flag = text("R"),
                                .processDate = closedDay, .rejectionReason = text(reason), .updateChk = updateChk});
    };
    payment("REF-1", "Invalid PO Code", {});
    payment("REF-2", "invalid po code", {});
    // REF-3 already has an UpdateChk value, so the step must leave its 5 in place.
    payment("REF-3", "Invalid PO Code", 5);
    payment("REF-4", "Invalid account", {});
    // The FTO seal is salted with this stored setting; the payment seals below use recordSalt's
    // fallback instead.
    fx.context().localStore().setSetting(text("SealSalt"), text("SITE-SALT"));

    upgrade();

    const auto updChk = [&](const QString& serial) {
        return admin().scalar(Sql("SELECT UpdChk FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {serial}));
    };
    // The expected seal covers the serial, flag, closing date, empty rejection reason, cntrname,
    // clerkname and the stored salt, in this order.
    const int expectedFtoSeal = test::sealcheck::checksum(
        {untransmitted, text("P"), closedDay, text(""), text("Kestal"), text("asha"), text("SITE-SALT")});
    EXPECT_EQ(updChk(untransmitted).toInt(), expectedFtoSeal);
    // The transmitted FTO keeps the 0 it was given, so only untransmitted closed FTOs are sealed.
    EXPECT_EQ(updChk(transmitted).toInt(), 0);
    EXPECT_TRUE(updChk(open).isNull());

    const auto recordSeal = [&](const char* ref) {
        // A payment seal covers the FTO serial, date, reference, worker name, account, the amount
        // as text (2500) and recordSalt's fallback.
        return test::sealcheck::checksum({open, text("11/12/2026"), text(ref), text("Ravi"), text("ACC9"),
                                          text("2500"), QString::fromLatin1(setting::recordSalt.fallback)});
    };
    const QString updateChks = text("SELECT ReferenceNo, UpdateChk FROM dedaridiz.WorkerRecords ORDER BY ReferenceNo");
    // REF-1 and REF-2 are sealed, because the reason matches regardless of case; REF-3 keeps 5;
    // REF-4 stays NULL because its reason is different.
    EXPECT_EQ(rowsOf(admin(), updateChks),
              (QStringList{QStringLiteral("REF-1|%1").arg(recordSeal("REF-1")),
                           QStringLiteral("REF-2|%1").arg(recordSeal("REF-2")), text("REF-3|5"),
                           text("REF-4|<null>")}));

    // Sealed once: a later change to a sealed column is not covered up.
    admin().execute(Sql("UPDATE dedaridiz.WorkerRecords SET WorkerName = 'Changed'"));
    upgrade();
    // The seals are unchanged from the first run: rows that already have an UpdateChk value are
    // not recomputed.
    EXPECT_EQ(rowsOf(admin(), updateChks),
              (QStringList{QStringLiteral("REF-1|%1").arg(recordSeal("REF-1")),
                           QStringLiteral("REF-2|%1").arg(recordSeal("REF-2")), text("REF-3|5"),
                           text("REF-4|<null>")}));
}

TEST(UpgradeSchema, EnvironmentRowStaysAsItWasWhenMeridalsOfficeCannotBeWritten)
{
    struct Case {
        const char* name;
        const char* breakMeridal;
        QVariant value;
    };
    // Each case breaks one post-table value the Environment row is built from: the own office, its
    // PIN, or its name.
    const std::vector<Case> cases = {
        {"own office missing from the office list", "UPDATE post.default_po_name SET pocode = ?", text("ZZ999")},
        {"PIN code that is no number", "UPDATE post.poinfo SET pincode = ? WHERE pocode = 'HO001'", text("56A001")},
        {"office name too long for Environment", "UPDATE post.default_po_name SET poname = ?",
         QString(40, QLatin1Char('n'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site site;
        // A successful first run gives the Environment row that the failed run must then leave
        // alone.
        site.upgrade();
        // Marks the row, so the check below can tell whether the failed run rewrote it.
        site.admin().execute(Sql("UPDATE dedaridiz.Environment SET Poname = 'Kept', flag = 1"));
        site.admin().execute(Sql(text(c.breakMeridal), {c.value}));

        EXPECT_THROW(site.upgrade(), Error);
        // The marked row is intact, with Kept and flag 1, so the failure came before the
        // Environment row was written.
        EXPECT_EQ(rowsOf(site.admin(), text("SELECT Poname, Pocode, pocode1, flag FROM dedaridiz.Environment")),
                  QStringList{text("Kept|560001|HO001|1")});
    }
}

// Meridal's tables name one office by one code, which the server compared
// ignoring trailing blanks and case; the values are written as Meridal holds
// them (the Environment row trimmed).
TEST(UpgradeSchema, MeridalsOfficeCodesAreComparedAsTheServerComparedThem)
{
    struct Case {
        const char* name;
        std::vector<const char*> changes;
        QString environment;
        QStringList poinfo;
    };
    const QString environment = text("Brenmoor HO|560001|HO001|3");
    const QString head = text("HO001|Brenmoor HO|POST|H");
    const QString so2 = text("SO002|Kestal SO|so002|S");
    const QString so3 = text("SO003|Tarn SO|so003|S");
    // Trailing blanks and letter case are ignored when offices are matched, but a leading blank
    // makes a different code.
    const std::vector<Case> cases = {
        {"own office with a trailing blank", {"UPDATE post.default_po_name SET pocode = 'HO001 '"}, environment,
         {head, so2, so3}},
        {"own office in the office list with trailing blanks", {"UPDATE post.poinfo SET pocode = 'HO001  ' WHERE pocode = 'HO001'"},
         environment, {text("HO001  |Brenmoor HO|POST|H"), so2, so3}},
        {"own office in another case", {"UPDATE post.default_po_name SET pocode = 'ho001'"},
         text("Brenmoor HO|560001|ho001|3"), {head, so2, so3}},
        {"ledger database named with a trailing blank",
         {"UPDATE post.sodb_name SET pocode = 'SO002 ' WHERE pocode = 'SO002'"}, environment, {head, so2, so3}},
        {"sub office listed with a trailing blank",
         {"UPDATE post.poinfo SET pocode = 'SO003 ' WHERE pocode = 'SO003'"}, environment,
         {head, so2, text("SO003 |Tarn SO|so003|S")}},
        {"ledger database named in another case", {"UPDATE post.sodb_name SET pocode = 'so002' WHERE pocode = 'SO002'"},
         environment, {head, so2, so3}},
        {"head office category in another case", {"UPDATE post.poinfo SET pocategory = 'h' WHERE pocode = 'HO001'"},
         environment, {head, so2, so3}},
        {"an office code with a leading blank is another office",
         {"UPDATE post.sodb_name SET pocode = ' SO002' WHERE pocode = 'SO002'"}, environment, {head, so3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site site;
        for (const char* change : c.changes)
            site.admin().execute(Sql(text(change)));
        // The flag lets a throw count as one failure and skip the row checks that a failed run
        // would make meaningless.
        bool upgraded = false;
        EXPECT_NO_THROW({
            site.upgrade();
            upgraded = true;
        });
        if (!upgraded)
            continue;
        EXPECT_EQ(rowsOf(site.admin(), text("SELECT Poname, Pocode, pocode1, flag FROM dedaridiz.Environment")),
                  QStringList{c.environment});
        EXPECT_EQ(rowsOf(site.admin(), text("SELECT Pocode, POName, DBName, POCategory FROM dedaridiz.Poinfo"
                                            " ORDER BY Pocode")),
                  c.poinfo);
    }
}

TEST(UpgradeSchema, OfficeListFillIsAllOrNothing)
{
    Site site;
    auto& fx = site.fx;
    const auto admin = [&]() -> SqlConnection& { return site.admin(); };
    const auto upgrade = [&] { site.upgrade(); };
    upgrade();
    // With Poinfo empty, the fill runs again, because an office list that already has rows is not
    // refilled.
    admin().execute(Sql("DELETE FROM dedaridiz.Poinfo"));
    // The head office's name is too long for Poinfo: the sub offices must not stay behind.
    admin().execute(Sql("UPDATE post.poinfo SET poname = ? WHERE pocode = 'HO001'", {QString(30, QLatin1Char('n'))}));
    // The context's connection, not the fixture server's admin connection, is passed to the fill.
    SqlConnection& c = fx.context().connection();
    EXPECT_THROW(fillPoinfoFromMeridal(c), SqlError);
    // No office remains after the failure, so the rows added before it were not kept.
    EXPECT_EQ(admin().scalar(Sql("SELECT count(*) FROM dedaridiz.Poinfo")).toInt(), 0);
}

} // namespace
} // namespace corvalis
