#include "reports/windows/bo_ledger_window.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "reports/bo_ledger.h"
#include "reports/report_support.h"
#include "reports/windows/bo_credits_window.h"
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

FrmBODetails::FrmBODetails(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmBODetails"));
    setWindowTitle(QStringLiteral("BOwise Reports"));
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
    Label3 = new QLabel(QStringLiteral("After entering the Date use Tab Key to move to next Option"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    CmdOk = plainButton(QStringLiteral("OK"), QStringLiteral("CmdOk"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(DTPFrom, 0, 1);
    grid->addWidget(Label3, 1, 0, 1, 2);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(cc4, 2, 1);
    grid->addWidget(Frame1, 3, 0, 1, 2);
    grid->addWidget(CmdOk, 4, 0);
    grid->addWidget(CmdExit, 4, 1);
    setTabOrder(DTPFrom, cc4);
    setTabOrder(cc4, OptDetail);
    setTabOrder(OptDetail, OptSummary);
    setTabOrder(OptSummary, CmdOk);
    setTabOrder(CmdOk, CmdExit);

    boNameListKeys(context_, cc4, CmdOk, OptDetail);
    // Leaving for Exit reads nothing, so a day without credits never holds
    // the user in the window. A day without credits sends the focus back to
    // the date, so the check waits for the move to settle: taken back in the
    // middle of it, the field would hold the focus without its day selected,
    // and the day typed next would go nowhere.
    whenFocusLeaves(DTPFrom, [this] { DTPFrom_LostFocus(); }, {CmdExit}, FocusLeaveCheck::Deferred);
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::close);
}

void FrmBODetails::Form_Load()
{
    runHandler(context_, [this] { reports::sharedConnection(context_); });
    DTPFrom->setDate(context_.clock.today());
    cc4->setEnabled(false);
    CmdOk->setEnabled(false);
}

void FrmBODetails::DTPFrom_LostFocus()
{
    QStringList names;
    if (!runReportingHandler(context_, [&] { names = reports::ledgerCreditBos(context_, DTPFrom->date()); }))
        return;
    // A list of another day is never offered.
    cc4->clear();
    if (names.isEmpty()) {
        reports::tellNoBoTransactions(context_);
        DTPFrom->setFocus();
        return;
    }
    cc4->addItems(names);
    cc4->setCurrentIndex(0);
    cc4->setEnabled(true);
    cc4->setFocus();
}

void FrmBODetails::CmdOk_Click()
{
    const QDate day = DTPFrom->date();
    const bool detailed = OptDetail->isChecked();
    // Without a credit the window closes as after a report, with none.
    if (runReportingHandler(context_, [&] {
            detailed ? reports::runLedgerBoDetail(context_, day, cc4->currentText())
                     : reports::runLedgerBoSummary(context_, day);
        }))
        close();
}

} // namespace corvalis
