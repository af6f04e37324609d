#pragma once

#include "trays/tray_rows.h"

#include <QDialog>
#include <QString>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvalis {

struct AppContext;

// The two-tray window both tray windows are made of: two lists of FTOs with
// check boxes, a select-all toggle for each, moves of the checked rows from
// one to the other, sorting by a clicked column with an up/down icon in its
// header, "Display All", "Search" and "&Exit". Each window supplies its
// refill, its database part of a move and its captions.
class TrayWindow : public QDialog {
    Q_OBJECT
public:
    enum class Direction { Send, GetBack }; // master to backup, backup to master

    TrayWindow(AppContext& context, QWidget* parent);

    // Controls shared by both windows.
    QTreeWidget* LvMasterList = nullptr;
    QTreeWidget* LvBackupList = nullptr;
    QPushButton* CmdSelect_AllMaster = nullptr;
    QPushButton* CmdSelect_AllBackup = nullptr;
    QPushButton* CmdSend = nullptr;
    QPushButton* CmdGetBack = nullptr;
    QPushButton* CmdDisplay = nullptr;
    QLineEdit* TxtSearch = nullptr;
    QPushButton* CmdSearch = nullptr;
    QPushButton* CmdFinish = nullptr;
    QLabel* LblMaster = nullptr;
    QLabel* LblBackup = nullptr;

    // "Y" when the window is to close at its next activation.
    QString CloseFlag;

    void CmdDisplay_Click();
    void CmdFinish_Click();
    void CmdSelect_AllMaster_Click();
    void CmdSelect_AllBackup_Click();
    void LvMasterList_ColumnClick(int column);
    void LvBackupList_ColumnClick(int column);
    void SetMasterSortIcons(int clickedColumn);
    void SetBackupSortIcons(int clickedColumn);
    void CmdSend_Click();
    void CmdGetBack_Click();

    // The icon key a header shows: "up", "down" or empty.
    static QString headerIcon(const QTreeWidget& list, int column);
    static void setHeaderIcon(QTreeWidget& list, int column, const QString& key);
    // The FTOs of a tray's rows, in list order; of the checked ones only.
    static trays::TrayRows rowsOf(const QTreeWidget& list, bool checkedOnly);
    static void addRows(QTreeWidget& list, const trays::TrayRows& rows, bool checked);

    // The window width at which both trays show their longest FTO number
    // whole (the present width when they already do), cut to `room`. The
    // window opens at it with the screen's width as the room; once open it
    // keeps its size, so that no button moves from under the pointer: rows
    // that come later show their numbers cut where they are alike, whole on
    // hover.
    int widthForWholeNumbers(int room);

protected:
    // Refills both trays from the database and writes the count captions.
    virtual void portable() = 0;
    // The database part of a move; returns the rows it left where they were
    // (the user has been told why), and throws corvalis::Error when it fails.
    virtual trays::TrayRows moveInDatabase(Direction direction, const trays::TrayRows& rows) = 0;
    // The title of the message when no row is checked.
    virtual QString noRowTitle(Direction direction) const = 0;
    // Writes both count captions.
    virtual void writeCountCaptions() = 0;
    // A moved row's amount arrives in the target tray: the window that keeps
    // totals adjusts them.
    virtual void rowMoved(Direction, const trays::TrayRow&) {}
    virtual void movesDone() {}

    // The two trays with their captions and the move buttons between them,
    // rows 0 to 4; each window adds what goes under the trays in row 5.
    QGridLayout* trayGrid();

    void showEvent(QShowEvent* event) override;
    AppContext& context_;

private:
    bool opened_ = false;
    // The size the window may take, its frame around it, on its screen.
    QSize roomOnScreen() const;
    void sortClicked(QTreeWidget& list, int column);
    void move(Direction direction);
};

} // namespace corvalis
