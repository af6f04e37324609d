#pragma once

#include "transfer/account_deletion.h"

#include <QDialog>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace corvalis {

struct AppContext;

// "Account Number Deletion Finacle / Meridal": looks one mapping up by
// either number and deletes it after two confirmations. The deletion takes
// every mapping of the number, so all of them are listed, with their count,
// before the questions.
class FrmLedger1 : public QDialog {
    Q_OBJECT
public:
    FrmLedger1(AppContext& context, QWidget* parent = nullptr);

    void Form_Load();
    void CmdOk_Click();
    void Command1_Click();
    void CmdExit_Click();

    QPushButton* Command1;
    QLineEdit* Text2;
    QLineEdit* Text1;
    QLineEdit* Txt_ac_be;
    QRadioButton* Option1;
    QPushButton* CmdOk;
    QPushButton* CmdExit;
    QRadioButton* Option2;
    QGroupBox* Frame1;
    QLabel* Label3;
    QLabel* Label1;
    QLabel* Label2;
    // Every mapping the deletion will take, and how many.
    QTreeWidget* LvMappings;
    QLabel* LblCount;

private:
    void showOptionLabels();
    void showMappings(const std::vector<transfer::AccountDeletion::Mapping>& mappings);
    void toIdle();
    AppContext& context_;
    std::vector<transfer::AccountDeletion::Mapping> shown_;
};

} // namespace corvalis
