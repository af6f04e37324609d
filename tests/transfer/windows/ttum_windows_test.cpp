/*
 * Drives the TTUM windows (generate, reject and rewrite, update processed, improper-processing
 * repair, FTO reset and manual settlement) through their widgets against a staged posting
 * database, and checks the prompts they show, which controls they enable and what they write. Each
 * test builds a window on the fixture's context and calls Form_Load first. It then presses Enter,
 * types, clicks or sends keys in a clerk's order, because most windows enable their next control
 * only after the step before it. The prompter records every message shown and hands out answers
 * queued before the click that asks for them.
 */
#include "transfer/posting_fixture.h"
#include "transfer/windows/fto_reset_window.h"
#include "transfer/windows/ttum_generate_window.h"
#include "transfer/windows/improper_processing_window.h"
#include "transfer/windows/reject_transactions_window.h"
#include "transfer/windows/update_processed_window.h"
#include "transfer/windows/manual_settlement_window.h"

#include "db/server_connection.h"
#include "support/foreign_lock.h"
#include "support/windows/mouse.h"
#include "support/windows/keys.h"
#include "support/windows/places.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QDateEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>

namespace corvalis::test {
namespace {

// The expected dates below, such as the Improper window's label and the generated list entry
// 12/12/2026, equal this day.
const QDate day(2026, 12, 12);

// Lists a combo box's entries in index order, so a test can compare what a window offers against
// an exact list, including the empty list.
QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

using TtumWindows = PostingTest;

// The first window opens with nothing staged, so it reports no data and keeps both the day box and
// Generate disabled.
TEST_F(TtumWindows, GenerateOffersTheDaysAndWritesOnlyAfterEnter)
{
    FrmGenerate empty(context());
    empty.Form_Load();
    EXPECT_EQ(prompter().texts(), QStringList{"No Data exists for this date to Generate TTUM File..."});
    EXPECT_FALSE(empty.cc3->isEnabled());
    EXPECT_FALSE(empty.CmdView->isEnabled());

    // With one row staged, a second window offers its single day; Generate stays disabled until
    // Enter confirms the day.
    stage({.referenceNo = "R1"});
    prompter().clear();
    FrmGenerate window(context());
    window.Form_Load();
    EXPECT_EQ(window.windowTitle(), "Generate TTUM File");
    EXPECT_EQ(window.CmdView->text(), "Generate");
    EXPECT_EQ(items(window.cc3), QStringList{"12/12/2026"});
    EXPECT_FALSE(window.CmdView->isEnabled());
    pressEnterIn(window.cc3);
    ASSERT_TRUE(window.CmdView->isEnabled());
    // Exactly one file lands in the folder, and Generate is disabled again afterwards, so a second
    // click cannot write another file.
    window.CmdView->click();
    EXPECT_EQ(ttumFilesInFolder(), QStringList{"12345678_dazod_1_121220260000.txt"});
    EXPECT_FALSE(window.CmdView->isEnabled());
    // The file is read back through the fixture's reader, which parses the file just written.
    readTtumFile(env.path("12345678_dazod_1_121220260000.txt"));
}

TEST_F(TtumWindows, RejectLeadsThroughDayNumberReasonAndRewrites)
{
    // R1 carries its own account, an amount of 15050 paise and an old number, so the labels filled
    // after the lookup can be checked; R2 stays unrejected.
    stage({.referenceNo = "R1", .finacleNumber = "1000000001", .paise = 15050, .meridalNo = "OLD1"});
    stage({.referenceNo = "R2", .finacleNumber = "2000000002"});
    FrmReGenerate window(context());
    window.Form_Load();
    EXPECT_TRUE(window.CmdView->isEnabled());
    EXPECT_FALSE(window.TxtNumber->isEnabled());
    EXPECT_EQ(items(window.CmbReason),
              (QStringList{"Invalid AC Number", "Account Closed", "Account Trf Out", "Silent AC"}));

    // Enter on the day locks the day box and opens the number box, and the rewrite button stays
    // off while a rejection is being entered.
    pressEnterIn(window.cc3);
    EXPECT_FALSE(window.cc3->isEnabled());
    EXPECT_TRUE(window.TxtNumber->isEnabled());
    EXPECT_FALSE(window.CmdView->isEnabled());
    // The leading blank is still accepted: the lookup finds R1 and shows 15050 paise as 150.50.
    window.TxtNumber->setText(" 1000000001");
    pressEnterIn(window.TxtNumber);
    EXPECT_EQ(window.LblMeridalNumber->text(), "OLD1");
    EXPECT_EQ(window.LblAmt->text(), "150.50");
    EXPECT_TRUE(window.CmbReason->isEnabled());
    pressEnterIn(window.CmbReason);
    ASSERT_TRUE(window.CmdOk->isEnabled());
    // After OK the window returns to its opening state: day box and rewrite enabled, number box
    // emptied for the next rejection.
    window.CmdOk->click();
    EXPECT_EQ(prompter().texts().last(), "Reason for 1000000001 Updated sucessfully...");
    EXPECT_TRUE(window.cc3->isEnabled());
    EXPECT_TRUE(window.CmdView->isEnabled());
    EXPECT_TRUE(window.TxtNumber->text().isEmpty());

    // Rewriting after R1 was rejected yields one file with a single credit, which is R2's.
    window.CmdView->click();
    const QStringList files = ttumFilesInFolder();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(readTtumFile(env.path(files[0])).credits.size(), 1u);
}

// Another copy holds the database as OK records a rejection: the clerk is
// told it is in use and nothing changed, and the window stays as it was, OK
// included, for the rejection to be recorded once the other copy is done.
TEST_F(TtumWindows, RejectingWhileAnotherCopyHoldsTheDatabaseCanBeTriedAgain)
{
    stage({.referenceNo = "R1", .finacleNumber = "1000000001"});
    FrmReGenerate window(context());
    window.Form_Load();
    showActive(&window);
    pressEnterIn(window.cc3);
    window.TxtNumber->setText("1000000001");
    pressEnterIn(window.TxtNumber);
    pressEnterIn(window.CmbReason);
    ASSERT_TRUE(window.CmdOk->isEnabled());
    prompter().clear();
    // SQLite's busy timeout is cut to 50 ms, so the click gives up quickly against the other
    // writer instead of stalling the test.
    context().connection().execute(Sql("PRAGMA busy_timeout = 50"));
    {
        // The other connection holds a write transaction on the database file for the length of
        // this block, and the click comes while it is held.
        ForeignTransaction othersWrite(env.server().server().databaseFile(QStringLiteral("dedaridiz")),
                                       "BEGIN IMMEDIATE", "ROLLBACK");
        QTest::mouseClick(window.CmdOk, Qt::LeftButton);
    }
    // Exactly one message is shown, the in-use notice, and the program is not asked to quit.
    ASSERT_EQ(prompter().messages().size(), 1u);
    EXPECT_EQ(prompter().messages()[0].title, "Meridal - Utility");
    EXPECT_EQ(prompter().texts()[0], test::inUseMessage);
    EXPECT_FALSE(context().quitRequested);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.CmdOk->isEnabled());
    // The row keeps status E, so the failed OK wrote nothing.
    EXPECT_EQ(db().scalar(Sql("SELECT Status FROM dedaridiz.FinacleTrantemp WHERE ReferenceNo = 'R1'")).toString(), "E");

    prompter().clear();
    // Once the lock is gone, the same button, still enabled, records the rejection and the row
    // moves to I.
    QTest::mouseClick(window.CmdOk, Qt::LeftButton);
    EXPECT_EQ(prompter().texts(), QStringList{"Reason for 1000000001 Updated sucessfully..."});
    EXPECT_EQ(db().scalar(Sql("SELECT Status FROM dedaridiz.FinacleTrantemp WHERE ReferenceNo = 'R1'")).toString(), "I");
}

TEST_F(TtumWindows, UpdatePostsAfterEnterAndLeavesExitUsable)
{
    // One FTO with one default payment is built and its credits are staged, giving the Update
    // window something to post.
    const QString a = builder.addFto({}, {{}});
    stageFto(a, {});
    FrmUpdate window(context());
    window.Form_Load();
    EXPECT_EQ(window.windowTitle(), "Update Processed Data in Dazod");
    // Opened this way, the window posts from the staging table.
    EXPECT_EQ(window.UpdateMode, posting::Source::Staging);
    EXPECT_FALSE(window.CmdView->isEnabled());
    pressEnterIn(window.cc3);
    // Two Yes answers are queued before the click, because the posting asks its questions while
    // the click runs.
    prompter().answer(MessageAnswer::Yes);
    prompter().answer(MessageAnswer::Yes);
    window.CmdView->click();
    // The header's flag turns to P, which shows the posting reached the FTO.
    EXPECT_EQ(header(a).left(2), "P|");
    // Update is disabled after one run so it cannot post twice, while Exit stays usable.
    EXPECT_FALSE(window.CmdView->isEnabled());
    EXPECT_TRUE(window.CmdExit->isEnabled());
}

TEST_F(TtumWindows, ImproperShowsTodayAndEndsTheProgramAfterTheRepair)
{
    // Nothing is seeded; the repair still completes and ends the program.
    FrmImproper window(context());
    window.Form_Load();
    EXPECT_EQ(window.windowTitle(), "Correcting Improper Processing");
    EXPECT_EQ(window.Label2->text(), "12/12/2026");
    // The wait label starts hidden and is shown only when the repair begins.
    EXPECT_TRUE(window.Label3->isHidden());
    window.CmdView->click();
    EXPECT_TRUE(context().quitRequested);
    EXPECT_EQ(prompter().texts().last(), "Process completed sucessfully....");
}

// The wait label appears without moving Solve from under the pointer, so the
// first click runs the repair.
TEST_F(TtumWindows, ImproperRepairsOnTheFirstMouseClickOnSolve)
{
    // A transmitted FTO, with a second serial and a payment flagged P, must keep that flag through
    // the repair.
    const QString transmitted = builder.addFto({.msgSerial2 = sqlvalue::newGuid()}, {{.flag = "P"}});
    FrmImproper window(context());
    window.Form_Load();
    showActive(&window);
    // Both button rectangles are taken after the window is shown, so any shift caused by the wait
    // label would change them.
    const QRect solve = window.CmdView->geometry();
    const QRect exit = window.CmdExit->geometry();

    QTest::mouseClick(window.CmdView, Qt::LeftButton);

    EXPECT_EQ(window.CmdView->geometry(), solve);
    EXPECT_EQ(window.CmdExit->geometry(), exit);
    EXPECT_EQ(window.Label3->text(), "This Process will take huge time please wait...");
    EXPECT_EQ(builder.fto(transmitted, "Flag").value(0).toString(), "P");
    EXPECT_EQ(prompter().texts(), QStringList{"Process completed sucessfully...."});
    EXPECT_TRUE(context().quitRequested);
}

TEST_F(TtumWindows, ResetWarnsAtOpeningAndEmptiesTheBoxAfterAnAnswer)
{
    // Settings hold the fixture's server name and password before the window opens.
    storeSettings(context(), QString::fromLatin1(ProgramFolderFixture::serverName),
                  QString::fromLatin1(ProgramFolderFixture::saPassword));
    FrmFTOReset window(context());
    window.Form_Load();
    // The warning comes from Form_Load itself, before any button is pressed.
    EXPECT_EQ(prompter().texts(), QStringList{"This option should not be used unnecessarly..   "});
    EXPECT_EQ(window.windowTitle(), "Reset  FTO for re-trasmit the data once again");
    // An unknown number is refused with a message, and the box is emptied so the clerk types
    // again.
    window.TxtFilePath->setText("NOSUCH");
    window.CmdUploadData->click();
    EXPECT_EQ(prompter().texts().last(), "There is no such FTO...   ");
    EXPECT_TRUE(window.TxtFilePath->text().isEmpty());
}

TEST_F(TtumWindows, ManualSettlementFetchesRejectsAndUpdatesTheFetchedFto)
{
    // The FTO is dated on the test day and has two payments, so the list shows two rows after
    // Fetch.
    const QString a = builder.addFto({.dateUpd = stamp(day)}, {{}, {}});
    FrmUpdatePOname window(context());
    window.Form_Load();
    EXPECT_EQ(window.windowTitle(), "Create of File for Manually processed  FTO");
    const QString number = builder.fto(a, "FTONumber").value(0).toString();
    // Only that FTO is offered, and OK stays off until a Fetch has loaded it.
    ASSERT_EQ(items(window.CCFTO), QStringList{number});
    EXPECT_FALSE(window.CmdOk->isEnabled());

    window.CmdBrowse->click();
    ASSERT_EQ(window.LvMasterList->topLevelItemCount(), 2);
    EXPECT_EQ(window.FtoSerial, a);
    EXPECT_TRUE(window.CmdOk->isEnabled());
    // After the Fetch the date box reads 1 December 2026, the date the later test asserts again.
    EXPECT_EQ(window.DTPFrom->date(), QDate(2026, 12, 1));

    // Checking a row enables the reject button and disables OK until a reason has been applied to
    // that row.
    window.LvMasterList->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(window.Cmdfin->isEnabled());
    EXPECT_FALSE(window.CmdOk->isEnabled());
    window.Cmdfin->click();
    // The reason is written into column 7 of the checked row.
    EXPECT_EQ(window.LvMasterList->topLevelItem(1)->text(7), "Invalid A/c");
    ASSERT_TRUE(window.CmdOk->isEnabled());

    // The processed date is moved to the 5th, and both payment rows below carry that date.
    window.DTPFrom->setDate(QDate(2026, 12, 5));
    prompter().answer(MessageAnswer::Yes);
    window.CmdOk->click();
    EXPECT_EQ(paymentRows(a), (QStringList{"REF00001|P||2026-12-05 00:00:00|1",
                                           "REF00002|I|Invalid A/c|2026-12-05 00:00:00|1"}));
    EXPECT_EQ(header(a), "P||" + stamp(day) + "|Counter|Ravi Kumar|1");
    // After the update, the list and the FTO box are empty, so the settled FTO cannot be updated
    // again.
    EXPECT_EQ(window.LvMasterList->topLevelItemCount(), 0);
    EXPECT_TRUE(window.CCFTO->count() == 0);
}

TEST_F(TtumWindows, ManualSettlementsFirstFetchMovesNoControl)
{
    builder.addFto({.dateUpd = stamp(day)}, {{}, {}});
    FrmUpdatePOname window(context());
    window.Form_Load();
    // The window is shown and active, so placesIn reads the laid-out geometry rather than sizes
    // from before the first show.
    showActive(&window);
    ASSERT_FALSE(window.Label1->isVisible());
    const Places before = placesIn(window);

    // The instruction line appears with the first Fetch; the list, the
    // buttons and the boxes below it stay where the pointer found them.
    QTest::mouseClick(window.CmdBrowse, Qt::LeftButton);
    ASSERT_TRUE(window.Label1->isVisible());
    ASSERT_EQ(window.LvMasterList->topLevelItemCount(), 2);
    // The window's own controls, by name; the list's inner parts aside.
    QStringList movedControls;
    for (const QString& moved : movedBetween(before, placesIn(window)))
        if (!moved.startsWith(QLatin1Char('Q')) && !moved.startsWith(QLatin1String("qt_")))
            movedControls << moved;
    // The moved names are joined into one string, so a failure prints every control that moved.
    EXPECT_EQ(movedControls.join(QLatin1Char('\n')).toStdString(), "");
}

// A Fetch that finds nothing, for an FTO settled elsewhere meanwhile or a
// number that names none, leaves nothing of the earlier FTO to update: its
// list, its serial and its processed date go, the date box back at
// 01/01/1900 and disabled as on opening.
TEST_F(TtumWindows, AFetchThatFindsNothingLeavesNothingToUpdate)
{
    // Each case pairs a trace name with an action taken between the two fetches that makes the
    // second fetch find nothing.
    const std::pair<const char*, std::function<void(FrmUpdatePOname&, const QString&)>> cases[] = {
        {"settled elsewhere",
         [this](FrmUpdatePOname&, const QString& serial) {
             // Flagging every payment P settles the FTO behind the window's back.
             db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET Flag = 'P' WHERE MsgSerial = ?", {serial}));
         }},
        {"no such number", [](FrmUpdatePOname& window, const QString&) { window.CCFTO->setEditText("NO_SUCH_FTO"); }},
    };
    for (const auto& [name, findNothing] : cases) {
        SCOPED_TRACE(name);
        const QString a = builder.addFto({}, {{}});
        FrmUpdatePOname window(context());
        window.Form_Load();
        // The FTO's number is typed instead of picked, so each case starts from a fresh window and
        // FTO.
        window.CCFTO->setEditText(builder.fto(a, "FTONumber").value(0).toString());
        window.CmdBrowse->click();
        ASSERT_TRUE(window.CmdOk->isEnabled());
        ASSERT_EQ(window.DTPFrom->date(), QDate(2026, 12, 1));
        ASSERT_TRUE(window.DTPFrom->isEnabled());

        findNothing(window, a);
        window.CmdBrowse->click();
        // The second Fetch clears the list, disables OK, empties the serial and resets the date
        // box to its opening value.
        EXPECT_EQ(window.LvMasterList->topLevelItemCount(), 0);
        EXPECT_FALSE(window.CmdOk->isEnabled());
        EXPECT_TRUE(window.FtoSerial.isEmpty());
        EXPECT_EQ(window.DTPFrom->date(), QDate(1900, 1, 1));
        EXPECT_FALSE(window.DTPFrom->isEnabled());
    }
}

} // namespace
} // namespace corvalis::test

namespace corvalis::test {
namespace {

TEST_F(TtumWindows, LeavingTheNumberBoxChecksItAsEnterDoes)
{
    stage({.referenceNo = "R1", .finacleNumber = "1000000001"});
    FrmReGenerate window(context());
    window.Form_Load();
    // The window must be active for focus to follow Enter and for Tab to leave the box.
    showActive(&window);
    pressEnterIn(window.cc3);
    ASSERT_EQ(window.focusWidget(), window.TxtNumber);
    prompter().clear();
    window.TxtNumber->setText("9999999999");
    // Tab out of the box runs the same lookup as Enter: the unknown number is reported and the box
    // stays enabled for a correction.
    press(Qt::Key_Tab);
    EXPECT_EQ(prompter().texts(), QStringList{"Finacle Number doesn't Exists..."});
    EXPECT_TRUE(window.TxtNumber->isEnabled());

    // Another window coming to the front is no leaving.
    window.TxtNumber->setFocus();
    prompter().clear();
    // Activating a separate top-level window takes focus away without a Tab, and no lookup message
    // may follow.
    QWidget other;
    showActive(&other);
    EXPECT_TRUE(prompter().texts().isEmpty());
}

} // namespace
} // namespace corvalis::test

namespace corvalis::test {
namespace {

TEST_F(TtumWindows, ManualListSortsByTheClickedColumnAscending)
{
    // Three payments of 300, 100 and 200 rupees in paise are inserted out of order, so a sort is
    // visible.
    builder.addFto({}, {{.paise = 30000}, {.paise = 10000}, {.paise = 20000}});
    FrmUpdatePOname window(context());
    window.Form_Load();
    window.CmdBrowse->click();
    ASSERT_EQ(window.LvMasterList->topLevelItemCount(), 3);
    // The header signal is emitted directly, as a click on column 1 would emit it.
    emit window.LvMasterList->header()->sectionClicked(1);
    QStringList amounts;
    for (int i = 0; i < 3; ++i)
        amounts << window.LvMasterList->topLevelItem(i)->text(1);
    // Ascending order on the amount column gives 100.00, 200.00, 300.00.
    EXPECT_EQ(amounts, (QStringList{"100.00", "200.00", "300.00"}));
}

} // namespace
} // namespace corvalis::test

namespace corvalis::test {
namespace {

TEST_F(TtumWindows, ManualSettlementTakesATypedFtoNumberAndItsKeysLeaveTheReasonBox)
{
    // Two FTOs are built, the first with one payment and the second with two, so the row count
    // tells which one was fetched.
    const QString a = builder.addFto({}, {{}});
    const QString b = builder.addFto({}, {{}, {}});
    FrmUpdatePOname window(context());
    window.Form_Load();
    window.CmdBrowse->click();
    // The Fetch without typing loads the one-payment FTO, and checking its row enables the reason
    // box.
    ASSERT_EQ(window.LvMasterList->topLevelItemCount(), 1);
    window.LvMasterList->topLevelItem(0)->setCheckState(0, Qt::Checked);
    ASSERT_TRUE(window.cc3->isEnabled());

    // Typing into the FTO box, as any key but Enter there, leaves the
    // reason box disabled; the number is taken as typed, not as offered.
    window.CCFTO->setEditText(QString());
    // Keys typed into the FTO box disable the reason box, and the box keeps exactly the typed
    // number.
    typeIn(window.CCFTO, builder.fto(b, "FTONumber").value(0).toString());
    EXPECT_FALSE(window.cc3->isEnabled());
    EXPECT_EQ(window.CCFTO->currentText(), builder.fto(b, "FTONumber").value(0).toString());
    window.CmdBrowse->click();
    // Fetch then loads the typed FTO, which has two rows.
    EXPECT_EQ(window.FtoSerial, b);
    EXPECT_EQ(window.LvMasterList->topLevelItemCount(), 2);

    // Blanks alone count as empty: Enter is refused and the box stays editable.
    window.CCFTO->setEditText(QStringLiteral("  "));
    pressEnterIn(window.CCFTO);
    EXPECT_EQ(prompter().texts().last(), "FTO Number should not be blank...");
    EXPECT_TRUE(window.CCFTO->isEnabled());
    window.CCFTO->setEditText(builder.fto(a, "FTONumber").value(0).toString());
    // Enter with a real number locks the FTO box.
    pressEnterIn(window.CCFTO);
    EXPECT_FALSE(window.CCFTO->isEnabled());

    window.LvMasterList->topLevelItem(0)->setCheckState(0, Qt::Checked);
    ASSERT_TRUE(window.cc3->isEnabled());
    // A typed letter in the reason box disables it, as keys in the FTO box did.
    typeIn(window.cc3, QStringLiteral("d"));
    EXPECT_FALSE(window.cc3->isEnabled());
}

TEST_F(TtumWindows, AKeyOnTheRewriteButtonShowsTheAmountLabel)
{
    stage({.referenceNo = "R1"});
    FrmReGenerate window(context());
    window.Form_Load();
    // The label is hidden first, so only the key press can have shown it.
    window.Label3->hide();
    // A key that does not press the button.
    pressIn(window.CmdView, Qt::Key_A, QStringLiteral("a"));
    EXPECT_FALSE(window.Label3->isHidden());
}

} // namespace
} // namespace corvalis::test

namespace corvalis::test {
namespace {

// A press and release of the left button at the widget's centre, as the
// clerk's mouse gives them.
void clickWithMouse(QWidget* widget)
{
    // The centre is taken in the widget's own coordinates and mapped to a global position for the
    // event's second point.
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The events go straight to the widget with sendEvent, with no pointer movement or
    // double-click timing in between.
    QApplication::sendEvent(widget, &press);
    // On release the held-buttons set is empty, as it is when the real button comes up.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

TEST_F(TtumWindows, ManualSettlementRefusesAnFtoWhoseCreditsWentToFinacle)
{
    // The refusal text is shown both when a fetched FTO's credits were already staged and when
    // they get staged between Fetch and Update.
    const QString refusal = "This FTO has credits for Finacle that are not posted yet: settling it by hand would pay "
                            "them twice. Post them with Update Processed Data first.";
    // This FTO is dated and its credits are staged; the other FTO is untouched and has two
    // payments.
    const QString sent = builder.addFto({.dateUpd = stamp(day)}, {{}});
    stageFto(sent, {});
    const QString open = builder.addFto({}, {{}, {}});
    FrmUpdatePOname window(context());
    // The window is shown before loading, so the mouse events reach visible buttons.
    window.show();
    window.Form_Load();
    // Not offered, but a typed number is taken.
    ASSERT_EQ(items(window.CCFTO), QStringList{builder.fto(open, "FTONumber").value(0).toString()});
    window.CCFTO->setEditText(builder.fto(sent, "FTONumber").value(0).toString());
    // everything() snapshots the tables, so the refusal can be shown to have written nothing.
    const QStringList before = everything();
    // A Fetch of the staged FTO by its typed number is refused, and the window is left with no FTO
    // to update while Finish still works.
    clickWithMouse(window.CmdBrowse);
    ASSERT_EQ(prompter().texts(), QStringList{refusal});
    EXPECT_EQ(prompter().messages()[0].title, "Create of File for Manually processed  FTO");
    EXPECT_EQ(window.LvMasterList->topLevelItemCount(), 0);
    EXPECT_FALSE(window.CmdOk->isEnabled());
    EXPECT_TRUE(window.FtoSerial.isEmpty());
    EXPECT_TRUE(window.CmdFinish->isEnabled());
    EXPECT_EQ(everything(), before);

    // The open FTO is fetched; its credits are staged meanwhile (the
    // extraction of another copy of the tool): Update refuses it.
    window.CCFTO->setEditText(builder.fto(open, "FTONumber").value(0).toString());
    clickWithMouse(window.CmdBrowse);
    ASSERT_EQ(window.LvMasterList->topLevelItemCount(), 2);
    // The credits are staged after the Fetch, so the check has to happen again when OK is pressed.
    stageFto(open, {});
    const QStringList staged = everything();
    window.DTPFrom->setDate(day);
    prompter().clear();
    // A Yes is queued for the window's question; the refusal still comes and the tables match the
    // snapshot taken after staging.
    prompter().answer(MessageAnswer::Yes);
    clickWithMouse(window.CmdOk);
    EXPECT_EQ(prompter().texts().last(), refusal);
    EXPECT_EQ(prompter().messages().back().title, "Create of File for Manually processed  FTO");
    EXPECT_EQ(everything(), staged);
    // The refused update clears the window as a fruitless Fetch does: no rows, OK and reject off,
    // Fetch on, date back to 1900-01-01.
    EXPECT_EQ(window.LvMasterList->topLevelItemCount(), 0);
    EXPECT_FALSE(window.CmdOk->isEnabled());
    EXPECT_FALSE(window.Cmdfin->isEnabled());
    EXPECT_TRUE(window.CmdBrowse->isEnabled());
    EXPECT_TRUE(window.FtoSerial.isEmpty());
    EXPECT_EQ(window.DTPFrom->date(), QDate(1900, 1, 1));
}

} // namespace
} // namespace corvalis::test
