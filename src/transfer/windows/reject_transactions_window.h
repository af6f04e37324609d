/*
 * Declares the reject-transactions dialog: widget pointers, one handler per step, and a checking_
 * flag that keeps focus changes from starting a second number check while one is running.
 */
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvalis {

struct AppContext;

// Reject Transactions: records a credit Finacle refused and writes the
// day's TTUM files again without it.
class FrmReGenerate final : public QDialog {
    Q_OBJECT
public:
    FrmReGenerate(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label4 = nullptr;
    QComboBox* cc3 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* TxtNumber = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* LblMeridalNumber = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* LblAmt = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* CmbReason = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdView = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    void NumberCheck();
    void CmdOk_Click();
    void CmdView_Click();
    void CmdExit_Click();

private:
    AppContext& context_;
    // True while NumberCheck or the reset in CmdOk_Click runs; the number box's focus-leave
    // handler skips its check then.
    bool checking_ = false;
};

} // namespace corvalis
