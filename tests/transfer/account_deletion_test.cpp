/*
 * Tests deleting account mappings. `fetch` looks up a typed number, either as an old (Meridal)
 * number or as a Finacle number, and returns its mappings with the first one first. `remove`
 * deletes them after two Yes answers from the prompter. Each test starts from three mappings
 * written by the fixture's constructor, and answers queued on the prompter supply the clerk's
 * replies in order. `remove` is given the mappings `fetch` showed and deletes nothing if the table
 * no longer matches them. Results are read back as the Finacle numbers left in Finaclemaster and
 * the texts the prompter showed.
 */
#include "transfer/account_deletion.h"

#include "daily_work_fixture.h"

#include <functional>

namespace corvalis {
namespace {

using transfer::AccountDeletion;
using By = AccountDeletion::By;
using Mapping = AccountDeletion::Mapping;

// Seeds two mappings for old number 3880000001, one under soSol and one under hoSol, and one for
// 3880000003. A lookup by old number can then return several rows, and a lookup by Finacle number
// returns exactly one.
class AccountDeletionTest : public test::DailyWorkTest {
protected:
    AccountDeletionTest()
    {
        addMapping(QStringLiteral("3880000001"), QStringLiteral("1000000001"), QString::fromLatin1(soSol));
        addMapping(QStringLiteral("3880000001"), QStringLiteral("1000000002"), QString::fromLatin1(hoSol));
        addMapping(QStringLiteral("3880000003"), QStringLiteral("1000000003"), QString::fromLatin1(soSol));
    }
    // Every Finacle number left in the table, sorted by text, so a test can compare the whole
    // remaining set after a delete.
    QStringList finacleAccounts()
    {
        return column("SELECT Finacle_Account_Number FROM dedaridiz.Finaclemaster ORDER BY 1");
    }
    // What Fetch showed for the number, as the window keeps it for Delete.
    std::vector<Mapping> shown(By by, const QString& typed)
    {
        const auto found = deletion.fetch(by, typed);
        // A failed lookup gives an empty list. Tests that need rows to delete assert that the list
        // is not empty before relying on it.
        return found ? found->mappings : std::vector<Mapping>{};
    }
    static QString sol(const char* solId) { return QString::fromLatin1(solId); }
    // Constructed from the fixture's context before the constructor body adds the seed rows, so
    // every lookup in the tests runs after those rows exist.
    AccountDeletion deletion{context()};
};

TEST_F(AccountDeletionTest, FetchShowsTheOtherNumberAndTheSolId)
{
    // The blanks around the typed number are trimmed before the lookup, so "  3880000001 " finds
    // the seeded rows.
    const auto byOld = deletion.fetch(By::MeridalNumber, QStringLiteral("  3880000001 "));
    ASSERT_TRUE(byOld);
    // first() is the mapping with the lowest other number: 1000000001 comes before 1000000002.
    EXPECT_EQ(byOld->first().otherNumber, QStringLiteral("1000000001"));
    EXPECT_EQ(byOld->first().solId, QString::fromLatin1(soSol));

    const auto byFinacle = deletion.fetch(By::FinacleNumber, QStringLiteral(" 1000000002"));
    ASSERT_TRUE(byFinacle);
    EXPECT_EQ(byFinacle->first().otherNumber, QStringLiteral("3880000001"));
    EXPECT_EQ(byFinacle->first().solId, QString::fromLatin1(hoSol));
    // By Finacle number only the one row matches, even though its old number 3880000001 has a
    // second mapping.
    EXPECT_EQ(byFinacle->mappings.size(), 1u);
    // A successful lookup shows no message at all.
    EXPECT_TRUE(prompter().messages().empty());
}

// The deletion takes every mapping of an old number: the lookup gives them
// all, the first one first, whichever order they were written in.
TEST_F(AccountDeletionTest, FetchGivesEveryMappingTheDeletionWillTake)
{
    // 4000003 gets two mappings, the higher Finacle number written first.
    addMapping(QStringLiteral("4000003"), QStringLiteral("3619999998"), sol(soSol));
    addMapping(QStringLiteral("4000003"), QStringLiteral("1619999997"), sol(hoSol));
    // 40000031 starts with the same digits, so it shows that the lookup matches the whole number
    // and not a prefix.
    addMapping(QStringLiteral("40000031"), QStringLiteral("2619999996"), sol(hoSol));

    const auto found = deletion.fetch(By::MeridalNumber, QStringLiteral(" 4000003"));
    ASSERT_TRUE(found);
    // Sorted by other number, whatever the write order: 1619999997 comes before 3619999998.
    EXPECT_EQ(found->mappings, (std::vector<Mapping>{{QStringLiteral("1619999997"), sol(hoSol)},
                                                     {QStringLiteral("3619999998"), sol(soSol)}}));
    EXPECT_EQ(found->first().otherNumber, QStringLiteral("1619999997"));

    // One Yes for each of the two confirmation questions that remove asks.
    prompter().answer(MessageAnswer::Yes);
    prompter().answer(MessageAnswer::Yes);
    EXPECT_TRUE(deletion.remove(By::MeridalNumber, QStringLiteral("4000003"), found->mappings));
    // Both 4000003 rows are gone, while 2619999996 of 40000031 stays with the three seeded rows.
    EXPECT_EQ(finacleAccounts(), (QStringList{QStringLiteral("1000000001"), QStringLiteral("1000000002"),
                                              QStringLiteral("1000000003"), QStringLiteral("2619999996")}));
}

TEST_F(AccountDeletionTest, TheCountIsSaidInWords)
{
    // The noun follows the count: 1 gives "mapping", 2 gives "mappings".
    EXPECT_EQ(transfer::mappingsToDeleteText(1), QStringLiteral("1 mapping of this number will be deleted"));
    EXPECT_EQ(transfer::mappingsToDeleteText(2), QStringLiteral("2 mappings of this number will be deleted"));
}

// Another copy may change the number's mappings between Fetch and the
// answers: then the deletion would take what the clerk was not shown, so it
// takes nothing and says why.
TEST_F(AccountDeletionTest, MappingsChangedAfterFetchAreNotDeleted)
{
    // Each case holds a name for the trace, the kind of lookup, the typed number, and the change
    // another copy makes between Fetch and the answers.
    struct Case {
        const char* name;
        By by;
        const char* typed;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a mapping added", By::MeridalNumber, "3880000001",
         [&] { addMapping(QStringLiteral("3880000001"), QStringLiteral("1000000009"), sol(soSol)); }},
        {"a mapping removed", By::MeridalNumber, "3880000001",
         [&] { db().execute(Sql("DELETE FROM dedaridiz.Finaclemaster WHERE Finacle_Account_Number = '1000000002'")); }},
        {"a SOL ID changed", By::MeridalNumber, "3880000001",
         [&] {
             // A changed SOL ID with the same numbers still counts as a change, so the comparison
             // covers each mapping's SOL ID as well as its other number.
             db().execute(Sql("UPDATE dedaridiz.Finaclemaster SET SOL_ID = '38800999'"
                              " WHERE Finacle_Account_Number = '1000000001'"));
         }},
        {"the old number changed", By::FinacleNumber, "1000000003",
         [&] {
             // Looked up by Finacle number, the one row shown now belongs to another old number,
             // so the mapping shown is no longer there.
             db().execute(Sql("UPDATE dedaridiz.Finaclemaster SET Meridal_Account_Number = '3880000004'"
                              " WHERE Finacle_Account_Number = '1000000003'"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the change, as the window would hold it from Fetch.
        const std::vector<Mapping> before = shown(c.by, QString::fromLatin1(c.typed));
        ASSERT_FALSE(before.empty());
        c.change();
        // Taken after the change, so the check below sees only what remove does.
        const QStringList accounts = finacleAccounts();
        // Cleared so that texts().last() is a message from this case's remove.
        prompter().clear();
        // Both answers are Yes, so the refusal comes from the change and not from a No.
        prompter().answer(MessageAnswer::Yes);
        prompter().answer(MessageAnswer::Yes);
        EXPECT_FALSE(deletion.remove(c.by, QString::fromLatin1(c.typed), before));
        EXPECT_EQ(finacleAccounts(), accounts);
        // Only the last text is checked, so this does not fix whether the questions were asked
        // before the change was found.
        EXPECT_EQ(prompter().texts().last(), transfer::mappingsChangedSinceFetch);
    }
}

TEST_F(AccountDeletionTest, AnUnknownNumberIsSaidSo)
{
    // A Finacle number looked up as an old account, and a typed quote.
    for (const QString& typed : {QStringLiteral("1000000001"), QStringLiteral("1' OR '1'='1")}) {
        prompter().clear();
        // 1000000001 exists only as a Finacle number, so a lookup by old number fails. The quoted
        // text matches nothing and leaves the table as it was.
        EXPECT_FALSE(deletion.fetch(By::MeridalNumber, typed));
        ASSERT_EQ(prompter().messages().size(), 1u);
        // The trailing blank is part of the expected text, and the message has an empty title.
        EXPECT_EQ(prompter().messages()[0].text, QStringLiteral("No such Account Number "));
        EXPECT_EQ(prompter().messages()[0].title, QString());
    }
}

TEST_F(AccountDeletionTest, DeleteRemovesEveryMappingOfTheTypedNumberAfterTwoYes)
{
    prompter().answer(MessageAnswer::Yes);
    prompter().answer(MessageAnswer::Yes);
    // The typed number is padded while Fetch was given it bare; after trimming they are the same
    // number, so nothing counts as changed.
    EXPECT_TRUE(deletion.remove(By::MeridalNumber, QStringLiteral(" 3880000001 "),
                                shown(By::MeridalNumber, QStringLiteral("3880000001"))));
    // Only 1000000003, of 3880000003, is left.
    EXPECT_EQ(finacleAccounts(), QStringList{QStringLiteral("1000000003")});
    // Three messages in order: the first question, the second question, then the success notice.
    EXPECT_EQ(prompter().texts(),
              (QStringList{QStringLiteral("Are you sure to Delete this account Number  "),
                           QStringLiteral("Confirm once again for Deletion "),
                           QStringLiteral("Account Number deleted Successfully")}));
    // Only the first question carries the "Info" title; the second offers Yes and No buttons.
    EXPECT_EQ(prompter().messages()[0].title, QStringLiteral("Info"));
    EXPECT_EQ(prompter().messages()[1].buttons, MessageButtons::YesNo);
}

TEST_F(AccountDeletionTest, ByFinacleNumberOnlyThatMapping)
{
    prompter().answer(MessageAnswer::Yes);
    prompter().answer(MessageAnswer::Yes);
    EXPECT_TRUE(deletion.remove(By::FinacleNumber, QStringLiteral("1000000002"),
                                shown(By::FinacleNumber, QStringLiteral("1000000002"))));
    // 1000000001 shares the old number 3880000001 but stays, because the lookup was by Finacle
    // number.
    EXPECT_EQ(finacleAccounts(), (QStringList{QStringLiteral("1000000001"), QStringLiteral("1000000003")}));
}

// Mappings come from outside the tool: a number stored with trailing
// blanks is the number typed, as the server compared them, and is listed and
// deleted with it; one with a leading blank is another number.
TEST_F(AccountDeletionTest, ANumberStoredWithTrailingBlanksIsListedAndDeleted)
{
    // The stored old number has trailing blanks, so it counts as 4000005.
    addMapping(QStringLiteral("4000005  "), QStringLiteral("1000000005"), sol(soSol));
    addMapping(QStringLiteral("4000005"), QStringLiteral("1000000006"), sol(hoSol));
    // A leading blank makes " 4000005" another number, so this row is neither listed nor deleted.
    addMapping(QStringLiteral(" 4000005"), QStringLiteral("1000000007"), sol(soSol));
    // The stored Finacle number has a trailing blank and is found by typing 100000008.
    addMapping(QStringLiteral("4000008"), QStringLiteral("100000008 "), sol(soSol));
    struct Case {
        By by;
        const char* typed;
        std::vector<Mapping> listed;
        // The Finacle numbers left after the case's delete. The second case starts from what the
        // first one left.
        QStringList left;
    };
    const Case cases[] = {
        {By::MeridalNumber, "4000005",
         {{QStringLiteral("1000000005"), sol(soSol)}, {QStringLiteral("1000000006"), sol(hoSol)}},
         {QStringLiteral("1000000001"), QStringLiteral("1000000002"), QStringLiteral("1000000003"),
          QStringLiteral("1000000007"), QStringLiteral("100000008 ")}},
        {By::FinacleNumber, "100000008", {{QStringLiteral("4000008"), sol(soSol)}},
         {QStringLiteral("1000000001"), QStringLiteral("1000000002"), QStringLiteral("1000000003"),
          QStringLiteral("1000000007")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::vector<Mapping> listed = shown(c.by, QString::fromLatin1(c.typed));
        EXPECT_EQ(listed, c.listed);
        prompter().answer(MessageAnswer::Yes);
        prompter().answer(MessageAnswer::Yes);
        EXPECT_TRUE(deletion.remove(c.by, QString::fromLatin1(c.typed), listed));
        // In the first case "100000008 " is left with its trailing blank, so the stored text stays
        // as it was until its own delete.
        EXPECT_EQ(finacleAccounts(), c.left);
    }
}

TEST_F(AccountDeletionTest, ANoToEitherQuestionDeletesNothing)
{
    // A No to the first question, then a Yes followed by a No to the second.
    for (const auto& answers : std::vector<std::vector<MessageAnswer>>{{MessageAnswer::No},
                                                                       {MessageAnswer::Yes, MessageAnswer::No}}) {
        const std::vector<Mapping> before = shown(By::MeridalNumber, QStringLiteral("3880000001"));
        prompter().clear();
        for (MessageAnswer a : answers)
            prompter().answer(a);
        EXPECT_FALSE(deletion.remove(By::MeridalNumber, QStringLiteral("3880000001"), before));
        // One message per answer: after a No nothing more is asked and no notice is shown.
        EXPECT_EQ(prompter().messages().size(), answers.size());
        // All three seeded mappings remain.
        EXPECT_EQ(finacleAccounts().size(), 3);
    }
}

} // namespace
} // namespace corvalis
