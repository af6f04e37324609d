/*
 * Looks up payments for one key as of today, reading the key as a Beneficiary ID or a Meridal
 * account number according to the Filter By choice. Form_Load pins the date to today and disables
 * the picker. OK runs reports::runLedgerLookup through runReportingHandler and closes the window
 * when that returns true.
 */
#include "reports/windows/ledger_lookup_window.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "reports/ledger_lookup.h"
#include "ui/windows/input_widgets.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace corvalis {

FrmLedger::FrmLedger(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmLedger"));
    setWindowTitle(QStringLiteral("Ledger Acct No / Beneficiary ID"));
    Frame1 = new QGroupBox(QStringLiteral("Filter By"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // Option2 is created and laid out first, so Meridal No. sits on top and, since it is checked
    // here, is the default key kind.
    Option2 = new QRadioButton(QStringLiteral("Meridal No."), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option1 = new QRadioButton(QStringLiteral("Beneficiary ID"), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2->setChecked(true);
    auto* options = new QVBoxLayout(Frame1);
    options->addWidget(Option2);
    options->addWidget(Option1);
    Label2 = new QLabel(QStringLiteral("Account No / Beneficiary ID"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Txt_ac_be = new QLineEdit(this);
    Txt_ac_be->setObjectName(QStringLiteral("Txt_ac_be"));
    Label1 = new QLabel(QStringLiteral("As On"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DTPFrom = datePicker(QStringLiteral("DTPFrom"), context_.clock.today(), context_.prompter, this);
    CmdOk = plainButton(QStringLiteral("OK"), QStringLiteral("CmdOk"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Frame1, 0, 0, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Txt_ac_be, 1, 1);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(DTPFrom, 2, 1);
    grid->addWidget(CmdOk, 3, 0);
    grid->addWidget(CmdExit, 3, 1);

    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::close);
}

void FrmLedger::Form_Load()
{
    DTPFrom->setDate(context_.clock.today());
    // Keeps the lookup date at today, since the picker cannot be changed after Form_Load.
    DTPFrom->setEnabled(false);
}

void FrmLedger::CmdOk_Click()
{
    // Only a checked Option1 selects BeneficiaryId; anything else reads the key as a Meridal
    // account.
    const reports::LedgerKey kind =
        Option1->isChecked() ? reports::LedgerKey::BeneficiaryId : reports::LedgerKey::MeridalAccount;
    // The typed text is passed untrimmed and may be empty, because this window makes no check of
    // its own.
    if (runReportingHandler(context_,
                            [&] { reports::runLedgerLookup(context_, kind, Txt_ac_be->text(), DTPFrom->date()); }))
        close();
}

} // namespace corvalis
