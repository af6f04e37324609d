/*
 * Checks that exitCheck ends the program by throwing ProgramEnded in every case, and that it warns
 * only while FinacleTransactions holds an extracted credit or a credit with no processed date.
 * SetUp creates the money order and tool tables and puts the server name and SA password on the
 * context before each test. addCredit then writes a single credit row into whichever table a case
 * names.
 */
#include "app/main_menu.h"
#include "platform/errors.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

class ExitCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx.server().createMoneyOrderTables();
        fx.server().createToolTables();
        fx.context().serverName = QStringLiteral("HOSERVER");
        fx.context().saPassword = QString::fromLatin1(test::ProgramFolderFixture::saPassword);
    }
    // The table name is spliced into the SQL text because placeholders bind only values. The
    // reference, status and processed date are bound, so a null QVariant stores NULL in
    // ProcessedDate.
    void addCredit(const char* table, const char* reference, const QVariant& status, const QVariant& processed)
    {
        fx.server().connection().execute(
            Sql(QStringLiteral("INSERT INTO dedaridiz.%1 (TransDate, Msgserial, ReferenceNo, pocode, Amount, Status,"
                               " ProcessedDate) VALUES ('12/12/2026', 'A0000000-0000-0000-0000-000000000001', ?, 'SO1', 100, ?, ?)")
                    .arg(QString::fromLatin1(table)),
                {QString::fromLatin1(reference), status, processed}));
    }
    test::ProgramFolderFixture fx;
};

const QString warning = QStringLiteral("Still the process is not completed. Kindly complete the process upto Update "
                                       "proceesed data using this tool and then exit...");

TEST_F(ExitCheck, WarnsWhileCreditsAreUnpostedAndEndsInEveryCase)
{
    struct Case {
        const char* name;
        const char* table;
        QVariant status;
        QVariant processed;
        bool warns;
    };
    // Each case starts from two emptied tables holding one row. The last case puts an extracted
    // row only in the staging table FinacleTrantemp, and no warning may come from there.
    const Case cases[] = {
        {"an extracted credit", "FinacleTransactions", QStringLiteral("E"), QStringLiteral("2026-12-12 00:00:00"), true},
        {"a credit without a processed date", "FinacleTransactions", QStringLiteral("P"), QVariant(), true},
        {"posted credits only", "FinacleTransactions", QStringLiteral("P"), QStringLiteral("2026-12-12 00:00:00"), false},
        {"the day's work only in staging", "FinacleTrantemp", QStringLiteral("E"), QVariant(), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        fx.server().connection().execute(Sql("DELETE FROM dedaridiz.FinacleTransactions"));
        fx.server().connection().execute(Sql("DELETE FROM dedaridiz.FinacleTrantemp"));
        // The pre-increment gives each case its own reference, R1 to R4.
        addCredit(c.table, QStringLiteral("R%1").arg(++n).toLatin1().constData(), c.status, c.processed);
        // Clearing first means the comparison below sees only the messages of this case.
        fx.prompter().clear();
        EXPECT_THROW(exitCheck(fx.context()), ProgramEnded) << c.name;
        // A warning case must show exactly one message, the warning text; a quiet case must show
        // none at all.
        EXPECT_EQ(fx.prompter().texts(), c.warns ? QStringList{warning} : QStringList{}) << c.name;
    }
    // The staging row of the last case survives exitCheck, so ending the program leaves
    // FinacleTrantemp as it was.
    EXPECT_EQ(fx.server().connection().scalar(Sql("SELECT count(*) FROM dedaridiz.FinacleTrantemp")).toInt(), 1);
}

} // namespace
} // namespace corvalis
