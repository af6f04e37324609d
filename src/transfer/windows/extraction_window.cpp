/*
 * Builds the extraction dialog: Form_Load shows today's date from the context clock and calls
 * ConnectServer, and one press of the extract button runs transfer::Extraction under a busy
 * pointer. During the run the serial the extraction is matching is shown in Label5 through the
 * onMatchingFto callback. Afterwards both wait labels are emptied and only Exit is turned back on,
 * and Exit closes the context's connection before the window.
 */
#include "transfer/windows/extraction_window.h"

#include "ui/windows/gui_support.h"
#include "db/server_connection.h"
#include "platform/sql_values.h"
#include "transfer/extraction.h"
#include "ui/windows/busy_label.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace corvalis {

namespace {
// The widest message serial, for the room of the one being matched.
const QString widestSerial = QStringLiteral("DDDDDDDD-DDDD-DDDD-DDDD-DDDDDDDDDDDD");
} // namespace

FrmWrongcode::FrmWrongcode(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmWrongcode"));
    setWindowTitle(QStringLiteral("Extraction of CBS Data From Dazod"));
    auto* layout = new QGridLayout(this);
    const auto label = [this](const QString& name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Today's Date :"));
    Label2 = label(QStringLiteral("Label2"), {});
    Label4 = label(QStringLiteral("Label4"),
                   QStringLiteral("Before using this option kindly keep the FTOs in the master tray for which fund is "
                                  "received using Tools - Backup-Restore option. Till completing the process upto "
                                  "\"Upload processed data\"  in this tool don't process any FTO in Meridal. Also this "
                                  "Option should be used Only Once in a Day. "));
    Label4->setWordWrap(true);
    // Starts with processingPleaseWait; hugeTimePleaseWait is listed because CmdView_Click later
    // shows it here.
    Label3 = new WaitLabel(QStringLiteral("Label3"), processingPleaseWait, {hugeTimePleaseWait}, this);
    // Starts empty; each serial being matched replaces its text during the run.
    Label5 = new WaitLabel(QStringLiteral("Label5"), {}, {widestSerial}, this);
    CmdView = plainButton(QStringLiteral("Exract"), QStringLiteral("CmdView"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(Label2, 0, 1);
    layout->addWidget(Label4, 1, 0, 1, 2);
    layout->addWidget(Label3, 2, 0, 1, 2);
    layout->addWidget(Label5, 3, 0, 1, 2);
    layout->addWidget(CmdView, 4, 0);
    layout->addWidget(CmdExit, 4, 1);
    connect(CmdView, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { CmdView_Click(); }); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { CmdExit_Click(); }); });
}

void FrmWrongcode::Form_Load()
{
    Label3->hide();
    Label2->setText(sqlvalue::displayDate(context_.clock.today()));
    ConnectServer(context_);
}

void FrmWrongcode::CmdView_Click()
{
    CmdExit->setEnabled(false);
    CmdView->setEnabled(false);
    showBusy(Label3, hugeTimePleaseWait);
    transfer::Extraction extraction(context_);
    // The callback is set before run, so every serial it reports is shown while the busy pointer
    // is up.
    extraction.onMatchingFto = [this](const QString& serial) { showBusy(Label5, serial); };
    {
        BusyPointer busy;
        extraction.run();
    }
    // Extract stays off after the run, so the window extracts once per opening.
    Label5->clear();
    Label3->clear();
    Label3->hide();
    CmdExit->setEnabled(true);
    CmdExit->setFocus();
}

void FrmWrongcode::CmdExit_Click()
{
    // The context's connection is closed before the window itself.
    context_.closeConnection();
    close();
}

} // namespace corvalis
