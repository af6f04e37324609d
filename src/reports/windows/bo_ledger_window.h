/*
 * Declares the ledger BO-wise dialog: DTPFrom_LostFocus fills cc4 with the BOs credited on the
 * date, and CmdOk_Click runs the detail or summary report for the date shown.
 */
#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace corvalis {

struct AppContext;

// The day's credits in Meridal's ledger to the branch offices.
class FrmBODetails final : public QDialog {
    Q_OBJECT
public:
    explicit FrmBODetails(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* OptDetail = nullptr;
    QRadioButton* OptSummary = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cc4 = nullptr;
    // Holds a hint to use Tab after the date.
    QLabel* Label3 = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    void DTPFrom_LostFocus();
    void CmdOk_Click();

private:
    AppContext& context_;
};

} // namespace corvalis
