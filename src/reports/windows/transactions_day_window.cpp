/*
 * Provides the Report For frame and the kind lookups shared with the period window, and the dialog
 * for one day's transactions. The dialog connects to the server on load and keeps its file number
 * list and OK disabled until a kind is clicked. Each click refills the list from
 * reports::transactionFileNumbers for the date and kind shown. Enter in the list, or focus leaving
 * it, enables OK. OK needs a kind and a non-blank file number, then runs
 * reports::runDayTransactionsReport and closes after a successful run.
 */
#include "reports/windows/transactions_day_window.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "db/server_connection.h"
#include "ui/windows/input_widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace corvalis {

using reports::TransactionKind;

namespace {

// The frame must already have a layout; transactionKindFrame sets one before its first call.
QRadioButton* option(const QString& caption, const QString& objectName, QGroupBox* frame)
{
    auto* button = new QRadioButton(caption, frame);
    button->setObjectName(objectName);
    frame->layout()->addWidget(button);
    return button;
}

// Used both by the Enter check on the list and by the blank check in CmdOk_Click.
const QString blankFileNumberMessage = QStringLiteral("BO Name should not be blank...");

} // namespace

QGroupBox* transactionKindFrame(QWidget* parent, QRadioButton** detail, QRadioButton** summary, QRadioButton** both)
{
    auto* frame = new QGroupBox(QStringLiteral("Report For"), parent);
    frame->setObjectName(QStringLiteral("Frame1"));
    new QVBoxLayout(frame);
    *detail = option(QStringLiteral("Processed"), QStringLiteral("OptDetail"), frame);
    *summary = option(QStringLiteral("Rejected"), QStringLiteral("OptSummary"), frame);
    *both = option(QStringLiteral("Both"), QStringLiteral("OptBoth"), frame);
    return frame;
}

// Radio buttons that share a parent are exclusive by default. At most one of the three is checked,
// so the order of the tests does not change the result.
std::optional<TransactionKind> chosenTransactionKind(const QRadioButton* detail, const QRadioButton* summary,
                                                     const QRadioButton* both)
{
    if (detail->isChecked())
        return TransactionKind::Processed;
    if (summary->isChecked())
        return TransactionKind::Rejected;
    if (both->isChecked())
        return TransactionKind::Both;
    return std::nullopt;
}

std::optional<TransactionKind> requireTransactionKind(AppContext& context, const QRadioButton* detail,
                                                      const QRadioButton* summary, const QRadioButton* both)
{
    const auto kind = chosenTransactionKind(detail, summary, both);
    // The message appears only when no kind is checked; callers still have to test the result.
    if (!kind)
        context.prompter.info(QStringLiteral("Select Processed, Rejected or Both..."), titles::message);
    return kind;
}

FrmTransaction_day::FrmTransaction_day(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmTransaction_day"));
    setWindowTitle(QStringLiteral("Transaction wise  report for a Day"));
    setFont(QFont(QStringLiteral("Verdana")));
    Label1 = new QLabel(QStringLiteral("Transaction Date"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DTPFrom = datePicker(QStringLiteral("DTPFrom"), context_.clock.today(), context_.prompter, this);
    Frame1 = transactionKindFrame(this, &OptDetail, &OptSummary, &OptBoth);
    F = new QLabel(QStringLiteral("File Number"), this);
    F->setObjectName(QStringLiteral("F"));
    cc4 = pickList(QStringLiteral("cc4"), this);
    CmdOk = plainButton(QStringLiteral("OK"), QStringLiteral("CmdOk"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(DTPFrom, 0, 1);
    grid->addWidget(Frame1, 1, 0, 1, 2);
    grid->addWidget(F, 2, 0);
    grid->addWidget(cc4, 2, 1);
    grid->addWidget(CmdOk, 3, 0);
    grid->addWidget(CmdExit, 3, 1);

    // A change of date leaves the list as it is: only a click on a kind
    // fills it again, and OK reports the date shown with the list's choice.
    for (QRadioButton* button : {OptDetail, OptSummary, OptBoth})
        connect(button, &QRadioButton::clicked, this, [this] { Option_Click(); });
    checkChoiceOnEnter(cc4, context_.prompter, blankFileNumberMessage, titles::message, [this] {
        CmdOk->setEnabled(true);
        CmdOk->setFocus();
    });
    whenFocusLeaves(cc4, [this] { cc4_LostFocus(); });
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { CmdExit_Click(); });
}

void FrmTransaction_day::Form_Load()
{
    runHandler(context_, [this] { ConnectServer(context_); });
    DTPFrom->setDate(context_.clock.today());
    // Both stay disabled until a kind is clicked and fillFileNumbers finds entries.
    cc4->setEnabled(false);
    CmdOk->setEnabled(false);
}

void FrmTransaction_day::Option_Click()
{
    // A clicked button is checked, so this normally fills the list; the test only guards against
    // no kind being checked.
    if (const auto kind = chosenTransactionKind(OptDetail, OptSummary, OptBoth))
        fillFileNumbers(*kind);
}

void FrmTransaction_day::fillFileNumbers(TransactionKind kind)
{
    // The list is cleared before the query, but a failed or empty query does not disable it or OK.
    // For example, after Processed fills and enables both, clicking Rejected for a day with no
    // rejected files leaves an empty, enabled list. OK then shows the blank file number message.
    cc4->clear();
    QStringList entries;
    if (!runReportingHandler(context_,
                             [&] { entries = reports::transactionFileNumbers(context_, DTPFrom->date(), kind); }))
        return;
    if (entries.isEmpty()) {
        // The focus goes back to the date, so another day can be tried before clicking a kind
        // again.
        DTPFrom->setFocus();
        return;
    }
    cc4->addItems(entries);
    cc4->setCurrentIndex(0);
    cc4->setEnabled(true);
    CmdOk->setEnabled(true);
    cc4->setFocus();
}

// OK is enabled even when the list is empty; the blank check in CmdOk_Click catches that case.
void FrmTransaction_day::cc4_LostFocus() { CmdOk->setEnabled(true); }

void FrmTransaction_day::CmdOk_Click()
{
    const auto kind = requireTransactionKind(context_, OptDetail, OptSummary, OptBoth);
    if (!kind)
        return;
    // Text made only of spaces counts as blank.
    if (cc4->currentText().trimmed().isEmpty()) {
        context_.prompter.info(blankFileNumberMessage, titles::message);
        cc4->setEnabled(true);
        cc4->setFocus();
        return;
    }
    if (runReportingHandler(context_, [&] {
            reports::runDayTransactionsReport(context_, DTPFrom->date(), *kind, cc4->currentText());
        }))
        close();
}

void FrmTransaction_day::CmdExit_Click() { close(); }

} // namespace corvalis
