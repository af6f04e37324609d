/*
 * Drives the backup/restore window (FrmTransfer) and the XML file window (Frmxmlfile) through
 * their buttons against the fixture's database, then checks the tray rows, labels, header icons,
 * prompter messages and table contents. The three helpers read a tray as the clerk sees it: one
 * column's texts in display order, the number of checked rows, and each header's icon name.
 * TransferWindow seeds three pending FTOs in the master tray and parks a fourth in the backup tray
 * before Form_Load, so each test starts from filled trays and an empty prompter. XmlWindow seeds
 * two transmitted, processed FTOs and sets a March 2016 range after Form_Load, so Fetch offers
 * both. Each test builds its own window, so state carries over only within one test.
 */
#include "support/foreign_lock.h"
#include "trays/manual_pay_file.h"
#include "trays/trays_fixture.h"
#include "trays/windows/backup_restore_window.h"
#include "trays/windows/manual_pay_file_window.h"
#include "trays/xml_file_trays.h"
#include "platform/money.h"
#include "support/windows/keys.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace corvalis::test {
namespace {

// Texts of one column, top-level rows in their displayed order, so a sort or a move can be checked
// by comparing lists.
QStringList column(const QTreeWidget& list, int col)
{
    QStringList out;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        out << list.topLevelItem(i)->text(col);
    return out;
}

// Counts only rows whose first-column box is fully Checked; the checkbox lives in column 0.
int checkedCount(const QTreeWidget& list)
{
    int n = 0;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        n += list.topLevelItem(i)->checkState(0) == Qt::Checked ? 1 : 0;
    return n;
}

// One entry per column, an empty string where the header carries no icon, as the expected lists
// show.
QStringList icons(const QTreeWidget& list)
{
    QStringList out;
    for (int c = 0; c < list.columnCount(); ++c)
        out << TrayWindow::headerIcon(list, c);
    return out;
}

// The three master-tray FTOs are chosen so that number order (A, B, C), received-date order (C, B,
// A) and amount order (A, C, B) all differ, which lets a sort test tell which column was sorted.
class TransferWindow : public TraysTest {
protected:
    TransferWindow()
    {
        // The member names do not follow the FTO numbers: `a` holds FTO_B's serial, the FTO a
        // later test dates from a second copy.
        a = pendingFto(QStringLiteral("FTO_B"), 150000, QDate(2016, 3, 2));
        b = pendingFto(QStringLiteral("FTO_A"), 9950, QDate(2016, 3, 10));
        c = pendingFto(QStringLiteral("FTO_C"), 20000, QDate(2016, 2, 28));
        parked = pendingFto(QStringLiteral("Sign_X_FTO_89211_p2w.xml"), 500, QDate(2016, 3, 1));
        // Parked before Form_Load so the window opens with one backup row worth 500 paise.
        moveTo(parked, QStringLiteral("FilesReceivedback"), QStringLiteral("WorkerRecordsback"));
        // Only Form_Load fills the trays; the window member was already constructed before this
        // body seeded the database. Clearing the prompter drops whatever loading showed.
        window.Form_Load();
        prompter().clear();
    }
    // One payment of `paise`; returns what addFto returns, the serial that moveTo and the tray
    // rows' UserRole data use.
    QString pendingFto(const QString& number, qint64 paise, const QDate& received)
    {
        seed::FtoSpec spec;
        spec.ftoNumber = number;
        spec.tdate = QDateTime(received, QTime(8, 0));
        return addFto(spec, {TrayPay{QString(), paise}});
    }
    QString a, b, c, parked;
    FrmTransfer window{context()};
};

TEST_F(TransferWindow, OnTheServerTheTraysShowWithCountsTotalsAndIcons)
{
    EXPECT_TRUE(window.CloseFlag.isEmpty());
    EXPECT_FALSE(window.LvMasterList->isHidden());
    EXPECT_TRUE(window.CmdOk->isHidden());
    EXPECT_EQ(window.LvMasterList->topLevelItemCount(), 3);
    EXPECT_EQ(checkedCount(*window.LvMasterList), 0);
    EXPECT_EQ(window.LblMaster->text(), QStringLiteral("List of Pending FTOs in Master Tray :3"));
    EXPECT_EQ(window.LblBackup->text(), QStringLiteral("List of Pending FTOs in Backup Tray :1"));
    // 150000 + 9950 + 20000 = 179950 paise, shown as 1799.5 with no trailing zero; the parked 500
    // paise shows as 5.
    EXPECT_EQ(window.Lbl_M_total->text(), QStringLiteral("1799.5"));
    EXPECT_EQ(window.Lbl_B_Total->text(), QStringLiteral("5"));
    // The master tray's first header opens with "up", the backup tray's with "down"; the other
    // headers have none.
    EXPECT_EQ(icons(*window.LvMasterList), (QStringList{"up", "", "", ""}));
    EXPECT_EQ(icons(*window.LvBackupList), (QStringList{"down", "", "", ""}));
}

TEST_F(TransferWindow, SelectAllTogglesByItsCaption)
{
    window.CmdSelect_AllMaster_Click();
    EXPECT_EQ(checkedCount(*window.LvMasterList), 3);
    EXPECT_EQ(window.CmdSelect_AllMaster->text(), QStringLiteral("&DeSelect All"));
    window.CmdSelect_AllMaster_Click();
    EXPECT_EQ(checkedCount(*window.LvMasterList), 0);
    EXPECT_EQ(window.CmdSelect_AllMaster->text(), QStringLiteral("&Select All"));

    // A search checks what it finds and names the button for unchecking.
    window.TxtSearch->setText(QStringLiteral("89211"));
    window.CmdSearch_Click();
    EXPECT_EQ(checkedCount(*window.LvBackupList), 1);
    EXPECT_EQ(window.CmdSelect_AllBackup->text(), QStringLiteral("&DeSelect All"));
    window.CmdSelect_AllBackup_Click();
    EXPECT_EQ(checkedCount(*window.LvBackupList), 0);
    // The backup button's caption differs from the master's: "Select &All" against "&Select All".
    EXPECT_EQ(window.CmdSelect_AllBackup->text(), QStringLiteral("Select &All"));
}

TEST_F(TransferWindow, ColumnClicksToggleTheIconAndSortByTheColumnsType)
{
    // The first column of the master tray starts with "up": ascending first.
    window.LvMasterList_ColumnClick(0);
    EXPECT_EQ(column(*window.LvMasterList, 0), (QStringList{"FTO_A", "FTO_B", "FTO_C"}));
    EXPECT_EQ(icons(*window.LvMasterList).at(0), QStringLiteral("down"));
    EXPECT_EQ(icons(*window.LvBackupList), (QStringList{"", "", "", ""})) << "the other tray's icons go";

    // A header without an icon starts ascending with "down"; then descending, ascending.
    window.LvMasterList_ColumnClick(3);
    // Amounts sort as numbers: as text "1500" would come before "200" and "99.5".
    EXPECT_EQ(column(*window.LvMasterList, 3), (QStringList{"99.5", "200", "1500"}));
    EXPECT_EQ(icons(*window.LvMasterList), (QStringList{"", "", "", "down"}));
    window.LvMasterList_ColumnClick(3);
    EXPECT_EQ(column(*window.LvMasterList, 3), (QStringList{"1500", "200", "99.5"}));
    EXPECT_EQ(icons(*window.LvMasterList).at(3), QStringLiteral("up"));
    window.LvMasterList_ColumnClick(3);
    EXPECT_EQ(column(*window.LvMasterList, 3), (QStringList{"99.5", "200", "1500"}));

    // Dates sort as dates, not as their dd/mm/yyyy text.
    window.LvMasterList_ColumnClick(1);
    EXPECT_EQ(column(*window.LvMasterList, 1), (QStringList{"28/02/2016", "02/03/2016", "10/03/2016"}));

    // A header that starts with "down" goes descending, ascending, descending.
    pendingFto(QStringLiteral("FTO_D"), 1, QDate(2016, 3, 3));
    moveTo(window.LvMasterList->topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("FilesReceivedback"),
           QStringLiteral("WorkerRecordsback"));
    // The refill shows FTO_D in the master tray and resets the backup header to its opening "down"
    // icon, which the assertion relies on.
    window.CmdDisplay_Click();
    ASSERT_EQ(icons(*window.LvBackupList).at(0), QStringLiteral("down"));
    QStringList seen;
    // Three clicks give up, down, up; each entry records the icon and the backup tray's order
    // after that click.
    for (int i = 0; i < 3; ++i) {
        window.LvBackupList_ColumnClick(0);
        seen << icons(*window.LvBackupList).at(0) + QLatin1Char(':') + column(*window.LvBackupList, 0).join(QLatin1Char(','));
    }
    EXPECT_EQ(seen, (QStringList{"up:Sign_X_FTO_89211_p2w.xml,FTO_C", "down:FTO_C,Sign_X_FTO_89211_p2w.xml",
                                 "up:Sign_X_FTO_89211_p2w.xml,FTO_C"}));
    // Clicking a backup header clears the master tray's icons too.
    EXPECT_EQ(icons(*window.LvMasterList), (QStringList{"", "", "", ""}));
}

TEST_F(TransferWindow, SendMovesTheCheckedRowsInOrderWithTheirAmounts)
{
    window.LvMasterList->topLevelItem(0)->setCheckState(0, Qt::Checked);
    window.LvMasterList->topLevelItem(2)->setCheckState(0, Qt::Checked);
    // Captured before Send because rows 0 and 2 vanish from the master tray.
    const QStringList moving = {window.LvMasterList->topLevelItem(0)->text(0), window.LvMasterList->topLevelItem(2)->text(0)};
    const QString staying = window.LvMasterList->topLevelItem(1)->text(0);
    window.CmdSend_Click();

    EXPECT_EQ(column(*window.LvMasterList, 0), QStringList{staying});
    // The parked row stays first; the moved rows follow in their master-tray order.
    EXPECT_EQ(column(*window.LvBackupList, 0).mid(1), moving);
    EXPECT_EQ(checkedCount(*window.LvBackupList), 0);
    // Whatever rows were moved, backup minus the parked 500 plus what stays in the master must
    // equal the original 179950 paise.
    const qint64 moved = window.backupTotalPaise() - 500;
    EXPECT_EQ(window.masterTotalPaise() + moved, 179950);
    EXPECT_EQ(window.Lbl_B_Total->text(), Money::fromPaise(500 + moved).plain());
    EXPECT_EQ(window.LblMaster->text(), QStringLiteral("List of Pending FTOs in Master Tray :1"));
    // Database counts agree with the trays: parked plus two in the back table, one left in
    // FilesReceived.
    EXPECT_EQ(count(QStringLiteral("FilesReceivedback")), 3);
    EXPECT_EQ(count(QStringLiteral("FilesReceived")), 1);
}

TEST_F(TransferWindow, AMoveWithNothingCheckedIsRefused)
{
    window.CmdGetBack_Click();
    // The expected text keeps its trailing space and misspelling exactly as the window shows them.
    EXPECT_EQ(prompter().texts(), QStringList{QStringLiteral("Select atleast one record ")});
    EXPECT_EQ(prompter().messages().back().title, QStringLiteral("Backup To Master"));
    EXPECT_EQ(window.LvBackupList->topLevelItemCount(), 1);
}

TEST_F(TransferWindow, AFailedMoveIsToldAndTheTraysShowTheDatabase)
{
    // Any delete from WorkerRecords aborts, so Send fails after it has started; the trays still
    // show three and one, matching the database rather than the attempted move.
    context().connection().execute(Sql("CREATE TEMP TRIGGER stop_send BEFORE DELETE ON dedaridiz.WorkerRecords"
                                       " BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    window.CmdSelect_AllMaster_Click();
    window.CmdSend_Click();
    ASSERT_EQ(prompter().messages().size(), 1u);
    EXPECT_EQ(prompter().messages().back().title, QStringLiteral("Meridal - Utility"));
    EXPECT_TRUE(prompter().texts().at(0).contains(QStringLiteral("injected failure")));
    EXPECT_EQ(window.LvMasterList->topLevelItemCount(), 3);
    EXPECT_EQ(window.LvBackupList->topLevelItemCount(), 1);
    // A failed move is reported but does not ask the application to quit.
    EXPECT_FALSE(context().quitRequested);
}

// Another copy of the tool dated one of the FTOs (its extraction) after the
// trays were filled: Send moves the other one, names the dated one, and the
// trays show what the database holds.
TEST_F(TransferWindow, ASendThatLeavesAnFtoBehindNamesItAndShowsTheDatabase)
{
    // A second connection dates FTO_B after the trays were filled, so it is no longer pending when
    // Send runs.
    SecondCopy other(env);
    other.context().connection().execute(
        Sql("UPDATE dedaridiz.FilesReceived SET DateUpd = ? WHERE MsgSerial = ?", {trayStamp(2026, 12, 12), a}));
    for (int i = 0; i < window.LvMasterList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = window.LvMasterList->topLevelItem(i);
        if (item->text(0) == QLatin1String("FTO_B") || item->text(0) == QLatin1String("FTO_C"))
            item->setCheckState(0, Qt::Checked);
    }
    // Shown and clicked through the real button rather than CmdSend_Click, so the path a clerk
    // takes is the one tested.
    showActive(&window);
    QTest::mouseClick(window.CmdSend, Qt::LeftButton);

    // Only FTO_B is named; FTO_C, also checked, moves.
    EXPECT_EQ(prompter().texts(),
              QStringList{"These FTOs were not moved: since the trays were filled they are no longer pending in the "
                          "Master Tray (extracted, settled or moved by another user): FTO_B"});
    EXPECT_EQ(prompter().messages().back().title, QStringLiteral("Master To Back"));
    EXPECT_EQ(column(*window.LvMasterList, 0), QStringList{"FTO_A"});
    QStringList backup = column(*window.LvBackupList, 0);
    backup.sort();
    EXPECT_EQ(backup, (QStringList{"FTO_C", "Sign_X_FTO_89211_p2w.xml"}));
    // Master keeps FTO_A (9950 paise, 99.5); backup holds 500 + 20000 paise, shown as 205.
    EXPECT_EQ(window.Lbl_M_total->text(), QStringLiteral("99.5"));
    EXPECT_EQ(window.Lbl_B_Total->text(), QStringLiteral("205"));
    EXPECT_EQ(window.LblMaster->text(), QStringLiteral("List of Pending FTOs in Master Tray :1"));
    EXPECT_EQ(window.LblBackup->text(), QStringLiteral("List of Pending FTOs in Backup Tray :2"));
    EXPECT_EQ(checkedCount(*window.LvMasterList) + checkedCount(*window.LvBackupList), 0);
    EXPECT_EQ(count(QStringLiteral("FilesReceivedback")), 2);
    // The second copy's DateUpd is left as it wrote it.
    EXPECT_EQ(db().scalar(Sql("SELECT DateUpd FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {a})),
              QVariant(trayStamp(2026, 12, 12)));
}

// No seeded trays; each test sets the machine up itself.
class TransferWindowElsewhere : public TraysTest {};

TEST_F(TransferWindowElsewhere, OnAnotherComputerTheWindowAsksToClose)
{
    // The computer's name no longer matches the stored server "HOSERVER", so the window fills
    // TxtServer with it and sets CloseFlag to "Y".
    env.locale() = FixedLocaleInfo(QStringLiteral("dd/MM/yyyy"), QStringLiteral("counter-pc"));
    FrmTransfer window(context());
    window.Form_Load();
    EXPECT_EQ(window.TxtServer->text(), QStringLiteral("counter-pc"));
    EXPECT_EQ(window.CloseFlag, QStringLiteral("Y"));
}

class TransferWindowFirstUse : public TraysTest {};

TEST_F(TransferWindowFirstUse, TheLoginStepMakesTheBackupTablesAndShowsTheTrays)
{
    seed::FtoSpec spec;
    spec.ftoNumber = QStringLiteral("FTO_A");
    addFto(spec, {TrayPay{}});
    // Without the backup table Form_Load stops at the login step: trays hidden, OK shown.
    db().execute(Sql("DROP TABLE dedaridiz.FilesReceivedback"));
    FrmTransfer window(context());
    window.Form_Load();
    EXPECT_TRUE(window.LvMasterList->isHidden());
    EXPECT_FALSE(window.CmdOk->isHidden());
    EXPECT_EQ(window.TxtServer->text(), QStringLiteral("hoserver")) << "the computer's name, taken as typed";

    // The sa password the fixture stored lets OK create the backup tables, then show the trays
    // with the one FTO.
    window.TxtSA->setText(QString::fromLatin1(ProgramFolderFixture::saPassword));
    window.CmdOk_Click();
    EXPECT_FALSE(window.LvMasterList->isHidden());
    EXPECT_TRUE(window.CmdOk->isHidden());
    EXPECT_FALSE(window.CmdOk->isEnabled());
    EXPECT_TRUE(window.CmdFinish->isEnabled());
    EXPECT_EQ(window.LvMasterList->topLevelItemCount(), 1);
    EXPECT_TRUE(db().tableExists(tables::database, QStringLiteral("FilesReceivedback")));
}

class XmlWindow : public TraysTest {
protected:
    XmlWindow()
    {
        // Two FTOs differing in the number's last digit, reference and amount, both marked "P"
        // with DateUpd 07/03/2016, inside the range set below.
        addTransmitted(QStringLiteral("Sign_MP1722003_060713FTO_89211_p2w.xml"),
                       {{QStringLiteral("REF00001"), 150000, QStringLiteral("P"), trayStamp(2016, 3, 7), {}}});
        addTransmitted(QStringLiteral("Sign_MP1722003_060713FTO_89212_p2w.xml"),
                       {{QStringLiteral("REF00002"), 1000, QStringLiteral("P"), trayStamp(2016, 3, 7), {}}});
        window.Form_Load();
        window.DTPFrom->setDate(QDate(2016, 3, 1));
        window.DTPTo->setDate(QDate(2016, 3, 31));
    }
    Frmxmlfile window{context()};
};

TEST_F(XmlWindow, ChosenFtosMakeTheFile)
{
    // DTPxml opens on the fixture clock's date, 12/12/2026, which also names the output file.
    EXPECT_EQ(prompter().messages().front().title, QStringLiteral("Info Done"));
    EXPECT_EQ(window.DTPxml->date(), QDate(2026, 12, 12));
    window.CmdFetch_Click();
    EXPECT_EQ(window.LblBackup->text(), QStringLiteral("List of Processed FTOs :2"));
    EXPECT_EQ(window.LblMaster->text(), QStringLiteral("List of FTOs for XML File Creation :0"));
    EXPECT_TRUE(window.Label13->text().isEmpty());
    EXPECT_TRUE(window.Command1->isEnabled());

    // Getting back one processed row chooses it for the file: it moves to the master tray, one row
    // lands in te_xmlfile, and both captions switch to different wording than at fetch.
    window.LvBackupList->topLevelItem(1)->setCheckState(0, Qt::Checked);
    window.CmdGetBack_Click();
    EXPECT_EQ(window.LblMaster->text(), QStringLiteral("List of  FTOs for XML File creation :1"));
    EXPECT_EQ(window.LblBackup->text(), QStringLiteral("List of Processed FTO details :1"));
    EXPECT_EQ(count(QStringLiteral("te_xmlfile")), 1);

    // Generate empties the chosen tray, disables itself and writes a file named from the office
    // code 388001 and 12122026.
    window.Command1_Click();
    EXPECT_EQ(window.LvMasterList->topLevelItemCount(), 0);
    EXPECT_FALSE(window.Command1->isEnabled());
    EXPECT_TRUE(QFile::exists(env.path(QStringLiteral("388001_res_manualpay_12122026.moh"))));
    // Only a refill enables Generate again.
    window.CmdDisplay_Click();
    EXPECT_TRUE(window.Command1->isEnabled()) << "a refill enables Generate XML again";
}

// The FTO received twice, both chosen: Generate XML refuses, and once the
// clerk has kept one back it is pressed again, without a refill.
TEST_F(XmlWindow, AfterARefusalOneRowKeptBackMakesTheFile)
{
    // The same number and reference again with a later DateUpd, so Fetch offers three rows and
    // choosing all of them doubles a payment.
    addTransmitted(QStringLiteral("Sign_MP1722003_060713FTO_89211_p2w.xml"),
                   {{QStringLiteral("REF00001"), 150000, QStringLiteral("P"), trayStamp(2016, 3, 8), {}}});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(window.CmdFetch, Qt::LeftButton);
    ASSERT_EQ(window.LvBackupList->topLevelItemCount(), 3);
    QTest::mouseClick(window.CmdSelect_AllBackup, Qt::LeftButton);
    QTest::mouseClick(window.CmdGetBack, Qt::LeftButton);
    ASSERT_EQ(count(QStringLiteral("te_xmlfile")), 3);
    prompter().clear();

    QTest::mouseClick(window.Command1, Qt::LeftButton);
    ASSERT_EQ(prompter().messages().size(), 1u);
    EXPECT_TRUE(prompter().texts().back().startsWith(QStringLiteral("These chosen FTOs hold the same payments")));
    // The refusal keeps all three chosen rows and leaves Generate enabled for another press.
    EXPECT_EQ(window.LvMasterList->topLevelItemCount(), 3) << "nothing chosen is lost";
    EXPECT_TRUE(window.Command1->isEnabled());

    // Sending back one 89211 row removes the duplicate; Generate is then pressed with no refill
    // between.
    for (int i = 0; i < window.LvMasterList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = window.LvMasterList->topLevelItem(i);
        if (item->text(0).contains(QStringLiteral("89211"))) {
            item->setCheckState(0, Qt::Checked);
            break;
        }
    }
    QTest::mouseClick(window.CmdSend, Qt::LeftButton);
    ASSERT_EQ(window.LvMasterList->topLevelItemCount(), 2);
    prompter().clear();
    QTest::mouseClick(window.Command1, Qt::LeftButton);
    const QString file = env.path(QStringLiteral("388001_res_manualpay_12122026.moh"));
    EXPECT_EQ(prompter().texts(),
              QStringList{QStringLiteral("File created in the path  %1...").arg(QDir::toNativeSeparators(file))});
}

// Another copy of the tool in the middle of a write on the server, or
// another program's read that holds back the run's commit: Generate XML says
// the database is in use, the wait words go, and the clerk presses it again
// once the other is done, without reopening the window.
TEST_F(XmlWindow, GenerateMeetingAHeldDatabaseCanBePressedAgain)
{
    // The database file itself, so ForeignTransaction can open its own connection and hold it.
    const QString dedaridiz = env.server().server().databaseFile(QStringLiteral("dedaridiz"));
    struct Hold {
        const char* what;
        const char* begin;
        const char* end;
    };
    // Each entry is what the foreign connection runs when the hold opens and when it closes.
    const Hold holds[] = {{"another copy's write", "BEGIN IMMEDIATE", "ROLLBACK"},
                          {"another program's read", "BEGIN; SELECT count(*) FROM sqlite_schema", "COMMIT"}};
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(window.CmdFetch, Qt::LeftButton);
    window.LvBackupList->topLevelItem(0)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(window.CmdGetBack, Qt::LeftButton);
    ASSERT_EQ(window.LvMasterList->topLevelItemCount(), 1);
    // The window's connection waits only 50 ms for a lock, so each held case fails fast instead of
    // stalling the test.
    context().connection().execute(Sql("PRAGMA busy_timeout = 50"));
    const QString file = env.path(QStringLiteral("388001_res_manualpay_12122026.moh"));
    for (const Hold& hold : holds) {
        SCOPED_TRACE(hold.what);
        prompter().clear();
        {
            // The inner block releases the hold before the checks, so they read the state the
            // failed press left behind.
            ForeignTransaction held(dedaridiz, hold.begin, hold.end);
            QTest::mouseClick(window.Command1, Qt::LeftButton);
        }
        ASSERT_EQ(prompter().messages().size(), 1u) << prompter().texts().join('\n').toStdString();
        // Each hold yields the same single in-use message; no file is written and the chosen row
        // stays.
        EXPECT_EQ(prompter().texts()[0], test::inUseMessage);
        EXPECT_TRUE(window.Command1->isEnabled());
        EXPECT_TRUE(window.Label13->text().isEmpty()) << window.Label13->text().toStdString();
        EXPECT_EQ(window.LvMasterList->topLevelItemCount(), 1);
        EXPECT_FALSE(QFile::exists(file));
    }

    prompter().clear();
    // With both holds gone the same window writes the file on the next press.
    QTest::mouseClick(window.Command1, Qt::LeftButton);
    EXPECT_EQ(prompter().texts(),
              QStringList{QStringLiteral("File created in the path  %1...").arg(QDir::toNativeSeparators(file))});
    EXPECT_EQ(window.LvMasterList->topLevelItemCount(), 0);
}

TEST_F(XmlWindow, AShortSearchIsRefusedAndKeepsTheTray)
{
    window.CmdFetch_Click();
    // Two characters, one short of the three the search needs.
    window.TxtSearch->setText(QStringLiteral("89"));
    window.CmdSearch_Click();
    EXPECT_EQ(prompter().texts().last(), QStringLiteral("You should enter minimum Last three character"));
    EXPECT_EQ(window.LvBackupList->topLevelItemCount(), 2);
    EXPECT_TRUE(window.CmdSearch->isEnabled());
}

// However a search or a refill ends, the window is left usable: every
// control enabled, the wait words gone, a failure shown.
TEST_F(XmlWindow, ASearchOrRefillLeavesTheWindowUsable)
{
    // One row per failure path; each renames a table away to force that path. A null `button`
    // means the shared base-class button is pressed, a null `message` means no message may appear,
    // and `found` of -1 skips the row count.
    struct Case {
        const char* what;
        const char* table;     // renamed away for the case, back after it
        QPushButton* Frmxmlfile::*button;
        QPushButton* TrayWindow::*sharedButton;
        const char* typed;
        const char* message;   // the start of the one message shown
        MessageIcon icon;
        int found;             // rows of the right tray after it, -1 not looked at
    };
    const std::vector<Case> cases = {
        {"search, no archive, nothing current", "FilesReceived_archive", nullptr,
         &TrayWindow::CmdSearch, "99999", "No FTO matches found for 99999", MessageIcon::Information, 0},
        {"search, no archive payments, nothing current", "WorkerRecords_archive", nullptr,
         &TrayWindow::CmdSearch, "99999", "No FTO matches found for 99999", MessageIcon::Information, 0},
        {"search, no archive, a current match", "FilesReceived_archive", nullptr,
         &TrayWindow::CmdSearch, "89212", nullptr, MessageIcon::Information, 1},
        {"search too short", "FilesReceived_archive", nullptr, &TrayWindow::CmdSearch, "92",
         "You should enter minimum Last three character", MessageIcon::Information, -1},
        {"search that fails", "te_xmlfile", nullptr, &TrayWindow::CmdSearch, "89211",
         "no such table", MessageIcon::Critical, -1},
        {"fetch that fails", "te_xmlfile", &Frmxmlfile::CmdFetch, nullptr, "", "no such table",
         MessageIcon::Critical, -1},
        {"display all that fails", "te_xmlfile", nullptr, &TrayWindow::CmdDisplay, "",
         "no such table", MessageIcon::Critical, -1},
    };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = QString::fromLatin1(c.table);
        // Renamed to a `_gone` name rather than dropped so the later rename can bring back the
        // same table and rows for the next case.
        db().execute(Sql(QStringLiteral("ALTER TABLE dedaridiz.%1 RENAME TO %1_gone").arg(table)));
        window.TxtSearch->clear();
        typeIn(window.TxtSearch, QString::fromLatin1(c.typed));
        prompter().clear();
        // Fetch belongs to Frmxmlfile alone; Search and Display are TrayWindow's, so the case
        // picks the right member pointer.
        QTest::mouseClick(c.button ? window.*c.button : window.*c.sharedButton, Qt::LeftButton);

        if (c.message) {
            ASSERT_EQ(prompter().messages().size(), 1u);
            EXPECT_TRUE(prompter().texts().at(0).contains(QString::fromLatin1(c.message))) << prompter().texts().at(0).toStdString();
            EXPECT_EQ(prompter().messages().back().icon, c.icon);
        } else {
            EXPECT_TRUE(prompter().messages().empty()) << prompter().texts().join(QLatin1Char('\n')).toStdString();
        }
        if (c.found >= 0) {
            EXPECT_EQ(window.LvBackupList->topLevelItemCount(), c.found);
        }
        // Every child widget, not only the buttons, must end enabled.
        for (QWidget* w : window.findChildren<QWidget*>())
            EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className() << " " << w->objectName().toStdString();
        EXPECT_TRUE(window.Label13->text().isEmpty());
        EXPECT_FALSE(context().quitRequested);
        // After the too-short refusal focus returns to the search box.
        if (c.message == xmlfile::tooShortSearchMessage) {
            EXPECT_TRUE(window.TxtSearch->hasFocus()) << "the clerk types the number again";
        }
        db().execute(Sql(QStringLiteral("ALTER TABLE dedaridiz.%1_gone RENAME TO %1").arg(table)));
    }
    // Still usable: Exit closes it.
    QTest::mouseClick(window.CmdFinish, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace corvalis::test
