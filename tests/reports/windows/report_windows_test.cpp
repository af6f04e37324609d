/*
 * Exercises the tracking and report windows reached from the task table. Each is built from the
 * fixture's context(), loaded, shown and driven by clicks, keys or direct slot calls. Each is then
 * judged by the prompts messages() recorded, the report files the window registry says were shown,
 * and whether the window closed. ReportWindows adds openFto, which seeds one received FTO with a
 * single payment whose worker id is the FTO number plus _1, so reports can be searched for that
 * id. Several tests update the received-files table with SQL to put an FTO in the processed state
 * at a chosen time.
 */
#include "reports/reports_fixture.h"
#include "reports/windows/junk_accounts_window.h"
#include "reports/windows/fully_processed_ftos_window.h"
#include "reports/windows/ledger_lookup_window.h"
#include "reports/windows/received_data_window.h"
#include "reports/windows/fto_status_window.h"
#include "reports/windows/incomplete_ftos_window.h"
#include "reports/windows/regenerated_ftos_windows.h"

#include "app/windows/task_windows.h"
#include "platform/text_file.h"
#include "support/windows/mouse.h"
#include "support/windows/keys.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace corvalis::test {
namespace {

class ReportWindows : public ReportsTest {
protected:
    // Returns the serial addFto assigned, which the serial-tracking window takes as its key; the
    // FTO expects one record and gets one payment of 100.
    QString openFto(const char* number)
    {
        const QString serial = addFto({.ftoNumber = QString::fromLatin1(number), .numberRecd = 1});
        addPayment(serial, QString::fromLatin1(number) + QStringLiteral("_1"), 100);
        return serial;
    }
};

TEST_F(ReportWindows, EveryEntryOpensItsWindow)
{
    // entries and windows are parallel arrays: the i-th task key must open the window with the
    // i-th object name, so both arrays must be edited together.
    const char* entries[] = {"MsgNo",      "FTONo",   "FTOBank", "TrackPFMS", "IProcessed",
                             "FTOJunk",    "Trackre", "Regen_FTO", "FProcessed", "Rcbs", "Ledacc"};
    const char* windows[] = {"FrmFTOStatus", "FrmFTOStatusF",        "FrmPFMSStatus",  "e_FrmPFMSStatus", "FrmIncomplete",
                             "FrmDiff",      "FrmReGeneratedreport", "Frm_Rep_Re_gen", "FrmFileCreate",
                             "Frmrecdrpt",   "FrmLedger"};
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        const TaskWindowFactory factory = taskWindowFor(QString::fromLatin1(entries[i]));
        ASSERT_TRUE(factory) << entries[i];
        const std::unique_ptr<QDialog> window = factory(context(), nullptr);
        ASSERT_TRUE(window) << entries[i];
        EXPECT_EQ(window->objectName(), QString::fromLatin1(windows[i]));
    }
}

TEST_F(ReportWindows, TrackingWindowsCarryTheirCaptionsAndLabels)
{
    // Both bank-statement windows must show this exact instruction, escaped quotes included.
    const QString bank = QStringLiteral("Enter the Number as shown in the BankStatement ie. if it shown as "
                                        "\"DBT LPGASST N041621383790\" you have to enter here \"N041621383790\" only");
    FrmFTOStatus bySerial(context());
    FrmFTOStatusF byNumber(context());
    FrmPFMSStatus byBank(context());
    e_FrmPFMSStatus byPfms(context());
    EXPECT_EQ(bySerial.windowTitle(), QStringLiteral("Tracking of FTO Status by Serial Number"));
    EXPECT_EQ(bySerial.Label1->text(), QStringLiteral("Enter the Serial Number shown in the Meridal-> Dazod Report"));
    EXPECT_EQ(byNumber.windowTitle(), QStringLiteral("Tracking of FTO Status by FTO Number "));
    EXPECT_TRUE(byNumber.Label1->text().contains(QStringLiteral("New FTO Format  (Sign_MP1737007_050214FTO_677972")));
    // byBank shares the serial window's caption and differs only in its label.
    EXPECT_EQ(byBank.windowTitle(), QStringLiteral("Tracking of FTO Status by Serial Number"));
    EXPECT_EQ(byBank.Label1->text(), bank);
    EXPECT_EQ(byPfms.Label1->text(), bank);
    // All four derive from FtoStatusWindow, so the shared View and Exit buttons and the empty path
    // box are checked through the base pointer; the ampersand in View marks its keyboard mnemonic.
    for (FtoStatusWindow* w : std::initializer_list<FtoStatusWindow*>{&bySerial, &byNumber, &byBank, &byPfms}) {
        EXPECT_EQ(w->CmdUploadData->text(), QStringLiteral("&View"));
        EXPECT_EQ(w->CmdExit->text(), QStringLiteral("Exit"));
        EXPECT_TRUE(w->TxtFilePath->text().isEmpty());
    }
}

TEST_F(ReportWindows, TrackingBySerialStaysOnABlankKeyAndClosesAfterItsReport)
{
    const QString serial = openFto("GJ_W_0001");
    FrmFTOStatus window(context());
    window.show();
    // Enter in the box runs nothing.
    window.TxtFilePath->setText(serial);
    // Enter in the path box must not run the lookup; only View does.
    pressEnterIn(window.TxtFilePath);
    EXPECT_TRUE(env.windows().reports.isEmpty());

    // Spaces alone count as blank. The message keeps its trailing spaces, the window stays open
    // and focus returns to the box.
    window.TxtFilePath->setText(QStringLiteral("   "));
    window.CmdUploadData->click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Serial Number should not be blank...       ")});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.focusWidget(), window.TxtFilePath);

    window.TxtFilePath->setText(serial);
    window.CmdUploadData->click();
    expectShown("ftostatus.txt");
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ReportWindows, TrackingByFtoNumberAsksWhichFtoAndReportsAFailureWithoutEndingTheProgram)
{
    openFto("GJ_W_0101");
    const QString second = openFto("GJ_W_0102");
    FrmFTOStatusF window(context());
    std::size_t offered = 0;
    // chooser stands in for the interactive pick. It records how many FTOs matched the partial
    // number and picks the second, so only that FTO's worker appears in the report.
    window.chooser = [&](const std::vector<reports::FtoMatch>& matches) {
        offered = matches.size();
        return std::optional<QString>(second);
    };
    window.show();
    window.TxtFilePath->setText(QStringLiteral("W_010"));
    window.CmdUploadData->click();
    // Both FTO numbers contain the typed W_010, so the partial search offered two matches.
    EXPECT_EQ(offered, 2u);
    expectShown("ftostatus.txt");
    const QStringList report = readTextFile(file("ftostatus.txt"));
    EXPECT_EQ(report.filter(QStringLiteral("Worker GJ_W_0102_1")).size(), 1);
    EXPECT_EQ(report.filter(QStringLiteral("Worker GJ_W_0101_1")).size(), 0);

    // No server to reach: the message, and the window stays.
    context().closeConnection();
    context().serverName = QStringLiteral("NOSUCHSERVER");
    FrmFTOStatusF again(context());
    again.show();
    again.TxtFilePath->setText(QStringLiteral("W_010"));
    again.CmdUploadData->click();
    ASSERT_EQ(env.prompter().messages().size(), 1u);
    EXPECT_EQ(env.prompter().messages()[0].title, titles::utility);
    EXPECT_TRUE(messages()[0].endsWith(QStringLiteral("Contact dazodsupport@tarnel.brenmoor.in")));
    EXPECT_FALSE(context().quitRequested);
    EXPECT_TRUE(again.isVisible());
}

TEST_F(ReportWindows, IncompleteWindowShowsTodayDisabledAndOrdersByFtoUnlessAsked)
{
    FrmIncomplete window(context());
    window.Form_Load();
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Report for Incomplete FTO'S"));
    // From starts at the fixture's today and is disabled, so the user cannot move it.
    EXPECT_EQ(window.DTPFrom->date(), QDate(2026, 12, 12));
    EXPECT_FALSE(window.DTPFrom->isEnabled());
    EXPECT_EQ(window.Frame1->title(), QStringLiteral("Order By"));
    EXPECT_TRUE(window.Option2->isChecked());
    EXPECT_EQ(window.Option1->text(), QStringLiteral("Recd Datewise"));
    EXPECT_EQ(window.Option3->text(), QStringLiteral("Processed Datewise"));

    const QString fto = addFto({.ftoNumber = QStringLiteral("GJ_W_0201"), .numberRecd = 3});
    close(fto);
    // Option3 overrides the default FTO order, and the report's third line names the chosen order.
    window.Option3->setChecked(true);
    window.CmdOk->click();
    expectShown("Incomplete.txt");
    EXPECT_TRUE(readTextFile(file("Incomplete.txt"))[2].endsWith(QStringLiteral(" Order By FTO Processed Datewise")));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ReportWindows, JunkWindowTakesTheChosenDateIntoItsTitle)
{
    const QString fto = addFto({.ftoNumber = QStringLiteral("GJ_W_0301")});
    // A payment whose worker account is ABC gives the junk report something to list.
    addPayment(fto, QStringLiteral("W0301"), 100, {}, {.workerAccount = QStringLiteral("ABC")});
    FrmDiff window(context());
    window.Form_Load();
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("FTO With Junk A/c Numbers"));
    EXPECT_EQ(window.C->text(), QStringLiteral("Current Date"));
    EXPECT_TRUE(window.DTPFrom->isEnabled());
    // The chosen date, not today, is written into the report's second line as dd/MM/yyyy.
    window.DTPFrom->setDate(QDate(2026, 12, 1));
    window.CmdOk->click();
    expectShown("Junk_ac.txt");
    EXPECT_EQ(readTextFile(file("Junk_ac.txt"))[1],
              QStringLiteral("FTO's  Received with Junk account Number as on 01/12/2026"));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ReportWindows, RegeneratedTrackingOffersFtosAndEnterLeadsToView)
{
    // No FTO carries an old FTO number yet, so Form_Load prompts and leaves View disabled.
    FrmReGeneratedreport none(context());
    none.Form_Load();
    EXPECT_FALSE(none.CmdUploadData->isEnabled());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("No Re-generated FTOs received for processing ...       ")});

    const QString fto = addFto({.ftoNumber = QStringLiteral("GJ_W_0401")});
    // oldFtoNumber on the payment is what puts this FTO into CCFTO as a regenerated one.
    addPayment(fto, QStringLiteral("W0401"), 100, {}, {.oldFtoNumber = QStringLiteral("OLD_0401")});
    FrmReGeneratedreport window(context());
    window.Form_Load();
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Track Re-generate FTO details"));
    EXPECT_EQ(window.Label1->text(), QStringLiteral("Re-generated FTOs received for Processing"));
    ASSERT_EQ(window.CCFTO->count(), 1);
    EXPECT_EQ(window.CCFTO->currentText(), QStringLiteral("GJ_W_0401"));
    EXPECT_FALSE(window.CCFTO->isEditable());
    EXPECT_TRUE(window.CmdUploadData->isEnabled());
    // Enter in the non-editable list only moves focus to View and runs nothing; a second Enter, on
    // View, runs the report.
    window.CCFTO->setFocus();
    pressEnterIn(window.CCFTO);
    EXPECT_EQ(window.focusWidget(), window.CmdUploadData);
    EXPECT_TRUE(env.windows().reports.isEmpty());
    pressEnterIn(window.CmdUploadData);
    expectShown("Regeneratedftostatus.txt");
    EXPECT_FALSE(window.isVisible());
}

// An FTO offered when the window opened but gone from both trays, or left
// without payments, by the time View is clicked: the window closes without
// a message and without a report.
TEST_F(ReportWindows, RegeneratedTrackingClosesSilentlyWhenTheChosenFtoIsGone)
{
    struct Case {
        const char* what;
        const char* removal;
    };
    // Each row removes either the FTO's payments or the FTO itself after the list was filled, so
    // View finds nothing for the listed number.
    const Case cases[] = {
        {"payments gone", "DELETE FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?"},
        {"FTO gone", "DELETE FROM dedaridiz.FilesReceived WHERE MsgSerial = ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString fto = addFto({.ftoNumber = QStringLiteral("GJ_W_0402")});
        addPayment(fto, QStringLiteral("W0402"), 100, {}, {.oldFtoNumber = QStringLiteral("OLD_0402")});
        FrmReGeneratedreport window(context());
        window.Form_Load();
        showActive(&window);
        ASSERT_EQ(window.CCFTO->currentText(), QStringLiteral("GJ_W_0402"));
        db().execute(Sql(QString::fromLatin1(c.removal), {fto}));
        QTest::mouseClick(window.CmdUploadData, Qt::LeftButton);
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_TRUE(env.windows().reports.isEmpty());
        EXPECT_FALSE(window.isVisible());
        // Both tables are emptied so that the next row starts from nothing while reusing the same
        // FTO number.
        db().execute(Sql("DELETE FROM dedaridiz.WorkerRecords"));
        db().execute(Sql("DELETE FROM dedaridiz.FilesReceived"));
    }
}

TEST_F(ReportWindows, RegeneratedSummaryShowsTodayDisabledAndClosesAfterItsReport)
{
    Frm_Rep_Re_gen window(context());
    window.Form_Load();
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Re-Generated FTO Received Details"));
    EXPECT_EQ(window.DTPFrom->date(), QDate(2026, 12, 12));
    EXPECT_FALSE(window.DTPFrom->isEnabled());
    // From is fixed at today, so OK needs no input before it writes the report.
    window.CmdOk->click();
    expectShown("RegeneratedFTOs.txt");
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ReportWindows, FullyProcessedWindowLeadsFromToOkAndClosesAfterItsReport)
{
    const QString fto = addFto({.ftoNumber = QStringLiteral("GJ_W_0501"), .numberRecd = 0});
    // Marks the FTO processed with a fresh MsgSerial2, at a time inside the period chosen below;
    // that is the state the fully processed report lists.
    db().execute(Sql("UPDATE dedaridiz.FilesReceived SET Flag = 'P', DateUpd = '2026-12-01 12:00:00', MsgSerial2 = ?"
                     " WHERE MsgSerial = ?",
                     {sqlvalue::newGuid(), fto}));
    FrmFileCreate window(context());
    window.Form_Load();
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("FTO's Processed in Post Ofices"));
    EXPECT_EQ(window.DTPFrom->date(), QDate(2026, 12, 12));
    EXPECT_EQ(window.DTPTo->date(), QDate(2026, 12, 12));
    EXPECT_TRUE(window.Option1->isChecked());

    window.DTPFrom->setDate(QDate(2026, 12, 1));
    // Enter in From copies its date into To and moves focus there, and DTPTo_GotFocus caps To at
    // today.
    pressEnterIn(window.DTPFrom);
    EXPECT_EQ(window.DTPTo->date(), QDate(2026, 12, 1));
    EXPECT_EQ(window.focusWidget(), window.DTPTo);
    window.DTPTo_GotFocus();
    EXPECT_EQ(window.DTPTo->maximumDate(), QDate(2026, 12, 12));
    pressEnterIn(window.DTPTo);
    EXPECT_EQ(window.focusWidget(), window.CmdOk);

    window.CmdOk->click();
    expectShown("Processed.txt");
    EXPECT_TRUE(readTextFile(file("Processed.txt")).last().contains(QStringLiteral("GJ_W_0501")));
    EXPECT_FALSE(window.isVisible());
}

// A period typed: a day after today or one that does not exist is refused
// by name under the window's title, and the field keeps its date and the
// focus; the days taken are the report's period, as typed.
TEST_F(ReportWindows, FullyProcessedWindowTakesThePeriodTypedAndRefusesADayAfterToday)
{
    const QString fto = addFto({.ftoNumber = QStringLiteral("GJ_W_0530"), .numberRecd = 0});
    db().execute(Sql("UPDATE dedaridiz.FilesReceived SET Flag = 'P', DateUpd = '2026-11-30 17:00:00', MsgSerial2 = ?"
                     " WHERE MsgSerial = ?",
                     {sqlvalue::newGuid(), fto}));
    FrmFileCreate window(context());
    window.Form_Load();
    showActive(&window);
    const QString title = QStringLiteral("FTO's Processed in Post Ofices");

    focusOn(window.DTPFrom);
    // Typed text is checked on Enter. A day after today is refused under the window's title, From
    // reverts to today and it keeps the focus.
    type(QStringLiteral("13/12/2026"));
    pressEnter();
    EXPECT_EQ(messages(),
              QStringList{QStringLiteral("\"13/12/2026\" is after 12/12/2026, the latest date allowed here.")});
    EXPECT_EQ(env.prompter().messages().back().title, title);
    EXPECT_EQ(window.DTPFrom->date(), QDate(2026, 12, 12));
    EXPECT_EQ(window.focusWidget(), window.DTPFrom);

    // A valid From is copied into To and the focus moves on, as with Enter in the earlier test.
    type(QStringLiteral("01/11/2026"));
    pressEnter();
    EXPECT_EQ(window.DTPTo->date(), QDate(2026, 11, 1));
    ASSERT_EQ(window.focusWidget(), window.DTPTo);

    env.prompter().clear();
    // An impossible day is refused with its month's length, and To keeps the date copied from
    // From.
    type(QStringLiteral("31/11/2026"));
    pressEnter();
    EXPECT_EQ(messages(),
              QStringList{QStringLiteral("\"31/11/2026\" is not a date: November 2026 has 30 days.")});
    EXPECT_EQ(window.DTPTo->date(), QDate(2026, 11, 1));
    EXPECT_EQ(window.focusWidget(), window.DTPTo);

    type(QStringLiteral("30/11/2026"));
    pressEnter();
    ASSERT_EQ(window.focusWidget(), window.CmdOk);
    QTest::mouseClick(window.CmdOk, Qt::LeftButton);
    expectShown("Processed.txt");
    const QStringList lines = readTextFile(file("Processed.txt"));
    // The third line echoes the typed period and the default received-date order. The FTO,
    // processed late on the last day of the period, is still listed, so To covers its whole day.
    EXPECT_EQ(lines.value(2), QStringLiteral("FTO's processed during the period from 01/11/2026 to 30/11/2026 Order by "
                                             "Received Datewise"));
    EXPECT_TRUE(lines.last().contains(QStringLiteral("GJ_W_0530")));
}

// Nothing transmitted in the period, or From after To: the file is emptied
// and shown, without a message, and the window closes as after any report.
TEST_F(ReportWindows, FullyProcessedWindowShowsAnEmptyPeriodEmptyAndCloses)
{
    const QString fto = addFto({.ftoNumber = QStringLiteral("GJ_W_0501"), .numberRecd = 0});
    db().execute(Sql("UPDATE dedaridiz.FilesReceived SET Flag = 'P', DateUpd = '2026-12-01 12:00:00', MsgSerial2 = ?"
                     " WHERE MsgSerial = ?",
                     {sqlvalue::newGuid(), fto}));
    // First a period after the only processed day, then one with From after To; both must give an
    // empty file.
    const std::pair<QDate, QDate> periods[] = {{QDate(2026, 12, 2), QDate(2026, 12, 12)},
                                               {QDate(2026, 12, 2), QDate(2026, 12, 1)}};
    for (const auto& [from, to] : periods) {
        SCOPED_TRACE(from.toString(Qt::ISODate).toStdString() + " to " + to.toString(Qt::ISODate).toStdString());
        // The file is filled beforehand, so finding it empty shows it was rewritten rather than
        // left as it was.
        writeTextFile(file("Processed.txt"), {QStringLiteral("earlier")});
        env.windows().reports.clear();
        FrmFileCreate window(context());
        window.Form_Load();
        showActive(&window);
        window.DTPFrom->setDate(from);
        window.DTPTo->setDate(to);
        QTest::mouseClick(window.CmdOk, Qt::LeftButton);
        EXPECT_TRUE(messages().isEmpty());
        expectShownEmpty("Processed.txt");
        EXPECT_FALSE(window.isVisible());
    }
}

// A From day picked from the calendar with the mouse is the report's first
// day: the focus the field gets back when the calendar closes leaves it.
TEST_F(ReportWindows, FullyProcessedWindowKeepsAFromDayPickedFromTheCalendar)
{
    // Seeds one FTO already processed at the given time.
    const auto transmittedOn = [&](const char* number, const char* processed) {
        const QString fto = addFto({.ftoNumber = QString::fromLatin1(number), .numberRecd = 0});
        db().execute(Sql("UPDATE dedaridiz.FilesReceived SET Flag = 'P', DateUpd = ?, MsgSerial2 = ? WHERE MsgSerial = ?",
                         {QString::fromLatin1(processed), sqlvalue::newGuid(), fto}));
    };
    transmittedOn("GJ_W_0503", "2026-11-03 09:00:00");
    transmittedOn("GJ_W_0502", "2026-11-02 17:00:00");
    FrmFileCreate window(context());
    window.Form_Load();
    showActive(&window);

    // A date picked by mouse must survive the focus the field regains when the calendar closes.
    pickFromCalendar(window.DTPFrom, QDate(2026, 11, 4));
    EXPECT_EQ(window.DTPFrom->date(), QDate(2026, 11, 4));
    // Coming back to From from another field starts it at today again.
    clickInto(window.DTPTo);
    clickInto(window.DTPFrom);
    EXPECT_EQ(window.DTPFrom->date(), QDate(2026, 12, 12));
    pickFromCalendar(window.DTPFrom, QDate(2026, 11, 3));
    EXPECT_EQ(window.DTPFrom->date(), QDate(2026, 11, 3));
    EXPECT_EQ(window.DTPTo->date(), QDate(2026, 12, 12));

    QTest::mouseClick(window.CmdOk, Qt::LeftButton);
    expectShown("Processed.txt");
    const QStringList lines = readTextFile(file("Processed.txt"));
    // lines[8], the last, is the single row. GJ_W_0503 was processed on the picked From day, while
    // GJ_W_0502, a day earlier, falls outside the period.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[2], QStringLiteral("FTO's processed during the period from 03/11/2026 to 12/12/2026 Order by "
                                       "Received Datewise"));
    EXPECT_TRUE(lines[8].contains(QStringLiteral("GJ_W_0503")));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ReportWindows, ReceivedDataWindowStaysAfterItsReportAndExitClosesTheConnection)
{
    // One office row with Status Y gives the received-data report an office to list.
    db().execute(Sql("INSERT INTO dedaridiz.Poinfo (Pocode, POName, DBName, POCategory, Sol_id, Status)"
                     " VALUES ('SO1', 'Vidyanagar SO', 'so1', 'S', '38812000', 'Y')"));
    openFto("GJ_W_0601");
    Frmrecdrpt window(context());
    window.Form_Load();
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Report on CBS offices received DAZOD Data"));
    // Label2 shows today; Label3 is the wait label, hidden while no run is in progress.
    EXPECT_EQ(window.Label2->text(), QStringLiteral("12/12/2026"));
    EXPECT_FALSE(window.Label3->isVisible());
    window.CmdView->click();
    expectShown("dazodupdate.txt");
    // This window stays open after its report, and Exit both closes it and drops the server
    // connection.
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.Label3->isVisible());
    window.CmdExit->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(context().serverConnection);
}

// A report file that cannot be written is named with the system's reason,
// and no statement of the run's goes with it: none was at fault.
TEST_F(ReportWindows, ReceivedDataReportThatCannotBeWrittenIsNamedWithItsReason)
{
    db().execute(Sql("INSERT INTO dedaridiz.Poinfo (Pocode, POName, DBName, POCategory, Sol_id, Status)"
                     " VALUES ('SO1', 'Vidyanagar SO', 'so1', 'S', '38812000', 'Y')"));
    openFto("GJ_W_0603");
    // A directory at the report's path makes the write fail with the system's reason.
    const QString file = QDir(env.folder()).filePath(QStringLiteral("dazodupdate.txt"));
    ASSERT_TRUE(QDir().mkdir(file));
    Frmrecdrpt window(context());
    window.Form_Load();
    showActive(&window);
    QTest::mouseClick(window.CmdView, Qt::LeftButton);
    // Exactly one critical prompt, titled for the utility, names the native path and the reason;
    // nothing is shown and the window stays open.
    ASSERT_EQ(env.prompter().messages().size(), 1u) << env.prompter().texts().join('\n').toStdString();
    const Message& m = env.prompter().messages()[0];
    EXPECT_EQ(m.text, QStringLiteral("The file %1 cannot be written: Filename refers to a directory")
                          .arg(QDir::toNativeSeparators(file)));
    EXPECT_EQ(m.title, QStringLiteral("Meridal - Utility"));
    EXPECT_EQ(m.icon, MessageIcon::Critical);
    EXPECT_TRUE(env.windows().reports.isEmpty());
    EXPECT_TRUE(window.isVisible());
}

// Nothing to report, a failure, a report: the window stays, and its wait
// label goes once the work is over.
TEST_F(ReportWindows, ReceivedDataWindowHidesItsWaitLabelAfterEveryOutcome)
{
    Frmrecdrpt window(context());
    window.Form_Load();
    showActive(&window);
    // Each case arranges the database, then clicks View. message is text expected in the single
    // prompt, empty meaning no prompt, and reports is the number of viewers opened so far.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString message;
        int reports;
    };
    const Case cases[] = {
        {"nothing received", [] {}, QStringLiteral("No Data received for CBS offices for processing..."), 0},
        {"a failed query", [&] { db().execute(Sql("ALTER TABLE dedaridiz.Poinfo RENAME TO Poinfo_gone")); },
         QStringLiteral("no such table"), 0},
        {"a report",
         [&] {
             // Restores the table the previous case renamed, so the cases must run in this order.
             db().execute(Sql("ALTER TABLE dedaridiz.Poinfo_gone RENAME TO Poinfo"));
             db().execute(Sql("INSERT INTO dedaridiz.Poinfo (Pocode, POName, DBName, POCategory, Sol_id, Status)"
                              " VALUES ('SO1', 'Vidyanagar SO', 'so1', 'S', '38812000', 'Y')"));
             openFto("GJ_W_0602");
         },
         {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.prompter().clear();
        c.arrange();
        QTest::mouseClick(window.CmdView, Qt::LeftButton);
        if (c.message.isEmpty())
            EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
        else
            EXPECT_TRUE(messages().size() == 1 && messages()[0].contains(c.message))
                << messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(env.windows().reports.size(), c.reports);
        // Whatever the outcome, the wait label is hidden again and View stays enabled for another
        // run.
        EXPECT_FALSE(window.Label3->isVisible());
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.CmdView->isEnabled());
    }
}

// Each lookup closes the window: after the not-found message (no viewer)
// as after a report.
TEST_F(ReportWindows, LedgerWindowClosesAfterTheNotFoundMessageAsAfterItsReport)
{
    openFto("GJ_W_0701");
    struct Case {
        const char* key;
        QStringList messages;
        bool shown;
    };
    // A key matching nothing gives the not-found prompt and no viewer, while a prefix of the FTO's
    // worker id gives a report. The window closes in both cases.
    const Case cases[] = {
        {"NOSUCH", {QStringLiteral("No Account Number / Beneficiary found")}, false},
        {"GJ_W_07", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        env.prompter().clear();
        env.windows().reports.clear();
        FrmLedger window(context());
        window.Form_Load();
        showActive(&window);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Ledger Acct No / Beneficiary ID"));
        EXPECT_TRUE(window.Option2->isChecked());
        EXPECT_FALSE(window.DTPFrom->isEnabled());
        // A radio button toggles only when the press hits its indicator or text, so the click
        // lands 8 pixels in at mid-height instead of at the widget's centre.
        QTest::mouseClick(window.Option1, Qt::LeftButton, {}, QPoint(8, window.Option1->height() / 2));
        EXPECT_TRUE(window.Option1->isChecked());
        clickInto(window.Txt_ac_be);
        // With Option1 checked, the typed key is what OK looks up.
        type(QString::fromLatin1(c.key));
        QTest::mouseClick(window.CmdOk, Qt::LeftButton);
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(!env.windows().reports.isEmpty(), c.shown);
        EXPECT_FALSE(window.isVisible());
    }
}

} // namespace
} // namespace corvalis::test
