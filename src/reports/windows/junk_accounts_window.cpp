/*
 * Runs reports::runJunkAccountReport for one chosen date and closes when runReportingHandler
 * returns true. Form_Load resets the date to today but, unlike FrmIncomplete and FrmLedger, leaves
 * it editable.
 */
#include "reports/windows/junk_accounts_window.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "reports/junk_accounts.h"
#include "ui/windows/input_widgets.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvalis {

FrmDiff::FrmDiff(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmDiff"));
    setWindowTitle(QStringLiteral("FTO With Junk A/c Numbers"));
    C = new QLabel(QStringLiteral("Current Date"), this);
    C->setObjectName(QStringLiteral("C"));
    // Starts at today, and Form_Load sets it to today again each time it is called.
    DTPFrom = datePicker(QStringLiteral("DTPFrom"), context.clock.today(), context.prompter, this);
    CmdOk = plainButton(QStringLiteral("OK"), QStringLiteral("CmdOk"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);

    auto* layout = new QVBoxLayout(this);
    auto* date = new QHBoxLayout;
    date->addWidget(C);
    date->addWidget(DTPFrom);
    layout->addLayout(date);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CmdOk);
    buttons->addWidget(CmdExit);
    layout->addLayout(buttons);

    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::close);
}

void FrmDiff::Form_Load() { DTPFrom->setDate(context_.clock.today()); }

void FrmDiff::CmdOk_Click()
{
    // The window stays open when the handler returns false, so the date can be changed and the run
    // tried again.
    if (runReportingHandler(context_, [&] { reports::runJunkAccountReport(context_, DTPFrom->date()); }))
        close();
}

} // namespace corvalis
