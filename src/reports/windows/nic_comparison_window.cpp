/*
 * Offers a dialog that lists table names from reports::nicTables and runs
 * reports::runNicComparison for the chosen name and today's date. The constructor only builds the
 * widgets and hooks. Form_Load must run before use, since it fixes the date, fills the list and
 * leaves OK disabled. Enter in the list, or focus leaving it, enables OK and moves there. OK
 * closes the dialog only when the comparison reports Shown.
 */
#include "reports/windows/nic_comparison_window.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "reports/nic_comparison.h"
#include "ui/windows/input_widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace corvalis {

FrmBODetails1::FrmBODetails1(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmBODetails1"));
    setWindowTitle(QStringLiteral("BOwise Reports"));
    Label1 = new QLabel(QStringLiteral(" Date"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DTPFrom = datePicker(QStringLiteral("DTPFrom"), context_.clock.today(), context_.prompter, this);
    Label2 = new QLabel(QStringLiteral("BO Name"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cc4 = pickList(QStringLiteral("cc4"), this);
    CmdOk = plainButton(QStringLiteral("OK"), QStringLiteral("CmdOk"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(DTPFrom, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(cc4, 1, 1);
    grid->addWidget(CmdOk, 2, 0);
    grid->addWidget(CmdExit, 2, 1);

    checkChoiceOnEnter(cc4, context_.prompter, QStringLiteral("BO Name should not be blank..."), titles::message,
                       [this] { cc4_KeyPress(); });
    // Leaving the list for its own drop-down, a message or another window is
    // no leaving; Exit always works.
    whenFocusLeaves(cc4, [this] { cc4_LostFocus(); }, {CmdExit}, FocusLeaveCheck::Deferred);
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { CmdExit_Click(); });
}

void FrmBODetails1::Form_Load()
{
    // The date is locked to today, so every comparison runs for the clock's current day.
    DTPFrom->setEnabled(false);
    DTPFrom->setDate(context_.clock.today());
    cc4->setEnabled(true);
    CmdOk->setEnabled(false);
    // Clearing first keeps a repeated Form_Load from listing each name twice.
    cc4->clear();
    reports::NicTables found;
    // When the handler returns false, the list stays empty and enabled, and OK stays disabled.
    if (!runReportingHandler(context_, [&] { found = reports::nicTables(context_); }))
        return;
    // With no tables, only Exit stays usable.
    if (found.state == reports::NicTables::State::NoTables) {
        cc4->setEnabled(false);
        CmdOk->setEnabled(false);
        return;
    }
    cc4->addItems(found.names);
    // An empty name list whose state is not NoTables leaves nothing selected.
    if (!found.names.isEmpty())
        cc4->setCurrentIndex(0);
}

void FrmBODetails1::cc4_KeyPress()
{
    CmdOk->setEnabled(true);
    CmdOk->setFocus();
}

void FrmBODetails1::cc4_LostFocus()
{
    CmdOk->setEnabled(true);
    CmdOk->setFocus();
}

void FrmBODetails1::CmdOk_Click()
{
    // NoRows is only a starting value; any outcome but Shown keeps the dialog open for another
    // table.
    auto outcome = reports::NicComparison::NoRows;
    if (!runReportingHandler(context_, [&] {
            outcome = reports::runNicComparison(context_, cc4->currentText(), DTPFrom->date());
        }))
        return;
    // Without a report the window stays for another table.
    if (outcome == reports::NicComparison::Shown)
        close();
}

} // namespace corvalis
