/*
 * Drives the daily-work dialogs (extraction, account-number correction, office mapping, account
 * deletion and account import) through the same menu factory the application uses. Each test opens
 * a window with opened(), sets up rows, a foreign lock or a trigger, then presses Enter or clicks
 * at widget positions. It then checks titles, enabled buttons, focus, the texts the prompter
 * recorded and the table contents read back through column(). Several tests compare widget places
 * captured before and during a run to prove a wait label shifts no button. Mapping tests use a
 * fixture that first clears every office's SOL ID and status.
 */
#include "app/windows/task_windows.h"
#include "context/menu_state.h"
#include "seed/xls_writer.h"
#include "transfer/daily_work_fixture.h"
#include "transfer/windows/account_correction_window.h"
#include "transfer/windows/account_deletion_window.h"
#include "transfer/windows/account_import_window.h"
#include "transfer/windows/extraction_window.h"
#include "transfer/windows/office_mapping_window.h"
#include "support/foreign_lock.h"
#include "support/windows/keys.h"
#include "support/windows/mouse.h"
#include "support/windows/places.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTest>
#include <optional>

namespace corvalis {
namespace {

using test::placeInWindow;
using test::pressEnterIn;

// Adds a workbook writer and a typed window opener on top of the daily-work fixture; MappingWindow
// derives from it, so the mapping tests get both as well.
class DailyWorkWindows : public test::DailyWorkTest {
protected:
    // A workbook of one account mapping for the sub office SO1.
    static void writeMappingWorkbook(const QString& path)
    {
        // Header names go in row 0 and the one data row in row 1, so both lists must have the same
        // length and order (seven entries each).
        seed::XlsWorkbook book;
        auto& sheet = book.addSheet(QStringLiteral("Sheet1"));
        const QStringList columns = {QStringLiteral("meridal_account_number"), QStringLiteral("Finacle_Account_number"),
                                     QStringLiteral("Cif_id"), QStringLiteral("Product_name"),
                                     QStringLiteral("product_type"), QStringLiteral("sol_id"), QStringLiteral("name")};
        // The Finacle number and sol_id are written as doubles, so their cells are numeric; the
        // import test still expects the Finacle number back as the text 1000000001.
        const QVariantList row = {QStringLiteral("38812000SB0000001"), 1000000001.0, QStringLiteral("C1"),
                                  QStringLiteral("SB"), QStringLiteral("SBGEN"), 38812000.0, QStringLiteral("Asha")};
        // Indexes row by the column count, so row must never be shorter than columns.
        for (int c = 0; c < columns.size(); ++c) {
            sheet.setCell(0, c, columns[c]);
            sheet.setCell(1, c, row[c]);
        }
        // Tests pass a path under env, so the file lives with the rest of the test environment.
        book.save(path);
    }

    // The entry's window as the menu opens it.
    template <class Window>
    std::unique_ptr<Window> opened(QLatin1StringView entry)
    {
        // The factory gets the test context and no parent; it can return null when the window
        // declines to open, as NothingLeftToMapOpensNoWindow shows.
        std::unique_ptr<QDialog> window = taskWindowFor(entry)(context(), nullptr);
        // Null is passed through so a test can assert that no window appeared.
        if (!window)
            return nullptr;
        window->show();
        // Handling pending events after show() lets isVisible, focus and widget places settle
        // before the test reads them.
        QApplication::processEvents();
        // The caller must name the class the entry really builds, since static_cast checks
        // nothing; ownership moves from the QDialog pointer to the typed one through release().
        return std::unique_ptr<Window>(static_cast<Window*>(window.release()));
    }
};

TEST_F(DailyWorkWindows, ExtractionRunsOnceAndLeavesOnlyExit)
{
    // Seeds one record carrying this number, so the extraction has something to pick up.
    addFto({{QStringLiteral("3880000001")}});
    auto window = opened<FrmWrongcode>(menu::Ecbsdata);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Extraction of CBS Data From Dazod"));
    // Label2 shows the fixture's current day, not the machine clock.
    EXPECT_EQ(window->Label2->text(), QStringLiteral("12/12/2026"));
    EXPECT_FALSE(window->Label3->isVisible());
    EXPECT_TRUE(window->CmdView->isEnabled());

    window->CmdView->setFocus();
    // Enter on the focused button starts the extraction just as a click would.
    pressEnterIn(window->CmdView);

    // Only the first four characters are compared, so the rest of the completion message may vary.
    EXPECT_EQ(prompter().texts().value(0).left(4), QStringLiteral("All "));
    EXPECT_FALSE(window->CmdView->isEnabled());
    EXPECT_TRUE(window->CmdExit->isEnabled());
    EXPECT_FALSE(window->Label3->isVisible());
    EXPECT_TRUE(window->Label5->text().isEmpty());
    // Exactly one report must come out of a single run.
    EXPECT_EQ(env.windows().reports.size(), 1);

    window->CmdExit->click();
    // Exit drops the server connection as well as hiding the window.
    EXPECT_FALSE(context().serverConnection);
    EXPECT_FALSE(window->isVisible());
}

// The clerk clicks the window's buttons where they are: a wait label that
// shows while the work runs moves none of them, then or afterwards.
TEST_F(DailyWorkWindows, ExtractionButtonsStayUnderThePointerWhileAndAfterItWorks)
{
    addFto({{QStringLiteral("3880000001")}});
    auto window = opened<FrmWrongcode>(menu::Ecbsdata);
    test::showActive(window.get());
    // Every widget's place is captured before the run; both checks below compare against this.
    const test::Places before = test::placesIn(*window);
    // Exit's rectangle is saved now, so the final click lands where Exit was at the start and
    // misses if it has moved.
    const QRect exit = placeInWindow(*window->CmdExit);
    QStringList movedAtTheMessage;
    // onShow runs while a message is up during the run; the first time Label3 shows, it records
    // which widgets have moved at that moment.
    prompter().onShow = [&](const Message&) {
        if (movedAtTheMessage.isEmpty() && window->Label3->isVisible())
            movedAtTheMessage = test::movedBetween(before, test::placesIn(*window));
    };

    // Clicks at CmdView's centre in window coordinates, so a moved button would not receive the
    // click.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, placeInWindow(*window->CmdView).center());

    ASSERT_EQ(prompter().texts().value(0).left(4), QStringLiteral("All "));
    // Comparing the joined names with "" makes a failure print the widgets that moved.
    EXPECT_EQ(movedAtTheMessage.join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(test::movedBetween(before, test::placesIn(*window)).join(QLatin1Char('\n')).toStdString(), "");
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, exit.center());
    EXPECT_FALSE(window->isVisible()) << "the click where Exit was did not land on Exit";
}

TEST_F(DailyWorkWindows, CorrectionNumbersTheDayAndLeavesOnlyExit)
{
    // Stages one FinacleTrantemp row, keyed E1 with no further fields, for the correction to
    // number.
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("E1"), {});
    auto window = opened<FrmCorrectAcNo>(menu::corstatus);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Update Status of Account Numbers"));
    EXPECT_TRUE(window->Label3->text().isEmpty());

    // A plain click runs the correction with no confirmation answers queued.
    window->CmdView->click();

    EXPECT_EQ(prompter().texts(), QStringList{QStringLiteral("Completed successfully...")});
    EXPECT_FALSE(window->CmdView->isEnabled());
    EXPECT_TRUE(window->CmdExit->isEnabled());
    EXPECT_TRUE(window->Label3->text().isEmpty());
    // The one staged row gets filenumber 1.
    EXPECT_EQ(column("SELECT filenumber FROM dedaridiz.FinacleTrantemp"), QStringList{QStringLiteral("1")});
}

// What the window offers after a run that did not end as planned: a
// database held by another copy changed nothing and both buttons come back
// for another try; a report that could not be written follows a done
// correction, which leaves Exit; a refused statement leaves the wait label
// and no button.
TEST_F(DailyWorkWindows, CorrectionWindowAfterAHeldDatabaseAReportNotWrittenAndAFailure)
{
    // The returned serial becomes the staged row's Msgserial, linking the two records for the
    // correction.
    const QString serial = addFto({{QStringLiteral("3880000002")}}, {.dateUpd = today()});
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("REF00001"),
          {{QStringLiteral("MeridalNo"), QStringLiteral("3880000002")}, {QStringLiteral("Msgserial"), serial},
           {QStringLiteral("Status"), QStringLiteral("I")}});
    // The report path this run writes to; making a directory of the same name blocks the write.
    const QString report = env.path(QStringLiteral("invalid_ac_no_121220261030.txt"));
    struct Case {
        const char* what;
        // arrange receives the optional so a case can take a lock that lasts through the click and
        // is released right after it.
        std::function<void(std::optional<test::ForeignTransaction>&)> arrange;
        QStringList said;
        QString label;
        bool view;
        bool exit;
    };
    const Case cases[] = {
        {"another copy holds the database",
         [&](std::optional<test::ForeignTransaction>& held) {
             // BEGIN IMMEDIATE takes SQLite's reserved lock on the database file, so the window's
             // writes wait out busy_timeout and fail; ROLLBACK ends it when held is reset.
             held.emplace(env.server().server().databaseFile(QStringLiteral("dedaridiz")), "BEGIN IMMEDIATE",
                          "ROLLBACK");
         },
         {test::inUseMessage}, QString(), true, true},
        {"the report cannot be written",
         [&](std::optional<test::ForeignTransaction>&) { ASSERT_TRUE(QDir().mkdir(report)); },
         {QStringLiteral("Completed successfully..."),
          QStringLiteral("The file %1 cannot be written: Filename refers to a directory")
              .arg(QDir::toNativeSeparators(report))},
         QString(), false, true},
        {"a statement is refused",
         [&](std::optional<test::ForeignTransaction>&) {
             // The trigger aborts any update that sets filenumber to 0, with the text 'refused'.
             db().execute(Sql("CREATE TRIGGER dedaridiz.no_zero BEFORE UPDATE OF filenumber ON FinacleTrantemp"
                              " WHEN NEW.filenumber = 0 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
             // Clearing filenumber makes the window's "SET filenumber = 0 WHERE filenumber IS
             // NULL" match rows and fire the trigger; the expected message is that statement
             // followed directly by 'refused'.
             db().execute(Sql("UPDATE dedaridiz.FinacleTrantemp SET filenumber = NULL"));
         },
         {QStringLiteral("UPDATE dedaridiz.FinacleTrantemp SET filenumber = 0 WHERE filenumber IS NULLrefused")},
         QStringLiteral("Processing please wait...."), false, false},
    };
    // Each case opens a fresh window on the same staged row; the cleanup at the end of the loop
    // restores the row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter().clear();
        auto window = opened<FrmCorrectAcNo>(menu::corstatus);
        test::showActive(window.get());
        // A 50 ms busy timeout on the window's own connection makes the held lock fail the click
        // quickly instead of stalling the test.
        context().connection().execute(Sql("PRAGMA busy_timeout = 50"));
        std::optional<test::ForeignTransaction> held;
        // Arranged after the window opens, so only the click meets the lock, the directory or the
        // trigger.
        c.arrange(held);

        QTest::mouseClick(window->CmdView, Qt::LeftButton);
        // Releasing the lock here lets the held-database case retry and succeed.
        held.reset();

        EXPECT_EQ(prompter().texts(), c.said);
        EXPECT_EQ(window->Label3->text(), c.label);
        EXPECT_EQ(window->CmdView->isEnabled(), c.view);
        EXPECT_EQ(window->CmdExit->isEnabled(), c.exit);
        // Only the held-database case leaves CmdView enabled, so only it retries.
        if (c.view) {
            // Tried again once the other copy has let go, the run is done.
            prompter().clear();
            QTest::mouseClick(window->CmdView, Qt::LeftButton);
            EXPECT_EQ(prompter().texts().value(0), QStringLiteral("Completed successfully..."));
            EXPECT_FALSE(window->CmdView->isEnabled());
            EXPECT_TRUE(window->CmdExit->isEnabled());
        }
        // The refused case leaves Exit disabled, so Exit is clicked only where a case left it
        // enabled.
        if (window->CmdExit->isEnabled()) {
            QTest::mouseClick(window->CmdExit, Qt::LeftButton);
            EXPECT_FALSE(window->isVisible());
        }
        window.reset();
        // One of these two calls removes whatever the case left at the report path, a directory or
        // a written report.
        QDir().rmdir(report);
        QFile::remove(report);
        db().execute(Sql("UPDATE dedaridiz.FinacleTrantemp SET Status = 'I', filenumber = NULL"));
    }
}

class MappingWindow : public DailyWorkWindows {
protected:
    MappingWindow()
    {
        // Clears every office's SOL ID and status, so all offices count as unmapped.
        db().execute(Sql("UPDATE dedaridiz.Poinfo SET Sol_id = NULL, Status = NULL"));
        // Disables the head-office menu entries so a test can see a successful mapping enable them
        // again.
        context().menu.setEnabled(headOfficeEntries(), false);
    }
};

TEST_F(MappingWindow, TheHeadOfficeFirstThenItsSolIdByEnter)
{
    auto window = opened<FrmMapped>(menu::cbsoffice);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Mapping CBS offices"));
    // All three offices are offered because none is mapped yet.
    EXPECT_EQ(window->cc3->count(), 3);
    EXPECT_FALSE(window->Txt_Solid->isEnabled());
    EXPECT_FALSE(window->CmdView->isEnabled());

    window->cc3->setCurrentIndex(window->cc3->findData(QStringLiteral("SO1")));
    // A sub office chosen before its head office is refused with a message and leaves the SOL ID
    // box disabled.
    pressEnterIn(window->cc3);
    EXPECT_EQ(prompter().texts(), QStringList{QStringLiteral("First Map the HO and then map SOs...")});
    EXPECT_FALSE(window->Txt_Solid->isEnabled());
    EXPECT_TRUE(window->Label2->text().isEmpty());

    window->cc3->setCurrentIndex(window->cc3->findData(QStringLiteral("HO1")));
    // Choosing HO1 enables the SOL ID box and fills Label2 and Label5 for that office.
    pressEnterIn(window->cc3);
    EXPECT_TRUE(window->Txt_Solid->isEnabled());
    EXPECT_EQ(window->Label2->text(), QStringLiteral("HO1"));
    EXPECT_EQ(window->Label5->text(), QStringLiteral("POST"));

    prompter().clear();
    // Seven characters are rejected: the SOL ID needs exactly eight.
    window->Txt_Solid->setText(QStringLiteral("3880010"));
    pressEnterIn(window->Txt_Solid);
    EXPECT_EQ(prompter().texts(), QStringList{QStringLiteral("SOL ID should be Eight Characters ...")});

    // Surrounding spaces are trimmed before the length check, so this passes as eight characters.
    window->Txt_Solid->setText(QStringLiteral(" 38800100 "));
    pressEnterIn(window->Txt_Solid);
    EXPECT_TRUE(window->CmdView->isEnabled());
    // An accepted SOL ID moves focus to Update, so the next Enter runs it.
    EXPECT_EQ(QApplication::focusWidget(), window->CmdView);
    pressEnterIn(window->CmdView);

    EXPECT_EQ(prompter().texts().last(), QStringLiteral("Updated Sucessfully.."));
    // column() joins a row's fields with '|', here the SOL ID and status Y.
    EXPECT_EQ(column("SELECT Sol_id, Status FROM dedaridiz.Poinfo WHERE Pocode = 'HO1'"),
              QStringList{QStringLiteral("38800100|Y")});
    // The mapped office leaves the list, three entries becoming two.
    EXPECT_EQ(window->cc3->count(), 2);
    EXPECT_EQ(window->cc3->findData(QStringLiteral("HO1")), -1);
    EXPECT_FALSE(window->Txt_Solid->isEnabled());
    EXPECT_TRUE(window->Txt_Solid->text().isEmpty());
    EXPECT_FALSE(window->CmdView->isEnabled());
    // Mapping the head office enables the entries the fixture disabled.
    EXPECT_TRUE(context().menu.isEnabled(QStringLiteral("Ecbsdata")));
    EXPECT_TRUE(context().menu.isEnabled(QStringLiteral("faccounts")));
}

// Another copy of the tool mapped the chosen office while its SOL ID was
// being typed: Update says so and the list no longer offers it.
TEST_F(MappingWindow, AnOfficeMappedMeanwhileLeavesTheList)
{
    auto window = opened<FrmMapped>(menu::cbsoffice);
    ASSERT_TRUE(window);
    window->cc3->setCurrentIndex(window->cc3->findData(QStringLiteral("HO1")));
    pressEnterIn(window->cc3);
    window->Txt_Solid->setText(QStringLiteral("38800999"));
    pressEnterIn(window->Txt_Solid);
    // CmdView is ready before the other copy acts, so Update alone meets the change.
    ASSERT_TRUE(window->CmdView->isEnabled());
    {
        // The second copy lives only in this scope and is gone before the click.
        test::SecondCopy other(env);
        // The other copy stores a different SOL ID from the one typed, so the message and the row
        // show which value won.
        ASSERT_EQ(transfer::OfficeMapping(other.context()).map(QStringLiteral("HO1"), QStringLiteral("38800100")),
                  transfer::OfficeMapping::Outcome::Mapped);
    }
    prompter().clear();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, test::placeInWindow(*window->CmdView).center());

    // The message names the office and the SOL ID the other copy stored.
    EXPECT_EQ(prompter().texts(),
              QStringList{QStringLiteral("Anand HO was mapped meanwhile by another user, to SOL ID 38800100; nothing "
                                         "was changed..")});
    // The row keeps the other copy's SOL ID, not the typed 38800999.
    EXPECT_EQ(column("SELECT Sol_id, Status FROM dedaridiz.Poinfo WHERE Pocode = 'HO1'"),
              QStringList{QStringLiteral("38800100|Y")});
    EXPECT_EQ(window->cc3->count(), 2);
    EXPECT_EQ(window->cc3->findData(QStringLiteral("HO1")), -1);
    EXPECT_TRUE(window->Txt_Solid->text().isEmpty());
    EXPECT_FALSE(window->CmdView->isEnabled());
    EXPECT_TRUE(context().menu.isEnabled(QStringLiteral("Ecbsdata")));
}

// Another program holds the database past the wait: Update says so once,
// and the office, its SOL ID and the button stay for another try.
TEST_F(MappingWindow, AnUpdateMeetingAHeldDatabaseCanBePressedAgain)
{
    auto window = opened<FrmMapped>(menu::cbsoffice);
    ASSERT_TRUE(window);
    window->cc3->setCurrentIndex(window->cc3->findData(QStringLiteral("HO1")));
    pressEnterIn(window->cc3);
    window->Txt_Solid->setText(QStringLiteral("38800100"));
    pressEnterIn(window->Txt_Solid);
    ASSERT_TRUE(window->CmdView->isEnabled());
    // Short busy timeout so the foreign lock fails Update quickly.
    context().connection().execute(Sql("PRAGMA busy_timeout = 50"));
    prompter().clear();
    {
        // The lock is held only for the one click inside this scope.
        test::ForeignLock held(env.server().server().databaseFile(QStringLiteral("dedaridiz")));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, test::placeInWindow(*window->CmdView).center());
    }

    EXPECT_EQ(prompter().texts(), QStringList{test::inUseMessage});
    EXPECT_TRUE(window->CmdView->isEnabled());
    // A refused update keeps the typed SOL ID and all three offices for another press.
    EXPECT_EQ(window->Txt_Solid->text(), QStringLiteral("38800100"));
    EXPECT_EQ(window->cc3->count(), 3);

    prompter().clear();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, test::placeInWindow(*window->CmdView).center());
    EXPECT_EQ(prompter().texts(), QStringList{QStringLiteral("Updated Sucessfully..")});
    EXPECT_EQ(column("SELECT Sol_id, Status FROM dedaridiz.Poinfo WHERE Pocode = 'HO1'"),
              QStringList{QStringLiteral("38800100|Y")});
}

TEST_F(MappingWindow, NothingLeftToMapOpensNoWindow)
{
    // Marks every office as mapped, so the mapping window finds nothing to offer.
    db().execute(Sql("UPDATE dedaridiz.Poinfo SET Sol_id = '38800100', Status = 'Y'"));
    // opened() returns null here, after the prompter shows why.
    EXPECT_FALSE(opened<FrmMapped>(menu::cbsoffice));
    EXPECT_EQ(prompter().texts(), QStringList{QStringLiteral("No Data available for Mapping...")});
}

TEST_F(DailyWorkWindows, DeletionFetchesThenDeletesAndReturnsToIdle)
{
    // One mapping of the old number to a Finacle number under the sub office's SOL ID.
    addMapping(QStringLiteral("3880000001"), QStringLiteral("1000000001"), QString::fromLatin1(soSol));
    auto window = opened<FrmLedger1>(menu::Dacc);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Account Number Deletion Finacle / Meridal"));
    // Search by the old number is selected when the window opens, and Delete stays disabled until
    // a fetch.
    EXPECT_TRUE(window->Option2->isChecked());
    EXPECT_FALSE(window->Command1->isEnabled());

    window->Txt_ac_be->setFocus();
    // Spaces around the number are trimmed before the lookup.
    window->Txt_ac_be->setText(QStringLiteral(" 3880000001 "));
    pressEnterIn(window->Txt_ac_be);
    // Enter in the number box moves focus to CmdOk rather than fetching.
    EXPECT_EQ(QApplication::focusWidget(), window->CmdOk);
    pressEnterIn(window->CmdOk);

    EXPECT_EQ(window->Text1->text(), QStringLiteral("1000000001"));
    EXPECT_EQ(window->Text2->text(), QString::fromLatin1(soSol));
    // With Option2 chosen, Label1 names the other side of the mapping, the Finacle number.
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Finacle Number"));
    EXPECT_TRUE(window->Command1->isEnabled());
    EXPECT_FALSE(window->CmdOk->isEnabled());
    EXPECT_FALSE(window->Option1->isEnabled());

    // Two Yes answers are queued, in order, for the two confirmations the deletion asks.
    prompter().answer(MessageAnswer::Yes);
    prompter().answer(MessageAnswer::Yes);
    window->Command1->click();

    EXPECT_EQ(prompter().texts().last(), QStringLiteral("Account Number deleted Successfully"));
    EXPECT_TRUE(column("SELECT * FROM dedaridiz.Finaclemaster").isEmpty());
    // After a deletion the window goes back to idle: number box cleared and enabled, Delete off,
    // fetch and options on again.
    EXPECT_TRUE(window->Txt_ac_be->isEnabled());
    EXPECT_TRUE(window->Txt_ac_be->text().isEmpty());
    EXPECT_TRUE(window->Text1->text().isEmpty());
    EXPECT_FALSE(window->Command1->isEnabled());
    EXPECT_TRUE(window->CmdOk->isEnabled());
    EXPECT_TRUE(window->Option1->isEnabled());
}

// The deletion takes every mapping of the number typed: all of them, and how
// many, are in the window before the questions, and go after two Yes. Keys
// as the clerk types them, the buttons clicked where they are.
TEST_F(DailyWorkWindows, DeletionShowsEveryMappingThatWillGoBeforeTheQuestions)
{
    const QString so = QString::fromLatin1(soSol);
    const QString ho = QString::fromLatin1(hoSol);
    // Two mappings share the old number 4000003 under different SOL IDs; a third uses 40000031,
    // which starts with 4000003, so the old-number search must match whole numbers only.
    addMapping(QStringLiteral("4000003"), QStringLiteral("3619999998"), so);
    addMapping(QStringLiteral("4000003"), QStringLiteral("1619999997"), ho);
    addMapping(QStringLiteral("40000031"), QStringLiteral("2619999996"), ho);
    struct Case {
        const char* name;
        // Member pointer picking which search option button a case clicks.
        QRadioButton* FrmLedger1::*option;
        const char* typed;
        QStringList header;
        QStringList rows;
        QString count;
        QStringList left;
    };
    // The cases run in order on one window: the first deletes 2619999996 and leaves the other two,
    // the second deletes both 4000003 mappings and leaves none, so swapping them changes what
    // remains.
    const Case cases[] = {
        {"by the Finacle number", &FrmLedger1::Option1, "2619999996",
         {QStringLiteral("Meridal No."), QStringLiteral("SOLID")}, {QStringLiteral("40000031 ") + ho},
         QStringLiteral("1 mapping of this number will be deleted"),
         {QStringLiteral("1619999997"), QStringLiteral("3619999998")}},
        {"by the old number", &FrmLedger1::Option2, " 4000003 ",
         {QStringLiteral("Finacle Number"), QStringLiteral("SOLID")},
         {QStringLiteral("1619999997 ") + ho, QStringLiteral("3619999998 ") + so},
         QStringLiteral("2 mappings of this number will be deleted"), {}},
    };
    auto window = opened<FrmLedger1>(menu::Dacc);
    test::showActive(window.get());
    QApplication::processEvents();
    // Widget places with nothing fetched; each case checks that fetching moves none of them.
    const test::Places idle = test::placesIn(*window);
    // Each row is shown as its first and second columns joined by a space.
    const auto shownRows = [&] {
        QStringList rows;
        for (int i = 0; i < window->LvMappings->topLevelItemCount(); ++i)
            rows << window->LvMappings->topLevelItem(i)->text(0) + QLatin1Char(' ')
                        + window->LvMappings->topLevelItem(i)->text(1);
        return rows;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(window->LvMappings->topLevelItemCount(), 0);
        EXPECT_TRUE(window->LblCount->text().isEmpty());
        QRadioButton* option = (*window).*c.option;
        // Clicks at x 8, near the left edge where the radio indicator sits, halfway down the
        // button.
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
        ASSERT_TRUE(option->isChecked());
        // Keys go to whichever widget has focus, so the box is clicked first and typing then
        // reaches it.
        test::clickInto(window->Txt_ac_be);
        test::type(QString::fromLatin1(c.typed));
        test::pressEnter();
        ASSERT_EQ(QApplication::focusWidget(), window->CmdOk);
        test::pressEnter();

        QStringList header;
        // The header columns change with the option: the Finacle search shows old numbers, the
        // old-number search shows Finacle numbers.
        for (int column = 0; column < window->LvMappings->columnCount(); ++column)
            header << window->LvMappings->headerItem()->text(column);
        EXPECT_EQ(header, c.header);
        EXPECT_EQ(shownRows(), c.rows);
        EXPECT_EQ(window->LblCount->text(), c.count);
        QApplication::processEvents();
        // Filling the list and the count must move no widget from its idle place.
        EXPECT_EQ(test::movedBetween(idle, test::placesIn(*window)).join(QLatin1Char('\n')).toStdString(), "");

        QStringList rowsAtTheQuestion;
        QString countAtTheQuestion;
        // Captures the list and count at the first Yes/No question, to prove they are visible
        // before anything is deleted.
        prompter().onShow = [&](const Message& message) {
            if (message.buttons == MessageButtons::YesNo && rowsAtTheQuestion.isEmpty()) {
                rowsAtTheQuestion = shownRows();
                countAtTheQuestion = window->LblCount->text();
            }
        };
        prompter().answer(MessageAnswer::Yes);
        prompter().answer(MessageAnswer::Yes);
        QTest::mouseClick(window->Command1, Qt::LeftButton);
        // Cleared right after the click, so the callback, which captures this case's locals, is
        // not called later.
        prompter().onShow = nullptr;

        EXPECT_EQ(rowsAtTheQuestion, c.rows);
        EXPECT_EQ(countAtTheQuestion, c.count);
        EXPECT_EQ(prompter().texts().last(), QStringLiteral("Account Number deleted Successfully"));
        EXPECT_EQ(column("SELECT Finacle_Account_Number FROM dedaridiz.Finaclemaster ORDER BY 1"), c.left);
        EXPECT_EQ(window->LvMappings->topLevelItemCount(), 0);
        EXPECT_TRUE(window->LblCount->text().isEmpty());
        // Focus returns to the number box, ready for the next case's typing.
        EXPECT_EQ(QApplication::focusWidget(), window->Txt_ac_be);
        prompter().clear();
    }
}

TEST_F(DailyWorkWindows, ImportGoesFromOfficeToFileToRunAndBack)
{
    const QString path = env.path(QStringLiteral("map.xls"));
    writeMappingWorkbook(path);

    auto window = opened<Frmovradazod>(menu::faccounts);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Importing Finacle Excel Data "));
    // Both offices are offered, since the fixture's offices are mapped here.
    EXPECT_EQ(window->cc3->count(), 2);
    EXPECT_FALSE(window->OptAppend->isEnabled());
    EXPECT_FALSE(window->CmdBrowse1->isEnabled());
    EXPECT_FALSE(window->CmdUploadData1->isEnabled());
    EXPECT_FALSE(window->Label3->isVisible());

    window->cc3->setCurrentIndex(window->cc3->findData(QStringLiteral("SO1")));
    // Choosing an office enables the options and Browse, with Append selected.
    pressEnterIn(window->cc3);
    EXPECT_TRUE(window->OptAppend->isChecked());
    EXPECT_TRUE(window->OptInsert->isEnabled());
    EXPECT_TRUE(window->CmdBrowse1->isEnabled());

    // chooseWorkbook replaces the file dialog; an empty string stands for a cancelled choice.
    window->chooseWorkbook = [] { return QString(); }; // cancelled
    window->CmdBrowse1->click();
    EXPECT_TRUE(window->TxtFilePath1->text().isEmpty());
    EXPECT_FALSE(window->CmdUploadData1->isEnabled());

    window->chooseWorkbook = [path] { return path; };
    window->CmdBrowse1->click();
    // Once a workbook is chosen, Browse turns off and Upload turns on and takes focus.
    EXPECT_FALSE(window->CmdBrowse1->isEnabled());
    EXPECT_TRUE(window->CmdUploadData1->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), window->CmdUploadData1);
    pressEnterIn(window->CmdUploadData1);

    EXPECT_EQ(prompter().texts(), QStringList{QStringLiteral("Finacle  data imported Successfully.....")});
    // The one data row of the workbook becomes the only Finaclemaster row.
    EXPECT_EQ(column("SELECT Finacle_Account_Number FROM dedaridiz.Finaclemaster"), QStringList{QStringLiteral("1000000001")});
    // After a run the window is back at office choice: path cleared, Browse, options and Upload
    // off, office list on.
    EXPECT_TRUE(window->TxtFilePath1->text().isEmpty());
    EXPECT_FALSE(window->CmdBrowse1->isEnabled());
    EXPECT_FALSE(window->OptAppend->isEnabled());
    EXPECT_FALSE(window->CmdUploadData1->isEnabled());
    EXPECT_TRUE(window->cc3->isEnabled());
    EXPECT_FALSE(window->Label3->isVisible());
}

TEST_F(DailyWorkWindows, ImportButtonsStayUnderThePointerWhileAndAfterItWorks)
{
    const QString path = env.path(QStringLiteral("map.xls"));
    writeMappingWorkbook(path);
    auto window = opened<Frmovradazod>(menu::faccounts);
    test::showActive(window.get());
    const test::Places before = test::placesIn(*window);
    const QRect exit = placeInWindow(*window->CmdExit);
    window->cc3->setCurrentIndex(window->cc3->findData(QStringLiteral("SO1")));
    pressEnterIn(window->cc3);
    window->chooseWorkbook = [path] { return path; };
    // Browse is clicked where it sits, so the workbook is chosen as the clerk would choose it.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, placeInWindow(*window->CmdBrowse1).center());
    ASSERT_TRUE(window->CmdUploadData1->isEnabled());
    QStringList movedAtTheMessage;
    // Without an isEmpty guard, the last message shown while Label3 is visible sets the result.
    prompter().onShow = [&](const Message&) {
        if (window->Label3->isVisible())
            movedAtTheMessage = test::movedBetween(before, test::placesIn(*window));
    };

    QTest::mouseClick(window.get(), Qt::LeftButton, {}, placeInWindow(*window->CmdUploadData1).center());

    ASSERT_EQ(prompter().texts(), QStringList{QStringLiteral("Finacle  data imported Successfully.....")});
    EXPECT_EQ(movedAtTheMessage.join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(test::movedBetween(before, test::placesIn(*window)).join(QLatin1Char('\n')).toStdString(), "");
    // The click goes where Exit was before the run, which fails if Exit moved.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, exit.center());
    EXPECT_TRUE(window->TxtFilePath1->text().isEmpty());
    EXPECT_FALSE(window->isVisible()) << "the click where Exit was did not land on Exit";
}

TEST_F(DailyWorkWindows, ImportWithoutMappedOfficesLeavesOnlyExit)
{
    // No office has a status, so none counts as mapped for import.
    db().execute(Sql("UPDATE dedaridiz.Poinfo SET Status = NULL"));
    // Unlike the mapping window, this one still opens, with only Exit usable.
    auto window = opened<Frmovradazod>(menu::faccounts);
    EXPECT_EQ(prompter().texts(), QStringList{QStringLiteral("No Post office Names are mapped as CBS Office...")});
    EXPECT_FALSE(window->cc3->isEnabled());
    EXPECT_FALSE(window->CmdBrowse1->isEnabled());
    EXPECT_FALSE(window->CmdUploadData1->isEnabled());
    EXPECT_TRUE(window->CmdExit->isEnabled());
}

} // namespace
} // namespace corvalis
