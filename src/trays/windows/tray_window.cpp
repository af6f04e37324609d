#include "trays/windows/tray_window.h"

#include "ui/windows/gui_support.h"
#include "context/actions.h"
#include "context/app_context.h"
#include "ui/list_view_sort.h"
#include "ui/windows/distinct_cut_delegate.h"
#include "ui/windows/sort_list_view.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

namespace corvalis {

namespace {

const QString selectAllMaster = QStringLiteral("&Select All");
const QString deselectAllMaster = QStringLiteral("&DeSelect All");
const QString selectAllBackup = QStringLiteral("Select &All");
const QString deselectAllBackup = QStringLiteral("D&eSelect All");

constexpr int serialRole = Qt::UserRole;
constexpr int sourceRole = Qt::UserRole + 1;
constexpr int iconKeyRole = Qt::UserRole + 2;

QTreeWidget* trayList(const QString& name, const QString& firstColumn, QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSortingEnabled(false);
    list->setHeaderLabels({firstColumn, QStringLiteral("Recd Date"), QStringLiteral("Nos. Recd"), QStringLiteral("Amount")});
    list->header()->setSectionsClickable(true);
    list->header()->setSortIndicatorShown(false);
    // The count, the date and the amount always show; the FTO number takes
    // what is left. Numbers of one office and day share their start and
    // their end: one cut to fit is cut there, and the digits that tell the
    // rows apart stay in sight.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < list->columnCount(); ++column)
        list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    list->setItemDelegateForColumn(0, new DistinctCutDelegate(list, 0));
    return list;
}

// Column 1 the FTO number as text, column 2 the received date, columns 3
// and 4 the count and the amount as numbers.
int dataTypeOf(int column)
{
    switch (column) {
    case 1:
        return listsort::Date;
    case 2:
    case 3:
        return listsort::Number;
    default:
        return listsort::Text;
    }
}

void checkAll(QTreeWidget& list, Qt::CheckState state)
{
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        list.topLevelItem(i)->setCheckState(0, state);
}

} // namespace

TrayWindow::TrayWindow(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setWindowTitle(QStringLiteral("Tarnel Backup - Restore Tool Version 2.0"));
    LvMasterList = trayList(QStringLiteral("LvMasterList"), QStringLiteral("FPO File Name"), this);
    LvBackupList = trayList(QStringLiteral("LvBackupList"), QStringLiteral("FTO File Name"), this);
    CmdSelect_AllMaster = plainButton(selectAllMaster, QStringLiteral("CmdSelect_AllMaster"), this);
    CmdSelect_AllBackup = plainButton(selectAllBackup, QStringLiteral("CmdSelect_AllBackup"), this);
    CmdSend = plainButton(QString(), QStringLiteral("CmdSend"), this);
    CmdSend->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    CmdGetBack = plainButton(QString(), QStringLiteral("CmdGetBack"), this);
    CmdGetBack->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    CmdDisplay = plainButton(QStringLiteral("Display All"), QStringLiteral("CmdDisplay"), this);
    TxtSearch = new QLineEdit(this);
    TxtSearch->setObjectName(QStringLiteral("TxtSearch"));
    CmdSearch = plainButton(QStringLiteral("Search"), QStringLiteral("CmdSearch"), this);
    CmdFinish = plainButton(QStringLiteral("&Exit"), QStringLiteral("CmdFinish"), this);
    LblMaster = new QLabel(this);
    LblMaster->setObjectName(QStringLiteral("LblMaster"));
    LblBackup = new QLabel(this);
    LblBackup->setObjectName(QStringLiteral("LblBackup"));

    // Every handler reports its failure and the window goes on; the end of
    // the program passes through to the application.
    const auto handle = [this](auto handler) {
        return [this, handler] { runReportingHandler(context_, [this, handler] { (this->*handler)(); }); };
    };
    connect(CmdDisplay, &QPushButton::clicked, this, handle(&TrayWindow::CmdDisplay_Click));
    connect(CmdFinish, &QPushButton::clicked, this, handle(&TrayWindow::CmdFinish_Click));
    connect(CmdSelect_AllMaster, &QPushButton::clicked, this, handle(&TrayWindow::CmdSelect_AllMaster_Click));
    connect(CmdSelect_AllBackup, &QPushButton::clicked, this, handle(&TrayWindow::CmdSelect_AllBackup_Click));
    connect(CmdSend, &QPushButton::clicked, this, handle(&TrayWindow::CmdSend_Click));
    connect(CmdGetBack, &QPushButton::clicked, this, handle(&TrayWindow::CmdGetBack_Click));
    connect(LvMasterList->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { runReportingHandler(context_, [this, column] { LvMasterList_ColumnClick(column); }); });
    connect(LvBackupList->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { runReportingHandler(context_, [this, column] { LvBackupList_ColumnClick(column); }); });
}

QGridLayout* TrayWindow::trayGrid()
{
    auto* grid = new QGridLayout;
    grid->addWidget(LblMaster, 0, 0);
    grid->addWidget(LblBackup, 0, 2);
    grid->addWidget(LvMasterList, 1, 0, 4, 1);
    grid->addWidget(CmdSend, 2, 1);
    grid->addWidget(CmdGetBack, 3, 1);
    grid->addWidget(LvBackupList, 1, 2, 4, 1);
    // The trays take all the height the grid is given, the move buttons
    // stay together halfway down, and the trays share the width.
    grid->setRowStretch(1, 1);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    return grid;
}

QSize TrayWindow::roomOnScreen() const
{
    return screen()->availableGeometry().size() - (frameGeometry().size() - size());
}

void TrayWindow::showEvent(QShowEvent* event)
{
    // Sized before the dialog places itself, so that it is placed whole on
    // the screen.
    if (!event->spontaneous() && !opened_) {
        opened_ = true;
        const QSize room = roomOnScreen();
        resize(widthForWholeNumbers(room.width()), std::min(height(), room.height()));
    }
    QDialog::showEvent(event);
    // Form_Activate: a load that decided against the window closes it here.
    if (CloseFlag == QLatin1String("Y"))
        QTimer::singleShot(0, this, &QDialog::reject);
}

void TrayWindow::CmdDisplay_Click()
{
    TxtSearch->clear();
    LvMasterList->clear();
    LvBackupList->clear();
    portable();
    CmdSelect_AllBackup->setText(selectAllBackup);
}

void TrayWindow::CmdFinish_Click() { close(); }

void TrayWindow::CmdSelect_AllMaster_Click()
{
    const bool select = CmdSelect_AllMaster->text() == selectAllMaster;
    checkAll(*LvMasterList, select ? Qt::Checked : Qt::Unchecked);
    CmdSelect_AllMaster->setText(select ? deselectAllMaster : selectAllMaster);
}

void TrayWindow::CmdSelect_AllBackup_Click()
{
    const bool select = CmdSelect_AllBackup->text() == selectAllBackup;
    checkAll(*LvBackupList, select ? Qt::Checked : Qt::Unchecked);
    CmdSelect_AllBackup->setText(select ? deselectAllBackup : selectAllBackup);
}

QString TrayWindow::headerIcon(const QTreeWidget& list, int column)
{
    return list.headerItem()->data(column, iconKeyRole).toString();
}

void TrayWindow::setHeaderIcon(QTreeWidget& list, int column, const QString& key)
{
    list.headerItem()->setData(column, iconKeyRole, key);
    if (key.isEmpty())
        list.headerItem()->setIcon(column, QIcon());
    else
        list.headerItem()->setIcon(column, list.style()->standardIcon(key == QLatin1String("up") ? QStyle::SP_ArrowUp
                                                                                               : QStyle::SP_ArrowDown));
}

void TrayWindow::SetMasterSortIcons(int clickedColumn)
{
    for (int column = 0; column < LvMasterList->columnCount(); ++column)
        if (column != clickedColumn)
            setHeaderIcon(*LvMasterList, column, {});
    for (int column = 0; column < LvBackupList->columnCount(); ++column)
        setHeaderIcon(*LvBackupList, column, {});
}

void TrayWindow::SetBackupSortIcons(int clickedColumn)
{
    for (int column = 0; column < LvBackupList->columnCount(); ++column)
        if (column != clickedColumn)
            setHeaderIcon(*LvBackupList, column, {});
    for (int column = 0; column < LvMasterList->columnCount(); ++column)
        setHeaderIcon(*LvMasterList, column, {});
}

void TrayWindow::LvMasterList_ColumnClick(int column)
{
    SetMasterSortIcons(column);
    sortClicked(*LvMasterList, column);
}

void TrayWindow::LvBackupList_ColumnClick(int column)
{
    SetBackupSortIcons(column);
    sortClicked(*LvBackupList, column);
}

void TrayWindow::sortClicked(QTreeWidget& list, int column)
{
    // "down" turns "up" and sorts descending; "up" or no icon turns "down"
    // and sorts ascending.
    const bool descending = headerIcon(list, column) == QLatin1String("down");
    setHeaderIcon(list, column, descending ? QStringLiteral("up") : QStringLiteral("down"));
    SortListView(list, column + 1, descending ? listsort::Descending : listsort::Ascending, dataTypeOf(column),
                 context_.prompter);
}

trays::TrayRows TrayWindow::rowsOf(const QTreeWidget& list, bool checkedOnly)
{
    trays::TrayRows rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list.topLevelItem(i);
        if (checkedOnly && item->checkState(0) != Qt::Checked)
            continue;
        trays::TrayRow row;
        row.ftoNumber = item->text(0);
        row.receivedDate = item->text(1);
        row.numberRecd = item->text(2);
        row.amount = item->text(3);
        row.msgSerial = item->data(0, serialRole).toString();
        row.source = trays::Source(item->data(0, sourceRole).toInt());
        rows.push_back(row);
    }
    return rows;
}

void TrayWindow::addRows(QTreeWidget& list, const trays::TrayRows& rows, bool checked)
{
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    for (const trays::TrayRow& row : rows) {
        auto* item = new QTreeWidgetItem({row.ftoNumber, row.receivedDate, row.numberRecd, row.amount});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        item->setData(0, serialRole, row.msgSerial);
        item->setData(0, sourceRole, int(row.source));
        item->setToolTip(0, row.ftoNumber);
        items.append(item);
    }
    list.addTopLevelItems(items);
}

namespace {

// How much wider a tray must be to show its longest FTO number whole.
int nameShortfall(const QTreeWidget& list)
{
    // A hidden tray (the login step's) has no width of its own to go by.
    if (list.isHidden() || list.topLevelItemCount() == 0)
        return 0;
    const QHeaderView& header = *list.header();
    const QAbstractItemView& view = list;
    int others = 0;
    for (int column = 1; column < list.columnCount(); ++column)
        others += std::max(header.sectionSizeHint(column), view.sizeHintForColumn(column));
    // The scroll bar counts as shown: rows added later must not cut the name.
    const int room = list.width() - 2 * list.frameWidth() - list.verticalScrollBar()->sizeHint().width() - others;
    const int wanted = std::max(header.sectionSizeHint(0), view.sizeHintForColumn(0));
    return wanted - room;
}

} // namespace

int TrayWindow::widthForWholeNumbers(int room)
{
    if (layout())
        layout()->activate();
    // Both trays are as wide as each other: each extra pixel of window
    // width gives each tray half of it.
    const int shortfall = std::max(nameShortfall(*LvMasterList), nameShortfall(*LvBackupList));
    const int wanted = width() + std::max(0, 2 * shortfall);
    return std::min(wanted, room);
}

void TrayWindow::CmdSend_Click() { move(Direction::Send); }

void TrayWindow::CmdGetBack_Click() { move(Direction::GetBack); }

void TrayWindow::move(Direction direction)
{
    QTreeWidget& source = direction == Direction::Send ? *LvMasterList : *LvBackupList;
    QTreeWidget& target = direction == Direction::Send ? *LvBackupList : *LvMasterList;
    // Moved rows go to the end of the target tray.
    LvMasterList->setSortingEnabled(false);
    LvBackupList->setSortingEnabled(false);
    const trays::TrayRows checked = rowsOf(source, true);
    if (checked.empty()) {
        context_.prompter.info(QStringLiteral("Select atleast one record "), noRowTitle(direction));
        source.setFocus();
        return;
    }
    // Rows leave the screen only once their move is in the database; a
    // failed move, or one that left rows where they were, shows the trays as
    // the database holds them.
    trays::TrayRows left;
    if (!runReportingErrors(context_, [&] { left = moveInDatabase(direction, checked); })) {
        LvMasterList->clear();
        LvBackupList->clear();
        portable();
        return;
    }
    if (!left.empty()) {
        LvMasterList->clear();
        LvBackupList->clear();
        portable();
        CmdSelect_AllMaster->setText(selectAllMaster);
        CmdSelect_AllBackup->setText(selectAllBackup);
        return;
    }
    QList<QTreeWidgetItem*> leaving;
    for (int i = 0; i < source.topLevelItemCount(); ++i)
        if (source.topLevelItem(i)->checkState(0) == Qt::Checked)
            leaving.append(source.topLevelItem(i));
    for (QTreeWidgetItem* item : leaving)
        delete item;
    addRows(target, checked, false);
    for (const trays::TrayRow& row : checked)
        rowMoved(direction, row);
    movesDone();
    CmdSelect_AllMaster->setText(selectAllMaster);
    CmdSelect_AllBackup->setText(selectAllBackup);
    writeCountCaptions();
}

} // namespace corvalis
