/*
 * Builds the deletion dialog. The user picks which kind of number is typed, enters it and presses
 * Fetch. A found result fills the read-only fields from its first mapping, lists every mapping
 * with its count, locks the options and leaves Delete and Exit. Delete hands the typed number and
 * the listed mappings (shown_) to AccountDeletion::remove and then always returns to idle, as a
 * failed fetch does. showOptionLabels sets the captions so that Label2 names the typed number and
 * Label1 the other one.
 */
#include "transfer/windows/account_deletion_window.h"

#include "ui/windows/gui_support.h"
#include "db/server_connection.h"
#include "transfer/account_deletion.h"
#include "ui/windows/busy_label.h"
#include "ui/windows/key_policy.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace corvalis {

using transfer::AccountDeletion;

FrmLedger1::FrmLedger1(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmLedger1"));
    setWindowTitle(QStringLiteral("Account Number Deletion Finacle / Meridal"));
    auto* layout = new QGridLayout(this);
    const auto label = [this](const QString& name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    const auto box = [this](const QString& name) {
        auto* b = new QLineEdit(this);
        b->setObjectName(name);
        return b;
    };
    Frame1 = new QGroupBox(QStringLiteral("Delete By"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Option1 = new QRadioButton(QStringLiteral("Finacle Number"), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("Meridal Numer"), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    auto* options = new QHBoxLayout(Frame1);
    options->addWidget(Option1);
    options->addWidget(Option2);
    Label2 = label(QStringLiteral("Label2"), QStringLiteral("A/c Number"));
    Txt_ac_be = box(QStringLiteral("Txt_ac_be"));
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("A/c Number1"));
    Text1 = box(QStringLiteral("Text1"));
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("SOLID"));
    Text2 = box(QStringLiteral("Text2"));
    // These two only show values of the first mapping found; the user never types into them.
    Text1->setReadOnly(true);
    Text2->setReadOnly(true);
    LvMappings = new QTreeWidget(this);
    LvMappings->setObjectName(QStringLiteral("LvMappings"));
    LvMappings->setRootIsDecorated(false);
    LvMappings->setColumnCount(2);
    LvMappings->setFocusPolicy(Qt::NoFocus);
    LblCount = label(QStringLiteral("LblCount"), QString());
    // The captions change with the option and the count with the number:
    // room for the widest of each, so that nothing moves under the pointer
    // between Fetch and Delete.
    keepRoomFor(Label1, {QStringLiteral("Finacle Number"), QStringLiteral("Meridal No.")});
    keepRoomFor(Label2, {QStringLiteral("Finacle Number"), QStringLiteral("Meridal No.")});
    // Counts of one and of four digits are the samples for the width of the count text.
    keepRoomFor(LblCount, {transfer::mappingsToDeleteText(1), transfer::mappingsToDeleteText(9999)});
    CmdOk = plainButton(QStringLiteral("Fetch"), QStringLiteral("CmdOk"), this);
    Command1 = plainButton(QStringLiteral("Delete"), QStringLiteral("Command1"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);
    layout->addWidget(Frame1, 0, 0, 1, 3);
    layout->addWidget(Label2, 1, 0);
    layout->addWidget(Txt_ac_be, 1, 1, 1, 2);
    layout->addWidget(Label1, 2, 0);
    layout->addWidget(Text1, 2, 1, 1, 2);
    layout->addWidget(Label3, 3, 0);
    layout->addWidget(Text2, 3, 1, 1, 2);
    layout->addWidget(LvMappings, 4, 0, 1, 3);
    layout->addWidget(LblCount, 5, 0, 1, 3);
    layout->addWidget(CmdOk, 6, 0);
    layout->addWidget(Command1, 6, 1);
    layout->addWidget(CmdExit, 6, 2);
    // The lookup always has its column: one option is chosen from the start.
    Option2->setChecked(true);
    // Called with no mappings so the list has its headers at once, taken from the captions as they
    // stand here ("A/c Number1" and "SOLID"), and the count is blank.
    showMappings({});
    keys::enterMovesFocus(Txt_ac_be, CmdOk);
    connect(CmdOk, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { CmdOk_Click(); }); });
    connect(Command1, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { Command1_Click(); }); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { CmdExit_Click(); }); });
}

// Delete stays off until a fetch succeeds.
void FrmLedger1::Form_Load() { Command1->setEnabled(false); }

void FrmLedger1::showOptionLabels()
{
    // Example: with Finacle chosen, Label2 reads "Finacle Number" for the typed number and Label1
    // "Meridal No." for the number it maps to; with Meridal chosen the two swap.
    const bool byFinacle = Option1->isChecked();
    Label1->setText(byFinacle ? QStringLiteral("Meridal No.") : QStringLiteral("Finacle Number"));
    Label2->setText(byFinacle ? QStringLiteral("Finacle Number") : QStringLiteral("Meridal No."));
}

void FrmLedger1::showMappings(const std::vector<AccountDeletion::Mapping>& mappings)
{
    // The list is kept as shown, so Delete passes exactly these mappings rather than looking them
    // up again.
    shown_ = mappings;
    // Headed as the fields above it: the other number and the SOL ID.
    LvMappings->setHeaderLabels({Label1->text(), Label3->text()});
    LvMappings->clear();
    for (const AccountDeletion::Mapping& mapping : mappings)
        LvMappings->addTopLevelItem(new QTreeWidgetItem(QStringList{mapping.otherNumber, mapping.solId}));
    // No mappings give a blank count rather than a count of zero.
    LblCount->setText(mappings.empty() ? QString() : transfer::mappingsToDeleteText(mappings.size()));
}

void FrmLedger1::toIdle()
{
    Txt_ac_be->setEnabled(true);
    Txt_ac_be->clear();
    Text1->clear();
    Text2->clear();
    // Clears the list and count and forgets the kept mappings, so a later Delete cannot pass stale
    // ones.
    showMappings({});
    Command1->setEnabled(false);
    Option1->setEnabled(true);
    Option2->setEnabled(true);
    CmdOk->setEnabled(true);
    Txt_ac_be->setFocus();
}

void FrmLedger1::CmdOk_Click()
{
    ConnectServer(context_);
    Text1->setEnabled(false);
    Text2->setEnabled(false);
    Txt_ac_be->setEnabled(false);
    // The captions are set before showMappings reads Label1 for the list header, so the header
    // names the other number of the chosen option.
    showOptionLabels();
    const auto by = Option1->isChecked() ? AccountDeletion::By::FinacleNumber : AccountDeletion::By::MeridalNumber;
    const auto found = AccountDeletion(context_).fetch(by, Txt_ac_be->text());
    // An empty result resets the whole form, the typed number included.
    if (!found) {
        toIdle();
        return;
    }
    Text1->setText(found->first().otherNumber);
    Text2->setText(found->first().solId);
    showMappings(found->mappings);
    Command1->setEnabled(true);
    // Fetch and the options are locked so Delete works on the kind of number that was fetched.
    CmdOk->setEnabled(false);
    Option1->setEnabled(false);
    Option2->setEnabled(false);
    Command1->setFocus();
}

void FrmLedger1::Command1_Click()
{
    showOptionLabels();
    // The option has stayed locked since Fetch, so this matches the kind used by the fetch.
    const auto by = Option1->isChecked() ? AccountDeletion::By::FinacleNumber : AccountDeletion::By::MeridalNumber;
    // Whatever remove does with the number and the kept mappings, the form then goes back to idle.
    AccountDeletion(context_).remove(by, Txt_ac_be->text(), shown_);
    toIdle();
}

void FrmLedger1::CmdExit_Click() { close(); }

} // namespace corvalis
