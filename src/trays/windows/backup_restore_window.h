#pragma once

#include "trays/windows/tray_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvalis {

// Backup-Restore: the master tray on the left, the backup tray on the right,
// with running totals, and the login step that makes the backup tables.
class FrmTransfer final : public TrayWindow {
    Q_OBJECT
public:
    FrmTransfer(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Lbl_M_total = nullptr;
    QLabel* Lbl_B_Total = nullptr;
    QLabel* LblServer = nullptr;
    QLabel* LblSa = nullptr;
    QLineEdit* TxtServer = nullptr;
    QLineEdit* TxtSA = nullptr;
    QPushButton* CmdOk = nullptr;

    void Form_Load();
    void CmdOk_Click();
    void CmdSearch_Click();
    // The computer's name, as the server-name box is prefilled with it.
    QString Get_CompName() const;

    qint64 masterTotalPaise() const { return masterTotal_; }
    qint64 backupTotalPaise() const { return backupTotal_; }

protected:
    void portable() override;
    trays::TrayRows moveInDatabase(Direction direction, const trays::TrayRows& rows) override;
    QString noRowTitle(Direction direction) const override;
    void writeCountCaptions() override;
    void rowMoved(Direction direction, const trays::TrayRow& row) override;
    void movesDone() override;

private:
    void showTrays(bool trays);
    void writeTotals();
    qint64 masterTotal_ = 0;
    qint64 backupTotal_ = 0;
    QString typedServer_;
    QString typedPassword_;
};

} // namespace corvalis
