/*
 * Declares the manual settlement dialog: widget pointers filled by the constructor, one handler
 * per user action, and the fetched FTO's serial and date, which Fetch sets and Update uses.
 */
#pragma once

#include "ui/windows/busy_label.h"

#include <QDate>
#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvalis {

struct AppContext;

// Heldup FTOs Manual Updation: settles one held-up FTO by hand.
class FrmUpdatePOname final : public QDialog {
    Q_OBJECT
public:
    FrmUpdatePOname(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label5 = nullptr;
    QComboBox* CCFTO = nullptr;
    QPushButton* CmdBrowse = nullptr;
    QLabel* Label1 = nullptr;
    QTreeWidget* LvMasterList = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* cc3 = nullptr;
    QPushButton* Cmdfin = nullptr;
    QLabel* Label2 = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QPushButton* CmdOk = nullptr;
    WaitLabel* Label7 = nullptr;
    QPushButton* CmdFinish = nullptr;
    QLineEdit* TxtFilePath = nullptr;

    void Form_Load();
    void CmdBrowse_Click();
    void LvMasterList_ItemCheck();
    void Cmdfin_Click();
    void CmdOk_Click();

    // Serial of the FTO whose payments are listed; empty before a successful Fetch and after
    // settlement or refusal.
    QString FtoSerial;
    // Date of the fetched FTO, handed to manual::acceptDate; empty until a Fetch finds an FTO.
    std::optional<QDate> FtoDate;

private:
    void fillFtoNumbers(bool afterUpdate);
    void resetDate();
    AppContext& context_;
};

} // namespace corvalis
