/*
 * Tests for the comparison and duplicate-report windows, driven through the CompareTest fixture.
 * Each test builds a window on the fixture's context, seeds rows through db() or the header and
 * payment helpers, and drives the window by direct slot calls, synthetic mouse events or key
 * helpers. Each then checks the prompter's messages, the report files shown or left alone, and
 * whether the window stays visible. CommonDialog1 is the window's replaceable file picker: a
 * lambda returns the path a clerk would pick, or an empty string for Cancel.
 */
#include "reports/compare_fixture.h"
#include "reports/web_site_imports.h"
#include "reports/windows/web_site_compare_window.h"
#include "reports/windows/double_receipts_window.h"
#include "reports/windows/double_payments_window.h"
#include "reports/windows/missing_postings_window.h"
#include "reports/windows/pending_ftos_window.h"
#include "reports/windows/pfms_details_window.h"

#include "seed/xls_writer.h"
#include "support/windows/keys.h"
#include "support/windows/mouse.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <optional>

namespace corvalis::test {
namespace {

// A left click pressed and released at one point of the widget: its middle
// unless told (a radio button takes clicks on its circle and label only).
void click(QWidget* widget, std::optional<QPointF> at = std::nullopt)
{
    // The point is in the widget's own coordinates, so the default is the rect's centre; a 20x40
    // widget gets (10, 20).
    const QPointF centre = at.value_or(QRectF(widget->rect()).center());
    const QPointF global = widget->mapToGlobal(centre);
    // The press carries LeftButton both as the button and as the held buttons, so the widget sees
    // an ordinary left press.
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // On release no button is held any more, hence NoButton in the buttons field.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers synchronously, so the caller can check the click's effect right after
    // this returns, without processing events.
    QApplication::sendEvent(widget, &release);
}

using CompareWindows = CompareTest;

TEST_F(CompareWindows, ComparisonWindowLeadsFromTheCsvToTheWorkbook)
{
    // Form_Load is called by hand here, and it is what creates the Ftoovracompare table checked
    // next.
    e_Frmovradazod window(context());
    window.Form_Load();
    EXPECT_TRUE(db().tableExists(QStringLiteral("dedaridiz"), QStringLiteral("Ftoovracompare")));
    EXPECT_TRUE(window.CmdBrowse->isEnabled());
    EXPECT_FALSE(window.CmdBrowse1->isEnabled());
    EXPECT_FALSE(window.CmdUploadData1->isEnabled());
    EXPECT_FALSE(window.TxtFilePath->isEnabled());

    // A refused file: another can be picked.
    const QString bad = file("NotProcessedFiles.csv");
    // The data row has three fields under four headings, with no Message Serial, so the upload
    // refuses it.
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a\r\nb\r\nc\r\nFTO Date,Received Date,FTO Number,Message Serial\r\n01/12/2026,,GPO-1\r\n");
    f.close();
    // The picker keeps returning this same path, so the rewritten file below is picked up again by
    // the next Browse.
    window.CommonDialog1 = [&](const QString&) { return bad; };
    window.CmdBrowse_Click();
    EXPECT_EQ(window.TxtFilePath->text(), bad);
    EXPECT_FALSE(window.CmdBrowse->isEnabled());
    // A refused upload enables Browse again and leaves the workbook step off, so the clerk can
    // pick another file.
    window.CmdUploadData_Click();
    EXPECT_TRUE(window.CmdBrowse->isEnabled());
    EXPECT_FALSE(window.CmdBrowse1->isEnabled());
    EXPECT_FALSE(window.csvImported());

    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The same row with its Message Serial field now has four fields and is imported.
    f.write("a\r\nb\r\nc\r\nFTO Date,Received Date,FTO Number,Message Serial\r\n01/12/2026,,GPO-1,SER1\r\n");
    f.close();
    window.CmdBrowse_Click();
    window.CmdUploadData_Click();
    EXPECT_TRUE(window.csvImported());
    EXPECT_FALSE(window.CmdBrowse->isEnabled());
    EXPECT_FALSE(window.CmdUploadData->isEnabled());
    EXPECT_TRUE(window.CmdBrowse1->isEnabled());
    EXPECT_TRUE(window.CmdUploadData1->isEnabled());
    EXPECT_EQ(messages().last(), QStringLiteral("Ovra data imported Successfully....."));

    // An empty string from the picker stands for Cancel: the path box stays empty, and Upload then
    // asks for the workbook.
    window.CommonDialog1 = [](const QString&) { return QString(); }; // Cancel
    window.CmdBrowse1_Click();
    EXPECT_TRUE(window.TxtFilePath1->text().isEmpty());
    window.CmdUploadData1_Click();
    EXPECT_EQ(messages().last(), QStringLiteral("Please select the Excel file...       "));
}

// The site lists no pending FTO: the list is taken, and the workbook step
// follows; there "Replace" with a sheet of titles only empties the table.
TEST_F(CompareWindows, AListWithNoFtoLeadsOnToTheWorkbookByMouse)
{
    // The tables are created before the window loads so that old rows can be seeded; their absence
    // afterwards shows that an import replaces the table's contents.
    reports::ensureWebCompareTables(db());
    db().execute(Sql("INSERT INTO dedaridiz.Ftoovracompare VALUES ('2026-01-01 00:00:00', NULL, 'OLD', 'OLD')"));
    db().execute(Sql("INSERT INTO dedaridiz.FTODazodCompare VALUES (1, 'sign_OLD', 100, '', '', '')"));
    const QString csv = file("NotProcessedFiles.csv");
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only preamble and heading lines with blank lines: the list holds no FTO, yet the import
    // still counts as a success.
    f.write("Not Processed Files\r\nState,Gujarat\r\n\r\nFTO Date,Received Date,FTO Number,Message Serial\r\n\r\n");
    f.close();
    const QString xls = file("pending.xls");
    seed::XlsWorkbook book;
    auto& sheet = book.addSheet(QStringLiteral("pending"));
    // Row 0 gets seven titles and there are no data rows, so "Replace" has nothing to load after
    // emptying the table.
    for (int c = 0; c < 7; ++c)
        sheet.setCell(0, c, QStringLiteral("Title %1").arg(c + 1));
    book.save(xls);

    e_Frmovradazod window(context());
    window.Form_Load();
    window.show();
    // The window is made active so that the synthetic clicks and the focus checks below act as
    // they would for a clerk.
    QApplication::setActiveWindow(&window);
    window.CommonDialog1 = [&](const QString&) { return csv; };
    QTest::mouseClick(window.CmdBrowse, Qt::LeftButton);
    QTest::mouseClick(window.CmdUploadData, Qt::LeftButton);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Ovra data imported Successfully.....")});
    EXPECT_EQ(db().scalar(Sql("SELECT count(*) FROM dedaridiz.Ftoovracompare")).toInt(), 0);
    EXPECT_TRUE(window.csvImported());
    EXPECT_FALSE(window.CmdUploadData->isEnabled());
    ASSERT_TRUE(window.CmdBrowse1->isEnabled());

    window.CommonDialog1 = [&](const QString&) { return xls; };
    QTest::mouseClick(window.CmdBrowse1, Qt::LeftButton);
    // Browse leaves the focus on the workbook upload button, which is why the Space press below
    // clicks it.
    EXPECT_TRUE(window.CmdUploadData1->hasFocus());
    // Two answers are set for the window's two questions: No first, then Yes, which deletes the
    // rows already there.
    env.prompter().answer(MessageAnswer::No);
    env.prompter().answer(MessageAnswer::Yes); // delete the rows there
    press(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(messages().last(), QStringLiteral("Dazod data not available....."));
    EXPECT_EQ(db().scalar(Sql("SELECT count(*) FROM dedaridiz.FTODazodCompare")).toInt(), 0);
    EXPECT_TRUE(window.TxtFilePath1->text().isEmpty());
    EXPECT_TRUE(window.CmdBrowse1->isEnabled());
}

TEST_F(CompareWindows, ComparisonReportLeavesTheWindowOpen)
{
    e_Frmovradazod window(context());
    window.Form_Load();
    window.show();
    // The old-report notice comes before the report is shown, and the window stays open
    // afterwards.
    window.Report_Click();
    EXPECT_EQ(messages(), QStringList({"You are seeing Old report. For latest report download related data from Ovra "
                                       "and DAZOD....."}));
    expectShown("notrecovradazod.txt");
    EXPECT_TRUE(window.isVisible());
    window.CmdExit_Click();
    EXPECT_FALSE(window.isVisible());
    // Exit both hides the window and drops the context's server connection.
    EXPECT_FALSE(context().serverConnection);
}

TEST_F(CompareWindows, DoubleReceiptWindowWithNothingToOffer)
{
    FrmDuplicateFTORecd window(context());
    window.Form_Load();
    // With no duplicates the load shows exactly one message and leaves the list empty.
    ASSERT_EQ(env.prompter().messages().size(), 1u);
    EXPECT_EQ(env.prompter().messages()[0].text, QStringLiteral("No Duplicate FTO received for processing..."));
    EXPECT_EQ(env.prompter().messages()[0].title, QStringLiteral("Export NIC Data"));
    EXPECT_EQ(window.cc4->count(), 0);
}

TEST_F(CompareWindows, DoubleReceiptWindowOffersAndChecksTheNumber)
{
    header(QStringLiteral("GPO-9"), at(2026, 12, 1), 1, 100);
    // The middle copy goes to the backup tray, so only the first and third copies are unprocessed;
    // those are the two list entries expected below.
    sendToBackupTray(header(QStringLiteral("GPO-9"), at(2026, 11, 30), 1, 100));
    header(QStringLiteral("GPO-9"), at(2026, 12, 1), 1, 100);
    FrmDuplicateFTORecd window(context());
    window.Form_Load();
    window.show();
    ASSERT_EQ(window.cc4->count(), 2) << "each unprocessed copy";
    EXPECT_EQ(window.cc4->currentText(), QStringLiteral("GPO-9"));

    // Text of spaces only counts as blank and is refused when Enter is pressed in the edit.
    window.cc4->setEditText(QStringLiteral("  "));
    pressEnterIn(window.cc4->lineEdit());
    EXPECT_EQ(messages().last(), QStringLiteral("FTO Details should not be blank..."));

    window.cc4->setEditText(QStringLiteral("GPO-9"));
    window.CmdOk_Click();
    expectShown("DoubleFTORecd.txt");
    EXPECT_FALSE(window.isVisible());
}

// A typed number that matches no FTO received: no report, no message, and
// the window closes; an earlier report stays as it was.
TEST_F(CompareWindows, DoubleReceiptWindowClosesWithoutAReportForANumberMatchingNothing)
{
    header(QStringLiteral("GPO-9"), at(2026, 12, 1), 1, 100);
    header(QStringLiteral("GPO-9"), at(2026, 12, 2), 1, 100);
    // An earlier report file is written first, so the check below can show it was neither
    // overwritten nor shown.
    writeTextFile(file("DoubleFTORecd.txt"), {QStringLiteral("earlier")});
    FrmDuplicateFTORecd window(context());
    window.Form_Load();
    showActive(&window);
    window.cc4->setEditText(QStringLiteral("GPO-404"));
    QTest::mouseClick(window.CmdOk, Qt::LeftButton);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(env.windows().reports.isEmpty());
    EXPECT_EQ(readTextFile(file("DoubleFTORecd.txt")), QStringList{QStringLiteral("earlier")});
    EXPECT_FALSE(window.isVisible());
}

// From after To is no refusal: the report is empty, shown, and the window
// closes as after any report.
TEST_F(CompareWindows, PfmsWindowShowsFromAfterToAsAnEmptyReportAndCloses)
{
    header(QStringLiteral("FTO1-D1-C1-OV1"), at(2026, 12, 3), 1, 100);
    // Every received file is given a DrBBan value before the window loads.
    db().execute(Sql("UPDATE dedaridiz.FilesReceived SET DrBBan = '123'"));
    FrmPFMS window(context());
    window.Form_Load();
    showActive(&window);
    EXPECT_TRUE(window.Option1->isChecked());
    window.DTPFrom->setDate(QDate(2026, 12, 1));
    // Enter in From copies its date into To, so both read 1 December.
    pressEnterIn(window.DTPFrom);
    EXPECT_EQ(window.DTPTo->date(), QDate(2026, 12, 1));
    // From is moved past To without a refusal; OK then writes an empty report.
    window.DTPFrom->setDate(QDate(2026, 12, 5));
    QTest::mouseClick(window.CmdOk, Qt::LeftButton);
    EXPECT_TRUE(messages().isEmpty());
    expectShownEmpty("PFMS_details.txt");
    EXPECT_FALSE(window.isVisible());
}

TEST_F(CompareWindows, PendingWindowShowsTodayDisabledAndCloses)
{
    FrmPending window(context());
    window.Form_Load();
    window.show();
    EXPECT_FALSE(window.DTPFrom->isEnabled());
    // The disabled date shows the fixture's today, 12 December 2026.
    EXPECT_EQ(window.DTPFrom->date(), QDate(2026, 12, 12));
    EXPECT_TRUE(window.Option2->isChecked());
    window.CmdOk_Click();
    expectShown("Unprocessed.txt");
    EXPECT_FALSE(window.isVisible());
}

TEST_F(CompareWindows, DoublePaymentWindowCloses)
{
    // This window is shown without Form_Load, and it already starts with Option1 checked.
    FrmDuplicatePaid window(context());
    window.show();
    EXPECT_TRUE(window.Option1->isChecked());
    window.CmdOk_Click();
    expectShown("DuplicatePayment.txt");
    EXPECT_FALSE(window.isVisible());
}

TEST_F(CompareWindows, MissingPostingsWindowReportsAFailureAndStaysOpen)
{
    FrmJunk window(context());
    window.Form_Load();
    window.show();
    EXPECT_TRUE(window.Option2->isChecked());
    // Without the archive table the report's query fails; the failure goes to the prompter and no
    // report is shown.
    db().execute(Sql("DROP TABLE dedaridiz.FilesReceived_archive"));
    window.CmdOk_Click();
    ASSERT_EQ(env.prompter().messages().size(), 1u);
    EXPECT_EQ(env.prompter().messages()[0].title, QStringLiteral("Meridal - Utility"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(env.windows().reports.isEmpty());
}

// An office whose ledger database is missing: the failure under
// "Meridal - Utility", no report, and the window stays for another try.
TEST_F(CompareWindows, MissingPostingsWindowStopsAtAnOfficeWithoutItsLedger)
{
    env.server().createMeridal();
    // The office is registered in the local store with ledger database "so7", which the server
    // does not have.
    context().localStore().connection().execute(
        Sql("INSERT INTO main.pos (pocode, poname, dbname, ob) VALUES ('SO7', 'Ode SO', 'so7', 1)"));
    seed::FtoSpec spec;
    spec.flag = QStringLiteral("P");
    // The update stamp falls on 3 December, the date set in DTPFrom below, so this FTO is among
    // those the report takes.
    spec.dateUpd = stamp(2026, 12, 3, 11, 0);
    const QString serial = header(QStringLiteral("FTO-7"), at(2026, 12, 1), 1, 100, spec);
    // The payee belongs to SO7, which leads the report to that office's missing ledger database.
    addPayment(serial, QStringLiteral("R1"), 100, QStringLiteral("P"), payee("Worker", "3880000071", QStringLiteral("SO7")));

    FrmJunk window(context());
    window.Form_Load();
    window.show();
    window.DTPFrom->setDate(QDate(2026, 12, 3));
    // x = 6 lands on the radio button's circle, where it takes a click; the widget's centre could
    // miss both circle and label.
    click(window.Option1, QPointF(6, window.Option1->height() / 2.0));
    ASSERT_TRUE(window.Option1->isChecked());
    click(window.CmdOk);
    ASSERT_EQ(env.prompter().messages().size(), 1u);
    EXPECT_EQ(env.prompter().messages()[0].title, QStringLiteral("Meridal - Utility"));
    EXPECT_EQ(env.prompter().messages()[0].text,
              QStringLiteral("The ledger database \"so7\" of office SO7 (Ode SO) does not exist on the server."));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(env.windows().reports.isEmpty());
    // The failure stops the report before its file is written.
    EXPECT_FALSE(QFile::exists(file("Diff_pocodewise.txt")));
}

} // namespace
} // namespace corvalis::test
