/*
 * Builds the import dialog, which moves through a fixed order. Form_Load fills the office list
 * from mappedOffices, each item holding the pocode as its data and the name as its text, or turns
 * off everything but Exit when none is mapped. Enter on a chosen office enables the New/Append
 * options and Browse, a chosen file enables Ok, and Ok runs AccountImport. Its outcome decides the
 * next state. The file is chosen only through chooseWorkbook, so it can be replaced.
 */
#include "transfer/windows/account_import_window.h"

#include "ui/windows/gui_support.h"
#include "db/server_connection.h"
#include "transfer/account_import.h"
#include "ui/windows/busy_label.h"
#include "ui/windows/input_widgets.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace corvalis {

using transfer::AccountImport;

namespace {
// Used both as the wait label's own text and as the text showBusy shows during a run.
const QString processing = QStringLiteral("Processing plase wait....");
} // namespace

Frmovradazod::Frmovradazod(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("Frmovradazod"));
    setWindowTitle(QStringLiteral("Importing Finacle Excel Data "));
    auto* layout = new QGridLayout(this);
    Label2 = new QLabel(
        QStringLiteral("           Import Data Received From InfoSys            (Old A/c - New A/c Mapping)"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label4 = new QLabel(QStringLiteral("Postoffice Name :"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    cc3 = pickList(QStringLiteral("cc3"), this);
    Frame1 = new QGroupBox(QStringLiteral("Finacle Upload"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* frame = new QGridLayout(Frame1);
    OptInsert = new QRadioButton(QStringLiteral("New"), Frame1);
    OptInsert->setObjectName(QStringLiteral("OptInsert"));
    OptAppend = new QRadioButton(QStringLiteral("Append"), Frame1);
    OptAppend->setObjectName(QStringLiteral("OptAppend"));
    TxtFilePath1 = new QLineEdit(Frame1);
    TxtFilePath1->setObjectName(QStringLiteral("TxtFilePath1"));
    TxtFilePath1->setReadOnly(true);
    CmdBrowse1 = plainButton(QStringLiteral("..."), QStringLiteral("CmdBrowse1"), Frame1);
    CmdUploadData1 = plainButton(QStringLiteral("&Ok"), QStringLiteral("CmdUploadData1"), Frame1);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), Frame1);
    // No extra texts are listed, since the busy text is the label's own.
    Label3 = new WaitLabel(QStringLiteral("Label3"), processing, {}, this);
    frame->addWidget(OptInsert, 0, 0);
    frame->addWidget(OptAppend, 0, 1);
    frame->addWidget(TxtFilePath1, 1, 0, 1, 2);
    frame->addWidget(CmdBrowse1, 1, 2);
    frame->addWidget(CmdUploadData1, 2, 0);
    frame->addWidget(CmdExit, 2, 1);
    layout->addWidget(Label2, 0, 0, 1, 2);
    layout->addWidget(Label4, 1, 0);
    layout->addWidget(cc3, 1, 1);
    layout->addWidget(Frame1, 2, 0, 1, 2);
    layout->addWidget(Label3, 3, 0, 1, 2);

    // Offers only .xls files; a cancelled dialog gives an empty path.
    chooseWorkbook = [this] {
        return QFileDialog::getOpenFileName(this, {}, {}, QStringLiteral("Excel files(*.xls)"));
    };
    // Enter in the office list runs cc3_Enter through runHandler; the text is what the prompter
    // shows, under the message title, when no office is chosen.
    checkChoiceOnEnter(cc3, context_.prompter, QStringLiteral("No Postoffice Name  selected..."), titles::message,
                       [this] { runHandler(context_, [this] { cc3_Enter(); }); });
    connect(CmdBrowse1, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { CmdBrowse1_Click(); }); });
    connect(CmdUploadData1, &QPushButton::clicked, this,
            [this] { runHandler(context_, [this] { CmdUploadData1_Click(); }); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { CmdExit_Click(); }); });
}

void Frmovradazod::Form_Load()
{
    // The wait label stays hidden until a run.
    Label3->hide();
    ConnectServer(context_);
    cc3->clear();
    for (const auto& office : AccountImport(context_).mappedOffices())
        cc3->addItem(office.name, office.pocode);
    TxtFilePath1->clear();
    // With no mapped office the list itself is off, so cc3_Enter cannot run and nothing but Exit
    // can be used in this opening.
    if (cc3->count() == 0) {
        context_.prompter.info(QStringLiteral("No Post office Names are mapped as CBS Office..."), titles::infoData);
        cc3->setEnabled(false);
        CmdBrowse1->setEnabled(false);
        CmdUploadData1->setEnabled(false);
        OptInsert->setEnabled(false);
        OptAppend->setEnabled(false);
        return;
    }
    // The first office is chosen from the start; the user still has to press Enter on it.
    cc3->setCurrentIndex(0);
    toChoosingAnOffice();
}

void Frmovradazod::toChoosingAnOffice()
{
    TxtFilePath1->clear();
    cc3->setEnabled(true);
    CmdExit->setEnabled(true);
    // Options, Browse and Ok wait for Enter on an office.
    OptInsert->setEnabled(false);
    OptAppend->setEnabled(false);
    CmdUploadData1->setEnabled(false);
    CmdBrowse1->setEnabled(false);
}

void Frmovradazod::cc3_Enter()
{
    OptInsert->setEnabled(true);
    OptAppend->setEnabled(true);
    // Append is chosen afresh each time an office is confirmed; New has to be picked by hand.
    OptAppend->setChecked(true);
    CmdBrowse1->setEnabled(true);
    CmdBrowse1->setFocus();
}

void Frmovradazod::CmdBrowse1_Click()
{
    // Cleared first, so a cancelled dialog leaves the field empty.
    TxtFilePath1->clear();
    const QString path = chooseWorkbook();
    if (path.isEmpty())
        return;
    // Shown with the platform's separators; CmdUploadData1_Click turns them back into '/' before
    // the import.
    TxtFilePath1->setText(QDir::toNativeSeparators(path));
    CmdBrowse1->setEnabled(false);
    CmdUploadData1->setEnabled(true);
    CmdUploadData1->setFocus();
}

void Frmovradazod::CmdUploadData1_Click()
{
    showBusy(Label3, processing);
    // Ok goes off at once so the same file cannot be sent twice.
    CmdUploadData1->setEnabled(false);
    AccountImport::Outcome outcome;
    {
        BusyPointer busy;
        // The office's pocode from the item data, its name, the path with '/' separators, and true
        // only when New is chosen.
        outcome = AccountImport(context_).run({cc3->currentData().toString(), cc3->currentText(),
                                               QDir::fromNativeSeparators(TxtFilePath1->text()), OptInsert->isChecked()});
    }
    Label3->hide();
    switch (outcome) {
    // The path stays and Browse comes back so another file can be picked; Ok stays off until one
    // is.
    case AccountImport::Outcome::ChooseFile:
        CmdBrowse1->setEnabled(true);
        CmdBrowse1->setFocus();
        return;
    case AccountImport::Outcome::ReportShown:
        // Once the report has been shown the window closes.
        close();
        return;
    case AccountImport::Outcome::Ended:
    case AccountImport::Outcome::Imported:
        // The file is cleared and the office must be confirmed again before another import.
        toChoosingAnOffice();
        cc3->setFocus();
        return;
    }
}

void Frmovradazod::CmdExit_Click() { close(); }

} // namespace corvalis
