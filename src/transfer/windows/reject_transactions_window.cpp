/*
 * Builds the dialog that records a rejected credit and rewrites the day's TTUM files. The user
 * picks an extraction day in cc3 and types a number. NumberCheck looks it up through
 * reject::checkNumber and shows its meridal number and amount. After the user picks a reason, OK
 * records the rejection with reject::rejectNumber, and Re_Generate then rewrites the chosen day's
 * files. Each step unlocks the next field and locks the one before it.
 */
#include "transfer/windows/reject_transactions_window.h"

#include "ui/windows/gui_support.h"
#include "context/actions.h"
#include "context/app_context.h"
#include "db/server_connection.h"
#include "transfer/reject_transactions.h"
#include "transfer/windows/ttum_generate_window.h"
#include "ui/windows/input_widgets.h"
#include "ui/windows/key_policy.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace corvalis {

namespace {
QLabel* label(const QString& text, const QString& name, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}
} // namespace

FrmReGenerate::FrmReGenerate(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmReGenerate"));
    setWindowTitle(QStringLiteral("Generate TTUM File"));
    Label4 = label(QStringLiteral("Extracted Date"), QStringLiteral("Label4"), this);
    cc3 = pickList(QStringLiteral("cc3"), this);
    Label1 = label(QStringLiteral("Rejected Fiancle Number"), QStringLiteral("Label1"), this);
    TxtNumber = new QLineEdit(this);
    TxtNumber->setObjectName(QStringLiteral("TxtNumber"));
    Label2 = label(QStringLiteral("Meridal Number"), QStringLiteral("Label2"), this);
    LblMeridalNumber = label(QString(), QStringLiteral("LblMeridalNumber"), this);
    Label3 = label(QStringLiteral("Amount"), QStringLiteral("Label3"), this);
    LblAmt = label(QString(), QStringLiteral("LblAmt"), this);
    Label5 = label(QStringLiteral("Reason"), QStringLiteral("Label5"), this);
    CmbReason = pickList(QStringLiteral("CmbReason"), this);
    CmdOk = plainButton(QStringLiteral("OK"), QStringLiteral("CmdOk"), this);
    CmdView = plainButton(QStringLiteral("Re_Generate"), QStringLiteral("CmdView"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);

    auto* grid = new QGridLayout(this);
    int row = 0;
    // Each caption goes in column 0 with its field spanning columns 1 and 2 of the same row; the
    // three buttons take the row after the last pair.
    for (auto [caption, field] : {std::pair<QWidget*, QWidget*>{Label4, cc3}, {Label1, TxtNumber},
                                  {Label2, LblMeridalNumber}, {Label3, LblAmt}, {Label5, CmbReason}}) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(field, row++, 1, 1, 2);
    }
    grid->addWidget(CmdOk, row, 0);
    grid->addWidget(CmdView, row, 1);
    grid->addWidget(CmdExit, row, 2);

    // A confirmed day locks cc3, opens the number box and keeps Re_Generate locked until a
    // rejection is recorded.
    checkChoiceOnEnter(cc3, context_.prompter, QStringLiteral("No File Name is selected..."), titles::message, [this] {
        cc3->setEnabled(false);
        TxtNumber->setEnabled(true);
        TxtNumber->setFocus();
        CmdView->setEnabled(false);
    });
    keys::onEnter(TxtNumber, [this] { NumberCheck(); });
    // Moving to another field of the window runs the same check as Enter;
    // another window coming to the front does not.
    whenFocusLeaves(TxtNumber, [this] {
        // A disabled box is not checked, and checking_ stops a leave that happens during
        // NumberCheck or during OK's reset from starting a second check.
        if (TxtNumber->isEnabled() && !checking_)
            NumberCheck();
    });
    checkChoiceOnEnter(CmbReason, context_.prompter, QStringLiteral("No Reason selected..."), titles::message, [this] {
        CmbReason->setEnabled(false);
        CmdOk->setEnabled(true);
        CmdOk->setFocus();
    });
    connect(CmdOk, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { CmdOk_Click(); }); });
    // Re_Generate is connected without runHandler; CmdView_Click wraps its work in
    // runReportingHandler itself.
    connect(CmdView, &QPushButton::clicked, this, [this] { CmdView_Click(); });
    keys::onKeyDown(CmdView, [this] { Label3->show(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { CmdExit_Click(); }); });
}

void FrmReGenerate::Form_Load()
{
    CmdOk->setEnabled(false);
    CmbReason->setEnabled(false);
    TxtNumber->setEnabled(false);
    ConnectServer(context_);
    // With no extraction day, cc3 and OK stay locked, as the number box and the reasons already
    // are.
    if (!fillExtractionDays(context_, cc3)) {
        cc3->setEnabled(false);
        CmdOk->setEnabled(false);
        return;
    }
    cc3->setEnabled(true);
    CmbReason->clear();
    CmbReason->addItems(reject::reasons());
    CmbReason->setCurrentIndex(0);
}

void FrmReGenerate::NumberCheck()
{
    // Raised for the whole lookup, including any message it shows, so focus leaving TxtNumber
    // meanwhile does not start a nested check.
    checking_ = true;
    runHandler(context_, [this] {
        const reject::NumberCheck found = reject::checkNumber(context_, chosenDay(cc3), TxtNumber->text());
        // A number not found keeps the box open and focused for another try.
        if (!found.found) {
            TxtNumber->setFocus();
            return;
        }
        LblMeridalNumber->setText(found.meridalNo);
        LblAmt->setText(found.amount);
        TxtNumber->setEnabled(false);
        CmbReason->setEnabled(true);
        CmbReason->setFocus();
    });
    checking_ = false;
}

void FrmReGenerate::CmdOk_Click()
{
    reject::rejectNumber(context_, chosenDay(cc3), TxtNumber->text(), CmbReason->currentText());
    // checking_ covers the clearing and the focus move to cc3, so TxtNumber losing focus here runs
    // no check on the emptied box.
    checking_ = true;
    TxtNumber->clear();
    LblAmt->clear();
    LblMeridalNumber->clear();
    CmdView->setEnabled(true);
    CmbReason->setEnabled(false);
    CmdOk->setEnabled(false);
    cc3->setEnabled(true);
    cc3->setFocus();
    checking_ = false;
}

void FrmReGenerate::CmdView_Click()
{
    // The day is read before the reporting handler runs; Re_Generate is then locked until another
    // OK records a rejection.
    const QDate day = chosenDay(cc3);
    runReportingHandler(context_, [&] { reject::rewriteTtumFiles(context_, day); });
    CmdView->setEnabled(false);
}

void FrmReGenerate::CmdExit_Click()
{
    context_.closeConnection();
    close();
}

} // namespace corvalis
