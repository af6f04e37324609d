/*
 * Builds the Correcting Improper Processing dialog, which shows today's date and runs one repair
 * on request. Form_Load hides the wait label, fills in the date from the context's clock and
 * connects to the server. Solve then locks both buttons, shows the long wait message and calls
 * improper::repair. After that only Exit is re-enabled. Both clicks go through runHandler with the
 * context.
 */
#include "transfer/windows/improper_processing_window.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "db/server_connection.h"
#include "platform/sql_values.h"
#include "transfer/improper_processing.h"
#include "ui/windows/busy_label.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace corvalis {

FrmImproper::FrmImproper(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmImproper"));
    setWindowTitle(QStringLiteral("Correcting Improper Processing"));
    Label1 = new QLabel(QStringLiteral("Today's Date :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Shown only once Solve is clicked; its place is kept meanwhile, so the
    // click's release still lands on the button.
    Label3 = new WaitLabel(QStringLiteral("Label3"), processingPleaseWait, {hugeTimePleaseWait}, this);
    CmdView = plainButton(QStringLiteral("Solve"), QStringLiteral("CmdView"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label2, 0, 1);
    grid->addWidget(Label3, 1, 0, 1, 2);
    grid->addWidget(CmdView, 2, 0);
    grid->addWidget(CmdExit, 2, 1);

    // Solve is disabled at the start of its handler and never enabled again, so one dialog runs
    // the repair at most once.
    connect(CmdView, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { CmdView_Click(); }); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { CmdExit_Click(); }); });
}

void FrmImproper::Form_Load()
{
    Label3->hide();
    Label2->setText(sqlvalue::displayDate(context_.clock.today()));
    ConnectServer(context_);
}

void FrmImproper::CmdView_Click()
{
    CmdExit->setEnabled(false);
    CmdView->setEnabled(false);
    showBusy(Label3, hugeTimePleaseWait);
    // A completed repair ends the program; after a failure (nothing
    // changed) the user can still leave.
    improper::repair(context_);
    CmdExit->setEnabled(true);
}

void FrmImproper::CmdExit_Click()
{
    // The server connection opened in Form_Load is dropped before the dialog closes.
    context_.closeConnection();
    close();
}

} // namespace corvalis
