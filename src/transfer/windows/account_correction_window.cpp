/*
 * Builds the dialog that runs one account correction. The Update button turns both buttons off,
 * shows the wait text, runs transfer::AccountCorrection under a busy pointer and then sets the
 * buttons by the outcome. Form_Load calls ConnectServer and empties the wait label. Exit closes
 * the context's connection before the window. Only the InUse outcome gives Update back, so a run
 * that ends any other way is the last one for this opening.
 */
#include "transfer/windows/account_correction_window.h"

#include "ui/windows/gui_support.h"
#include "db/server_connection.h"
#include "transfer/account_correction.h"
#include "ui/windows/busy_label.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace corvalis {

FrmCorrectAcNo::FrmCorrectAcNo(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmCorrectAcNo"));
    setWindowTitle(QStringLiteral("Update Status of Account Numbers"));
    auto* layout = new QGridLayout(this);
    const auto label = [this](const QString& name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    Label1 = label(QStringLiteral("Label1"),
                   QStringLiteral("This option will be used only if any Finacle Account Numbers are updated after seeing "
                                  "the discrepancies while doing Extraction but before  clicking \"Update\" in this tool"));
    Label1->setWordWrap(true);
    Label4 = label(QStringLiteral("Label4"), QStringLiteral("Extracted Date"));
    Label2 = label(QStringLiteral("Label2"), {});
    // The listed text is the one CmdView_Click later puts here through showBusy, so the label has
    // room for it as well as for its first text.
    Label3 = new WaitLabel(QStringLiteral("Label3"), QStringLiteral("Processing Please wait....."),
                           {QStringLiteral("Processing please wait....")}, this);
    CmdView = plainButton(QStringLiteral("Update A/c No."), QStringLiteral("CmdView"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);
    layout->addWidget(Label1, 0, 0, 1, 2);
    layout->addWidget(Label4, 1, 0);
    layout->addWidget(Label2, 1, 1);
    layout->addWidget(Label3, 2, 0, 1, 2);
    layout->addWidget(CmdView, 3, 0);
    layout->addWidget(CmdExit, 3, 1);
    // Each button's handler is run through runHandler with the context rather than being connected
    // directly.
    connect(CmdView, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { CmdView_Click(); }); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { CmdExit_Click(); }); });
}

void FrmCorrectAcNo::Form_Load()
{
    ConnectServer(context_);
    Label3->clear();
}

void FrmCorrectAcNo::CmdView_Click()
{
    // Both buttons go off before the run, so neither can be pressed again while it works.
    CmdView->setEnabled(false);
    CmdExit->setEnabled(false);
    showBusy(Label3, QStringLiteral("Processing please wait...."));
    transfer::AccountCorrection::Outcome outcome;
    {
        // The busy pointer lives only for this block, so it ends with the run and before any label
        // or button is reset.
        BusyPointer busy;
        outcome = transfer::AccountCorrection(context_).run();
    }
    // A failed run leaves its label and no button: the window is closed by
    // its close box and opened again.
    if (outcome == transfer::AccountCorrection::Outcome::Failed)
        return;
    Label3->clear();
    CmdExit->setEnabled(true);
    // A database held by another copy changed nothing: the clerk may try again.
    if (outcome == transfer::AccountCorrection::Outcome::InUse) {
        CmdView->setEnabled(true);
        CmdView->setFocus();
        return;
    }
    // Any outcome other than Failed or InUse ends here: Update stays off and only Exit can be
    // used.
    CmdExit->setFocus();
}

void FrmCorrectAcNo::CmdExit_Click()
{
    // The context's connection is closed before the window itself.
    context_.closeConnection();
    close();
}

} // namespace corvalis
