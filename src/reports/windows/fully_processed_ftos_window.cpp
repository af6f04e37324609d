/*
 * Runs reports::runFullyProcessedReport over a From–To date range in one of three orders.
 * PeriodPickers handles loading and the focus and Enter steps of both dates. The GotFocus and
 * KeyDown methods only forward to it and are not connected in this constructor. OK runs the report
 * through runReportingHandler and closes the window when that returns true.
 */
#include "reports/windows/fully_processed_ftos_window.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "reports/fully_processed_ftos.h"
#include "reports/windows/report_window_kit.h"
#include "ui/windows/input_widgets.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace corvalis {

FrmFileCreate::FrmFileCreate(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmFileCreate"));
    setWindowTitle(QStringLiteral("FTO's Processed in Post Ofices"));
    Label1 = new QLabel(QStringLiteral("From"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DTPFrom = datePicker(QStringLiteral("DTPFrom"), context_.clock.today(), context_.prompter, this);
    Label2 = new QLabel(QStringLiteral("To"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    DTPTo = datePicker(QStringLiteral("DTPTo"), context_.clock.today(), context_.prompter, this);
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

    // Built last among the widgets because it takes both pickers and OK, and parented to the
    // window.
    period_ = new PeriodPickers(DTPFrom, DTPTo, CmdOk, context_.clock, this);
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::close);
}

void FrmFileCreate::Form_Load() { period_->load(); }

void FrmFileCreate::DTPFrom_GotFocus() { period_->fromGotFocus(); }

void FrmFileCreate::DTPFrom_KeyDown() { period_->fromEnter(); }

void FrmFileCreate::DTPTo_GotFocus() { period_->toGotFocus(); }

void FrmFileCreate::DTPTo_KeyDown() { period_->toEnter(); }

void FrmFileCreate::CmdOk_Click()
{
    // No option is set in this constructor, so with neither Option1 nor Option2 checked the order
    // falls to ProcessedDate.
    const reports::IncompleteOrder order = Option1->isChecked() ? reports::IncompleteOrder::ReceivedDate
        : Option2->isChecked()                                   ? reports::IncompleteOrder::FtoNumber
                                                                 : reports::IncompleteOrder::ProcessedDate;
    // Both dates go to the report as the pickers hold them, with no check here that From comes
    // before To.
    if (runReportingHandler(context_, [&] {
            reports::runFullyProcessedReport(context_, DTPFrom->date(), DTPTo->date(), order);
        }))
        close();
}

} // namespace corvalis
