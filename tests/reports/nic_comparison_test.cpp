#include "reports/nic_comparison.h"

#include "platform/errors.h"
#include "reports_fixture.h"

namespace corvalis {
namespace {

using reports::NicComparison;
using reports::NicTables;
using test::at;

// The head office 388001; its accounts paid through FTOs beginning "Sign".
class NicComparisonTest : public test::ReportsTest {
protected:
    NicComparisonTest()
    {
        db().execute(Sql("INSERT INTO dedaridiz.Environment (Poname, Pocode, pocode1, flag) VALUES ('Anand HO', 388001, 'HO1', 3)"));
    }

    void paid(const QString& serial, const char* office, const char* account, const QDateTime& when,
              const char* flag = "P")
    {
        seed::PaymentSpec p;
        p.pocode = QString::fromLatin1(office);
        p.workerAccount = QString::fromLatin1(account);
        p.processDate = sqlvalue::dateTime(when);
        addPayment(serial, QStringLiteral("R") + QString::number(++references_), 10000, QString::fromLatin1(flag), p);
    }

    NicComparison run(const QString& table = QStringLiteral("nic_2014"), int officeParts = 1)
    {
        return reports::runNicComparison(context(), table, QDate(2026, 12, 12), officeParts);
    }

    void nicTable(const std::vector<seed::NicAccountSpec>& rows, const QString& name = QStringLiteral("nic_2014"))
    {
        env.server().addNicTable(name, rows);
    }

    int references_ = 0;
};

// The local offices are read in ranges side by side when there are several
// parts: the report is the same however many.
class NicComparisonInParts : public NicComparisonTest, public ::testing::WithParamInterface<int> {};

TEST_P(NicComparisonInParts, ComparesAccountsPerOfficeWithTheSchemesCounts)
{
    const QString sign = addFto({.ftoNumber = QStringLiteral("SignFTO_001"), .tdate = at(2014, 3, 20)});
    // SO1: A1 twice (one account), A2 in the last seconds of the year.
    paid(sign, "SO1", "A1", at(2014, 4, 1));
    paid(sign, "SO1", "A1", at(2014, 6, 10, 11));
    paid(sign, "SO1", "A2", QDateTime(QDate(2015, 3, 31), QTime(23, 59, 30)));
    // The year before and the year after, and a rejected payment.
    paid(sign, "SO1", "A3", QDateTime(QDate(2014, 3, 31), QTime(23, 59, 30)));
    paid(sign, "SO1", "A4", at(2015, 4, 1));
    paid(sign, "SO1", "A5", at(2014, 9, 1), "I");
    // An office that only the local data has.
    paid(sign, "SO2", "B1", at(2014, 9, 1));
    // Not an FTO of the electronic channel.
    const QString gpo = addFto({.ftoNumber = QStringLiteral("GPO_002"), .tdate = at(2014, 8, 1)});
    paid(gpo, "SO1", "A6", at(2014, 9, 1));
    // An FTO moved to the archive tables.
    const QString old = addFto({.ftoNumber = QStringLiteral("signFTO_003"), .tdate = at(2014, 8, 1)});
    paid(old, "SO1", "A7", at(2014, 9, 1));
    for (const char* table : {"FilesReceived", "WorkerRecords"}) {
        db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.%1_archive SELECT * FROM dedaridiz.%1 WHERE MsgSerial = ?")
                             .arg(QString::fromLatin1(table)),
                         {old}));
        db().execute(Sql(QStringLiteral("DELETE FROM dedaridiz.%1 WHERE MsgSerial = ?").arg(QString::fromLatin1(table)),
                         {old}));
    }
    // SO1 three NIC accounts; SO3 two, its head office once as padded
    // text; SO2's row belongs to another head office; a row without office.
    nicTable({{QStringLiteral("SO1"), 388001, QStringLiteral("N1")},
              {QStringLiteral("SO1"), 388001, QStringLiteral("N2")},
              {QStringLiteral("so1"), QStringLiteral("388001"), QStringLiteral("N3")},
              {QStringLiteral("SO3"), QStringLiteral("388001 "), QStringLiteral("N4")},
              {QStringLiteral("SO3"), 388001, QStringLiteral("N5")},
              {QStringLiteral("SO2"), 999999, QStringLiteral("N6")},
              {QVariant(), 388001, QStringLiteral("N7")}});

    EXPECT_EQ(run(QStringLiteral("nic_2014"), GetParam()), NicComparison::Shown);

    test::expectMatchesGolden(file("local_nic_compare.txt"), QStringLiteral("local_nic_compare.txt"));
    expectShown("local_nic_compare.txt");
    EXPECT_TRUE(messages().isEmpty());
}

// An office is its code as the server compared it, letter case and
// trailing blanks aside: two spellings are one line, and an account paid
// under both is one account. Three parts cut the offices between the two
// spellings of each office.
TEST_P(NicComparisonInParts, AnOfficeCodeWithTrailingBlanksIsTheSameOffice)
{
    const QString sign = addFto({.ftoNumber = QStringLiteral("SignFTO_001"), .tdate = at(2014, 3, 20)});
    for (const char* account : {"A1", "A2", "A3", "A4"})
        paid(sign, "12707003", account, at(2014, 9, 1));
    for (const char* account : {"A5", "A6"})
        paid(sign, "12707003 ", account, at(2014, 9, 2));
    paid(sign, "SO1", "B1", at(2014, 9, 1));
    paid(sign, "SO1 ", "B1", at(2014, 9, 2));
    nicTable({{QStringLiteral("12707003"), 388001, QStringLiteral("N1")},
              {QStringLiteral("12707003"), 388001, QStringLiteral("N2")},
              {QStringLiteral("12707003"), 388001, QStringLiteral("N3")}});

    EXPECT_EQ(run(QStringLiteral("nic_2014"), GetParam()), NicComparison::Shown);

    test::expectMatchesGolden(file("local_nic_compare.txt"), QStringLiteral("local_nic_compare_office_spellings.txt"));
}

INSTANTIATE_TEST_SUITE_P(Parts, NicComparisonInParts, ::testing::Values(1, 3));

// Accounts differing only in case are one account, and payments without an
// account count as one more; the scheme's codes are one office whether
// stored as a number or as padded text, while 5 and 5.0 read as two codes.
TEST_F(NicComparisonTest, AccountsAndCodesAreCountedAsTheServerGroupsThem)
{
    const QString sign = addFto({.ftoNumber = QStringLiteral("SignFTO_001"), .tdate = at(2014, 3, 20)});
    for (const char* account : {"A1", "a1", "B1", "NOACC1", "NOACC2"})
        paid(sign, "SO1", account, at(2014, 9, 1));
    db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET WorkerAccount = NULL WHERE WorkerAccount LIKE 'NOACC%'"));
    server_admin::addDatabase(env.server().server(), reports::nicDatabase);
    auto nic = db().attach(reports::nicDatabase, Access::ReadWrite);
    db().execute(Sql("CREATE TABLE dazod_nic.mixed (meridal_code, ho_code)"));
    db().execute(Sql("INSERT INTO dazod_nic.mixed VALUES (12707, 388001), (12707, 388001), ('12707', 388001),"
                     " ('12707 ', '388001'), (5, 388001), (5.0, 388001)"));
    nic.close();

    EXPECT_EQ(run(QStringLiteral("mixed")), NicComparison::Shown);

    const QStringList lines = readTextFile(file("local_nic_compare.txt"));
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines.mid(8, 4), (QStringList{
                                   QStringLiteral("12707                     0           4           -4"),
                                   QStringLiteral("5                         0           1           -1"),
                                   QStringLiteral("5.0                       0           1           -1"),
                                   QStringLiteral("SO1                       3           0            3"),
                               }));
}

// The head office's PIN code is a number: a scheme's head office code is
// this head office's when it reads as that number, however it is stored,
// padded or led by zeros; the office code beside it stays a text.
TEST_F(NicComparisonTest, TheHeadOfficeCodeIsComparedWithThePinCodeAsANumber)
{
    struct Case {
        QVariant hoCode;
        bool counted;
    };
    const Case cases[] = {
        {388001, true},
        {QStringLiteral("388001"), true},
        {QStringLiteral("0388001"), true},
        {QStringLiteral(" 388001"), true},
        {QStringLiteral("+388001 "), true},
        {QStringLiteral("388001.0"), false},
        {QStringLiteral("3880010"), false},
        {QStringLiteral("38800 1"), false},
        {QStringLiteral("HO1"), false}, // the office code, not the PIN code
        {QVariant(), false},
    };
    std::vector<seed::NicAccountSpec> rows;
    int counted = 0;
    for (const Case& c : cases) {
        rows.push_back({QStringLiteral("SO9"), c.hoCode, QStringLiteral("N%1").arg(rows.size())});
        counted += c.counted ? 1 : 0;
    }
    nicTable(rows);

    EXPECT_EQ(run(), NicComparison::Shown);

    const QStringList lines = readTextFile(file("local_nic_compare.txt"));
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.at(8), QStringLiteral("SO9").leftJustified(16) + QStringLiteral("0").rightJustified(11)
                               + QString::number(counted).rightJustified(12)
                               + QString::number(-counted).rightJustified(13));
    EXPECT_EQ(counted, 5);
}

TEST_F(NicComparisonTest, TheTablesOfferedComeFromTheRestoredDatabase)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        NicTables::State state;
        QStringList names;
        QStringList messages;
    };
    const Case cases[] = {
        {"no database", [] {}, NicTables::State::NoDatabase, {},
         {QStringLiteral("Kindly restore the database shared by NIC in the name 'Dazod_NIC' and then retry...")}},
        {"empty database", [&] { server_admin::addDatabase(env.server().server(), reports::nicDatabase); },
         NicTables::State::NoTables, {}, {QStringLiteral("No tables found to extract...")}},
        {"tables by name",
         [&] {
             nicTable({}, QStringLiteral("wages_b"));
             nicTable({}, QStringLiteral("Wages_A"));
         },
         NicTables::State::Listed, {QStringLiteral("Wages_A"), QStringLiteral("wages_b")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.prompter().clear();
        c.arrange();
        const NicTables found = reports::nicTables(context());
        EXPECT_EQ(found.state, c.state);
        EXPECT_EQ(found.names, c.names);
        EXPECT_EQ(messages(), c.messages);
        for (const auto& m : env.prompter().messages())
            EXPECT_EQ(m.title, QStringLiteral("Export NIC Data"));
    }
}

// A blank choice is refused with a message; a comparison without rows does
// nothing at all, as the server's empty result did: no message, no file.
TEST_F(NicComparisonTest, NoChoiceGivesAMessageAndNoRowsNothingBothKeepTheEarlierFile)
{
    writeTextFile(file("local_nic_compare.txt"), {QStringLiteral("earlier")});
    nicTable({{QStringLiteral("SO1"), 111111, QStringLiteral("N1")}});
    struct Case {
        const char* table;
        NicComparison outcome;
        QStringList messages;
        const char* title;
    };
    const Case cases[] = {
        {"  ", NicComparison::NoTableChosen, {QStringLiteral("BO Name should not be blank...")}, "Message"},
        {"nic_2014", NicComparison::NoRows, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        env.prompter().clear();
        EXPECT_EQ(run(QString::fromLatin1(c.table)), c.outcome);
        EXPECT_EQ(messages(), c.messages);
        if (c.title) {
            EXPECT_EQ(env.prompter().messages()[0].title, QString::fromLatin1(c.title));
        }
    }
    EXPECT_TRUE(env.windows().reports.isEmpty());
    EXPECT_EQ(readTextFile(file("local_nic_compare.txt")), QStringList{QStringLiteral("earlier")});
}

TEST_F(NicComparisonTest, ANameThatIsNoUsableTableOfTheDatabaseIsRefused)
{
    nicTable({{QStringLiteral("SO1"), 388001, QStringLiteral("N1")}});
    auto nic = db().attach(reports::nicDatabase, Access::ReadWrite);
    db().execute(Sql("CREATE TABLE dazod_nic.no_office (ho_code varchar(10))"));
    nic.close();
    for (const char* table : {"no_office", "missing", "nic_2014\" WHERE 1 = 0 --", "dedaridiz.WorkerRecords"}) {
        SCOPED_TRACE(table);
        EXPECT_THROW(run(QString::fromLatin1(table)), Error);
    }
    EXPECT_TRUE(env.windows().reports.isEmpty());
    // The table itself is untouched and still compares.
    EXPECT_EQ(run(), NicComparison::Shown);
}

} // namespace
} // namespace corvalis
