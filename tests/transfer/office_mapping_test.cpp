/*
 * Tests the office-mapping step: listing offices that are not mapped yet, the rule that the head
 * office comes before sub offices, writing a SOL ID and status per office code, codes kept with
 * trailing blanks or typed in another case, a race with a second copy of the tool, a row deleted
 * meanwhile, a failing update, and the checks on a typed SOL ID. The fixture empties Poinfo and
 * seeds one head office and three sub offices, so each test starts from four unmapped rows.
 * offices() renders unmappedOffices() as "code|name|dbName" strings, adding "|H" for a head
 * office, so whole lists can be compared at once.
 */
#include "transfer/office_mapping.h"

#include "context/menu_state.h"

#include "daily_work_fixture.h"
#include "support/foreign_lock.h"

namespace corvalis {
namespace {

using transfer::OfficeMapping;

class OfficeMappingTest : public test::DailyWorkTest {
protected:
    OfficeMappingTest()
    {
        // Emptying Poinfo first makes the four rows below the only offices, so the expected lists
        // can be exact.
        db().execute(Sql("DELETE FROM dedaridiz.Poinfo"));
        // Arguments run code, name, database name and type. The third argument surfaces as dbName,
        // and type "H" is what makes HO1 report headOffice.
        addOffice(QStringLiteral("SO1"), QStringLiteral("Vidyanagar SO"), QStringLiteral("so1"), QStringLiteral("S"), {});
        addOffice(QStringLiteral("HO1"), QStringLiteral("Anand HO"), QStringLiteral("POST"), QStringLiteral("H"), {});
        // SO2 and SO3 share the name "Anand SO", so the tests can show that mapping is keyed by
        // code and not by name.
        addOffice(QStringLiteral("SO2"), QStringLiteral("Anand SO"), QStringLiteral("so2"), QStringLiteral("S"), {});
        addOffice(QStringLiteral("SO3"), QStringLiteral("Anand SO"), QStringLiteral("so3"), QStringLiteral("S"), {});
    }
    QStringList offices()
    {
        QStringList out;
        // HO1 was added second, yet the expected list puts it first, so the order compared is the
        // one unmappedOffices returns, not the insertion order.
        for (const auto& o : mapping.unmappedOffices())
            out << o.pocode + QLatin1Char('|') + o.name + QLatin1Char('|') + o.dbName + (o.headOffice ? "|H" : "");
        return out;
    }
    // Every test drives this one instance, built over the fixture's context, so menu and prompter
    // effects land in that same context.
    OfficeMapping mapping{context()};
};

TEST_F(OfficeMappingTest, OffersTheOfficesNotMappedYet)
{
    // A Sol_id written without a Status still leaves SO3 in the expected list, so a SOL ID alone
    // does not count as mapped.
    db().execute(Sql("UPDATE dedaridiz.Poinfo SET Sol_id = '11111111' WHERE Pocode = 'SO3'"));
    EXPECT_EQ(offices(), (QStringList{QStringLiteral("HO1|Anand HO|POST|H"), QStringLiteral("SO1|Vidyanagar SO|so1"),
                                      QStringLiteral("SO2|Anand SO|so2"), QStringLiteral("SO3|Anand SO|so3")}));
    ASSERT_EQ(mapping.map(QStringLiteral("HO1"), QStringLiteral("38800100")), OfficeMapping::Outcome::Mapped);
    // Mapping HO1 takes it off the list: four offices become three.
    EXPECT_EQ(offices().size(), 3);
}

TEST_F(OfficeMappingTest, TheHeadOfficeComesFirst)
{
    // Choosing a sub office while no head office is mapped is refused, with exactly one message
    // titled "Message".
    EXPECT_FALSE(mapping.choose(QStringLiteral("SO1")));
    EXPECT_EQ(prompter().texts(), QStringList{QStringLiteral("First Map the HO and then map SOs...")});
    EXPECT_EQ(prompter().messages()[0].title, QStringLiteral("Message"));
    EXPECT_FALSE(mapping.headOfficeMapped());
    // The head-office entries are switched off by hand so the next steps can show what turns them
    // back on.
    context().menu.setEnabled(headOfficeEntries(), false);
    // map() itself accepts a sub office before the head office; only choose() keeps that order,
    // and mapping SO1 leaves "Ecbsdata" off.
    ASSERT_EQ(mapping.map(QStringLiteral("SO1"), QStringLiteral("38812000")), OfficeMapping::Outcome::Mapped);
    EXPECT_FALSE(context().menu.isEnabled(QStringLiteral("Ecbsdata")));

    const auto head = mapping.choose(QStringLiteral("HO1"));
    ASSERT_TRUE(head);
    EXPECT_EQ(head->dbName, QStringLiteral("POST"));
    // The padded SOL ID is accepted, which fits solIdProblem trimming blanks before it checks.
    ASSERT_EQ(mapping.map(QStringLiteral("HO1"), QStringLiteral(" 38800100 ")), OfficeMapping::Outcome::Mapped);
    EXPECT_TRUE(mapping.headOfficeMapped());
    // Mapping the head office switches on every head-office menu entry.
    for (const QString& entry : headOfficeEntries())
        EXPECT_TRUE(context().menu.isEnabled(entry)) << entry.toStdString();
    EXPECT_TRUE(mapping.choose(QStringLiteral("SO1")));
    EXPECT_EQ(prompter().texts().last(), QStringLiteral("Updated Sucessfully.."));
}

TEST_F(OfficeMappingTest, OfficesOfOneNameEachGetTheirOwnSolId)
{
    // The head office is mapped first, and SO3, which shares SO2's name, is mapped alone. Each
    // mapped row gets its Sol_id with Status 'Y', while SO2 stays null.
    mapping.map(QStringLiteral("HO1"), QStringLiteral("38800100"));
    mapping.map(QStringLiteral("SO3"), QStringLiteral("38800300"));
    EXPECT_EQ(column("SELECT Pocode, Sol_id, Status FROM dedaridiz.Poinfo ORDER BY Pocode"),
              (QStringList{QStringLiteral("HO1|38800100|Y"), QStringLiteral("SO1|<null>|<null>"),
                           QStringLiteral("SO2|<null>|<null>"), QStringLiteral("SO3|38800300|Y")}));
}

// Meridal may keep an office code with trailing blanks; the code the clerk
// picks finds it and maps it whatever its case, as the server found it.
TEST_F(OfficeMappingTest, AnOfficeCodeKeptWithTrailingBlanksIsFoundAndMapped)
{
    // The code is stored with two trailing blanks, and the office is then chosen and mapped as
    // lowercase "so4".
    addOffice(QStringLiteral("SO4  "), QStringLiteral("Bakrol SO"), QStringLiteral("so4"), QStringLiteral("S"), {});
    mapping.map(QStringLiteral("HO1"), QStringLiteral("38800100"));
    const auto chosen = mapping.choose(QStringLiteral("so4"));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name, QStringLiteral("Bakrol SO"));
    ASSERT_EQ(mapping.map(QStringLiteral("so4"), QStringLiteral("38800400")), OfficeMapping::Outcome::Mapped);
    // The stored code keeps its blanks after the update, so the row is matched in place and its
    // Pocode is not rewritten.
    EXPECT_EQ(column("SELECT Pocode, Sol_id, Status FROM dedaridiz.Poinfo WHERE Sol_id IS NOT NULL ORDER BY Pocode"),
              (QStringList{QStringLiteral("HO1|38800100|Y"), QStringLiteral("SO4  |38800400|Y")}));
    // Another code only looks alike.
    EXPECT_FALSE(mapping.choose(QStringLiteral(" SO4x")));
}

// Two copies of the tool map one office: the later keeps the earlier's SOL
// ID, with which its credits may be staged already, and says so.
TEST_F(OfficeMappingTest, AnOfficeMappedMeanwhileByAnotherCopyKeepsItsSolId)
{
    // A second copy shares env and its database but has its own context, menu and prompter.
    test::SecondCopy other(env);
    OfficeMapping elsewhere(other.context());
    // Both copies choose HO1 while it is still unmapped, and only then does the other copy map it.
    ASSERT_TRUE(mapping.choose(QStringLiteral("HO1")));
    ASSERT_TRUE(elsewhere.choose(QStringLiteral("HO1")));
    ASSERT_EQ(elsewhere.map(QStringLiteral("HO1"), QStringLiteral("38800100")), OfficeMapping::Outcome::Mapped);
    // choose passes for SO3 even though this copy never mapped a head office, so the head-office
    // check reads the shared table.
    ASSERT_TRUE(mapping.choose(QStringLiteral("SO3")));
    // Entries are switched off again to show that a NoLongerUnmapped outcome still opens them.
    context().menu.setEnabled(headOfficeEntries(), false);
    // Told once the lock is given back: no other copy waits on the message.
    QStringList shownUnderLock;
    // At each message shown, this checks whether the dedaridiz database file's write lock is free,
    // and records any message shown while the lock is still held.
    prompter().onShow = [&](const Message& m) {
        if (!test::writeLockFree(env.server().server().databaseFile(QStringLiteral("dedaridiz"))))
            shownUnderLock << m.text;
    };

    // A different SOL ID is refused: the stored 38800100 stays, and the one message quotes it.
    EXPECT_EQ(mapping.map(QStringLiteral("HO1"), QStringLiteral("38800999")), OfficeMapping::Outcome::NoLongerUnmapped);
    EXPECT_EQ(shownUnderLock, QStringList());
    ASSERT_EQ(prompter().messages().size(), 1u);
    EXPECT_EQ(prompter().messages()[0].text,
              QStringLiteral("Anand HO was mapped meanwhile by another user, to SOL ID 38800100; nothing was changed.."));
    EXPECT_EQ(prompter().messages()[0].title, QStringLiteral("Info Data"));
    EXPECT_EQ(offices(), (QStringList{QStringLiteral("SO1|Vidyanagar SO|so1"), QStringLiteral("SO2|Anand SO|so2"),
                                      QStringLiteral("SO3|Anand SO|so3")}));
    // The head office is mapped: the day's road opens all the same.
    EXPECT_TRUE(context().menu.isEnabled(QStringLiteral("Ecbsdata")));

    // An office of the same name still unmapped is mapped as usual.
    prompter().clear();
    EXPECT_EQ(mapping.map(QStringLiteral("SO3"), QStringLiteral("38800300")), OfficeMapping::Outcome::Mapped);
    EXPECT_EQ(prompter().texts(), QStringList{QStringLiteral("Updated Sucessfully..")});
    EXPECT_EQ(column("SELECT Pocode, Sol_id, Status FROM dedaridiz.Poinfo ORDER BY Pocode"),
              (QStringList{QStringLiteral("HO1|38800100|Y"), QStringLiteral("SO1|<null>|<null>"),
                           QStringLiteral("SO2|<null>|<null>"), QStringLiteral("SO3|38800300|Y")}));
}

// HO1 is chosen, and then a second copy deletes its row before map() runs. The padded code " HO1 "
// still names that office in the message.
TEST_F(OfficeMappingTest, AnOfficeGoneFromTheListMeanwhileIsToldAndNothingIsMapped)
{
    ASSERT_TRUE(mapping.choose(QStringLiteral("HO1")));
    test::SecondCopy other(env);
    other.context().connection().execute(Sql("DELETE FROM dedaridiz.Poinfo WHERE Pocode = 'HO1'"));
    EXPECT_EQ(mapping.map(QStringLiteral(" HO1 "), QStringLiteral("38800100")), OfficeMapping::Outcome::NoLongerUnmapped);
    EXPECT_EQ(prompter().texts(),
              QStringList{QStringLiteral("The office HO1 is no longer in the office list; nothing was changed..")});
    // No row gained a Sol_id or a Status, so nothing was written for the missing office.
    EXPECT_EQ(column("SELECT count(*) FROM dedaridiz.Poinfo WHERE Sol_id IS NOT NULL OR Status IS NOT NULL"),
              QStringList{QStringLiteral("0")});
}

TEST_F(OfficeMappingTest, AFailingUpdateIsShownAndChangesNothing)
{
    // The trigger aborts every update of Poinfo with the text 'locked'. That text reaches the
    // message titled "Meridal - Utility", and the head office stays unmapped.
    db().execute(Sql("CREATE TRIGGER dedaridiz.no_map BEFORE UPDATE ON Poinfo BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    EXPECT_EQ(mapping.map(QStringLiteral("HO1"), QStringLiteral("38800100")), OfficeMapping::Outcome::Failed);
    ASSERT_EQ(prompter().messages().size(), 1u);
    EXPECT_EQ(prompter().messages()[0].title, QStringLiteral("Meridal - Utility"));
    EXPECT_TRUE(prompter().messages()[0].text.contains(QStringLiteral("locked")));
    EXPECT_FALSE(mapping.headOfficeMapped());
}

// One typed SOL ID and the exact message expected for it, or nullptr when it must pass.
struct SolIdCase {
    const char* typed;
    const char* problem; // nullptr: accepted
};

class SolIdCheck : public ::testing::TestWithParam<SolIdCase> {};

TEST_P(SolIdCheck, EightDigitsAfterTrimming)
{
    const auto problem = OfficeMapping::solIdProblem(QString::fromUtf8(GetParam().typed));
    if (GetParam().problem)
        EXPECT_EQ(problem.value_or(QString()), QString::fromLatin1(GetParam().problem)) << GetParam().typed;
    else
        EXPECT_FALSE(problem) << GetParam().typed;
}

const char* const onlyNumbers = "Only Number is allowed ...";
const char* const eight = "SOL ID should be Eight Characters ...";

// Trimmed eight-digit input passes, and seven or nine digits get the length message. Every other
// failing case is eight characters long or empty, so content is judged before length: for example,
// "" gets the number message, not the length one. Full-width digits count as non-numbers.
INSTANTIATE_TEST_SUITE_P(Texts, SolIdCheck,
                         ::testing::Values(SolIdCase{"38800100", nullptr}, SolIdCase{"  38800100 ", nullptr},
                                           SolIdCase{"3880010", eight}, SolIdCase{"388001000", eight},
                                           SolIdCase{"3880A100", onlyNumbers}, SolIdCase{"", onlyNumbers},
                                           SolIdCase{"   ", onlyNumbers}, SolIdCase{"3880 100", onlyNumbers},
                                           SolIdCase{"-3880010", onlyNumbers}, SolIdCase{"3880.100", onlyNumbers},
                                           SolIdCase{"３８８００１００", onlyNumbers}));

} // namespace
} // namespace corvalis
