/*
 * Builds the dialog that settles one held-up FTO by hand. Form_Load fills the reasons and FTO
 * numbers, connects to the server and leaves Fetch as the only usable button. Fetch loads the
 * chosen FTO's open payments into a checkable list, along with its processed date. Checking rows
 * enables Reject, which stamps the chosen reason into each checked row. Update checks the date,
 * sends every row's reference number and reason to manual::settle, and resets the window according
 * to the outcome. FtoSerial and FtoDate carry the fetched FTO from Fetch to Update.
 */
#include "transfer/windows/manual_settlement_window.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "db/server_connection.h"
#include "transfer/manual_settlement.h"
#include "ui/windows/busy_label.h"
#include "ui/windows/input_widgets.h"
#include "ui/windows/key_policy.h"
#include "ui/windows/sort_list_view.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace corvalis {

namespace {

// Column indexes of LvMasterList in header order; RefNo and Reason are read back when rows are
// sent for settlement, and check states live in column 0 (Account).
enum Column { Account, Amount, Holder, TransDate, RefNo, HoCode, SoCode, Reason };
// Both the picker's minimum and its resting value, shown whenever no fetched FTO supplies a
// processed date.
const QDate unsetDate(1900, 1, 1);

QLabel* label(const QString& text, const QString& name, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

FrmUpdatePOname::FrmUpdatePOname(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmUpdatePOname"));
    setWindowTitle(manual::windowTitle);
    Label5 = label(QStringLiteral("FTO Number"), QStringLiteral("Label5"), this);
    // An FTO number may be typed as well as picked; Fetch looks up the text.
    CCFTO = new QComboBox(this);
    CCFTO->setObjectName(QStringLiteral("CCFTO"));
    // Typed text is never inserted as an item, so the list keeps only what fillFtoNumbers loaded.
    CCFTO->setEditable(true);
    CCFTO->setInsertPolicy(QComboBox::NoInsert);
    CmdBrowse = plainButton(QStringLiteral("Fetch"), QStringLiteral("CmdBrowse"), this);
    Label1 = label(QStringLiteral("Select Check Box only for Rejected Transactions. Otherwise  click \"UPDATE\"  button "
                                  "without selecting any row for updation"),
                   QStringLiteral("Label1"), this);
    // Hidden until the first Fetch, which must not push the list and the
    // buttons below it down.
    keepPlaceWhenHidden(Label1);
    LvMasterList = new QTreeWidget(this);
    LvMasterList->setObjectName(QStringLiteral("LvMasterList"));
    LvMasterList->setRootIsDecorated(false);
    LvMasterList->setHeaderLabels({QStringLiteral("Account No."), QStringLiteral("Amount"), QStringLiteral("Holder Name"),
                                   QStringLiteral("TransDate"), QStringLiteral("Ref No."), QStringLiteral("HO Code"),
                                   QStringLiteral("SOCode"), QStringLiteral("Rejection Reason")});
    // Header clicks are handled below, where they sort the list by the clicked column.
    LvMasterList->header()->setSectionsClickable(true);
    Label4 = label(QStringLiteral("Rejection Remarks"), QStringLiteral("Label4"), this);
    cc3 = pickList(QStringLiteral("cc3"), this);
    Cmdfin = plainButton(QStringLiteral("Reject"), QStringLiteral("Cmdfin"), this);
    Label2 = label(QStringLiteral("Processed Date"), QStringLiteral("Label2"), this);
    DTPFrom = datePicker(QStringLiteral("DTPFrom"), unsetDate, context.prompter, this);
    DTPFrom->setMinimumDate(unsetDate);
    CmdOk = plainButton(QStringLiteral("Update"), QStringLiteral("CmdOk"), this);
    Label7 = new WaitLabel(QStringLiteral("Label7"), {}, {processingPleaseWait}, this);
    CmdFinish = plainButton(QStringLiteral("&Exit"), QStringLiteral("CmdFinish"), this);
    TxtFilePath = new QLineEdit(this);
    TxtFilePath->setObjectName(QStringLiteral("TxtFilePath"));
    TxtFilePath->hide();

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label5, 0, 0);
    grid->addWidget(CCFTO, 0, 1, 1, 2);
    grid->addWidget(CmdBrowse, 0, 3);
    grid->addWidget(Label1, 1, 0, 1, 4);
    grid->addWidget(LvMasterList, 2, 0, 1, 4);
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(cc3, 3, 1);
    grid->addWidget(Cmdfin, 3, 2);
    grid->addWidget(Label2, 4, 0);
    grid->addWidget(DTPFrom, 4, 1);
    grid->addWidget(CmdOk, 4, 2);
    grid->addWidget(Label7, 5, 0, 1, 3);
    grid->addWidget(CmdFinish, 5, 3);
    resize(900, 500);

    checkChoiceOnEnter(CCFTO, context_.prompter, QStringLiteral("FTO Number should not be blank..."), titles::message,
                       [this] { CCFTO->setEnabled(false); });
    checkChoiceOnEnter(cc3, context_.prompter, QStringLiteral("Reason should not be blank..."), titles::message,
                       [this] { cc3->setEnabled(false); });
    // Both handlers disable cc3, even the one on CCFTO; cc3 is enabled again only when a row is
    // checked.
    keys::onOtherCharacter(CCFTO, [this] { cc3->setEnabled(false); });
    keys::onOtherCharacter(cc3, [this] { cc3->setEnabled(false); });
    keys::windowKeys(this);
    connect(CmdBrowse, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { CmdBrowse_Click(); }); });
    // itemChanged fires for text and check-state edits alike; every handler that edits rows blocks
    // these signals, so only the user's own checks reach LvMasterList_ItemCheck.
    connect(LvMasterList, &QTreeWidget::itemChanged, this, [this] { LvMasterList_ItemCheck(); });
    connect(LvMasterList->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The list's own sort: by the clicked column, ascending, as text.
        const QSignalBlocker quiet(LvMasterList);
        SetListViewSort(*LvMasterList, 0, column);
    });
    connect(Cmdfin, &QPushButton::clicked, this, [this] { Cmdfin_Click(); });
    connect(CmdOk, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { CmdOk_Click(); }); });
    // Exit closes the dialog directly, without runHandler and without closing the server
    // connection.
    connect(CmdFinish, &QPushButton::clicked, this, &QDialog::close);
}

// Only Fetch starts enabled; the reasons, Reject, Update and the date wait for a fetched FTO or a
// checked row.
void FrmUpdatePOname::Form_Load()
{
    cc3->clear();
    cc3->addItems(manual::reasons());
    cc3->setCurrentIndex(0);
    TxtFilePath->clear();
    CmdBrowse->setEnabled(true);
    cc3->setEnabled(false);
    CmdOk->setEnabled(false);
    Cmdfin->setEnabled(false);
    resetDate();
    Label1->hide();
    ConnectServer(context_);
    fillFtoNumbers(false);
}

// Reloads the combo from manual::heldUpFtos, passing afterUpdate through; with no FTOs nothing is
// selected, so CCFTO's text is left empty.
void FrmUpdatePOname::fillFtoNumbers(bool afterUpdate)
{
    CCFTO->clear();
    CCFTO->addItems(manual::heldUpFtos(context_, afterUpdate));
    if (CCFTO->count() > 0)
        CCFTO->setCurrentIndex(0);
}

// Puts the picker back on unsetDate and locks it; used whenever no fetched date applies.
void FrmUpdatePOname::resetDate()
{
    DTPFrom->setDate(unsetDate);
    DTPFrom->setEnabled(false);
}

void FrmUpdatePOname::CmdBrowse_Click()
{
    // Exit stays locked for the whole fetch and is freed at the end, whatever the fetch found.
    CmdFinish->setEnabled(false);
    Label1->show();
    // Update works on the FTO whose payments are shown, and on no other: a
    // Fetch that finds nothing leaves nothing of the earlier one, its
    // processed date among it.
    const QSignalBlocker quiet(LvMasterList);
    LvMasterList->clear();
    CmdOk->setEnabled(false);
    Cmdfin->setEnabled(false);
    FtoSerial.clear();
    FtoDate.reset();
    resetDate();
    // The combo's current text is used whether it was typed or picked; an empty result leaves the
    // list empty and Update disabled.
    const auto fetched = manual::fetch(context_, CCFTO->currentText());
    if (fetched) {
        FtoSerial = fetched->serial;
        FtoDate = fetched->ftoDate;
        for (const manual::OpenPayment& p : fetched->payments) {
            // The Reason column starts empty; Reject fills it for checked rows, and Update sends
            // it as it stands.
            auto* item = new QTreeWidgetItem(LvMasterList, {p.account, p.amount, p.holderName, p.transDate,
                                                            p.referenceNo, p.hoCode, p.soCode, QString()});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
        }
        DTPFrom->setDate(fetched->processedDate);
        DTPFrom->setEnabled(true);
        CmdOk->setEnabled(true);
    }
    CmdFinish->setEnabled(true);
}

// Any checked row switches the window to rejection: cc3 and Reject on, Update and the date off.
// With no row checked nothing is changed, so the current state stays as it was.
void FrmUpdatePOname::LvMasterList_ItemCheck()
{
    for (int i = 0; i < LvMasterList->topLevelItemCount(); ++i)
        if (LvMasterList->topLevelItem(i)->checkState(0) == Qt::Checked) {
            cc3->setEnabled(true);
            Cmdfin->setEnabled(true);
            CmdOk->setEnabled(false);
            DTPFrom->setEnabled(false);
            return;
        }
}

// Stamps cc3's reason into every checked row and unchecks it, so a later Reject changes only the
// rows checked again. Blocking signals keeps the unchecking from rerunning LvMasterList_ItemCheck.
// Afterwards Update and the date are usable again.
void FrmUpdatePOname::Cmdfin_Click()
{
    const QSignalBlocker quiet(LvMasterList);
    for (int i = 0; i < LvMasterList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = LvMasterList->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        item->setText(Reason, cc3->currentText());
        item->setCheckState(0, Qt::Unchecked);
    }
    DTPFrom->setEnabled(true);
    Cmdfin->setEnabled(false);
    CmdOk->setEnabled(true);
    cc3->setEnabled(false);
}

void FrmUpdatePOname::CmdOk_Click()
{
    BusyPointer pointer;
    // acceptDate judges the picker's date against the fetched FTO's date; on refusal nothing is
    // sent and focus returns to the picker.
    if (!manual::acceptDate(context_, DTPFrom->date(), FtoDate)) {
        DTPFrom->setFocus();
        return;
    }
    showBusy(Label7);
    CmdOk->setEnabled(false);
    std::vector<manual::Row> rows;
    // Every row is sent, checked or not; a row never rejected carries an empty reason.
    for (int i = 0; i < LvMasterList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = LvMasterList->topLevelItem(i);
        rows.push_back({item->text(RefNo), item->text(Reason)});
    }
    switch (manual::settle(context_, FtoSerial, DTPFrom->date(), rows)) {
    // The list and FtoSerial stay, but Update remains disabled from above, and the date is reset
    // and locked.
    case manual::Settled::Declined:
        Cmdfin->setEnabled(false);
        resetDate();
        break;
    case manual::Settled::Refused: {
        // Nothing was written, and the FTO cannot be settled until its
        // credits are posted: nothing of it is left to update.
        const QSignalBlocker quiet(LvMasterList);
        LvMasterList->clear();
        Cmdfin->setEnabled(false);
        CmdBrowse->setEnabled(true);
        resetDate();
        FtoSerial.clear();
        FtoDate.reset();
        break;
    }
    case manual::Settled::Failed:
        // Nothing was written: the same list can be tried again.
        CmdOk->setEnabled(true);
        CmdBrowse->setEnabled(true);
        break;
    case manual::Settled::SettledMeanwhile: // nothing is left of the list: where the FTO stands is fetched anew
    // FtoDate is not cleared here; the next Fetch resets it before loading a new FTO.
    case manual::Settled::Done: {
        const QSignalBlocker quiet(LvMasterList);
        LvMasterList->clear();
        Cmdfin->setEnabled(false);
        CmdBrowse->setEnabled(true);
        TxtFilePath->clear();
        DTPFrom->setEnabled(false);
        FtoSerial.clear();
        fillFtoNumbers(true);
        break;
    }
    }
    // Cleared for every outcome; an acceptDate refusal returns before the label was ever shown.
    Label7->clear();
}

} // namespace corvalis
