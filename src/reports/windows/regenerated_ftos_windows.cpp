/*
 * Holds two dialogs for re-generated FTOs. FrmReGeneratedreport fills a list from
 * reports::regeneratedFtosToTrack at load, each item showing its label and carrying its serial.
 * Its View button runs reports::runRegeneratedFtoStatus for the chosen serial. Frm_Rep_Re_gen
 * locks its date to today and runs reports::runRegeneratedFtoSummary on OK. Each dialog closes
 * after a successful run and stays open after a failed one.
 */
#include "reports/windows/regenerated_ftos_windows.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "reports/regenerated_ftos.h"
#include "ui/windows/input_widgets.h"
#include "ui/windows/key_policy.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvalis {

namespace {
// Returns an unparented row; addLayout on the caller's layout takes it over.
QHBoxLayout* buttonRow(QPushButton* action, QPushButton* exit)
{
    auto* row = new QHBoxLayout;
    row->addWidget(action);
    row->addWidget(exit);
    return row;
}
} // namespace

FrmReGeneratedreport::FrmReGeneratedreport(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmReGeneratedreport"));
    setWindowTitle(QStringLiteral("Track Re-generate FTO details"));
    Label1 = new QLabel(QStringLiteral("Re-generated FTOs received for Processing"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    CCFTO = pickList(QStringLiteral("CCFTO"), this);
    // Named CmdUploadData but captioned View; its handler runs the status report.
    CmdUploadData = plainButton(QStringLiteral("&View"), QStringLiteral("CmdUploadData"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(CCFTO);
    layout->addLayout(buttonRow(CmdUploadData, CmdExit));

    // Enter moves on to View, which a second Enter presses.
    keys::enterMovesFocus(CCFTO, CmdUploadData);
    connect(CmdUploadData, &QPushButton::clicked, this, [this] { CmdUploadData_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::close);
}

void FrmReGeneratedreport::Form_Load()
{
    // View stays disabled unless the list receives at least one item.
    CmdUploadData->setEnabled(false);
    runReportingHandler(context_, [this] {
        for (const reports::RegeneratedFto& fto : reports::regeneratedFtosToTrack(context_))
            CCFTO->addItem(fto.label, fto.msgSerial);
    });
    // An empty list, whether from no FTOs or a failed query, leaves View disabled, so the button
    // cannot run with nothing selected.
    if (CCFTO->count() == 0)
        return;
    CCFTO->setCurrentIndex(0);
    CmdUploadData->setEnabled(true);
}

void FrmReGeneratedreport::CmdUploadData_Click()
{
    // The serial comes from the item's data, not from the label shown in the list.
    const QString serial = CCFTO->currentData().toString();
    // An FTO gone from both trays, or without payments, closes the window
    // as a report does.
    if (runReportingHandler(context_, [&] { reports::runRegeneratedFtoStatus(context_, serial); }))
        close();
}

Frm_Rep_Re_gen::Frm_Rep_Re_gen(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("Frm_Rep_Re_gen"));
    setWindowTitle(QStringLiteral("Re-Generated FTO Received Details"));
    Label1 = new QLabel(QStringLiteral("As On"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // context and context_ are the same object here.
    DTPFrom = datePicker(QStringLiteral("DTPFrom"), context.clock.today(), context.prompter, this);
    CmdOk = plainButton(QStringLiteral("OK"), QStringLiteral("CmdOk"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);
    auto* layout = new QVBoxLayout(this);
    auto* date = new QHBoxLayout;
    date->addWidget(Label1);
    date->addWidget(DTPFrom);
    layout->addLayout(date);
    layout->addLayout(buttonRow(CmdOk, CmdExit));

    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::close);
}

void Frm_Rep_Re_gen::Form_Load()
{
    // The date is set and then disabled, so the summary always runs as on today.
    DTPFrom->setDate(context_.clock.today());
    DTPFrom->setEnabled(false);
}

void Frm_Rep_Re_gen::CmdOk_Click()
{
    if (runReportingHandler(context_, [&] { reports::runRegeneratedFtoSummary(context_, DTPFrom->date()); }))
        close();
}

} // namespace corvalis
