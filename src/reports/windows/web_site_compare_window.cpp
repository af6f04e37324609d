/*
 * Builds a dialog that takes the user through two imports in a fixed order, a CSV of pending items
 * and then an Excel sheet, before a comparison report is run. Form_Load resets the widgets so that
 * only the first row's browse button is live. A successful CSV import unlocks the second row, and
 * a second import that gets past the path checks enables Report and Exit. Each import and the
 * report run inside runReportingHandler against the shared AppContext, and csvImported_ records
 * whether the CSV step succeeded so that the report is told of it. CommonDialog1 wraps the
 * open-file dialog so that the pick can be replaced.
 */
#include "reports/windows/web_site_compare_window.h"

#include "ui/windows/gui_support.h"
#include "reports/non_received_ftos.h"
#include "reports/report_support.h"
#include "reports/web_site_imports.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace corvalis {

using reports::ImportOutcome;

e_Frmovradazod::e_Frmovradazod(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("e_Frmovradazod"));
    setWindowTitle(QStringLiteral("Compare Non received FTO Status with Ovra, DAZOD Website and  Local Data"));
    // Makes a word-wrapped label parented to the dialog, so Qt deletes it with the window.
    const auto label = [this](const QString& text, const char* name) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        return l;
    };
    const auto pathBox = [this](const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    Label1 = label(QStringLiteral("Import pending FTO's from Ovra Website in CSV format"), "Label1");
    TxtFilePath = pathBox("TxtFilePath");
    CmdBrowse = plainButton(QStringLiteral("..."), QStringLiteral("CmdBrowse"), this);
    CmdUploadData = plainButton(QStringLiteral("&OK"), QStringLiteral("CmdUploadData"), this);
    Label2 = label(QStringLiteral("Import pending FTO's from DAZOD website in Excel format"), "Label2");
    TxtFilePath1 = pathBox("TxtFilePath1");
    CmdBrowse1 = plainButton(QStringLiteral("..."), QStringLiteral("CmdBrowse1"), this);
    CmdUploadData1 = plainButton(QStringLiteral("&Ok"), QStringLiteral("CmdUploadData1"), this);
    Label3 = label(QStringLiteral("* Before using the excel file  which was imported from the dazod website, Open it in  "
                                  "an EXCEL and Click 'Save As' option and save the File in excel format in some other "
                                  "location without changing the file name. "),
                   "Label3");
    Report = plainButton(QStringLiteral("Report"), QStringLiteral("Report"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);
    // Default picker: the system open-file dialog with no caption and no start folder; an empty
    // result on Cancel makes the browse handlers keep no path.
    CommonDialog1 = [this](const QString& filter) {
        return QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    };

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 3);
    grid->addWidget(TxtFilePath, 1, 0);
    grid->addWidget(CmdBrowse, 1, 1);
    grid->addWidget(CmdUploadData, 1, 2);
    grid->addWidget(Label2, 2, 0, 1, 3);
    grid->addWidget(TxtFilePath1, 3, 0);
    grid->addWidget(CmdBrowse1, 3, 1);
    grid->addWidget(CmdUploadData1, 3, 2);
    grid->addWidget(Label3, 4, 0, 1, 3);
    grid->addWidget(Report, 5, 1);
    grid->addWidget(CmdExit, 5, 2);

    connect(CmdBrowse, &QPushButton::clicked, this, [this] { CmdBrowse_Click(); });
    connect(CmdUploadData, &QPushButton::clicked, this, [this] { CmdUploadData_Click(); });
    connect(CmdBrowse1, &QPushButton::clicked, this, [this] { CmdBrowse1_Click(); });
    connect(CmdUploadData1, &QPushButton::clicked, this, [this] { CmdUploadData1_Click(); });
    connect(Report, &QPushButton::clicked, this, [this] { Report_Click(); });
    // Only Exit is wrapped in runHandler here; each of the other handlers wraps its own database
    // work.
    connect(CmdExit, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { CmdExit_Click(); }); });
}

// A closed shared connection is opened again, so the window also works when
// it is opened after its own Exit closed it.
void e_Frmovradazod::Form_Load()
{
    // Resets the step state on every load, so a report run after reopening does not see an earlier
    // CSV import.
    csvImported_ = false;
    CmdUploadData->setEnabled(true);
    TxtFilePath->clear();
    CmdBrowse->setEnabled(true);
    // Both path boxes are disabled and only display text, so a path arrives only through a browse
    // button.
    TxtFilePath->setEnabled(false);
    TxtFilePath1->setEnabled(false);
    CmdBrowse1->setEnabled(false);
    CmdUploadData1->setEnabled(false);
    // Runs after the reset, so the widgets are in their first-step state whatever becomes of this
    // step.
    runReportingHandler(context_,
                        [this] { reports::ensureWebCompareTables(reports::sharedConnection(context_)); });
}

void e_Frmovradazod::CmdBrowse_Click()
{
    TxtFilePath->clear();
    // The filter admits only a file with that exact name.
    const QString path = CommonDialog1(QStringLiteral("NotProcessedFiles.csv (NotProcessedFiles.csv)"));
    if (path.isEmpty())
        return;
    TxtFilePath->setText(path);
    // Browsing locks once a path is chosen; it comes back only when the upload does not end in
    // Imported.
    CmdBrowse->setEnabled(false);
    CmdUploadData->setEnabled(true);
    CmdUploadData->setFocus();
}

void e_Frmovradazod::CmdUploadData_Click()
{
    TxtFilePath->setEnabled(false);
    // Starts as Refused, so if the handler does not finish the import the window takes the
    // not-imported branch.
    auto outcome = ImportOutcome::Refused;
    runReportingHandler(context_, [&] { outcome = reports::importOvraCsv(context_, TxtFilePath->text()); });
    // Any outcome but Imported leaves the user on the first step to pick another file.
    if (outcome != ImportOutcome::Imported) {
        // Another file can be picked.
        CmdBrowse->setEnabled(true);
        CmdBrowse->setFocus();
        return;
    }
    // Remembered for Report_Click, which passes it to the report.
    csvImported_ = true;
    CmdUploadData->setEnabled(false);
    CmdBrowse->setEnabled(false);
    CmdBrowse1->setEnabled(true);
    CmdUploadData1->setEnabled(true);
    CmdExit->setEnabled(true);
    CmdBrowse1->setFocus();
}

void e_Frmovradazod::CmdBrowse1_Click()
{
    TxtFilePath1->clear();
    const QString path = CommonDialog1(QStringLiteral("Excel files(*.xls) (*.xls)"));
    if (path.isEmpty())
        return;
    TxtFilePath1->setText(path);
    CmdUploadData1->setEnabled(true);
    CmdUploadData1->setFocus();
}

void e_Frmovradazod::CmdUploadData1_Click()
{
    TxtFilePath1->setEnabled(false);
    // Starts as Refused, which is neither NoPath nor WrongKind, so an import that does not finish
    // still falls through and enables Report.
    auto outcome = ImportOutcome::Refused;
    runReportingHandler(context_, [&] { outcome = reports::importDazodSheet(context_, TxtFilePath1->text()); });
    // Only a missing or wrong-kind file holds the user on the second step; any other outcome,
    // Refused included, goes on to enable Report and Exit.
    if (outcome == ImportOutcome::NoPath || outcome == ImportOutcome::WrongKind) {
        CmdBrowse1->setFocus();
        return;
    }
    // Focus moves to the upload button only after a successful import; the path box is cleared
    // either way.
    if (outcome == ImportOutcome::Imported)
        CmdUploadData1->setFocus();
    TxtFilePath1->clear();
    Report->setEnabled(true);
    CmdExit->setEnabled(true);
}

// The window stays open after its report.
void e_Frmovradazod::Report_Click()
{
    // Passes csvImported_, so the report knows whether the CSV step succeeded since this window
    // was last loaded.
    runReportingHandler(context_, [this] { reports::runNonReceivedFtoReport(context_, csvImported_); });
}

void e_Frmovradazod::CmdExit_Click()
{
    // The shared connection is closed before the window, and Form_Load's ensure step must bring it
    // back on the next open.
    context_.closeConnection();
    close();
}

} // namespace corvalis
