/*
 * Checks manualpay::generate from start to finish. It reads the payments of the FTOs chosen in
 * te_xmlfile, copies them into manual_pay, and builds an XML document with xmlDocument. It then
 * enciphers the document with the key held in a setting into a .moh file named by the environment
 * code and the day, clears the choices and reports through the fixture's prompter. The tests drive
 * every Outcome: Created, NoData, Refused for shared payments or reasons that are too long, Failed
 * for rows or targets that cannot be written, and InUse when the server's database or the program
 * folder stays held past a short busy timeout. Each refusal or failure must leave the tables and
 * the folder exactly as they were. Messages must come only once no transaction is open, so no
 * other copy of the tool waits on them. xmlDocument escaping and prepareTables are checked on
 * their own.
 */
#include "context/settings.h"
#include "platform/file_writer.h"
#include "support/foreign_lock.h"
#include "support/golden.h"
#include "trays/file_cipher.h"
#include "trays/manual_pay_file.h"
#include "trays/trays_fixture.h"
#include "trays/xml_file_trays.h"

#include <sqlite3.h>

namespace corvalis::test {
namespace {

using manualpay::Outcome;

// What a step says when the server's database stays held past the wait.
const QString& inUse = test::inUseMessage;

class ManualPayFile : public TraysTest {
protected:
    // Tables are prepared before each test so manual_pay and te_xmlfile exist in their current
    // shape.
    ManualPayFile() { manualpay::prepareTables(context().connection()); }

    // Two FTOs chosen for the file: one in FilesReceived, one archived.
    void chooseTwoFtos()
    {
        // The current FTO holds a paid payment and a rejected one. The rejection reason carries &
        // and < so the golden file shows the escaping.
        current = addTransmitted(QStringLiteral("Sign_MP1722003_060713FTO_89211_p2w.xml"),
                                 {{QStringLiteral("REF00001"), 150000, QStringLiteral("P"), trayStamp(2016, 3, 7), {}},
                                  {QStringLiteral("REF00002"), 15050, QStringLiteral("I"), trayStamp(2016, 3, 7),
                                   QStringLiteral("Invalid AC Number & <closed>")}});
        // The payment of the archived FTO has a non-ASCII reason and one more date field. The FTO
        // is then archived, so the chosen set spans both kinds.
        archived = addTransmitted(QStringLiteral("Sign_MP1722003_060713FTO_89300_p2w.xml"),
                                  {{QStringLiteral("REF00003"), 25, QStringLiteral("R"), trayStamp(2016, 3, 8),
                                    QString::fromUtf8("Conta encerrada \u00e9"), QStringLiteral("06/03/2016")}});
        archive(archived);
        // Searching by the FTO's digits finds its rows, and choose adds what was found to
        // te_xmlfile.
        const auto current_ = xmlfile::search(context(), QStringLiteral("89211"));
        const auto archived_ = xmlfile::search(context(), QStringLiteral("89300"));
        xmlfile::choose(context(), current_.found);
        xmlfile::choose(context(), archived_.found);
        ASSERT_EQ(count(QStringLiteral("te_xmlfile")), 2);
    }

    // The name is the environment code, a fixed middle part and the test day as day, month, year.
    QString target() const { return env.path(QStringLiteral("388001_res_manualpay_12122026.moh")); }

    // The file is deciphered with the default key through a separate prompter, so the fixture's
    // recorded messages stay as the run left them.
    QByteArray decipheredTarget()
    {
        int kind = 0;
        ScriptedPrompter quiet;
        const QString back = env.path(QStringLiteral("deciphered.xml"));
        // kind goes in as 0, letting the file's own header decide.
        encipherOrDecipherFile(quiet, target(), back, QStringLiteral("wpfk@7361"), kind);
        QFile f(back);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QString current, archived;
    const QDate day{2026, 12, 12};
};

TEST_F(ManualPayFile, TheFileHoldsEveryChosenPaymentByteForByte)
{
    chooseTwoFtos();
    int processingShown = 0;
    // The processing callback must run exactly once per run.
    EXPECT_EQ(manualpay::generate(context(), day, [&] { ++processingShown; }), Outcome::Created);
    EXPECT_EQ(processingShown, 1);

    // Only the enciphered file and pcode.sqlite remain: no plain XML and no partial file.
    EXPECT_EQ(folderFiles(), (QStringList{QStringLiteral("388001_res_manualpay_12122026.moh"),
                                          QStringLiteral("pcode.sqlite")}));
    const QString produced = env.path(QStringLiteral("deciphered.xml"));
    // The return value is not needed; the deciphered copy on disk is compared with the golden
    // file.
    decipheredTarget();
    expectMatchesGolden(produced, QStringLiteral("manual_pay_388001_12122026.xml"));
    EXPECT_EQ(prompter().texts().last(),
              QStringLiteral("File created in the path  %1...").arg(QDir::toNativeSeparators(target())));
    EXPECT_EQ(prompter().messages().back().title, QStringLiteral("FTO Manual Payment"));
    // A created file clears the choices.
    EXPECT_EQ(count(QStringLiteral("te_xmlfile")), 0);

    // REF_NO ordering puts REF00002 at index 1.
    const auto stored = rows(QStringLiteral("SELECT REF_NO, FLAG, DT_TRAN, Acctno, AMOUNT, Remarks, Pro_TRAN, xml_date,"
                                            " muser FROM dedaridiz.manual_pay ORDER BY REF_NO"));
    ASSERT_EQ(stored.size(), 3u);
    // The rejected payment's remark is its reason with "-M" appended, stored unescaped.
    EXPECT_EQ(rowTexts(stored[1]),
              (QStringList{"REF00002", "I", "2016-03-05 00:00:00", "388000000002", "151",
                           "Invalid AC Number & <closed>-M", "2016-03-07 00:00:00", "2026-12-12 00:00:00",
                           "Ramakrishnan V"}));
    EXPECT_EQ(rowTexts(stored[0]).at(5), QString()) << "a paid payment has no remark";
}

TEST_F(ManualPayFile, TheKeyIsASetting)
{
    // The setting changes the enciphering key: only "other key" deciphers the result, and it does
    // so without a message.
    context().localStore().setSetting(QString::fromLatin1(setting::manualPayFileKey.name), QStringLiteral("other key"));
    chooseTwoFtos();
    ASSERT_EQ(manualpay::generate(context(), day), Outcome::Created);
    int kind = 0;
    ScriptedPrompter quiet;
    encipherOrDecipherFile(quiet, target(), env.path(QStringLiteral("back.xml")), QStringLiteral("other key"), kind);
    EXPECT_TRUE(quiet.messages().empty());
    EXPECT_TRUE(QFile::exists(env.path(QStringLiteral("back.xml"))));
}

TEST_F(ManualPayFile, AFailedRunLeavesTablesAndFolderAsTheyWere)
{
    chooseTwoFtos();
    // A payment already sent in an earlier file: the copy refuses the whole set.
    db().execute(Sql("INSERT INTO dedaridiz.manual_pay (REF_NO, FLAG, DT_TRAN, Acctno, AMOUNT, Remarks, xml_date)"
                     " VALUES ('REF00003', 'P', '2016-03-06 00:00:00', '1', 1, '', '2026-11-01 00:00:00')"));
    const QStringList tablesBefore = snapshot({QStringLiteral("manual_pay"), QStringLiteral("te_xmlfile")});
    const QStringList filesBefore = folderFiles();

    // The unique REF_NO makes the copy fail, and the whole run is undone.
    EXPECT_EQ(manualpay::generate(context(), day), Outcome::Failed);
    EXPECT_EQ(snapshot({QStringLiteral("manual_pay"), QStringLiteral("te_xmlfile")}), tablesBefore);
    EXPECT_EQ(folderFiles(), filesBefore);
    ASSERT_FALSE(prompter().messages().empty());
    const Message& m = prompter().messages().back();
    EXPECT_EQ(m.title, QStringLiteral("Meridal - Utility"));
    EXPECT_EQ(m.icon, MessageIcon::Critical);
    // The server's own description, directly followed by the statement it refused.
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("UNIQUE constraint failed: manual_pay.REF_NOINSERT INTO dedaridiz.manual_pay")))
        << m.text.toStdString();
    // The message stays on one line.
    EXPECT_FALSE(m.text.contains(QLatin1Char('\n'))) << m.text.toStdString();
}

// An FTO received twice holds the same payments under two serials: the file
// holds each payment once, so choosing both is refused by name, before
// anything is written, and the clerk keeps one back.
TEST_F(ManualPayFile, ChosenFtosThatShareAPaymentAreRefusedByNumberAndSerials)
{
    // Each case sets up a later copy against the same earlier FTO and gives the expected line of
    // the refusal.
    struct Case {
        const char* what;
        QString laterNumber;
        QStringList laterReferences; // the earlier FTO holds REF00501 and REF00502
        bool laterArchived;
        QString line; // %1: the earlier serial, %2: the later one
        // The earlier FTO's number defaults to the usual one; the last case replaces it with a
        // lower-case accented variant.
        QString earlierNumber = QStringLiteral("Sign_MP1722003_060713FTO_89500_p2w.xml");
    };
    const QString number = QStringLiteral("Sign_MP1722003_060713FTO_89500_p2w.xml");
    const QString otherNumber = QStringLiteral("Sign_MP1722003_060713FTO_89600_p2w.xml");
    // The cases are one FTO received twice, another FTO repeating a reference in another letter
    // case, the same archived, the same with a trailing blank, and two numbers that differ only by
    // É versus é. All must be found as shared payments.
    const std::vector<Case> cases = {
        {"received twice", number, {QStringLiteral("REF00501"), QStringLiteral("REF00502")}, false,
         QStringLiteral("FTO Sign_MP1722003_060713FTO_89500_p2w.xml: serials %1 (received 02/03/2016) and %2"
                        " (received 03/03/2016), 2 payments in both")},
        {"another FTO paying one of them again, its reference in other case", otherNumber,
         {QStringLiteral("ref00502"), QStringLiteral("REF00503")}, false,
         QStringLiteral("FTOs Sign_MP1722003_060713FTO_89500_p2w.xml (serial %1, received 02/03/2016) and"
                        " Sign_MP1722003_060713FTO_89600_p2w.xml (serial %2, received 03/03/2016),"
                        " 1 payment in both")},
        {"an archived FTO paying one of them again", otherNumber,
         {QStringLiteral("REF00502"), QStringLiteral("REF00503")}, true,
         QStringLiteral("FTOs Sign_MP1722003_060713FTO_89500_p2w.xml (serial %1, received 02/03/2016) and"
                        " Sign_MP1722003_060713FTO_89600_p2w.xml (serial %2, received 03/03/2016),"
                        " 1 payment in both")},
        {"an archived FTO paying one of them again, its reference with a trailing blank", otherNumber,
         {QStringLiteral("REF00502 "), QStringLiteral("REF00503")}, true,
         QStringLiteral("FTOs Sign_MP1722003_060713FTO_89500_p2w.xml (serial %1, received 02/03/2016) and"
                        " Sign_MP1722003_060713FTO_89600_p2w.xml (serial %2, received 03/03/2016),"
                        " 1 payment in both")},
        {"two numbers apart by the letter case of an accented letter, which the server told apart",
         QStringLiteral("Sign_MP1722003_060713FTO_89500_p2w.xml\u00c9"),
         {QStringLiteral("REF00501"), QStringLiteral("REF00502")}, false,
         QStringLiteral("FTOs Sign_MP1722003_060713FTO_89500_p2w.xml\u00e9 (serial %1, received 02/03/2016) and"
                        " Sign_MP1722003_060713FTO_89500_p2w.xml\u00c9 (serial %2, received 03/03/2016),"
                        " 2 payments in both"),
         QStringLiteral("Sign_MP1722003_060713FTO_89500_p2w.xml\u00e9")},
    };
    // Adds a transmitted FTO with amount-100 payments and sets the received date in the
    // FilesReceived row to the given day of the month. That date orders the copies and appears in
    // the message.
    const auto add = [&](const QString& ftoNumber, const QString& flag, const QStringList& references, int received) {
        std::vector<TrayPay> pays;
        for (const QString& reference : references)
            pays.push_back({reference, 100, flag, trayStamp(2016, 3, 7), {}});
        const QString serial = addTransmitted(ftoNumber, pays);
        db().execute(Sql("UPDATE dedaridiz.FilesReceived SET Tdate = ? WHERE MsgSerial = ?",
                         {trayStamp(2016, 3, received), serial}));
        return serial;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All six tables are emptied, so every case starts from nothing.
        for (const char* table : {"te_xmlfile", "WorkerRecords", "FilesReceived", "WorkerRecords_archive",
                                  "FilesReceived_archive", "manual_pay"})
            db().execute(Sql(QStringLiteral("DELETE FROM dedaridiz.%1").arg(QLatin1String(table))));
        // The previous case's file is removed so the folder snapshot starts clean.
        QFile::remove(target());
        // The later copy is added first: the message names the earlier received first.
        const QString later = add(c.laterNumber, QStringLiteral("P"), c.laterReferences, 3);
        if (c.laterArchived)
            archive(later);
        const QString earlier =
            add(c.earlierNumber, QStringLiteral("I"), {QStringLiteral("REF00501"), QStringLiteral("REF00502")}, 2);
        // A third FTO shares nothing with the others and must not appear in the refusal.
        add(QStringLiteral("Sign_MP1722003_060713FTO_89700_p2w.xml"), QStringLiteral("P"), {QStringLiteral("REF00701")}, 7);
        // When both copies share number 89500, that search finds both and 89600 finds none, so
        // three FTOs are chosen in every case.
        for (const char* fto : {"89500", "89600", "89700"})
            xmlfile::choose(context(), xmlfile::search(context(), QString::fromLatin1(fto)).found);
        ASSERT_EQ(count(QStringLiteral("te_xmlfile")), 3);
        const QStringList tablesBefore = snapshot({QStringLiteral("manual_pay"), QStringLiteral("te_xmlfile")});
        const QStringList filesBefore = folderFiles();
        prompter().clear();
        bool transactionOpenAtMessage = false;
        // sqlite3_get_autocommit returns 0 while a transaction is open, so this records whether
        // the message came inside one.
        prompter().onShow = [&](const Message&) {
            transactionOpenAtMessage = sqlite3_get_autocommit(context().connection().handle()) == 0;
        };

        EXPECT_EQ(manualpay::generate(context(), day), Outcome::Refused);
        prompter().onShow = nullptr;
        EXPECT_EQ(snapshot({QStringLiteral("manual_pay"), QStringLiteral("te_xmlfile")}), tablesBefore);
        EXPECT_EQ(folderFiles(), filesBefore);
        // The refusal is one message naming every shared line.
        ASSERT_EQ(prompter().messages().size(), 1u);
        const Message& m = prompter().messages().back();
        EXPECT_EQ(m.text.toStdString(),
                  (QStringLiteral("These chosen FTOs hold the same payments, and the file holds each payment once:\n")
                   + c.line.arg(earlier, later)
                   + QStringLiteral("\nKeep one FTO of each line back (move it to the right) and press Generate XML"
                                    " again. Nothing was changed."))
                      .toStdString());
        EXPECT_EQ(m.title, QStringLiteral("FTO Manual Payment"));
        EXPECT_EQ(m.icon, MessageIcon::Information);
        EXPECT_FALSE(transactionOpenAtMessage) << "no other copy of the tool waits on the message";

        // One kept back, the file holds each payment once, as the chosen copy holds it.
        xmlfile::unchoose(context(), {{.msgSerial = later}});
        ASSERT_EQ(manualpay::generate(context(), day), Outcome::Created) << prompter().texts().join('\n').toStdString();
        const QByteArray xml = decipheredTarget();
        // Three references in total, each exactly once, including REF00501 and REF00502 that both
        // copies held.
        EXPECT_EQ(xml.count("<REF_NO>"), 3);
        for (const char* ref : {"REF00501", "REF00502", "REF00701"})
            EXPECT_EQ(xml.count(QByteArray("<REF_NO>") + ref + "</REF_NO>"), 1) << ref;
        // The stored flag is the kept earlier copy's "I", not the later copy's "P".
        EXPECT_EQ(db().scalar(Sql("SELECT FLAG FROM dedaridiz.manual_pay WHERE REF_NO = 'REF00502'")).toString(),
                  QStringLiteral("I"));
    }
}

TEST_F(ManualPayFile, RowsThatCannotBeWrittenFailTheWholeRun)
{
    struct Case {
        const char* what;
        TrayPay pay;
        QString failure; // the description, then the statement that failed or read the value
    };
    // Prefixes of the statement that fails: the insert for a bad date, the select for values that
    // cannot be read.
    const QString insert = QStringLiteral("INSERT INTO dedaridiz.manual_pay (Acctno,");
    const QString read = QStringLiteral("SELECT DT_TRAN, REF_NO, Acctno,");
    const std::vector<Case> cases = {
        {"a date that is no date", {QStringLiteral("REFX1"), 100, QStringLiteral("P"), trayStamp(2016, 3, 7), {},
                                    QStringLiteral("31/02/2016")},
         QStringLiteral("Conversion failed when converting date and/or time from character string.") + insert},
        {"no processing date", {QStringLiteral("REFX2"), 100, QStringLiteral("P"), {}, {}},
         QStringLiteral("Invalid use of Null") + read},
        {"no outcome", {QStringLiteral("REFX3"), 100, {}, trayStamp(2016, 3, 7), {}},
         QStringLiteral("Invalid use of Null") + read},
        {"a control character XML cannot carry", {QStringLiteral("REFX\u00024"), 100, QStringLiteral("P"),
                                                   trayStamp(2016, 3, 7), {}},
         QStringLiteral("The payment reference REFX<U+0002>4 cannot be written into the manual-payment file: its REF_NO "
                        "holds the control character U+0002, which an XML file cannot carry.")
             + read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().execute(Sql("DELETE FROM dedaridiz.te_xmlfile"));
        // The FTO number carries the reference, so searching by the reference finds it.
        const QString serial = addTransmitted(QStringLiteral("Sign_X_FTO_%1_p2w.xml").arg(c.pay.reference), {c.pay});
        xmlfile::choose(context(), xmlfile::search(context(), c.pay.reference).found);
        ASSERT_EQ(count(QStringLiteral("te_xmlfile")), 1);
        prompter().clear();
        EXPECT_EQ(manualpay::generate(context(), day), Outcome::Failed);
        ASSERT_EQ(prompter().messages().size(), 1u);
        // The message starts with the description and then the failing statement; what follows is
        // not compared.
        EXPECT_TRUE(prompter().texts().back().startsWith(c.failure)) << prompter().texts().back().toStdString();
        // Nothing is copied, the choice stays, and no file is made.
        EXPECT_EQ(count(QStringLiteral("manual_pay")), 0);
        EXPECT_EQ(count(QStringLiteral("te_xmlfile")), 1);
        EXPECT_FALSE(QFile::exists(target()));
    }
}

TEST_F(ManualPayFile, NothingChosenAndNothingOfTheDateGivesNoFile)
{
    bool transactionOpenAtMessage = false;
    // The callback records whether the NoData message is shown inside a transaction.
    prompter().onShow = [&](const Message&) {
        transactionOpenAtMessage = sqlite3_get_autocommit(context().connection().handle()) == 0;
    };
    EXPECT_EQ(manualpay::generate(context(), day), Outcome::NoData);
    EXPECT_FALSE(transactionOpenAtMessage) << "no other copy of the tool waits on the message";
    EXPECT_EQ(prompter().texts(), QStringList{QStringLiteral("No data available for xml creation...")});
    // The NoData message has a title of its own, unlike the other outcomes.
    EXPECT_EQ(prompter().messages().back().title, QStringLiteral("Export NIC Data"));
    EXPECT_FALSE(QFile::exists(target()));
}

TEST_F(ManualPayFile, ASecondFileOfTheDayHoldsTheEarlierRowsToo)
{
    chooseTwoFtos();
    // The first run makes the day's file; a second FTO is then chosen and the same day is
    // generated again.
    ASSERT_EQ(manualpay::generate(context(), day), Outcome::Created);
    const QString later = addTransmitted(QStringLiteral("Sign_MP1722003_060713FTO_89400_p2w.xml"),
                                         {{QStringLiteral("REF00004"), 100, QStringLiteral("P"), trayStamp(2016, 3, 9), {}}});
    xmlfile::choose(context(), xmlfile::search(context(), QStringLiteral("89400")).found);
    ASSERT_EQ(manualpay::generate(context(), day), Outcome::Created);
    const QByteArray xml = decipheredTarget();
    // The rewritten file holds the first run's rows from manual_pay as well as the new one.
    for (const char* ref : {"REF00001", "REF00002", "REF00003", "REF00004"})
        EXPECT_TRUE(xml.contains(QByteArray("<REF_NO>") + ref + "</REF_NO>")) << ref;
}

TEST_F(ManualPayFile, WithoutAnEnvironmentRowTheFileIsNamedNOcode)
{
    chooseTwoFtos();
    // With no Environment row the name starts with NOcode.
    db().execute(Sql("DELETE FROM dedaridiz.Environment"));
    ASSERT_EQ(manualpay::generate(context(), day), Outcome::Created);
    EXPECT_TRUE(QFile::exists(env.path(QStringLiteral("NOcode_res_manualpay_12122026.moh"))));
}

TEST_F(ManualPayFile, AnEnvironmentRowWithoutACodeNamesTheFileNOcode)
{
    chooseTwoFtos();
    // A row whose code is NULL gives the same NOcode name.
    db().execute(Sql("UPDATE dedaridiz.Environment SET Pocode = NULL"));
    ASSERT_EQ(manualpay::generate(context(), day), Outcome::Created);
    EXPECT_EQ(folderFiles(), (QStringList{QStringLiteral("NOcode_res_manualpay_12122026.moh"),
                                          QStringLiteral("pcode.sqlite")}));
}

// A reader of the database (another copy of the tool printing a report)
// makes the run's COMMIT fail: the earlier file of the date must stay, as the
// tables do.
TEST_F(ManualPayFile, ACommitThatFailsLeavesTheEarlierFileAndTheTables)
{
    // A first run makes the day's file, so there is an earlier file to keep.
    addTransmitted(QStringLiteral("Sign_MP_FTO_55501_p2w.xml"),
                   {{QStringLiteral("REF55501"), 100, QStringLiteral("P"), trayStamp(2016, 3, 7), {}}});
    xmlfile::choose(context(), xmlfile::search(context(), QStringLiteral("55501")).found);
    ASSERT_EQ(manualpay::generate(context(), day), Outcome::Created);
    QFile file(target());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray earlier = file.readAll();
    file.close();
    // Two more FTOs are chosen for the run whose commit is to fail.
    chooseTwoFtos();
    const QStringList tablesBefore = snapshot({QStringLiteral("manual_pay"), QStringLiteral("te_xmlfile")});
    const QStringList filesBefore = folderFiles();

    // A separate read-only connection keeps a read transaction open. Its shared lock stops the
    // run's commit from taking the exclusive lock it needs.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(env.server().server().databaseFile(QStringLiteral("dedaridiz"))).constData(),
                              &reader, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM manual_pay;", nullptr, nullptr, nullptr), SQLITE_OK);
    // A 50 ms busy timeout makes the wait end quickly.
    context().connection().execute(Sql("PRAGMA busy_timeout = 50"));
    prompter().clear();

    // The reader holds the database past the wait: the run is undone whole
    // and the clerk is told the database is in use, to generate again.
    EXPECT_EQ(manualpay::generate(context(), day), Outcome::InUse);
    // The reader ends only after the run has returned.
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);

    ASSERT_EQ(prompter().messages().size(), 1u);
    EXPECT_EQ(prompter().messages().back().title, QStringLiteral("Meridal - Utility"));
    EXPECT_EQ(prompter().texts().back(), inUse);
    EXPECT_EQ(folderFiles(), filesBefore) << "no partial file is left";
    // The earlier file must still hold its exact bytes, not a half-written replacement.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), earlier);
    EXPECT_EQ(snapshot({QStringLiteral("manual_pay"), QStringLiteral("te_xmlfile")}), tablesBefore);
}

// Another copy of the tool on the program folder keeps its turn (it makes
// its own file, or saves its settings) longer than the wait: Generate says
// so and changes nothing, and the clerk can press it again; the start-up's
// finishing leaves the partial files alone and says why the folder's file
// must wait.
TEST_F(ManualPayFile, WhileAnotherCopyKeepsTheFolderNothingIsDone)
{
    chooseTwoFtos();
    // A partial file stands for another copy's file that is still being made.
    const QString partial = target() + QStringLiteral(".partial");
    writeWholeFile(partial, "another copy's file, on its way");
    const QStringList tablesBefore = snapshot({QStringLiteral("manual_pay"), QStringLiteral("te_xmlfile")});
    const QStringList filesBefore = folderFiles();
    // A second copy on the same folder opens a transaction on its local store, which stands for
    // its turn of the folder.
    SecondCopy other(env);
    Transaction othersTurn(other.context().localStore().connection());
    // The short timeout applies to this copy's local store, where the turn is waited for.
    context().localStore().connection().execute(Sql("PRAGMA busy_timeout = 50"));

    EXPECT_EQ(manualpay::generate(context(), day), Outcome::InUse);
    ASSERT_EQ(prompter().messages().size(), 1u);
    const Message& m = prompter().messages().back();
    EXPECT_EQ(m.text, QStringLiteral("Another copy of the tool is using this program folder (making a manual-payment"
                                     " file, or saving its settings). Nothing was changed: press Generate XML again"
                                     " in a moment."));
    EXPECT_EQ(m.title, QStringLiteral("Meridal - Utility"));
    EXPECT_EQ(m.icon, MessageIcon::Critical);
    EXPECT_EQ(snapshot({QStringLiteral("manual_pay"), QStringLiteral("te_xmlfile")}), tablesBefore);
    EXPECT_EQ(folderFiles(), filesBefore);

    prompter().clear();
    // Start-up finishing cannot get the folder either, so it leaves the partial file in place and
    // says why.
    manualpay::finishInterruptedFiles(context());
    EXPECT_EQ(prompter().texts(),
              QStringList{QStringLiteral("The program folder holds a manual-payment file whose making is not finished, "
                                         "and another copy of the tool or another program holds the folder or the "
                                         "database, so it could not be put right now. Send no manual-payment file "
                                         "until the next start or Generate XML has put it right.")});
    EXPECT_EQ(folderFiles(), filesBefore);
}

// A folder standing under the name of the day's file: the run fails naming
// the file and why, before anything is committed; once the folder is gone
// the next run makes the file.
TEST_F(ManualPayFile, ANameTheFileCannotTakeFailsTheRunBeforeItsCommit)
{
    chooseTwoFtos();
    const QStringList tablesBefore = snapshot({QStringLiteral("manual_pay"), QStringLiteral("te_xmlfile")});
    const QStringList filesBefore = folderFiles();
    // A directory with the target's name makes writing the file fail.
    ASSERT_TRUE(QDir().mkdir(target()));
    prompter().clear();

    EXPECT_EQ(manualpay::generate(context(), day), Outcome::Failed);

    ASSERT_EQ(prompter().messages().size(), 1u);
    EXPECT_EQ(prompter().messages().back().text,
              QStringLiteral("The file %1 cannot be written: Is a directory").arg(QDir::toNativeSeparators(target())));
    EXPECT_EQ(prompter().messages().back().title, QStringLiteral("Meridal - Utility"));
    EXPECT_EQ(snapshot({QStringLiteral("manual_pay"), QStringLiteral("te_xmlfile")}), tablesBefore);
    EXPECT_EQ(folderFiles(), filesBefore) << "no partial file is left";
    // The window opened again finds nothing to forget or to drop.
    xmlfile::load(context());
    EXPECT_EQ(snapshot({QStringLiteral("manual_pay"), QStringLiteral("te_xmlfile")}), tablesBefore);

    // Once the directory is gone, the same choices produce the file.
    ASSERT_TRUE(QDir().rmdir(target()));
    prompter().clear();
    EXPECT_EQ(manualpay::generate(context(), day), Outcome::Created);
    EXPECT_EQ(prompter().texts(),
              QStringList{QStringLiteral("File created in the path  %1...").arg(QDir::toNativeSeparators(target()))});
}

// Another program holding the server's database, or another copy of the
// tool in the middle of a write, past the wait: Generate says the database
// is in use and changes nothing of its own, and the clerk generates again
// once it is free. A killed run's file waits while its rows cannot be read;
// once they can, it takes its name as ever.
TEST_F(ManualPayFile, WhileTheServersDatabaseIsHeldNothingIsDone)
{
    const QString dedaridiz = env.server().server().databaseFile(QStringLiteral("dedaridiz"));
    // The file of the day before, used as a killed run's file.
    const QString earlier = env.path(QStringLiteral("388001_res_manualpay_11122026.moh"));
    // A run of the day before, killed before its file took its name.
    addTransmitted(QStringLiteral("Sign_MP_FTO_55501_p2w.xml"),
                   {{QStringLiteral("REF55501"), 100, QStringLiteral("P"), trayStamp(2016, 3, 7), {}}});
    xmlfile::choose(context(), xmlfile::search(context(), QStringLiteral("55501")).found);
    // The earlier file is generated, then renamed to .partial, as a run killed before the rename
    // would leave it.
    ASSERT_EQ(manualpay::generate(context(), day.addDays(-1)), Outcome::Created);
    ASSERT_TRUE(QFile::rename(earlier, earlier + QStringLiteral(".partial")));
    chooseTwoFtos();
    const QStringList tablesBefore = snapshot({QStringLiteral("manual_pay"), QStringLiteral("te_xmlfile")});
    const QStringList filesBefore = folderFiles();
    // The short timeout applies to the server connection in both held cases below.
    context().connection().execute(Sql("PRAGMA busy_timeout = 50"));
    // Each held case must show the in-use message as a critical error and leave both tables
    // unchanged.
    const auto expectInUseAndTablesKept = [&](const Message& m) {
        EXPECT_EQ(m.text, inUse);
        EXPECT_EQ(m.title, QStringLiteral("Meridal - Utility"));
        EXPECT_EQ(m.icon, MessageIcon::Critical);
        EXPECT_EQ(snapshot({QStringLiteral("manual_pay"), QStringLiteral("te_xmlfile")}), tablesBefore);
    };

    {
        SCOPED_TRACE("another program's lock");
        prompter().clear();
        ForeignLock held(dedaridiz);
        EXPECT_EQ(manualpay::generate(context(), day), Outcome::InUse);
        // The hold is released before the checks, so later steps are not blocked.
        held.release();
        ASSERT_EQ(prompter().messages().size(), 1u) << prompter().texts().join('\n').toStdString();
        expectInUseAndTablesKept(prompter().messages()[0]);
        // The killed run's rows could not be read, so its partial file waits unchanged.
        EXPECT_EQ(folderFiles(), filesBefore);
    }
    {
        SCOPED_TRACE("another copy's write");
        prompter().clear();
        // BEGIN IMMEDIATE takes a reserved lock: reads still work but writes wait. The killed
        // run's file can therefore be put in place while the new run cannot write.
        ForeignTransaction held(dedaridiz, "BEGIN IMMEDIATE", "ROLLBACK");
        EXPECT_EQ(manualpay::generate(context(), day), Outcome::InUse);
        held.release();
        // Two messages: the earlier file being put in place, then the in-use refusal.
        ASSERT_EQ(prompter().messages().size(), 2u) << prompter().texts().join('\n').toStdString();
        EXPECT_EQ(prompter().texts()[0],
                  QStringLiteral("File created in the path  %1...").arg(QDir::toNativeSeparators(earlier)));
        expectInUseAndTablesKept(prompter().messages()[1]);
        // The partial file has taken its name and no new file exists.
        EXPECT_EQ(folderFiles(), (QStringList{QStringLiteral("388001_res_manualpay_11122026.moh"),
                                              QStringLiteral("pcode.sqlite")}));
    }
    prompter().clear();
    // Once nothing holds the database, the day's file is made next to the earlier one.
    EXPECT_EQ(manualpay::generate(context(), day), Outcome::Created);
    EXPECT_EQ(folderFiles(), (QStringList{QStringLiteral("388001_res_manualpay_11122026.moh"),
                                          QStringLiteral("388001_res_manualpay_12122026.moh"),
                                          QStringLiteral("pcode.sqlite")}));
}

// The messages of a run, a killed run's file put in place among them, are
// shown once its turn of the folder is over: no other copy waits on them.
TEST_F(ManualPayFile, TheMessagesComeOnceTheFolderIsFreeAgain)
{
    chooseTwoFtos();
    ASSERT_EQ(manualpay::generate(context(), day), Outcome::Created);
    // A run killed just before its file took its name.
    ASSERT_TRUE(QFile::rename(target(), target() + QStringLiteral(".partial")));
    int shownInTurn = 0;
    prompter().clear();
    // Counts messages shown while the local store connection is inside a transaction.
    prompter().onShow = [&](const Message&) {
        shownInTurn += sqlite3_get_autocommit(context().localStore().connection().handle()) == 0;
    };
    EXPECT_EQ(manualpay::generate(context(), day), Outcome::Created);
    prompter().onShow = nullptr;
    // Two "File created" messages with the same path: one for the partial file put in place, one
    // for the new file.
    EXPECT_EQ(prompter().texts(),
              QStringList(2, QStringLiteral("File created in the path  %1...").arg(QDir::toNativeSeparators(target()))));
    EXPECT_EQ(shownInTurn, 0);
}

// A remark is the trimmed reason and "-M" in at most 80 characters: a reason
// that fits goes whole; a longer one is never cut, the run is refused by
// FTO, serial and payment, and nothing changes.
TEST_F(ManualPayFile, AReasonTooLongForItsMarkIsRefusedByPaymentAndNothingChanges)
{
    // Seventy-eight characters plus "-M" make exactly 80.
    const QString r78(78, QLatin1Char('r'));
    struct Case {
        const char* what;
        QString reason;
        int refusedLength; // 0: the file is made
    };
    // Only trailing blanks are dropped before measuring. A leading blank makes 79 and is refused,
    // and so is 200.
    const Case cases[] = {
        {"78 characters, the remark exactly 80", r78, 0},
        {"78 characters and trailing blanks", r78 + QStringLiteral("   "), 0},
        {"79 characters", r78 + QStringLiteral("s"), 79},
        {"a leading blank counts", QStringLiteral(" ") + r78, 79},
        {"200 characters", QString(200, QLatin1Char('t')), 200},
    };
    // A counter keeps each case's FTO numbers and references apart.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().execute(Sql("DELETE FROM dedaridiz.te_xmlfile"));
        db().execute(Sql("DELETE FROM dedaridiz.manual_pay"));
        const QString number = QStringLiteral("Sign_MP_FTO_7777%1_p2w.xml").arg(++n);
        const QString serial = addTransmitted(
            number, {{QStringLiteral("REFL%1").arg(n), 100, QStringLiteral("I"), trayStamp(2016, 3, 7), c.reason},
                     {QStringLiteral("REFP%1").arg(n), 200, QStringLiteral("P"), trayStamp(2016, 3, 7), {}}});
        // A second chosen FTO whose reason fits: refused with the other all the same.
        addTransmitted(QStringLiteral("Sign_MP_FTO_8888%1_p2w.xml").arg(n),
                       {{QStringLiteral("REFS%1").arg(n), 300, QStringLiteral("I"), trayStamp(2016, 3, 7),
                         QStringLiteral("Account Closed")}});
        xmlfile::choose(context(), xmlfile::search(context(), QStringLiteral("7777%1").arg(n)).found);
        xmlfile::choose(context(), xmlfile::search(context(), QStringLiteral("8888%1").arg(n)).found);
        ASSERT_EQ(count(QStringLiteral("te_xmlfile")), 2);
        QFile::remove(target());
        prompter().clear();

        // A zero length means the case must succeed.
        if (!c.refusedLength) {
            ASSERT_EQ(manualpay::generate(context(), day), Outcome::Created) << prompter().texts().join('\n').toStdString();
            // The stored remark is the trimmed reason with "-M", exactly 80 characters.
            EXPECT_EQ(db().scalar(Sql("SELECT Remarks FROM dedaridiz.manual_pay WHERE REF_NO = ?",
                                      {QStringLiteral("REFL%1").arg(n)}))
                          .toString(),
                      r78 + QStringLiteral("-M"));
            EXPECT_TRUE(decipheredTarget().contains(QByteArray("<REJECTION_REASON>") + r78.toLatin1()
                                                    + "-M</REJECTION_REASON>"));
            continue;
        }
        EXPECT_EQ(manualpay::generate(context(), day), Outcome::Refused);
        ASSERT_EQ(prompter().messages().size(), 1u);
        const Message& m = prompter().messages().back();
        // Only the too-long payment is named, with its FTO number, serial and length; the other
        // chosen FTO is not mentioned.
        EXPECT_EQ(m.text.toStdString(),
                  QStringLiteral("These chosen payments have a rejection reason longer than the 78 characters the"
                                 " file's remark holds before its \"-M\":\n"
                                 "FTO %1 (serial %2), payment REFL%3: %4 characters\n"
                                 "Keep their FTOs back (move them to the right) and press Generate XML again."
                                 " Nothing was changed.")
                      .arg(number, serial)
                      .arg(n)
                      .arg(c.refusedLength)
                      .toStdString());
        EXPECT_EQ(m.title, QStringLiteral("FTO Manual Payment"));
        EXPECT_EQ(m.icon, MessageIcon::Information);
        // Nothing is copied, both choices stay, and no file is made.
        EXPECT_EQ(count(QStringLiteral("manual_pay")), 0);
        EXPECT_EQ(count(QStringLiteral("te_xmlfile")), 2);
        EXPECT_FALSE(QFile::exists(target()));
    }
}

// The refusal names twenty payments at most and counts the rest: twenty
// are all named, one more is counted.
TEST_F(ManualPayFile, AReasonRefusalNamesTwentyPaymentsAndCountsTheRest)
{
    // Seventy-nine characters exceed the 78 allowed, so every payment is refused.
    const QString tooLong(79, QLatin1Char('r'));
    for (const int payments : {20, 21}) {
        SCOPED_TRACE(payments);
        db().execute(Sql("DELETE FROM dedaridiz.te_xmlfile"));
        std::vector<TrayPay> pays;
        // References are padded to two digits, so all twenty or twenty-one are distinct.
        for (int i = 0; i < payments; ++i)
            pays.push_back({QStringLiteral("RL%1-%2").arg(payments).arg(i, 2, 10, QLatin1Char('0')), 100,
                            QStringLiteral("I"), trayStamp(2016, 3, 7), tooLong});
        addTransmitted(QStringLiteral("Sign_MP_FTO_6666%1_p2w.xml").arg(payments), pays);
        xmlfile::choose(context(), xmlfile::search(context(), QStringLiteral("6666%1").arg(payments)).found);
        prompter().clear();

        EXPECT_EQ(manualpay::generate(context(), day), Outcome::Refused);

        ASSERT_EQ(prompter().texts().size(), 1);
        const QStringList lines = prompter().texts()[0].split('\n');
        // The heading, the payments named, what to do; and one more line for the rest.
        EXPECT_EQ(lines.filter(QStringLiteral(": 79 characters")).size(), 20);
        // The heading, twenty named payments and the instruction make 22 lines. Twenty-one
        // payments add the count line at index 21.
        EXPECT_EQ(lines.size(), payments == 20 ? 22 : 23) << prompter().texts()[0].toStdString();
        if (payments == 21) {
            EXPECT_EQ(lines[21], QStringLiteral("and 1 more payments"));
        }
        EXPECT_EQ(count(QStringLiteral("manual_pay")), 0);
    }
}

TEST_F(ManualPayFile, TheServersZeroDateNamesTheFileByToday)
{
    chooseTwoFtos();
    // The server's zero date makes the file take the clock's day instead; here that gives the same
    // name as target().
    ASSERT_EQ(manualpay::generate(context(), QDate(1900, 1, 1)), Outcome::Created);
    EXPECT_TRUE(QFile::exists(target())) << "named by the clock's day, 12/12/2026";
}

TEST(ManualPayDocument, EscapesAndWritesEmptyElementsShort)
{
    // The seven fields fill DT_TRAN, REF_NO, CR_ACCOUNT, AMOUNT, FLAG, PROCESS_DT and
    // REJECTION_REASON in that order. CR_IFSC and UTR_NO are always empty elements, and CURRENCY
    // is fixed.
    const QByteArray xml = manualpay::xmlDocument({{QStringLiteral("01/02/2026"), QStringLiteral("R&1"),
                                                    QStringLiteral("A<B>"), QStringLiteral("5"), QStringLiteral("P"),
                                                    QStringLiteral("01/03/2026"), QString::fromUtf8("\u20ac \U0001F600")}});
    // The euro sign becomes &#8364; and the emoji a single &#128512;, one reference for the whole
    // code point rather than one per UTF-16 half.
    EXPECT_EQ(xml, QByteArray("<?xml version=\"1.0\"?>\r\n<NewDataSet><Table><DT_TRAN>01/02/2026</DT_TRAN>"
                              "<REF_NO>R&amp;1</REF_NO><CR_IFSC/><CR_ACCOUNT>A&lt;B&gt;</CR_ACCOUNT>"
                              "<CURRENCY>Rupee</CURRENCY><AMOUNT>5</AMOUNT><FLAG>P</FLAG><UTR_NO/>"
                              "<PROCESS_DT>01/03/2026</PROCESS_DT><REJECTION_REASON>&#8364; &#128512;"
                              "</REJECTION_REASON></Table></NewDataSet>\r\n"));
    // An empty list gives the declaration and an empty NewDataSet.
    EXPECT_EQ(manualpay::xmlDocument({}), QByteArray("<?xml version=\"1.0\"?>\r\n<NewDataSet></NewDataSet>\r\n"));
}

// A tab or line break stays what it is for the file's reader, as a
// reference; a control character XML cannot carry at all refuses the
// document, naming the payment and the element.
TEST(ManualPayDocument, ControlCharactersAreReferencesOrRefused)
{
    // The tab and the CR LF come out as &#9; and &#13;&#10;, so a reader keeps them as they are.
    const manualpay::Payment payment{QStringLiteral("01/02/2026"), QStringLiteral("R1"), QStringLiteral("12\t34"),
                                     QStringLiteral("5"), QStringLiteral("P"), QStringLiteral("01/03/2026"),
                                     QStringLiteral("line\r\nbreak-M")};
    EXPECT_EQ(manualpay::xmlDocument({payment}),
              QByteArray("<?xml version=\"1.0\"?>\r\n<NewDataSet><Table><DT_TRAN>01/02/2026</DT_TRAN>"
                         "<REF_NO>R1</REF_NO><CR_IFSC/><CR_ACCOUNT>12&#9;34</CR_ACCOUNT>"
                         "<CURRENCY>Rupee</CURRENCY><AMOUNT>5</AMOUNT><FLAG>P</FLAG><UTR_NO/>"
                         "<PROCESS_DT>01/03/2026</PROCESS_DT><REJECTION_REASON>line&#13;&#10;break-M"
                         "</REJECTION_REASON></Table></NewDataSet>\r\n"));
    // The refusals are a U+0001 in the reason and a U+001F in the reference. The message shows the
    // reference with the character written as <U+001F>.
    const struct {
        manualpay::Payment payment;
        const char* refusal;
    } refused[] = {
        {{QStringLiteral("01/02/2026"), QStringLiteral("R2"), QStringLiteral("1234"), QStringLiteral("5"),
          QStringLiteral("P"), QStringLiteral("01/03/2026"), QStringLiteral("bad\u0001-M")},
         "The payment reference R2 cannot be written into the manual-payment file: its REJECTION_REASON holds the "
         "control character U+0001, which an XML file cannot carry."},
        {{QStringLiteral("01/02/2026"), QStringLiteral("R\u001f3"), QStringLiteral("1234"), QStringLiteral("5"),
          QStringLiteral("P"), QStringLiteral("01/03/2026"), QStringLiteral("-M")},
         "The payment reference R<U+001F>3 cannot be written into the manual-payment file: its REF_NO holds the "
         "control character U+001F, which an XML file cannot carry."},
    };
    for (const auto& r : refused) {
        try {
            // The valid payment comes first: one refused payment still refuses the whole document.
            manualpay::xmlDocument({payment, r.payment});
            // Reaching this line means no Error was thrown.
            ADD_FAILURE() << r.refusal;
        } catch (const Error& e) {
            EXPECT_EQ(e.description(), QString::fromLatin1(r.refusal));
        }
    }
}

class ManualPayTables : public TraysTest {};

TEST_F(ManualPayTables, AreMadeWidenedAndCleared)
{
    SqlConnection& c = context().connection();
    // An older manual_pay with the narrow account column and two sent payments:
    // one still in WorkerRecords, one of an archived FTO.
    c.execute(Sql(tables::manualPay().withColumnType(QStringLiteral("Acctno"), QStringLiteral("varchar(15)"))
                      .createSql(tables::database)));
    // REFLIVE's payment stays in WorkerRecords; REFGONE has no FTO row.
    addTransmitted(QStringLiteral("Sign_A_FTO_11111_p2w.xml"), {{QStringLiteral("REFLIVE"), 100, QStringLiteral("P"), trayStamp(2016, 3, 7), {}}});
    c.execute(Sql("INSERT INTO dedaridiz.manual_pay (REF_NO, Acctno, AMOUNT, Remarks) VALUES ('REFLIVE', '1', 1, ''),"
                  " ('REFGONE', '2', 2, '')"));

    manualpay::prepareTables(c);
    // Acctno is widened to 20.
    EXPECT_EQ(c.columnWidth(tables::database, QStringLiteral("manual_pay"), QStringLiteral("Acctno")), 20);
    // The first row read back after preparing is REFGONE; REFLIVE, still in WorkerRecords, is
    // cleared.
    EXPECT_EQ(rowTexts(rows(QStringLiteral("SELECT REF_NO FROM dedaridiz.manual_pay")).at(0)),
              QStringList{QStringLiteral("REFGONE")});
    // te_xmlfile is created with 21 columns, and manual_pay keeps REF_NO as its primary key.
    EXPECT_EQ(c.columns(tables::database, QStringLiteral("te_xmlfile")).size(), 21u);
    EXPECT_EQ(c.primaryKeyColumns(tables::database, QStringLiteral("manual_pay")), QStringList{QStringLiteral("REF_NO")});
}

} // namespace
} // namespace corvalis::test
