/*
 * Runs reports::runMissingPostingsReport for one processed date, grouped by office or by FTO. The
 * constructor presets FTOwise, and Form_Load resets the date to today without locking it. OK goes
 * through runReportingHandler and closes the window only when that returns true.
 */
#include "reports/windows/missing_postings_window.h"

#include "ui/windows/gui_support.h"
#include "reports/missing_postings.h"
#include "reports/windows/report_window_kit.h"
#include "ui/windows/input_widgets.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace corvalis {

FrmJunk::FrmJunk(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmJunk"));
    setWindowTitle(QStringLiteral("Missing entries in Meridal after Processing"));
    Label1 = new QLabel(QStringLiteral("FTO Processed Date"), this);
    // Starts at today, and Form_Load sets it to today again.
    DTPFrom = datePicker(QStringLiteral("DTPFrom"), context_.clock.today(), context_.prompter, this);
    Frame1 = orderFrame(this, {&Option1, &Option2}, {QStringLiteral("Officewise"), QStringLiteral("FTOwise")});
    // Presetting Option2 makes FtoWise the grouping unless Officewise is picked.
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

void FrmJunk::Form_Load() { DTPFrom->setDate(context_.clock.today()); }

// A failure is shown and the window stays open for another try.
void FrmJunk::CmdOk_Click()
{
    // Only a checked Option1 gives Officewise; with Option2 preset, the FtoWise branch is the
    // usual case.
    const auto grouping = Option1->isChecked() ? reports::MissingPostingsGrouping::Officewise
                                               : reports::MissingPostingsGrouping::FtoWise;
    if (runReportingHandler(context_,
                            [&] { reports::runMissingPostingsReport(context_, DTPFrom->date(), grouping); }))
        close();
}

} // namespace corvalis
