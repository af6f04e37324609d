/*
 * Builds the PFMS FTO details dialog and hands its two date fields and OK to a PeriodPickers,
 * which sets their dates and limits and moves the focus on Enter. The order options pick a
 * reports::PfmsOrder. OK runs reports::runPfmsDetailsReport for the From and To dates and closes
 * the dialog after a successful run.
 */
#include "reports/windows/pfms_details_window.h"

#include "ui/windows/gui_support.h"
#include "reports/pfms_details.h"
#include "reports/windows/report_window_kit.h"
#include "ui/windows/input_widgets.h"
#include "ui/windows/key_policy.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace corvalis {

FrmPFMS::FrmPFMS(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmPFMS"));
    setWindowTitle(QStringLiteral("PFMS FTO Details"));
    setFont(QFont(QStringLiteral("Verdana")));
    Label1 = new QLabel(QStringLiteral("From"), this);
    DTPFrom = datePicker(QStringLiteral("DTPFrom"), context_.clock.today(), context_.prompter, this);
    Label2 = new QLabel(QStringLiteral("To"), this);
    DTPTo = datePicker(QStringLiteral("DTPTo"), context_.clock.today(), context_.prompter, this);
    // orderFrame checks Option1, so Recd Datewise is the starting order.
    Frame1 = orderFrame(this, {&Option1, &Option2, &Option3},
                        {QStringLiteral("Recd Datewise"), QStringLiteral("FTOwise"), QStringLiteral("Processed Datewise")});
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

    // This is created after both date fields and OK exist, because its constructor installs its
    // event filter and Enter handlers on them. As a child of the dialog, it is deleted with it.
    period_ = new PeriodPickers(DTPFrom, DTPTo, CmdOk, context_.clock, this);
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { CmdExit_Click(); });
}

void FrmPFMS::Form_Load() { period_->load(); }

// PeriodPickers already calls these same methods from its own focus filter and Enter hooks.
void FrmPFMS::DTPFrom_GotFocus() { period_->fromGotFocus(); }

void FrmPFMS::DTPFrom_KeyDown() { period_->fromEnter(); }

void FrmPFMS::DTPTo_GotFocus() { period_->toGotFocus(); }

void FrmPFMS::DTPTo_KeyDown() { period_->toEnter(); }

void FrmPFMS::CmdOk_Click()
{
    // ProcessedDate stands for Option3, and also for no option checked.
    auto order = reports::PfmsOrder::ProcessedDate;
    if (Option1->isChecked())
        order = reports::PfmsOrder::ReceivedDate;
    else if (Option2->isChecked())
        order = reports::PfmsOrder::FtoNumber;
    if (runReportingHandler(context_, [&] {
            reports::runPfmsDetailsReport(context_, DTPFrom->date(), DTPTo->date(), order);
        }))
        close();
}

} // namespace corvalis
