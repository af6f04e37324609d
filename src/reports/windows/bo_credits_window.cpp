/*
 * Builds the Finacle BO credits dialog and supplies boNameListKeys, which the ledger window
 * shares. Form_Load connects to the server, sets the date to today and keeps the name list and OK
 * disabled. Choosing Detailed or Summary reads the BOs credited on the shown date; when there are
 * none, a message is given, the focus goes back to the date, and the list and OK are left as they
 * were. Detailed fills and enables the list, while Summary disables it. OK runs the chosen report
 * for the date shown and closes once the handler succeeds.
 */
#include "reports/windows/bo_credits_window.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "reports/bo_credits.h"
#include "db/server_connection.h"
#include "ui/windows/input_widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace corvalis {

void boNameListKeys(AppContext& context, QComboBox* list, QPushButton* ok, QRadioButton* detailed)
{
    // A single action serves both Enter and leaving the list, so either route enables OK and moves
    // the focus to Detailed.
    const auto onward = [ok, detailed] {
        ok->setEnabled(true);
        detailed->setFocus();
    };
    checkChoiceOnEnter(list, context.prompter, QStringLiteral("BO Name should not be blank..."), titles::message,
                       onward);
    whenFocusLeaves(list, onward);
}

FrmBO_Details::FrmBO_Details(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmBO_Details"));
    setWindowTitle(QStringLiteral("Form2"));
    Label1 = new QLabel(QStringLiteral("Transaction Date"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DTPFrom = datePicker(QStringLiteral("DTPFrom"), context_.clock.today(), context_.prompter, this);
    Frame1 = new QGroupBox(QStringLiteral("Report By"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    OptDetail = new QRadioButton(QStringLiteral("Detailed"), Frame1);
    OptDetail->setObjectName(QStringLiteral("OptDetail"));
    OptSummary = new QRadioButton(QStringLiteral("Summary"), Frame1);
    OptSummary->setObjectName(QStringLiteral("OptSummary"));
    auto* options = new QVBoxLayout(Frame1);
    options->addWidget(OptDetail);
    options->addWidget(OptSummary);
    Label2 = new QLabel(QStringLiteral("BO Name"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cc4 = pickList(QStringLiteral("cc4"), this);
    CmdOk = plainButton(QStringLiteral("OK"), QStringLiteral("CmdOk"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(DTPFrom, 0, 1);
    grid->addWidget(Frame1, 1, 0, 1, 2);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(cc4, 2, 1);
    grid->addWidget(CmdOk, 3, 0);
    grid->addWidget(CmdExit, 3, 1);
    // The tab order runs date, Detailed, BO name, OK, Summary, Exit, so Summary comes after OK.
    setTabOrder(DTPFrom, OptDetail);
    setTabOrder(OptDetail, cc4);
    setTabOrder(cc4, CmdOk);
    setTabOrder(CmdOk, OptSummary);
    setTabOrder(OptSummary, CmdExit);

    boNameListKeys(context_, cc4, CmdOk, OptDetail);
    // A change of date leaves the list as it is: only "Detailed" reads it
    // again, and OK reports the date shown.
    connect(OptDetail, &QRadioButton::clicked, this, [this] { OptDetail_Click(); });
    connect(OptSummary, &QRadioButton::clicked, this, [this] { OptSummary_Click(); });
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::close);
}

void FrmBO_Details::Form_Load()
{
    runHandler(context_, [this] { ConnectServer(context_); });
    DTPFrom->setDate(context_.clock.today());
    // The list and OK stay off until an option is chosen and the day turns out to have BOs.
    cc4->setEnabled(false);
    CmdOk->setEnabled(false);
    DTPFrom->setFocus();
}

bool FrmBO_Details::readBos(QStringList& names)
{
    // A false return covers both a failed read and an empty day; on either, the caller leaves the
    // widgets unchanged.
    if (!runReportingHandler(context_, [&] { names = reports::finacleCreditBos(context_, DTPFrom->date()); }))
        return false;
    if (names.isEmpty()) {
        reports::tellNoBoTransactions(context_);
        DTPFrom->setFocus();
        return false;
    }
    return true;
}

void FrmBO_Details::OptDetail_Click()
{
    QStringList names;
    if (!readBos(names))
        return;
    // Chosen twice, the names are offered once.
    cc4->clear();
    cc4->addItems(names);
    cc4->setCurrentIndex(0);
    cc4->setEnabled(true);
    CmdOk->setEnabled(true);
    cc4->setFocus();
}

void FrmBO_Details::OptSummary_Click()
{
    QStringList names;
    if (!readBos(names))
        return;
    // Summary reads the BOs only to check that the day has some; the name is not used by the
    // summary report.
    cc4->setEnabled(false);
    CmdOk->setEnabled(true);
    CmdOk->setFocus();
}

void FrmBO_Details::CmdOk_Click()
{
    const QDate day = DTPFrom->date();
    // With neither option checked this is false, and the summary runs.
    const bool detailed = OptDetail->isChecked();
    if (runReportingHandler(context_, [&] {
            // Only the detail report takes the name shown in the list.
            detailed ? reports::runFinacleBoDetail(context_, day, cc4->currentText())
                     : reports::runFinacleBoSummary(context_, day);
        }))
        close();
}

} // namespace corvalis
