/*
 * Drives a dialog where the clerk picks or types one FTO number from the list returned by
 * reports::doubleReceivedFtos and runs reports::runDoubleReceiptReport for it. Form_Load fills the
 * editable combo. The combo's Enter and focus-leave handlers enable OK and move focus to it, and
 * OK passes the combo text on. Both report calls go through runReportingHandler, and this code
 * acts on their results only when that returns true.
 */
#include "reports/windows/double_receipts_window.h"

#include "ui/windows/gui_support.h"
#include "reports/double_receipts.h"
#include "ui/windows/input_widgets.h"
#include "ui/windows/key_policy.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace corvalis {

namespace {

// Used as the message title when Form_Load finds no FTO numbers.
const QString noDataTitle = QStringLiteral("Export NIC Data");

} // namespace

FrmDuplicateFTORecd::FrmDuplicateFTORecd(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmDuplicateFTORecd"));
    setWindowTitle(QStringLiteral("FTO  Received Double for Processing"));
    Label2 = new QLabel(QStringLiteral("FTO Number"), this);
    // The number can be typed as well as picked.
    cc4 = new QComboBox(this);
    cc4->setObjectName(QStringLiteral("cc4"));
    cc4->setEditable(true);
    // NoInsert keeps typed text out of the list, but currentText still returns what was typed.
    cc4->setInsertPolicy(QComboBox::NoInsert);
    CmdOk = plainButton(QStringLiteral("OK"), QStringLiteral("CmdOk"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(cc4, 0, 1);
    grid->addWidget(CmdOk, 1, 0);
    grid->addWidget(CmdExit, 1, 1);

    keys::onEnter(cc4, [this] { cc4_Enter(); });
    whenFocusLeaves(cc4, [this] { cc4_LostFocus(); });
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { CmdExit_Click(); });
}

void FrmDuplicateFTORecd::Form_Load()
{
    QStringList numbers;
    // When the handler returns false, the combo is left as it was and is not cleared.
    if (!runReportingHandler(context_, [&] { numbers = reports::doubleReceivedFtos(context_); }))
        return;
    cc4->clear();
    // With no numbers the combo stays empty after the clear, and it is not enabled here.
    if (numbers.isEmpty()) {
        context_.prompter.info(QStringLiteral("No Duplicate FTO received for processing..."), noDataTitle);
        return;
    }
    cc4->addItems(numbers);
    cc4->setCurrentIndex(0);
    cc4->setEnabled(true);
}

void FrmDuplicateFTORecd::cc4_Enter()
{
    // Only blank or all-space text is refused, so any other text enables OK, even text that is not
    // in the list.
    if (cc4->currentText().trimmed().isEmpty()) {
        context_.prompter.info(QStringLiteral("FTO Details should not be blank..."), titles::message);
        cc4->setFocus();
        return;
    }
    CmdOk->setEnabled(true);
    CmdOk->setFocus();
}

void FrmDuplicateFTORecd::cc4_LostFocus()
{
    // Enables OK without the blank check that the Enter handler makes.
    CmdOk->setEnabled(true);
    CmdOk->setFocus();
}

void FrmDuplicateFTORecd::CmdOk_Click()
{
    // A number that matches no FTO received closes the window without a report.
    if (runReportingHandler(context_, [&] { reports::runDoubleReceiptReport(context_, cc4->currentText()); }))
        close();
}

} // namespace corvalis
