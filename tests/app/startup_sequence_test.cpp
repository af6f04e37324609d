/*
 * Drives runStartup against the StartupTest fixture and checks the order of its steps through what
 * it leaves behind. The evidence is the prompter's texts, the reports and settings windows the
 * fake windows record, menu entry states, FTO flags, folder files and whether the login set-up
 * ran. The date format is checked before connecting. Once connected, an unfinished TTUM placing is
 * repaired, then the working day is checked before any repair or login set-up. Then come the
 * repairs, the pending or Meridal list and the login set-up. An error stops the sequence and opens
 * the settings before the login set-up.
 */
#include "app/startup_sequence.h"

#include "db/fto_changes.h"
#include "platform/errors.h"
#include "platform/table_def.h"
#include "startup_fixture.h"

namespace corvalis {
namespace {

using test::at;
using test::stamp;

// Outcome code written on seeded payments; closed() also looks for it in an FTO's Flag.
const QString P = QStringLiteral("P");
const QString yesterday = QStringLiteral("2026-12-11 00:00:00");
// Every error message on the failure path ends with this hint, as the last two tests check.
const QString loginHint = QStringLiteral("Enter correct Servername and Password");

class StartupSequence : public test::StartupTest {
protected:
    // Whether the login set-up ran: it makes dazod a user of dedaridiz.
    bool loginsSetUp()
    {
        // Present only after the login set-up has made dazod a user of the tool database.
        return ServerCatalog(db()).databaseUser(tables::database, QStringLiteral("dazod")).has_value();
    }
    // Reports, TTUM files and the placing record all live in the program folder this resolves
    // into.
    QString folderFile(const char* name) { return env.path(QString::fromLatin1(name)); }

    // An FTO whose payments all have an outcome and no form number yet.
    QString completeFto() { return addFto({}, {{P, yesterday}, {P, yesterday}}); }
    // An FTO counts as closed only when the first value of its Flag column is P.
    bool closed(const QString& serial) { return fto(serial, QStringLiteral("Flag")).value(0).toString() == P; }
    // An FTO whose header was sealed without being closed.
    QString sealedHeaderFto()
    {
        const QString serial = addFto({.updChk = 99}, {{P, yesterday, QVariant(), 2}, {P, yesterday}});
        // Committed here so the seal is stored before runStartup looks at the FTO.
        Transaction transaction(db());
        fto::sealPayments(db(), {serial}, salt());
        transaction.commit();
        return serial;
    }
    // Payments posted here, one of them still open for Meridal.
    QString partlyProcessedFto() { return addFto({.dateUpd = yesterday}, {{P, yesterday, 5}, {}}); }
    QString unpostedOfYesterday()
    {
        // A single empty payment whose staged credit gets status E and an earlier processing date
        // below, leaving it unposted; this is what raises the pending list.
        const QString serial = addFto({}, {{}});
        stageCredits(serial, yesterday, QStringLiteral("E"), QVariant());
        return serial;
    }
};

TEST_F(StartupSequence, RefusedDateFormatEndsTheProgramBeforeConnecting)
{
    // Month-first format, unlike the dd/mm/yyyy the message asks for.
    env.locale() = FixedLocaleInfo(QStringLiteral("MM/dd/yyyy"), QStringLiteral("hoserver"));
    const QString complete = completeFto();

    EXPECT_THROW(runStartup(context(), menu), ProgramEnded);

    EXPECT_EQ(env.prompter().texts(),
              QStringList{QStringLiteral("Change the system date format to dd/mm/yyyy using Control panel and then retry....")});
    // No connection, no settings window and no closed FTO show the format check ran before
    // anything else.
    EXPECT_FALSE(context().serverConnection);
    EXPECT_EQ(env.windows().serverSettingsShown, 0);
    EXPECT_FALSE(closed(complete));
}

TEST_F(StartupSequence, RefusedWorkingDayEndsTheProgramBeforeAnyRepair)
{
    // A working day the start refuses, as the two prompts below show.
    env.server().setWorkingDay(at(2026, 12, 11));
    const QString complete = completeFto();

    EXPECT_THROW(runStartup(context(), menu), ProgramEnded);

    EXPECT_EQ(env.prompter().texts(), (QStringList{QStringLiteral("System Date and Meridal don't matches...."),
                                                   QStringLiteral("System Date and Meridal date don't matches....")}));
    EXPECT_EQ(env.windows().serverSettingsShown, 0);
    EXPECT_FALSE(closed(complete));
    // Neither the repairs nor the login set-up were reached.
    EXPECT_FALSE(loginsSetUp());
}

// A placing of TTUM files cut short is put right as soon as the server is
// connected: a day the start then refuses ends the program with one set in
// the folder, and the clerk told so.
TEST_F(StartupSequence, APlacingCutShortIsPutRightBeforeARefusedDayEndsTheProgram)
{
    env.server().setWorkingDay(at(2026, 12, 11));
    // The earlier set must survive; the cut-short set is the one the record names as new.
    const QString earlier = folderFile("12345678_dazod_1_111220260000.txt");
    const QString cutShort = folderFile("12345678_dazod_1_121220261030.txt");
    for (const QString& path : {earlier, cutShort}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each file holds its own name, so neither is empty.
        file.write(QFileInfo(path).fileName().toLatin1() + "\r\n");
    }
    // Its record, written before any name changed: no companion says the
    // new set was whole.
    QFile record(folderFile("ttum_files.placing"));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    // Lists the new set, then the earlier one, then end; no companion says the new set was whole,
    // so it is treated as unfinished.
    record.write("new 12345678_dazod_1_121220261030.txt\nearlier 12345678_dazod_1_111220260000.txt\nend\n");
    record.close();

    EXPECT_THROW(runStartup(context(), menu), ProgramEnded);

    // The placing notice comes first: the repair runs once connected, before the day check
    // refuses.
    EXPECT_EQ(env.prompter().texts(),
              (QStringList{QStringLiteral("The TTUM files being written when their writing was last cut short were "
                                          "not all in place: they are removed and the earlier TTUM files stay. "
                                          "Generate the TTUM files again before uploading."),
                           QStringLiteral("System Date and Meridal don't matches...."),
                           QStringLiteral("System Date and Meridal date don't matches....")}));
    // Repair outcome: earlier set kept, new set removed, record deleted.
    EXPECT_TRUE(QFile::exists(earlier));
    EXPECT_FALSE(QFile::exists(cutShort));
    EXPECT_FALSE(QFile::exists(record.fileName()));
}

// A start that cannot reach the server ends without putting a placing
// right, and says so.
TEST_F(StartupSequence, AStartThatCannotReachTheServerLeavesAPlacingAndSaysSo)
{
    QFile record(folderFile("ttum_files.placing"));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("new 12345678_dazod_1_121220261030.txt\nend\n");
    record.close();
    // An unreachable server name, so connecting fails before any repair.
    context().serverName = QStringLiteral("GONE");

    EXPECT_THROW(runStartup(context(), menu), ProgramEnded);

    const QStringList texts = env.prompter().texts();
    // Exactly two messages; the join prints them all if the count differs.
    ASSERT_EQ(texts.size(), 2) << texts.join('\n').toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("\"GONE\" does not exist"))) << texts[0].toStdString();
    EXPECT_EQ(texts[1], QStringLiteral("The program folder holds TTUM files whose placing is not finished, and the "
                                       "server could not be reached, so they could not be put right now. Upload none "
                                       "of the TTUM files until the next start or Generate has put them right."));
    // The record stays for a later start or Generate to act on.
    EXPECT_TRUE(QFile::exists(record.fileName()));
}

TEST_F(StartupSequence, WithoutTheToolTablesSettingsOpenAndTheDayIsNotChecked)
{
    // With a tool table missing, the start opens the settings instead of checking the day.
    db().execute(Sql("DROP TABLE dedaridiz.Finaclemaster"));
    env.server().setWorkingDay(at(2026, 12, 11)); // would be refused
    // Stands in for the clerk's set-up by recreating the table, so the start can go on to the
    // login set-up.
    env.windows().onServerSettings = [this] {
        db().execute(Sql(tables::finacleMaster().createSql(tables::database)));
    };

    // Does not throw, even though the working day would be refused, because the day is not
    // checked.
    runStartup(context(), menu);

    EXPECT_EQ(env.windows().serverSettingsShown, 1);
    EXPECT_TRUE(env.prompter().texts().isEmpty());
    EXPECT_TRUE(loginsSetUp());
}

TEST_F(StartupSequence, RepairsThenThePendingListThenTheLoginSetUp)
{
    // This mapping raises the redo-the-import prompt and the wrong-import report below.
    addMapping(QStringLiteral("38812000"), QStringLiteral("1000000001"), QStringLiteral("38812000"));
    const QString complete = completeFto();
    unpostedOfYesterday();
    const QString sealedHeader = sealedHeaderFto();
    partlyProcessedFto();

    runStartup(context(), menu);

    EXPECT_EQ(env.prompter().texts(),
              QStringList{QStringLiteral("Kindly redo the importing of  old account new account mapping process once "
                                         "again for this SOL ID...")});
    // The mapping report comes before the pending list.
    EXPECT_EQ(env.windows().reports, (QStringList{folderFile("wrong_import_of_Old_ac_mapping.txt"),
                                                  folderFile("Processpending_in_Kestal_tool.txt")}));
    EXPECT_TRUE(closed(complete));
    // The pending list stops the work that waits for today's posting.
    EXPECT_FALSE(closed(sealedHeader));
    // Meridal's list is not written while a pending list exists.
    EXPECT_FALSE(QFile::exists(folderFile("Pending_Meridal.txt")));
    EXPECT_TRUE(menu.isEnabled(QStringLiteral("Pdata")));
    EXPECT_FALSE(menu.isEnabled(QStringLiteral("Ecbsdata")));
    EXPECT_EQ(env.windows().serverSettingsShown, 0);
    // No server connection is held once the start returns.
    EXPECT_FALSE(context().serverConnection);
    EXPECT_TRUE(loginsSetUp());
}

TEST_F(StartupSequence, WithoutAPendingListSealedHeadersCloseAndMeridalsListFollows)
{
    const QString sealedHeader = sealedHeaderFto();
    partlyProcessedFto();

    runStartup(context(), menu);

    // With no pending list, the sealed header is closed, unlike in the test above.
    EXPECT_TRUE(closed(sealedHeader));
    EXPECT_EQ(env.windows().reports, QStringList{folderFile("Pending_Meridal.txt")});
    ASSERT_EQ(env.prompter().messages().size(), 1u);
    // A single prompt, asking the clerk to check the FTOs.
    EXPECT_TRUE(env.prompter().texts().front().startsWith(QStringLiteral("Kindly ensure that whether the FTOs")));
    EXPECT_FALSE(menu.isEnabled(QStringLiteral("Pdata")));
    EXPECT_TRUE(menu.isEnabled(QStringLiteral("Bakres")));
    EXPECT_TRUE(loginsSetUp());
}

TEST_F(StartupSequence, PendingListEnablesPostingEvenOutsideAHeadOffice)
{
    // An own office other than the head office, so the start warns that the tool works only in
    // head offices.
    env.server().setOwnOffice(QStringLiteral("SO1"));
    unpostedOfYesterday();

    runStartup(context(), menu);

    EXPECT_EQ(env.prompter().texts(),
              QStringList{QStringLiteral(
                  "This Tool will work only in Head Post offices. If HO Go to Tools->Mapping Offices...")});
    // The pending list still enables these entries, while the entries in the next list stay off.
    for (const char* entry : {"Bakres", "Pdata", "cbsoffice"})
        EXPECT_TRUE(menu.isEnabled(QString::fromLatin1(entry))) << entry;
    for (const char* entry : {"faccounts", "Ecbsdata", "corstatus", "TTUMFILE", "RTransaction"})
        EXPECT_FALSE(menu.isEnabled(QString::fromLatin1(entry))) << entry;
}

// An older installation whose posted credits repeat a reference: the key
// stays as it was, the user is told, and the start goes on to its repairs.
TEST_F(StartupSequence, RepeatedReferencesHoldBackOnlyTheKeyOfThePostedCredits)
{
    // Older four-column key without ReferenceNo, so two rows may share a reference.
    const TableDef oldKeyed = tables::finacleTransactions().withKey(
        {QStringLiteral("TransDate"), QStringLiteral("Msgserial"), QStringLiteral("pocode"), QStringLiteral("Amount")});
    rebuildTable(db(), tables::database, oldKeyed, tables::indexes());
    // The two rows differ only in Msgserial, each a new GUID, and both carry REF-9.
    for (int i = 0; i < 2; ++i)
        db().execute(Sql("INSERT INTO dedaridiz.FinacleTransactions (MeridalNo, TransDate, Msgserial, ReferenceNo, pocode,"
                         " Amount, FTONumber, Status, ProcessedDate) VALUES ('ACC1', '11/12/2026', ?, 'REF-9', 'SO1', 100, 'FTO-9', 'P', ?)",
                         {sqlvalue::newGuid(), yesterday}));
    db().execute(Sql("UPDATE dedaridiz.Environment SET flag = 1"));
    const QString complete = completeFto();

    // The repeat is reported, not thrown; the start continues.
    EXPECT_NO_THROW(runStartup(context(), menu));

    ASSERT_EQ(env.prompter().messages().size(), 1u);
    EXPECT_TRUE(env.prompter().texts().front().contains(QStringLiteral("REF-9 (2 times)")));
    // Key left exactly as the older table had it.
    EXPECT_EQ(db().primaryKeyColumns(tables::database, QStringLiteral("FinacleTransactions")), oldKeyed.key);
    EXPECT_EQ(env.windows().serverSettingsShown, 0);
    // The repairs still ran after the notice.
    EXPECT_TRUE(closed(complete));
    EXPECT_TRUE(loginsSetUp());
}

TEST_F(StartupSequence, AnErrorStopsTheSequenceAndOpensTheSettingsBeforeTheLoginSetUp)
{
    // The back-tray repair runs before the failing statement, the closing
    // of complete FTOs after it.
    const QString parked = addFto({}, {{P, yesterday}});
    sendToBackupTray(parked);
    const QString complete = completeFto();
    // Makes a later repair statement fail, after the back-tray repair and before the closing of
    // complete FTOs.
    db().execute(Sql("DROP TABLE dedaridiz.FinacleTransactions"));
    std::size_t messagesWhenSettingsOpened = 0;
    bool loginsBeforeSettings = true;
    // Records the state at the moment the settings window opens.
    env.windows().onServerSettings = [&] {
        messagesWhenSettingsOpened = env.prompter().messages().size();
        loginsBeforeSettings = loginsSetUp();
    };

    EXPECT_NO_THROW(runStartup(context(), menu));

    ASSERT_EQ(env.prompter().messages().size(), 1u);
    const Message& m = env.prompter().messages().front();
    EXPECT_EQ(m.title, QStringLiteral("Meridal - Utility"));
    EXPECT_EQ(m.icon, MessageIcon::Critical);
    // The description, then the failing statement, then the hint.
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("no such table: dedaridiz.FinacleTransactions"))) << m.text.toStdString();
    EXPECT_TRUE(m.text.contains(QStringLiteral("UPDATE dedaridiz.FilesReceived SET DateUpd =")));
    // The text ends with the tail of the failing statement followed by the hint.
    EXPECT_TRUE(m.text.endsWith(QStringLiteral("AND t.ProcessedDate IS NULL) ") + loginHint)) << m.text.toStdString();
    EXPECT_EQ(env.windows().serverSettingsShown, 1);
    // The error was shown before the settings opened, and the login set-up ran only after they
    // closed.
    EXPECT_EQ(messagesWhenSettingsOpened, 1u);
    EXPECT_FALSE(loginsBeforeSettings);
    EXPECT_TRUE(loginsSetUp());
    // MsgSerial equal to the serial again shows the back-tray repair finished before the failure.
    EXPECT_EQ(fto(parked, QStringLiteral("MsgSerial")).value(0).toString(), parked);
    EXPECT_FALSE(closed(complete));
}

TEST_F(StartupSequence, LoginSetUpFailingOnTheErrorPathEndsTheProgram)
{
    // Removing the login DAV makes the login set-up fail after the settings have been shown.
    db().execute(Sql("DELETE FROM main.logins WHERE name = 'DAV'"));

    EXPECT_THROW(runStartup(context(), menu), ProgramEnded);

    // The first message is the error with the hint; the second is the failure of the login set-up.
    ASSERT_EQ(env.prompter().messages().size(), 2u);
    const QStringList texts = env.prompter().texts();
    EXPECT_TRUE(texts[0].endsWith(loginHint)) << texts[0].toStdString();
    // The first text begins with the second's full text.
    EXPECT_TRUE(texts[0].startsWith(texts[1])) << texts[0].toStdString();
    EXPECT_EQ(env.prompter().messages()[1].title, QStringLiteral("Meridal - Utility"));
    EXPECT_EQ(env.windows().serverSettingsShown, 1);
}

} // namespace
} // namespace corvalis
