/*
 * Asks for the order of the pending FTO report and runs reports::runPendingFtoReport for today's
 * date. Form_Load locks the date, and OK closes the dialog only after a successful run.
 */
#include "reports/windows/pending_ftos_window.h"

#include "ui/windows/gui_support.h"
#include "reports/pending_ftos.h"
#include "reports/windows/report_window_kit.h"
#include "ui/windows/input_widgets.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace corvalis {

FrmPending::FrmPending(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmPending"));
    setWindowTitle(QStringLiteral("FTO's Pending for Processing"));
    Label1 = new QLabel(QStringLiteral("As On"), this);
    DTPFrom = datePicker(QStringLiteral("DTPFrom"), context_.clock.today(), context_.prompter, this);
    Frame1 = orderFrame(this, {&Option1, &Option2}, {QStringLiteral("Recd Datewise"), QStringLiteral("FTOwise")});
    // orderFrame checks its first option, Recd Datewise; this makes FTOwise the default instead.
    Option2->setChecked(true);
    CmdOk = plainButton(QStringLiteral("OK"), QStringLiteral("CmdOk"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(DTPFrom, 0, 1);
    grid->addWidget(Frame1, 1, 0, 1, 2);
    grid->addWidget(CmdOk, 2, 0);
    grid->addWidget(CmdExit, 2, 1);

    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { CmdExit_Click(); });
}

void FrmPending::Form_Load()
{
    DTPFrom->setDate(context_.clock.today());
    // The date is set before it is disabled, so the date shown is the one reported.
    DTPFrom->setEnabled(false);
}

void FrmPending::CmdOk_Click()
{
    // Only Option1 gives ReceivedDate; Option2, or neither button checked, gives FtoNumber.
    const auto order = Option1->isChecked() ? reports::PendingOrder::ReceivedDate : reports::PendingOrder::FtoNumber;
    // A failed run leaves the dialog open with the same choices.
    if (runReportingHandler(context_, [&] { reports::runPendingFtoReport(context_, order, DTPFrom->date()); }))
        close();
}

} // namespace corvalis
