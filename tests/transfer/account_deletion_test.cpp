#include "transfer/account_deletion.h"

#include "daily_work_fixture.h"

namespace corvalis {
namespace {

using transfer::AccountDeletion;
using By = AccountDeletion::By;

class AccountDeletionTest : public test::DailyWorkTest {
protected:
    AccountDeletionTest()
    {
        addMapping(QStringLiteral("3880000001"), QStringLiteral("1000000001"), QString::fromLatin1(soSol));
        addMapping(QStringLiteral("3880000001"), QStringLiteral("1000000002"), QString::fromLatin1(hoSol));
        addMapping(QStringLiteral("3880000003"), QStringLiteral("1000000003"), QString::fromLatin1(soSol));
    }
    QStringList finacleAccounts()
    {
        return column("SELECT Finacle_Account_Number FROM dedaridiz.Finaclemaster ORDER BY 1");
    }
    AccountDeletion deletion{context()};
};

TEST_F(AccountDeletionTest, FetchShowsTheOtherNumberAndTheSolId)
{
    const auto byOld = deletion.fetch(By::MeridalNumber, QStringLiteral("  3880000001 "));
    ASSERT_TRUE(byOld);
    EXPECT_EQ(byOld->otherNumber, QStringLiteral("1000000001"));
    EXPECT_EQ(byOld->solId, QString::fromLatin1(soSol));

    const auto byFinacle = deletion.fetch(By::FinacleNumber, QStringLiteral(" 1000000002"));
    ASSERT_TRUE(byFinacle);
    EXPECT_EQ(byFinacle->otherNumber, QStringLiteral("3880000001"));
    EXPECT_EQ(byFinacle->solId, QString::fromLatin1(hoSol));
    EXPECT_TRUE(prompter().messages().empty());
}

TEST_F(AccountDeletionTest, AnUnknownNumberIsSaidSo)
{
    // A Finacle number looked up as an old account, and a typed quote.
    for (const QString& typed : {QStringLiteral("1000000001"), QStringLiteral("1' OR '1'='1")}) {
        prompter().clear();
        EXPECT_FALSE(deletion.fetch(By::MeridalNumber, typed));
        ASSERT_EQ(prompter().messages().size(), 1u);
        EXPECT_EQ(prompter().messages()[0].text, QStringLiteral("No such Account Number "));
        EXPECT_EQ(prompter().messages()[0].title, QString());
    }
}

TEST_F(AccountDeletionTest, DeleteRemovesEveryMappingOfTheTypedNumberAfterTwoYes)
{
    prompter().answer(MessageAnswer::Yes);
    prompter().answer(MessageAnswer::Yes);
    EXPECT_TRUE(deletion.remove(By::MeridalNumber, QStringLiteral(" 3880000001 ")));
    EXPECT_EQ(finacleAccounts(), QStringList{QStringLiteral("1000000003")});
    EXPECT_EQ(prompter().texts(),
              (QStringList{QStringLiteral("Are you sure to Delete this account Number  "),
                           QStringLiteral("Confirm once again for Deletion "),
                           QStringLiteral("Account Number deleted Successfully")}));
    EXPECT_EQ(prompter().messages()[0].title, QStringLiteral("Info"));
    EXPECT_EQ(prompter().messages()[1].buttons, MessageButtons::YesNo);
}

TEST_F(AccountDeletionTest, ByFinacleNumberOnlyThatMapping)
{
    prompter().answer(MessageAnswer::Yes);
    prompter().answer(MessageAnswer::Yes);
    EXPECT_TRUE(deletion.remove(By::FinacleNumber, QStringLiteral("1000000002")));
    EXPECT_EQ(finacleAccounts(), (QStringList{QStringLiteral("1000000001"), QStringLiteral("1000000003")}));
}

TEST_F(AccountDeletionTest, ANoToEitherQuestionDeletesNothing)
{
    for (const auto& answers : std::vector<std::vector<MessageAnswer>>{{MessageAnswer::No},
                                                                       {MessageAnswer::Yes, MessageAnswer::No}}) {
        prompter().clear();
        for (MessageAnswer a : answers)
            prompter().answer(a);
        EXPECT_FALSE(deletion.remove(By::MeridalNumber, QStringLiteral("3880000001")));
        EXPECT_EQ(prompter().messages().size(), answers.size());
        EXPECT_EQ(finacleAccounts().size(), 3);
    }
}

} // namespace
} // namespace corvalis
