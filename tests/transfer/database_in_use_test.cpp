// Every step of the day that meets the database held by another copy of the
// tool, or by another program, past the wait says the same: the database is
// in use, the step was not done and nothing changed. No statement and no
// advice of the step's own goes with it: neither is at fault.

#include "context/actions.h"
#include "posting_fixture.h"
#include "support/foreign_lock.h"
#include "transfer/account_correction.h"
#include "transfer/extraction.h"
#include "transfer/reject_transactions.h"
#include "transfer/ttum_generate.h"
#include "transfer/update_processed.h"

#include <functional>

namespace corvalis::test {
namespace {

const QDate day(2026, 12, 12);

class DatabaseInUseTest : public PostingTest {};

TEST_F(DatabaseInUseTest, EveryStepSaysTheDatabaseIsInUseAndChangesNothing)
{
    const QString a = builder.addFto({.dateUpd = stamp(day)}, {{}, {}});
    stageFto(a, {});
    struct Step {
        const char* what;
        std::function<void(AppContext&)> run; // as its window runs it
        int questions;                        // answered Yes before the step meets the lock
    };
    const Step steps[] = {
        {"Generate", [](AppContext& c) {
             runReportingErrors(c, [&] { ttum::writeTtumFiles(c, day, QDateTime(day, QTime(0, 0))); });
         }, 0},
        {"Re_Generate", [](AppContext& c) { runReportingErrors(c, [&] { reject::rewriteTtumFiles(c, day); }); }, 0},
        {"Update Processed Data", [](AppContext& c) { posting::postDay(c, posting::Source::Staging, day); }, 2},
        {"Update Correct A/c Status", [](AppContext& c) { transfer::AccountCorrection(c).run(); }, 0},
        {"Extact CBS Data", [](AppContext& c) { transfer::Extraction(c).run(); }, 0},
    };
    const QStringList before = everything();
    // Another copy in the middle of a write: readers get past it, a writer
    // waits for it, here only a moment.
    ForeignTransaction othersWrite(env.server().server().databaseFile(QStringLiteral("dedaridiz")), "BEGIN IMMEDIATE",
                                   "ROLLBACK");
    context().connection().execute(Sql("PRAGMA busy_timeout = 50"));
    QStringList said;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        prompter().clear();
        for (int i = 0; i < step.questions; ++i)
            prompter().answer(MessageAnswer::Yes);

        step.run(context());

        const std::vector<Message>& shown = prompter().messages();
        ASSERT_EQ(shown.size(), std::size_t(step.questions) + 1) << prompter().texts().join('\n').toStdString();
        const Message& m = shown.back();
        EXPECT_EQ(m.title, QStringLiteral("Meridal - Utility"));
        EXPECT_EQ(m.icon, MessageIcon::Critical);
        EXPECT_EQ(m.text, inUseMessage);
        said << m.text;
        EXPECT_TRUE(ttumFilesInFolder().isEmpty());
    }
    othersWrite.release();
    said.removeDuplicates();
    EXPECT_EQ(said.size(), 1) << said.join('\n').toStdString();
    EXPECT_EQ(everything(), before);
}

} // namespace
} // namespace corvalis::test
