/*
 * Builds a dialog that shows today's date, connects to the server on load and runs
 * reports::runReceivedDataReport when OK is pressed. It stays open after each run, so the report
 * can be run again. Exit closes the shared connection before closing the dialog.
 */
#include "reports/windows/received_data_window.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "db/server_connection.h"
#include "platform/sql_values.h"
#include "reports/received_data.h"
#include "ui/windows/busy_label.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvalis {

Frmrecdrpt::Frmrecdrpt(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("Frmrecdrpt"));
    setWindowTitle(QStringLiteral("Report on CBS offices received DAZOD Data"));
    Label1 = new QLabel(QStringLiteral("Today's Date :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new WaitLabel(QStringLiteral("Label3"), processingPleaseWait, {}, this);
    CmdView = plainButton(QStringLiteral("OK"), QStringLiteral("CmdView"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);
    auto* layout = new QVBoxLayout(this);
    auto* today = new QHBoxLayout;
    today->addWidget(Label1);
    today->addWidget(Label2);
    layout->addLayout(today);
    layout->addWidget(Label3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CmdView);
    buttons->addWidget(CmdExit);
    layout->addLayout(buttons);

    connect(CmdView, &QPushButton::clicked, this, [this] { CmdView_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { CmdExit_Click(); });
}

void Frmrecdrpt::Form_Load()
{
    // Hidden at load; only CmdView_Click wraps it in a BusyLabel.
    Label3->hide();
    Label2->setText(sqlvalue::displayDate(context_.clock.today()));
    // The result is ignored, so a failed connection still leaves the dialog open.
    runHandler(context_, [this] { ConnectServer(context_); });
}

void Frmrecdrpt::CmdView_Click()
{
    // busy lives until the function returns, so it spans the whole report call.
    BusyLabel busy(Label3);
    // The return value is unused; success and failure alike keep the dialog open.
    runReportingHandler(context_, titles::utility, [this] { reports::runReceivedDataReport(context_); },
                        failure_text::statementThenDescription);
}

void Frmrecdrpt::CmdExit_Click()
{
    context_.closeConnection();
    close();
}

} // namespace corvalis
