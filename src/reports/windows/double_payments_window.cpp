/*
 * Builds a dialog that asks how to order the double-payment report: by account, by reference, or
 * by FTO number. On OK it runs the report for today's date from the app clock and closes only when
 * the handler succeeds.
 */
#include "reports/windows/double_payments_window.h"

#include "ui/windows/gui_support.h"
#include "reports/double_payments.h"
#include "reports/windows/report_window_kit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace corvalis {

FrmDuplicatePaid::FrmDuplicatePaid(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmDuplicatePaid"));
    setWindowTitle(QStringLiteral("Double Payment made in FTO"));
    Frame1 = orderFrame(this, {&Option1, &Option2, &Option3},
                        {QStringLiteral("Account No. "), QStringLiteral("Reference No"), QStringLiteral("FTO Number")});
    CmdOk = plainButton(QStringLiteral("OK"), QStringLiteral("CmdOk"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Frame1, 0, 0, 1, 2);
    grid->addWidget(CmdOk, 1, 0);
    grid->addWidget(CmdExit, 1, 1);

    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { CmdExit_Click(); });
}

void FrmDuplicatePaid::CmdOk_Click()
{
    // FTO number is the default, so it applies when Option3 is checked and also when no option is.
    auto order = reports::DoublePaymentOrder::FtoNumber;
    if (Option1->isChecked())
        order = reports::DoublePaymentOrder::Account;
    else if (Option2->isChecked())
        order = reports::DoublePaymentOrder::Reference;
    if (runReportingHandler(context_,
                            [&] { reports::runDoublePaymentReport(context_, order, context_.clock.today()); }))
        close();
}

} // namespace corvalis
