/*
 * Builds the account-summary dialog: a date field that stays disabled, a financial-year list, a
 * Summary or Detailed choice, and OK and Exit. Form_Load opens the shared connection, fills the
 * year list for today's date and keeps OK off. Enter on a non-blank year runs yearChosen, which
 * writes the end year into Label3; simply leaving the list also enables OK but leaves Label3 as it
 * was. CmdOk_Click refuses while Label3 is empty; otherwise it disables the choices, runs the
 * report for the year shown, and closes only when the report was shown.
 */
#include "reports/windows/account_summary_window.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "reports/account_summary.h"
#include "reports/report_support.h"
#include "reports/windows/report_window_kit.h"
#include "ui/windows/input_widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace corvalis {

Frmacsum::Frmacsum(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("Frmacsum"));
    setWindowTitle(QStringLiteral("Dazod Account Summary /  Detail"));
    Label1 = new QLabel(QStringLiteral(" Date"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DTPFrom = datePicker(QStringLiteral("DTPFrom"), context_.clock.today(), context_.prompter, this);
    Label2 = new QLabel(QStringLiteral("Period From"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cc4 = pickList(QStringLiteral("cc4"), this);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Frame1 = orderFrame(this, {&Option1, &Option2}, {QStringLiteral("Summary"), QStringLiteral("Detailed")});
    Frame1->setTitle(QStringLiteral("Report By"));
    Label4 = new QLabel(QStringLiteral("Use  Enter Key for moving between  Fields and  this report  will   show   only  for"
                                       "   the  transactions  done through Tarnel channel ie. the transactions done in "
                                       "Manual will not come in this report"),
                        this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setWordWrap(true);
    CmdOk = plainButton(QStringLiteral("OK"), QStringLiteral("CmdOk"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(DTPFrom, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(cc4, 1, 1);
    grid->addWidget(Label3, 1, 2);
    grid->addWidget(Frame1, 2, 0, 1, 3);
    grid->addWidget(Label4, 3, 0, 1, 3);
    grid->addWidget(CmdOk, 4, 0);
    grid->addWidget(CmdExit, 4, 1);

    // Enter on the year list leads to yearChosen; a blank year gets the message instead.
    checkChoiceOnEnter(cc4, context_.prompter, QStringLiteral("Year cannot be be blank..."), titles::message,
                       [this] { yearChosen(); });
    // This path enables OK without filling Label3, so an OK pressed without Enter is turned away
    // by the Label3 check.
    whenFocusLeaves(cc4, [this] { cc4_LostFocus(); });
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::close);
}

void Frmacsum::Form_Load()
{
    runHandler(context_, [this] { reports::sharedConnection(context_); });
    // The report call takes only the year and the kind, so the date is shown but never read.
    DTPFrom->setEnabled(false);
    DTPFrom->setDate(context_.clock.today());
    cc4->setEnabled(true);
    CmdOk->setEnabled(false);
    cc4->clear();
    // The first offered year is preselected.
    cc4->addItems(reports::offeredFinancialYears(context_.clock.today()));
    cc4->setCurrentIndex(0);
}

void Frmacsum::cc4_LostFocus()
{
    CmdOk->setEnabled(true);
    Option1->setFocus();
}

// Label3 keeps the year Enter was pressed for; the report takes the year
// the list shows when OK is pressed.
void Frmacsum::yearChosen()
{
    // The end year is the start year plus one: "2023" shows " - 2024"; text that is not a number
    // converts to 0 and shows " - 1".
    Label3->setText(QStringLiteral(" - ") + QString::number(cc4->currentText().trimmed().toInt() + 1));
    CmdOk->setEnabled(true);
    Option1->setFocus();
}

void Frmacsum::setChoicesEnabled(bool enabled)
{
    // Exit and the date are not in this set, so Exit stays usable while the choices are off.
    for (QWidget* w : std::initializer_list<QWidget*>{CmdOk, Option1, Option2, cc4})
        w->setEnabled(enabled);
}

void Frmacsum::CmdOk_Click()
{
    if (Label3->text().isEmpty()) {
        context_.prompter.info(QStringLiteral("To Period should not be blank kindly use enter key..."), titles::message);
        cc4->setEnabled(true);
        cc4->setFocus();
        CmdOk->setEnabled(false);
        return;
    }
    // The choices stay off while the report runs, and are restored below only when it was not
    // shown.
    setChoicesEnabled(false);
    const auto kind = Option1->isChecked() ? reports::AccountReportKind::Summary : reports::AccountReportKind::Detailed;
    // Starts as NoRows so that a handler that fails before assigning it still leaves the window
    // open.
    auto outcome = reports::AccountReport::NoRows;
    const bool ran = runReportingHandler(context_, [&] {
        outcome = reports::runAccountReport(context_, cc4->currentText().trimmed().toInt(), kind);
    });
    // Closes only when the handler completed and the report reported Shown.
    if (ran && outcome == reports::AccountReport::Shown) {
        close();
        return;
    }
    // After the no-data message, or a failure, another choice can be made.
    setChoicesEnabled(true);
}

} // namespace corvalis
