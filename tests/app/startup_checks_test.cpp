/*
 * Tests the startup checks one by one against a StartupTest environment that supplies the server,
 * locale, prompter, menu state, db() and context(). Most tests first change the data, then
 * connect, run a single check and read what it showed through the prompter. A check that refuses
 * the start shows its messages with the title Info Done and then throws ProgramEnded. The schema
 * and seal checks are judged by the rows they leave behind rather than by messages.
 */
#include "app/startup_checks.h"

#include "platform/errors.h"
#include "startup_fixture.h"

namespace corvalis {
namespace {

using test::at;
using test::Pay;

class StartupChecks : public test::StartupTest {};

// The three texts differ only slightly. The first reports a day that is not begun and the second a
// working date that is not today. The third closes every refusal of the working day.
const QString notBegunText = QStringLiteral("Day Begin and use this tool....");
const QString otherDayText = QStringLiteral("System Date and Meridal don't matches....");
const QString refusedText = QStringLiteral("System Date and Meridal date don't matches....");

TEST(ShortDatePicture, OnlyDayMonthYearInThatOrderPasses)
{
    struct Case {
        const char* picture;
        bool accepted;
    };
    // Only a two-digit day, then a two-digit month, then a four-digit year passes, with any one
    // separator and an optional trailing time. Letter case matters: mm reads as minutes, so
    // dd/mm/yyyy fails, and an empty picture fails too.
    const Case cases[] = {
        {"dd/MM/yyyy", true},  {"dd-MM-yyyy", true},  {"dd.MM.yyyy", true}, {"dd/MM/yyyy HH:mm", true},
        {"d/M/yyyy", false},   {"MM/dd/yyyy", false}, {"dd/MM/yy", false},  {"yyyy-MM-dd", false},
        {"DD/MM/YYYY", false}, {"dd/mm/yyyy", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(startup::shortDatePictureAccepted(QString::fromLatin1(c.picture)), c.accepted) << c.picture;
}

TEST_F(StartupChecks, RefusedShortDateFormatEndsTheProgramWithItsMessage)
{
    // M/d/yyyy fails the picture test. The check then shows a single message and sets
    // quitRequested before it throws.
    env.locale() = FixedLocaleInfo(QStringLiteral("M/d/yyyy"), QStringLiteral("hoserver"));
    EXPECT_THROW(startup::checkShortDateFormat(context()), ProgramEnded);
    ASSERT_EQ(env.prompter().messages().size(), 1u);
    const Message& m = env.prompter().messages().front();
    EXPECT_EQ(m.text, QStringLiteral("Change the system date format to dd/mm/yyyy using Control panel and then retry...."));
    EXPECT_EQ(m.title, QStringLiteral("Info Done"));
    EXPECT_EQ(m.icon, MessageIcon::Information);
    EXPECT_TRUE(context().quitRequested);
}

TEST_F(StartupChecks, WorkingDayMustBeBegunAndBeToday)
{
    struct Case {
        const char* name;
        QDateTime workingDate;
        bool begun;
        QDateTime secondDate;
        QStringList messages; // empty: the day is accepted
    };
    const QDateTime today = at(2026, 12, 12);
    const QDateTime yesterday = at(2026, 12, 11);
    // Messages build up in order: not begun, then other day, then the closing refusal. A working
    // date carrying a time of day counts as another day, and a second date that differs on its own
    // produces only the refusal.
    const std::vector<Case> cases = {
        {"today, begun", today, true, today, {}},
        {"today, not begun", today, false, today, {notBegunText, refusedText}},
        {"yesterday, begun", yesterday, true, yesterday, {otherDayText, refusedText}},
        {"yesterday, not begun", yesterday, false, yesterday, {notBegunText, otherDayText, refusedText}},
        {"today with a time of day", at(2026, 12, 12, 9, 15), true, at(2026, 12, 12, 9, 15), {otherDayText, refusedText}},
        {"second date differs", today, true, yesterday, {refusedText}},
    };
    env.connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.prompter().clear();
        env.server().setWorkingDay(c.workingDate, c.begun, c.secondDate);
        if (c.messages.isEmpty()) {
            EXPECT_NO_THROW(startup::checkWorkingDay(context()));
        } else {
            EXPECT_THROW(startup::checkWorkingDay(context()), ProgramEnded);
        }
        EXPECT_EQ(env.prompter().texts(), c.messages);
        for (const Message& m : env.prompter().messages()) {
            EXPECT_EQ(m.title, QStringLiteral("Info Done"));
            EXPECT_EQ(m.icon, MessageIcon::Information);
        }
    }
}

// Meridal's flag as the server would compare it: "n" is "N"; a blank is
// not.
TEST_F(StartupChecks, TheDayBeginFlagIsComparedWithoutRegardToCase)
{
    struct Case {
        const char* flag;
        QStringList messages;
    };
    // A blank flag is not N, so the day counts as begun and no message appears.
    const Case cases[] = {
        {"N", {notBegunText, refusedText}},
        {"n", {notBegunText, refusedText}},
        {"Y", {}},
        {" ", {}},
    };
    env.connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        env.prompter().clear();
        db().execute(Sql("UPDATE post.last_working_day SET daybegin = ?", {QString::fromLatin1(c.flag)}));
        if (c.messages.isEmpty())
            EXPECT_NO_THROW(startup::checkWorkingDay(context()));
        else
            EXPECT_THROW(startup::checkWorkingDay(context()), ProgramEnded);
        EXPECT_EQ(env.prompter().texts(), c.messages);
    }
}

TEST_F(StartupChecks, MissingDayRecordEndsTheProgram)
{
    // With no day record, only the missing data message is shown, without the closing refusal.
    env.server().clearWorkingDay();
    env.connect();
    EXPECT_THROW(startup::checkWorkingDay(context()), ProgramEnded);
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Required data in Post is Missing....")});
}

TEST_F(StartupChecks, ToolTablesAreThereWhenTheMappingTableIs)
{
    env.connect();
    EXPECT_TRUE(startup::toolTablesPresent(context()));
    // Dropping Finaclemaster alone makes the check report false, so that one table decides the
    // answer.
    db().execute(Sql("DROP TABLE dedaridiz.Finaclemaster"));
    EXPECT_FALSE(startup::toolTablesPresent(context()));
}

TEST_F(StartupChecks, UpToDateSchemaIsNotUpgraded)
{
    // The upgrade rewrites the Environment row; a value it would not write
    // shows that it did not run.
    db().execute(Sql("UPDATE dedaridiz.Environment SET Computername = 'untouched'"));
    env.connect();
    startup::ensureSchemaUpToDate(context());
    EXPECT_EQ(db().scalar(Sql("SELECT Computername FROM dedaridiz.Environment")).toString(), QStringLiteral("untouched"));
}

TEST_F(StartupChecks, UpToDateSchemaGainsTheIndexesItLacks)
{
    // A database upgraded by an older release carries flag 3 without the
    // indexes added since; the start must not stay slow for ever.
    const IndexDef& index = tables::indexes().front();
    db().execute(Sql(QStringLiteral("DROP INDEX dedaridiz.%1").arg(quoteIdentifier(index.name))));
    env.connect();
    startup::ensureSchemaUpToDate(context());
    EXPECT_TRUE(db().hasRow(Sql("SELECT 1 FROM dedaridiz.sqlite_schema WHERE type = 'index' AND name = ?", {index.name})));
}

TEST_F(StartupChecks, SchemaIsUpgradedUntilTheFlagReadsThree)
{
    struct Case {
        const char* name;
        const char* change;
    };
    // Three ways for a schema to be old: a flag below three, no flag column, and no Environment
    // table at all.
    const Case cases[] = {
        {"flag 1", "UPDATE dedaridiz.Environment SET flag = 1, Computername = 'old'"},
        {"no flag column", "ALTER TABLE dedaridiz.Environment DROP COLUMN flag"},
        {"no Environment table", "DROP TABLE dedaridiz.Environment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is rebuilt with flag 3 for each case, because an earlier case may have dropped
        // the table or the column.
        db().execute(Sql("DROP TABLE IF EXISTS dedaridiz.Environment"));
        db().execute(Sql(tables::environment().createSql(tables::database)));
        db().execute(Sql("INSERT INTO dedaridiz.Environment (Poname, Pocode, Computername, ovrapath, pocode1, flag)"
                         " VALUES ('Old name', 1, 'old', '', 'HO1', 3)"));
        db().execute(Sql(QString::fromLatin1(c.change)));
        env.connect();
        startup::ensureSchemaUpToDate(context());
        const auto row = db().firstRow(Sql("SELECT Poname, Pocode, Computername, pocode1, flag FROM dedaridiz.Environment"));
        ASSERT_TRUE(row);
        // After the upgrade, the name and code hold the values the upgrade writes, Computername is
        // emptied, and pocode1 and the flag read HO1 and 3 in every case.
        EXPECT_EQ(*row, (Row{QStringLiteral("Anand HO"), 388001, QStringLiteral(""), QStringLiteral("HO1"), 3}));
        // The upgrade leaves exactly one Environment row and never adds a second.
        EXPECT_EQ(db().scalar(Sql("SELECT count(*) FROM dedaridiz.Environment")).toInt(), 1);
    }
}

TEST_F(StartupChecks, OpenPaymentsLoseTheirSeal)
{
    // Three payments: one with no status, one posted and stamped with seal 222, and one that is
    // entirely null.
    const QString serial = addFto({}, {{QVariant(), QVariant(), 111}, {QStringLiteral("P"), test::stamp(2026, 12, 11), 222},
                                       {QVariant(), QVariant(), QVariant()}});
    env.connect();
    startup::clearSealsOfOpenPayments(context());
    const auto seals = payments(serial, QStringLiteral("UpdateChk"));
    ASSERT_EQ(seals.size(), 3u);
    // Only the payments without a status lose their UpdateChk; the first one loses its 111, while
    // the posted one keeps 222.
    EXPECT_TRUE(seals[0].value(0).isNull());
    EXPECT_EQ(seals[1].value(0).toInt(), 222);
    EXPECT_TRUE(seals[2].value(0).isNull());
}

TEST_F(StartupChecks, OutsideAHeadOfficeSixToolsEntriesAreDisabled)
{
    env.connect();
    // The fixture's own office starts as a head office, so the check shows nothing and every head
    // office entry stays enabled.
    startup::checkHeadOffice(context(), menu);
    EXPECT_TRUE(env.prompter().texts().isEmpty());
    for (const QString& entry : headOfficeEntries())
        EXPECT_TRUE(menu.isEnabled(entry)) << entry.toStdString();

    // Once the own office is switched to SO1, the check shows one message and disables six
    // entries, while the seven others listed stay enabled.
    env.server().setOwnOffice(QStringLiteral("SO1"));
    startup::checkHeadOffice(context(), menu);
    ASSERT_EQ(env.prompter().messages().size(), 1u);
    EXPECT_EQ(env.prompter().messages().front().text,
              QStringLiteral("This Tool will work only in Head Post offices. If HO Go to Tools->Mapping Offices..."));
    EXPECT_EQ(env.prompter().messages().front().title, QStringLiteral("Info Done"));
    for (const char* entry : {"faccounts", "Ecbsdata", "TTUMFILE", "RTransaction", "Pdata", "corstatus"})
        EXPECT_FALSE(menu.isEnabled(QString::fromLatin1(entry))) << entry;
    for (const char* entry : {"cbsoffice", "Bakres", "Improcess", "Dacc", "HeldupManual", "xmlfile", "ResetFTO"})
        EXPECT_TRUE(menu.isEnabled(QString::fromLatin1(entry))) << entry;
}

// The category is one character wide: "H " cannot be stored, so only its
// letter case could differ, and "h" is a head office as the server said.
TEST_F(StartupChecks, TheHeadOfficeCategoryIsComparedWithoutRegardToCase)
{
    struct Case {
        const char* category;
        bool head;
    };
    const Case cases[] = {{"H", true}, {"h", true}, {"S", false}, {" ", false}};
    env.connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        env.prompter().clear();
        // A fresh menu for each case keeps entries disabled by an earlier case from carrying over.
        MenuState fresh;
        db().execute(Sql("UPDATE post.default_po_name SET pocategory = ?", {QString::fromLatin1(c.category)}));
        startup::checkHeadOffice(context(), fresh);
        EXPECT_EQ(env.prompter().texts().isEmpty(), c.head);
        EXPECT_EQ(fresh.isEnabled(QStringLiteral("TTUMFILE")), c.head);
    }
    // The one-character column rejects 'H ', so letter case is the only variation left to test.
    EXPECT_THROW(db().execute(Sql("UPDATE post.default_po_name SET pocategory = 'H '")), SqlError);
}

} // namespace
} // namespace corvalis
