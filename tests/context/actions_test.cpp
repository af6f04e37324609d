/*
 * Tests runReportingErrors, which runs an action once and returns true when it completes. When the
 * action throws an Error, it shows the error through the prompter as one critical OK message and
 * returns false. Without a title the utility title is used, and ProgramEnded escapes unreported. A
 * FailureText decides how the error's description is joined with the last statement the shared
 * connection built. DatabaseInUse and FileError keep their own fixed texts whatever FailureText is
 * given.
 */
#include "context/actions.h"
#include "support/fixtures.h"

#include <QDir>

#include <gtest/gtest.h>

namespace corvalis {
namespace {

using test::ProgramFolderFixture;

TEST(ActionsThatReportAndGoOn, ACompletedActionShowsNothing)
{
    ProgramFolderFixture fx;
    int runs = 0;
    // The action must run exactly once, with no message and no quit request.
    EXPECT_TRUE(runReportingErrors(fx.context(), [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(fx.prompter().messages().empty());
    EXPECT_FALSE(fx.context().quitRequested);
}

TEST(ActionsThatReportAndGoOn, AFailureIsShownUnderTheTitleAndTheActionStopsThere)
{
    ProgramFolderFixture fx;
    bool reachedAfterFailure = false;
    const bool completed = runReportingErrors(fx.context(), QStringLiteral("Data transfer"), [&] {
        throw Error(QStringLiteral("The file cannot be read"));
        // This line must stay unreached, which proves the action stops at its first failure rather
        // than being resumed.
        reachedAfterFailure = true;
    });
    EXPECT_FALSE(completed);
    EXPECT_FALSE(reachedAfterFailure);
    EXPECT_FALSE(fx.context().quitRequested);
    ASSERT_EQ(fx.prompter().messages().size(), 1u);
    const Message& m = fx.prompter().messages()[0];
    EXPECT_EQ(m.text, QStringLiteral("The file cannot be read"));
    EXPECT_EQ(m.title, QStringLiteral("Data transfer"));
    EXPECT_EQ(m.icon, MessageIcon::Critical);
    EXPECT_EQ(m.buttons, MessageButtons::Ok);
}

TEST(ActionsThatReportAndGoOn, WithoutATitleTheUtilityTitleIsUsed)
{
    ProgramFolderFixture fx;
    // The overload without a title falls back to the utility title.
    EXPECT_FALSE(runReportingErrors(fx.context(), [] { throw Error(QStringLiteral("broken")); }));
    ASSERT_EQ(fx.prompter().messages().size(), 1u);
    EXPECT_EQ(fx.prompter().messages()[0].title, QStringLiteral("Meridal - Utility"));
}

TEST(ActionsThatReportAndGoOn, TheEndOfTheProgramPassesThrough)
{
    ProgramFolderFixture fx;
    // endProgram throws ProgramEnded, which leaves runReportingErrors as it is and shows nothing.
    EXPECT_THROW(runReportingErrors(fx.context(), [&] { fx.context().endProgram(); }), ProgramEnded);
    EXPECT_TRUE(fx.prompter().messages().empty());
}

// Where a message shows the statement, it is the one that failed, or the last
// one the shared connection ran when the failure came from elsewhere: the
// two directly one after the other, in the order asked, with the error's
// own description and nothing the driver adds to it.
TEST(ActionsThatReportAndGoOn, TheStatementBuiltLastIsShownWhereAsked)
{
    ProgramFolderFixture fx;
    fx.connect();
    struct Case {
        const char* name;
        std::function<void()> action;
        FailureText text;
        QString expected;
    };
    SqlConnection& db = fx.context().connection();
    // An SqlError carries its own statement, so the first three cases need no connection activity.
    const auto refused = [] { throw SqlError(QStringLiteral("Invalid column name 'x'."), QStringLiteral("select x from t")); };
    // Each case pairs an action and a FailureText with the exact expected text. There is no
    // separator between the two parts, and the cases cover errors from the connection at prepare
    // time and at run time.
    const std::vector<Case> cases = {
        {"refused statement, description first", refused, failure_text::descriptionThenStatement,
         QStringLiteral("Invalid column name 'x'.select x from t")},
        {"refused statement, statement first", refused, failure_text::statementThenDescription,
         QStringLiteral("select x from tInvalid column name 'x'.")},
        {"description alone", refused, failure_text::description, QStringLiteral("Invalid column name 'x'.")},
        {"failure after a statement that ran",
         [&] {
             // The action fails after a statement has run, so the remembered statement comes from
             // the connection, not from the error.
             db.scalar(Sql("SELECT 1"));
             throw Error(QStringLiteral("value too wide"));
         },
         failure_text::descriptionThenStatement, QStringLiteral("value too wideSELECT 1")},
        {"a statement the server refused as it was prepared",
         [&] { db.execute(Sql("SELECT v FROM no_such_table")); }, failure_text::statementThenDescription,
         QStringLiteral("SELECT v FROM no_such_tableno such table: no_such_table")},
        {"a statement the server refused as it ran",
         [&] {
             // A temporary table with a key is created first, so the duplicate insert fails when
             // it runs rather than when it is prepared.
             db.execute(Sql("CREATE TEMP TABLE k (v PRIMARY KEY)"));
             db.execute(Sql("INSERT INTO temp.k VALUES (1), (1)"));
         },
         failure_text::descriptionThenStatement,
         QStringLiteral("UNIQUE constraint failed: k.vINSERT INTO temp.k VALUES (1), (1)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so each case's single message is compared alone.
        fx.prompter().clear();
        EXPECT_FALSE(runReportingErrors(fx.context(), titles::utility, c.action, c.text)) << c.name;
        EXPECT_EQ(fx.prompter().texts(), QStringList{c.expected}) << c.name;
    }

    // Before any statement there is nothing to put beside the description.
    ProgramFolderFixture unconnected;
    for (const FailureText& text : {FailureText(failure_text::descriptionThenStatement),
                                    FailureText(failure_text::statementThenDescription)}) {
        unconnected.prompter().clear();
        runReportingErrors(unconnected.context(), titles::utility, [] { throw Error(QStringLiteral("broken")); }, text);
        EXPECT_EQ(unconnected.prompter().texts(), QStringList{QStringLiteral("broken")});
    }
}

// A database held past the wait and a file that cannot be written are no
// fault of the statement: whatever form the action's message takes, the
// first is the one in-use message, the second names the file and why.
TEST(ActionsThatReportAndGoOn, AHeldDatabaseAndAFileThatCannotBeWrittenShowNoStatement)
{
    ProgramFolderFixture fx;
    fx.connect();
    // A statement runs first, so a last statement exists; the expected texts still leave it out.
    fx.context().connection().scalar(Sql("SELECT 1"));
    const QString file = QStringLiteral("/folder/invalid_ac_no_121220261030.txt");
    for (const FailureText& text : {FailureText(failure_text::description),
                                    FailureText(failure_text::descriptionThenStatement),
                                    FailureText(failure_text::statementThenDescription),
                                    FailureText([](const QString& d, const QString& s) {
                                        // A custom FailureText that appends its own text is
                                        // ignored for these two errors as well.
                                        return d + s + QStringLiteral("Contact support");
                                    })}) {
        fx.prompter().clear();
        runReportingErrors(fx.context(), titles::utility, [] { throw DatabaseInUse(QStringLiteral("UPDATE t")); }, text);
        runReportingErrors(fx.context(), titles::utility,
                           [&] { throw FileError(file, QStringLiteral("Permission denied"), false); }, text);
        // The file path is shown with the platform's native separators.
        EXPECT_EQ(fx.prompter().texts(),
                  (QStringList{test::inUseMessage, QStringLiteral("The file %1 cannot be written: Permission denied")
                                          .arg(QDir::toNativeSeparators(file))}));
    }
}

} // namespace
} // namespace corvalis
