/*
 * The Backup-Restore dialog on TrayWindow: a login step (server name, SA password, Ok) shown
 * first, then the master and backup trays with running totals in paise. Form_Load prefills the
 * server box with the computer name and lets backuprestore::load close the dialog, show the trays
 * at once, or wait for the login. CmdOk_Click runs the login and, once it is done, fills the trays
 * through portable. TrayWindow::move calls the overrides here: moveInDatabase moves the rows in
 * the database, rowMoved shifts each row's amount between the totals, and movesDone writes the
 * labels once.
 */
#include "trays/windows/backup_restore_window.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "platform/money.h"
#include "trays/backup_restore.h"
#include "ui/windows/busy_label.h"
#include "ui/windows/key_policy.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace corvalis {

namespace {

QString totalText(qint64 paise) { return Money::fromPaise(paise).plain(); }

} // namespace

FrmTransfer::FrmTransfer(AppContext& context, QWidget* parent) : TrayWindow(context, parent)
{
    setObjectName(QStringLiteral("FrmTransfer"));
    Label1 = new QLabel(QStringLiteral("Before using this Tool Logout of Meridal in all systems"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label5 = new QLabel(QStringLiteral("For selecting particular FTO in Backup Tray,") + QString(35, QLatin1Char(' '))
                            + QStringLiteral("Enter numeric digits exists inbetween FTO and p2w eg. Enter 89211 for below"
                                             " FTO Sign_MP1722003_060713FTO_89211_p2w.xml"),
                        this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setWordWrap(true);
    Lbl_M_total = new QLabel(this);
    Lbl_M_total->setObjectName(QStringLiteral("Lbl_M_total"));
    Lbl_B_Total = new QLabel(this);
    Lbl_B_Total->setObjectName(QStringLiteral("Lbl_B_Total"));
    LblServer = new QLabel(QStringLiteral("Server Name"), this);
    LblSa = new QLabel(QStringLiteral("SA Password"), this);
    TxtServer = new QLineEdit(this);
    TxtServer->setObjectName(QStringLiteral("TxtServer"));
    TxtSA = new QLineEdit(this);
    TxtSA->setObjectName(QStringLiteral("TxtSA"));
    maskPasswordBox(TxtSA, QLatin1Char('*'));
    CmdOk = plainButton(QStringLiteral("Ok"), QStringLiteral("CmdOk"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    auto* login = new QHBoxLayout;
    login->addWidget(LblServer);
    login->addWidget(TxtServer);
    login->addWidget(LblSa);
    login->addWidget(TxtSA);
    login->addWidget(CmdOk);
    layout->addLayout(login);
    // trayGrid fills rows 0 to 4; row 5 under each tray takes its select-all button and total.
    QGridLayout* grid = trayGrid();
    auto* masterTotal = new QHBoxLayout;
    masterTotal->addWidget(CmdSelect_AllMaster);
    masterTotal->addStretch();
    masterTotal->addWidget(new QLabel(QStringLiteral("Total"), this));
    masterTotal->addWidget(Lbl_M_total);
    grid->addLayout(masterTotal, 5, 0);
    auto* backupTotal = new QHBoxLayout;
    backupTotal->addWidget(CmdSelect_AllBackup);
    backupTotal->addStretch();
    backupTotal->addWidget(new QLabel(QStringLiteral("Total"), this));
    backupTotal->addWidget(Lbl_B_Total);
    grid->addLayout(backupTotal, 5, 2);
    // The trays take the height the other controls leave.
    layout->addLayout(grid, 1);
    auto* search = new QHBoxLayout;
    search->addWidget(Label5, 1);
    search->addWidget(TxtSearch);
    search->addWidget(CmdSearch);
    layout->addLayout(search);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdDisplay);
    buttons->addWidget(CmdFinish);
    layout->addLayout(buttons);
    resize(900, 600);

    // The boxes' texts count as typed, the prefilled computer name too.
    connect(TxtServer, &QLineEdit::textChanged, this, [this](const QString& text) { typedServer_ = text; });
    connect(TxtSA, &QLineEdit::textChanged, this, [this](const QString& text) { typedPassword_ = text; });
    // Enter goes from the server box to the password box to Ok.
    keys::enterMovesFocusAlong({TxtServer, TxtSA, CmdOk});
    // runReportingHandler reports a failed handler and keeps the dialog open.
    connect(CmdOk, &QPushButton::clicked, this,
            [this] { runReportingHandler(context_, [this] { CmdOk_Click(); }); });
    connect(CmdSearch, &QPushButton::clicked, this,
            [this] { runReportingHandler(context_, [this] { CmdSearch_Click(); }); });
}

QString FrmTransfer::Get_CompName() const { return context_.locale.computerName(); }

void FrmTransfer::showTrays(bool trays)
{
    // With trays shown, the login controls are hidden and disabled; without, the trays and the
    // logout warning are hidden.
    for (QWidget* w : std::initializer_list<QWidget*>{LvMasterList, LvBackupList, LblMaster, LblBackup, CmdSend, CmdGetBack,
                                                      CmdSelect_AllMaster, CmdSelect_AllBackup, CmdFinish, Label1})
        w->setVisible(trays);
    for (QWidget* w : std::initializer_list<QWidget*>{TxtServer, TxtSA, LblServer, LblSa, CmdOk}) {
        w->setVisible(!trays);
        w->setEnabled(!trays);
    }
}

void FrmTransfer::Form_Load()
{
    showTrays(false);
    for (QWidget* w : std::initializer_list<QWidget*>{TxtServer, TxtSA, LblServer, LblSa, CmdOk})
        w->setEnabled(true);
    BusyPointer busy;
    // setText fires textChanged, so typedServer_ holds the computer name even if the clerk types
    // nothing.
    TxtServer->setText(Get_CompName());
    // Close sets CloseFlag, which TrayWindow::showEvent turns into a reject once the dialog shows;
    // Trays skips the login; LoginStep leaves the login controls up.
    switch (backuprestore::load(context_, TxtServer->text())) {
    case backuprestore::Opening::Close:
        CloseFlag = QStringLiteral("Y");
        break;
    case backuprestore::Opening::Trays:
        portable();
        break;
    case backuprestore::Opening::LoginStep:
        break;
    }
}

void FrmTransfer::portable()
{
    showTrays(true);
    const backuprestore::Trays trays = backuprestore::refillTrays(context_);
    LvMasterList->clear();
    LvBackupList->clear();
    addRows(*LvMasterList, trays.master, false);
    addRows(*LvBackupList, trays.backup, false);
    // The totals come from refillTrays; from here on rowMoved adjusts them row by row instead of
    // recounting.
    masterTotal_ = trays.masterTotalPaise;
    backupTotal_ = trays.backupTotalPaise;
    writeTotals();
    // sortClicked reads these keys: a click on the backup tray's first column next sorts
    // descending, on the master's ascending.
    setHeaderIcon(*LvBackupList, 0, QStringLiteral("down"));
    setHeaderIcon(*LvMasterList, 0, QStringLiteral("up"));
    writeCountCaptions();
}

void FrmTransfer::writeTotals()
{
    Lbl_M_total->setText(totalText(masterTotal_));
    Lbl_B_Total->setText(totalText(backupTotal_));
}

void FrmTransfer::writeCountCaptions()
{
    LblMaster->setText(QStringLiteral("List of Pending FTOs in Master Tray :%1").arg(LvMasterList->topLevelItemCount()));
    LblBackup->setText(QStringLiteral("List of Pending FTOs in Backup Tray :%1").arg(LvBackupList->topLevelItemCount()));
}

void FrmTransfer::CmdSearch_Click()
{
    const backuprestore::Search result = backuprestore::search(context_, TxtSearch->text());
    if (result.refused) {
        TxtSearch->setFocus();
        return;
    }
    // The backup tray is replaced by the matches, checked; the totals are not touched by a search.
    LvBackupList->clear();
    if (result.found.empty()) {
        CmdSelect_AllBackup->setText(QStringLiteral("Select &All"));
        return;
    }
    addRows(*LvBackupList, result.found, true);
    CmdSelect_AllBackup->setText(QStringLiteral("&DeSelect All"));
    // Only the backup caption changes; the master tray is as it was.
    LblBackup->setText(QStringLiteral("List of Pending FTOs in Backup Tray :%1").arg(LvBackupList->topLevelItemCount()));
}

trays::TrayRows FrmTransfer::moveInDatabase(Direction direction, const trays::TrayRows& rows)
{
    // The returned rows are those left unmoved; a non-empty result makes TrayWindow::move reload
    // both trays.
    return direction == Direction::Send ? backuprestore::send(context_, rows) : backuprestore::getBack(context_, rows);
}

QString FrmTransfer::noRowTitle(Direction direction) const
{
    return direction == Direction::Send ? backuprestore::moveTitles::send : backuprestore::moveTitles::getBack;
}

void FrmTransfer::rowMoved(Direction direction, const trays::TrayRow& row)
{
    const qint64 amount = row.amountPaise();
    // Sending a row worth 150000 paise lowers the master total by 150000 and raises the backup
    // total by 150000; getting it back does the reverse.
    masterTotal_ += direction == Direction::Send ? -amount : amount;
    backupTotal_ += direction == Direction::Send ? amount : -amount;
}

// The labels are written once, after every row of the move.
void FrmTransfer::movesDone() { writeTotals(); }

void FrmTransfer::CmdOk_Click()
{
    BusyPointer busy;
    // Exit is enabled again only when the login is done.
    CmdFinish->setEnabled(false);
    // The login goes by the texts kept from textChanged.
    const backuprestore::LoginOutcome outcome = backuprestore::loginStep(context_, typedServer_, typedPassword_);
    switch (outcome) {
    case backuprestore::LoginOutcome::NoServerName:
        TxtServer->setFocus();
        return;
    case backuprestore::LoginOutcome::NoPassword:
    case backuprestore::LoginOutcome::Refused:
        TxtSA->setFocus();
        return;
    case backuprestore::LoginOutcome::Done:
        break;
    }
    CmdFinish->setEnabled(true);
    // Ok stays disabled after a done login so the login step does not run twice.
    CmdOk->setEnabled(false);
    portable();
}

} // namespace corvalis
