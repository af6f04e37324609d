#include "db/tables.h"
#include "platform/errors.h"
#include "platform/secret_box.h"
#include "platform/server_catalog.h"
#include "platform/sql_values.h"
#include "support/fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

using test::ProgramFolderFixture;

class StandInServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts with the Meridal databases, one head office, and the money-order and
        // tool tables.
        fx.server().createMeridal();
        fx.server().addOffice({QStringLiteral("HO001"), QStringLiteral("Brenmoor HO"), QStringLiteral("560001"),
                               QStringLiteral("H"), QStringLiteral("POST")});
        fx.server().createMoneyOrderTables();
        fx.server().createToolTables();
    }
    ProgramFolderFixture fx;
};

TEST_F(StandInServer, StoredValuesFollowTheServerSemantics)
{
    SqlConnection& db = fx.connect();
    // The serial returned by addFto links both payments to the file row that the GUID cases find
    // by MsgSerial.
    const QString serial = fx.server().addFto({.ftoNumber = QStringLiteral("FTO-1")});
    fx.server().addPayment({.msgSerial = serial, .referenceNo = QStringLiteral("REF1"),
                            .workerName = QStringLiteral("Asha"), .pocode = QStringLiteral("SO1"),
                            .workerAccount = QStringLiteral("ACC1"), .amountPaise = 10,
                            .transDate = QStringLiteral("12/12/2026")});
    // Only this payment has a ProcessDate, the last second of its day, so the date cases count it
    // alone. The amounts 10 and 20 give the exact sum of 30.
    fx.server().addPayment({.msgSerial = serial, .referenceNo = QStringLiteral("REF2"),
                            .workerName = QStringLiteral("Ravi"), .pocode = QStringLiteral("SO1"),
                            .workerAccount = QStringLiteral("ACC2"), .amountPaise = 20,
                            .transDate = QStringLiteral("12/12/2026"),
                            .processDate = sqlvalue::dateTime(QDateTime(QDate(2026, 12, 12), QTime(23, 59, 59)))});

    struct Case {
        const char* name;
        Sql query;
        QVariant expected;
    };
    // The GUID cases show the stored form. Braces and lower case passed through sqlvalue::guid
    // find the row, while the bare lower-case serial does not, so the column holds the normal form
    // and compares it byte for byte.
    const std::vector<Case> cases = {
        {"table and column names ignore case",
         Sql("SELECT count(*) FROM dedaridiz.workerrecords WHERE referenceno = 'REF1'"), 1},
        {"text compares without case", Sql("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE WorkerName = 'ASHA'"), 1},
        {"a GUID in any form, normalised, finds its row",
         Sql("SELECT count(*) FROM dedaridiz.FilesReceived WHERE MsgSerial = ?",
             {sqlvalue::guid(QLatin1Char('{') + serial.toLower() + QLatin1Char('}'))}),
         1},
        {"a GUID compares byte for byte: only its normal form finds the row",
         Sql("SELECT count(*) FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {serial.toLower()}), 0},
        {"a datetime compares byte for byte",
         Sql("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE ProcessDate = '2026-12-12 23:59:59'"), 1},
        {"money sums are exact", Sql("SELECT sum(Amount) FROM dedaridiz.WorkerRecords"), 30},
        {"a day range holds the last second of the day",
         Sql("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE ProcessDate >= ? AND ProcessDate < ?",
             {sqlvalue::dayRange(QDate(2026, 12, 12)).from, sqlvalue::dayRange(QDate(2026, 12, 12)).until}),
         1},
        {"the next day is outside the range",
         Sql("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE ProcessDate >= ?",
             {sqlvalue::dayRange(QDate(2026, 12, 13)).from}),
         0},
    };
    // Every expected value is compared as a 64-bit integer, so counts and the sum are checked the
    // same way.
    for (const Case& c : cases)
        EXPECT_EQ(db.scalar(c.query).toLongLong(), c.expected.toLongLong()) << c.name;
}

TEST_F(StandInServer, CharValuesAreStoredTrimmedSoBlanksNeverDecideEquality)
{
    SqlConnection& db = fx.connect();
    // sqlvalue::rightTrimmed drops the trailing blanks before storage, so the later lookup, in
    // lower case and without blanks, matches by case-blind comparison alone.
    db.execute(Sql("INSERT INTO dedaridiz.Poinfo (Pocode, POName) VALUES (?, ?)",
                   {QStringLiteral("SO9"), sqlvalue::rightTrimmed(QStringLiteral("Kestal SO   "))}));
    EXPECT_EQ(db.scalar(Sql("SELECT count(*) FROM dedaridiz.poinfo WHERE poname = ?", {QStringLiteral("kestal so")}))
                  .toInt(),
              1);
}

TEST_F(StandInServer, DeclaredWidthsAreEnforced)
{
    SqlConnection& db = fx.connect();
    // Nine characters exceed the width of 8 that Sol_id is declared with; the next line reads that
    // width through a column name in mixed case.
    EXPECT_THROW(db.execute(Sql("INSERT INTO dedaridiz.Poinfo (Pocode, Sol_id) VALUES ('X', '123456789')")), SqlError);
    EXPECT_EQ(db.columnWidth(QStringLiteral("dedaridiz"), QStringLiteral("poinfo"), QStringLiteral("sol_ID")), 8);
}

TEST_F(StandInServer, MeridalDatabasesRefuseChanges)
{
    SqlConnection& db = fx.connect();
    try {
        // post is one of the Meridal databases, which must refuse any change.
        db.execute(Sql("DELETE FROM post.poinfo"));
        FAIL() << "a read-only database took a change";
    } catch (const SqlError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("read-only"))) << e.description().toStdString();
        // The error keeps the failing statement exactly as it was given.
        EXPECT_EQ(e.statement(), QStringLiteral("DELETE FROM post.poinfo"));
    }
}

TEST_F(StandInServer, AMissingDatabaseIsAnErrorNeverAnEmptyDatabase)
{
    SqlConnection& db = fx.connect();
    try {
        // Reading bpro must work, so the later failure comes down to the unknown name alone.
        db.scalar(Sql("SELECT count(*) FROM bpro.person_table"));
    } catch (const Error&) {
        FAIL() << "bpro exists";
    }
    EXPECT_THROW(db.attach(QStringLiteral("nosuchdb"), Access::ReadOnly), Error);
    // A refused attach must not leave an empty file behind for the missing database.
    EXPECT_FALSE(QFile::exists(fx.server().server().databaseFile(QStringLiteral("nosuchdb"))));
}

TEST_F(StandInServer, QueriesNamingAnAbsentDatabaseSaySo)
{
    // The bpro file is removed before connecting, so the connection starts without it.
    QFile::remove(fx.server().server().databaseFile(QStringLiteral("bpro")));
    SqlConnection& db = fx.connect();
    try {
        db.scalar(Sql("SELECT count(*) FROM bpro.person_table"));
        FAIL() << "no error";
    } catch (const SqlError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("'bpro' does not exist"))) << e.description().toStdString();
    }
}

TEST_F(StandInServer, ReadsTwelveLedgersOneAfterAnotherWithinTheAttachLimit)
{
    // Each office i gets its own ledger, so<i>db, holding one posting of 100 times i.
    for (int i = 1; i <= 12; ++i) {
        const QString db = QStringLiteral("so%1db").arg(i);
        fx.server().addOffice({QStringLiteral("SO%1").arg(i), QStringLiteral("Office %1").arg(i), QStringLiteral("5600%1").arg(i, 2, 10, QLatin1Char('0')),
                               QStringLiteral("S"), db});
        fx.server().addLedgerPosting(db, QStringLiteral("A%1").arg(i), 100 * i, QDateTime(QDate(2026, 12, 12), QTime(0, 0)),
                                     QStringLiteral("DAZOD"), QStringLiteral("C"), QStringLiteral("SO%1").arg(i));
    }
    SqlConnection& db = fx.connect();
    qint64 total = 0;
    // Each name is given in upper case, so attaching must match database names without case, and
    // each attachment lasts one pass only. The total is 100 x (1 + ... + 12) = 100 x 78 = 7800.
    for (int i = 1; i <= 12; ++i) {
        auto ledger = db.attach(QStringLiteral("SO%1DB").arg(i), Access::ReadOnly);
        total += db.scalar(Sql(QStringLiteral("SELECT sum(Amount) FROM %1.ledger").arg(quoteIdentifier(ledger.alias()))))
                     .toLongLong();
    }
    EXPECT_EQ(total, 100 * (12 * 13 / 2));
    // The last ledger is no longer attached once its handle has gone at the end of its pass.
    EXPECT_FALSE(db.isAttached(QStringLiteral("so12db")));
}

TEST(ServerConnectionFailures, EachCauseHasItsOwnMessage)
{
    ProgramFolderFixture fx;
    struct Case {
        const char* name;
        QString server;
        QString password;
        const char* expectedFragment;
    };
    // An empty folder under servers, standing for a folder that is not a server.
    QDir(fx.folder()).mkpath(QStringLiteral("servers/notaserver"));
    const std::vector<Case> cases = {
        {"unknown server", QStringLiteral("NOWHERE"), QString::fromLatin1(ProgramFolderFixture::saPassword),
         "does not exist or access denied"},
        {"a folder that is not a server", QStringLiteral("notaserver"), QStringLiteral("x"), "is not a server"},
        {"wrong password", QString::fromLatin1(ProgramFolderFixture::serverName), QStringLiteral("wrong"),
         "Login failed for user 'sa'"},
    };
    for (const Case& c : cases) {
        // Only the password is set, and each case differs from a working login in just the server
        // name or the password.
        SqlConnection::Options options;
        options.password = c.password;
        try {
            SqlConnection::open(fx.folder(), c.server, options);
            ADD_FAILURE() << c.name << ": connected";
        } catch (const Error& e) {
            EXPECT_TRUE(e.description().contains(QString::fromLatin1(c.expectedFragment)))
                << c.name << ": " << e.description().toStdString();
        }
    }
}

TEST(ServerConnectionFailures, ACorruptDatabaseFileIsNamedAndLeftAlone)
{
    ProgramFolderFixture fx;
    fx.server().createMoneyOrderTables();
    const QString file = fx.server().server().databaseFile(QStringLiteral("dedaridiz"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Overwrites the database file with 4096 bytes that are not a database.
        f.write(QByteArray(4096, 'x'));
    }
    SqlConnection::Options options;
    options.password = QString::fromLatin1(ProgramFolderFixture::saPassword);
    // Any Error passes this check; the content check below shows that the file was left alone.
    EXPECT_THROW(SqlConnection::open(fx.folder(), QStringLiteral(" hoserver "), options), Error);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file must still hold the same bytes, so the failed open neither repairs nor replaces it.
    EXPECT_EQ(f.readAll(), QByteArray(4096, 'x'));
}

TEST(ServerCatalog, LoginsAreCreatedOnceAndVerifiedByHash)
{
    ProgramFolderFixture fx;
    ServerCatalog catalog(fx.server().connection());
    // Login names compare without case, so the second call with DAZOD creates nothing and leaves
    // the first password in force.
    EXPECT_TRUE(catalog.createLogin(QStringLiteral("dazod"), QStringLiteral("first"), HashCost::Minimum));
    EXPECT_FALSE(catalog.createLogin(QStringLiteral("DAZOD"), QStringLiteral("second"), HashCost::Minimum));
    EXPECT_TRUE(catalog.verifyLogin(QStringLiteral("dazod"), QStringLiteral("first")));
    EXPECT_FALSE(catalog.verifyLogin(QStringLiteral("dazod"), QStringLiteral("second")));
    // The stored value is read straight from the logins table to show that the password itself is
    // not in it.
    const QString stored = fx.server().connection().scalar(Sql("SELECT password_hash FROM main.logins WHERE name = 'dazod'")).toString();
    EXPECT_FALSE(stored.contains(QStringLiteral("first")));
    EXPECT_EQ(catalog.productVersion(), QStringLiteral("10.50.1600.1"));
}

TEST(SecretBox, SealsAndOpensOnlyUnderTheSameKey)
{
    QTemporaryDir dir;
    // The key's folder a does not exist yet; sealing creates it together with the key.
    const SecretBox box(dir.filePath(QStringLiteral("a/key")));
    const QString sealed = box.seal(QStringLiteral("Sa#Pass 1"));
    EXPECT_FALSE(sealed.contains(QStringLiteral("Pass")));
    EXPECT_EQ(box.open(sealed), QStringLiteral("Sa#Pass 1"));
    EXPECT_EQ(QFile(dir.filePath(QStringLiteral("a/key"))).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    // A second box, whose own key file is made by sealing, cannot open the first box's text.
    const SecretBox other(dir.filePath(QStringLiteral("b/key")));
    other.seal(QStringLiteral("make the key"));
    EXPECT_THROW(other.open(sealed), Error);
    // With no key file at all, opening throws.
    EXPECT_THROW(SecretBox(dir.filePath(QStringLiteral("none/key"))).open(sealed), Error);
}

// A GUID or datetime column keeps whatever it is given as text: a value that
// looks like a number is never turned into one.
TEST_F(StandInServer, NormalisedColumnsHoldTextNeverNumbers)
{
    SqlConnection& db = fx.server().connection();
    // Msgserial gets '0012', PreparedDate gets '1.50' and ProcessedDate gets a bare integer, each
    // of which a numeric column could turn into a number.
    db.execute(Sql("INSERT INTO dedaridiz.FinacleTransactions (TransDate, Msgserial, ReferenceNo, pocode, Amount,"
                   " PreparedDate, ProcessedDate) VALUES ('12/12/2026', '0012', 'REF1', 'SO1', 10, '1.50', 20261212)"));
    // typeof must say text for all three, and the values come back unchanged, leading zeros and
    // the trailing zero included.
    EXPECT_EQ(db.scalar(Sql("SELECT typeof(Msgserial) || typeof(PreparedDate) || typeof(ProcessedDate) || ' '"
                            " || Msgserial || ' ' || PreparedDate || ' ' || ProcessedDate"
                            " FROM dedaridiz.FinacleTransactions"))
                  .toString(),
              QStringLiteral("texttexttext 0012 1.50 20261212"));
}

TEST(TableRebuild, ARefusedValueLeavesTheTableAsItWas)
{
    ProgramFolderFixture fx;
    fx.server().createMoneyOrderTables();
    fx.server().createToolTables();
    SqlConnection& db = fx.server().connection();
    // Widens DBName to varchar(30) first, so that a 25-character value can be stored and the
    // rebuild back to the usual layout has a value to refuse.
    rebuildTable(db, tables::database, tables::poinfo().withColumnType(QStringLiteral("DBName"), QStringLiteral("varchar(30)")),
                 tables::indexes());
    db.execute(Sql("INSERT INTO dedaridiz.Poinfo (Pocode, DBName) VALUES ('SO1', ?)", {QString(25, QLatin1Char('d'))}));
    EXPECT_THROW(rebuildTable(db, tables::database, tables::poinfo(), tables::indexes()), SqlError);
    // After the refusal the width is still 30, the value is whole and the primary key is still
    // Pocode.
    EXPECT_EQ(db.columnWidth(tables::database, QStringLiteral("Poinfo"), QStringLiteral("DBName")), 30);
    EXPECT_EQ(db.scalar(Sql("SELECT length(DBName) FROM dedaridiz.Poinfo")).toInt(), 25);
    EXPECT_EQ(db.primaryKeyColumns(tables::database, QStringLiteral("poinfo")), QStringList{QStringLiteral("Pocode")});
}

// A value too long for the width a rebuild gives its column is named with
// the table, the column, the width and its row: by the key, in the key's
// order, or by its place where the table has no key. Other refusals are the
// server's own.
TEST(TableRebuild, ATooLongValueIsNamedByItsRow)
{
    struct Case {
        const char* what;
        TableDef layout; // the table as the site has it
        TableDef target;
        const char* column;
        std::vector<Sql> rows;
        QString refusal; // the failure's description, or how it begins when `whole` is false
        bool whole;
    };
    // Every width refusal ends with this sentence.
    const QString tail = QStringLiteral(". The table was left as it was: shorten that value, then try again.");
    // Makes a GUID-shaped text whose last group is n padded to twelve digits, so the rows differ
    // only there.
    const auto guid = [](int n) { return QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')); };
    // In the keyed case SO9, the longest value, is inserted first, but the message names SO5: in
    // the key's order SO1, SO5, SO9, it is SO5 that first holds more than 20 characters. Without a
    // key the row is named by its place, row 2 in rowid order. A repeated key is refused by the
    // server itself, with the failing INSERT as the statement.
    const std::vector<Case> cases = {
        {"a key of one column", tables::poinfo().withColumnType(QStringLiteral("POName"), QStringLiteral("varchar(40)")),
         tables::poinfo(), "POName",
         {Sql("INSERT INTO dedaridiz.Poinfo (Pocode, POName) VALUES ('SO9', ?)", {QString(30, QLatin1Char('n'))}),
          Sql("INSERT INTO dedaridiz.Poinfo (Pocode, POName) VALUES ('SO1', ?)", {QString(20, QLatin1Char('n'))}),
          Sql("INSERT INTO dedaridiz.Poinfo (Pocode, POName) VALUES ('SO5', ?)", {QString(21, QLatin1Char('n'))})},
         QStringLiteral("The column POName of table Poinfo is to hold at most 20 characters, but the row with Pocode"
                        " 'SO5' holds a value of 21 characters")
             + tail,
         true},
        {"no key", tables::workerRecordsBack().withColumnType(QStringLiteral("pocode"), QStringLiteral("varchar(30)")),
         tables::workerRecordsBack(), "pocode",
         {Sql("INSERT INTO dedaridiz.WorkerRecordsback (MsgSerial, pocode) VALUES (?, 'SO1')", {guid(1)}),
          Sql("INSERT INTO dedaridiz.WorkerRecordsback (MsgSerial, pocode) VALUES (?, ?)",
              {guid(2), QString(16, QLatin1Char('p'))})},
         QStringLiteral("The column pocode of table WorkerRecordsback is to hold at most 15 characters, but row 2 of the"
                        " table holds a value of 16 characters")
             + tail,
         true},
        {"a repeated key", tables::poinfo(), tables::poinfo().withKey({QStringLiteral("POName")}), "POName",
         {Sql("INSERT INTO dedaridiz.Poinfo (Pocode, POName) VALUES ('SO1', 'Same')"),
          Sql("INSERT INTO dedaridiz.Poinfo (Pocode, POName) VALUES ('SO2', 'Same')")},
         QStringLiteral("UNIQUE constraint failed"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolderFixture fx;
        fx.server().createMoneyOrderTables();
        fx.server().createToolTables();
        SqlConnection& db = fx.server().connection();
        const QString column = QString::fromLatin1(c.column);
        // The table is first rebuilt into the site's layout, so the refused rebuild starts from
        // that layout.
        rebuildTable(db, tables::database, c.layout, tables::indexes());
        for (const Sql& row : c.rows)
            db.execute(row);
        const QString select = QStringLiteral("SELECT * FROM dedaridiz.%1 ORDER BY rowid").arg(c.layout.name);
        // Every row in rowid order, kept for comparison after the failed rebuild.
        const auto before = db.rows(Sql(select));
        try {
            rebuildTable(db, tables::database, c.target, tables::indexes());
            ADD_FAILURE() << "the rebuild did not fail";
        } catch (const SqlError& e) {
            if (c.whole) {
                EXPECT_EQ(e.description(), c.refusal);
                // A width refusal carries no statement text.
                EXPECT_EQ(e.statement(), QString());
            } else {
                EXPECT_TRUE(e.description().startsWith(c.refusal)) << e.description().toStdString();
                EXPECT_TRUE(e.statement().startsWith(QStringLiteral("INSERT INTO"))) << e.statement().toStdString();
            }
        }
        // The column's declared type, the key and every row must be as the layout left them.
        EXPECT_EQ(db.column(tables::database, c.layout.name, column)->declaredType,
                  c.layout.findColumn(column)->type);
        EXPECT_EQ(db.primaryKeyColumns(tables::database, c.layout.name), c.layout.key);
        EXPECT_EQ(db.rows(Sql(select)), before);
    }
}

} // namespace
} // namespace corvalis
