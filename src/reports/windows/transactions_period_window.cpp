/*
 * Builds the dialog for a period's transactions. Its From and To dates start at today, and it uses
 * the Report For frame shared with the day window. Form_Load connects to the server and enables OK
 * at once. OK asks for a kind if none is checked, then runs reports::runPeriodTransactionsReport
 * and closes after a successful run.
 */
#include "reports/windows/transactions_period_window.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "db/server_connection.h"
#include "reports/transactions_period.h"
#include "reports/windows/transactions_day_window.h"
#include "ui/windows/input_widgets.h"

#include <QDateEdit>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace corvalis {

FrmTransaction_per::FrmTransaction_per(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmTransaction_per"));
    setWindowTitle(QStringLiteral("Transaction wise report fo a Period"));
    setFont(QFont(QStringLiteral("Verdana")));
    Label1 = new QLabel(QStringLiteral("From Date"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DTPFrom = datePicker(QStringLiteral("DTPFrom"), context_.clock.today(), context_.prompter, this);
    Label2 = new QLabel(QStringLiteral("To Date"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    DTPTo = datePicker(QStringLiteral("DTPTo"), context_.clock.today(), context_.prompter, this);
    // No kind starts checked, so a first OK without a click asks for one.
    Frame1 = transactionKindFrame(this, &OptDetail, &OptSummary, &OptBoth);
    CmdOk = plainButton(QStringLiteral("OK"), QStringLiteral("CmdOk"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(DTPFrom, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(DTPTo, 1, 1);
    grid->addWidget(Frame1, 2, 0, 1, 2);
    grid->addWidget(CmdOk, 3, 0);
    grid->addWidget(CmdExit, 3, 1);

    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { CmdExit_Click(); });
}

void FrmTransaction_per::Form_Load()
{
    // The connection result is ignored; the dialog loads either way.
    runHandler(context_, [this] { ConnectServer(context_); });
    DTPFrom->setDate(context_.clock.today());
    DTPTo->setDate(context_.clock.today());
    // Unlike the day window, OK needs nothing else here, because there is no file number to
    // choose.
    CmdOk->setEnabled(true);
}

void FrmTransaction_per::CmdOk_Click()
{
    const auto kind = requireTransactionKind(context_, OptDetail, OptSummary, OptBoth);
    if (!kind)
        return;
    if (runReportingHandler(context_, [&] {
            // The dates go through unchecked, so From may be later than To.
            reports::runPeriodTransactionsReport(context_, DTPFrom->date(), DTPTo->date(), *kind);
        }))
        close();
}

void FrmTransaction_per::CmdExit_Click() { close(); }

} // namespace corvalis
