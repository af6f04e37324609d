/*
 * Runs reports::runIncompleteFtoReport as of today in one of three orders. The constructor presets
 * FTOwise, and Form_Load pins the As On picker to today and disables it. OK closes the window when
 * runReportingHandler returns true.
 */
#include "reports/windows/incomplete_ftos_window.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "reports/incomplete_ftos.h"
#include "reports/windows/report_window_kit.h"
#include "ui/windows/input_widgets.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace corvalis {

FrmIncomplete::FrmIncomplete(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmIncomplete"));
    setWindowTitle(QStringLiteral("Report for Incomplete FTO'S"));
    Label1 = new QLabel(QStringLiteral("As On"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Reads the constructor argument, which is the same object context_ refers to.
    DTPFrom = datePicker(QStringLiteral("DTPFrom"), context.clock.today(), context.prompter, this);
    Frame1 = orderFrame(this, {&Option1, &Option2, &Option3},
                        {QStringLiteral("Recd Datewise"), QStringLiteral("FTOwise"), QStringLiteral("Processed Datewise")});
    // With Option2 preset, CmdOk_Click reaches ProcessedDate only when the clerk checks Option3.
    Option2->setChecked(true);
    CmdOk = plainButton(QStringLiteral("OK"), QStringLiteral("CmdOk"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);

    // Stacks the date row, the order frame and then the buttons, from top to bottom.
    auto* layout = new QVBoxLayout(this);
    auto* date = new QHBoxLayout;
    date->addWidget(Label1);
    date->addWidget(DTPFrom);
    layout->addLayout(date);
    layout->addWidget(Frame1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CmdOk);
    buttons->addWidget(CmdExit);
    layout->addLayout(buttons);

    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::close);
}

void FrmIncomplete::Form_Load()
{
    DTPFrom->setDate(context_.clock.today());
    // Once Form_Load has run, the report date cannot differ from today; before then, the picker
    // stays editable.
    DTPFrom->setEnabled(false);
}

void FrmIncomplete::CmdOk_Click()
{
    // The options are asked in their order; the first one set decides.
    const reports::IncompleteOrder order = Option1->isChecked() ? reports::IncompleteOrder::ReceivedDate
        : Option2->isChecked()                                   ? reports::IncompleteOrder::FtoNumber
                                                                 : reports::IncompleteOrder::ProcessedDate;
    // The window stays open when the handler returns false.
    if (runReportingHandler(context_, [&] { reports::runIncompleteFtoReport(context_, order, DTPFrom->date()); }))
        close();
}

} // namespace corvalis
