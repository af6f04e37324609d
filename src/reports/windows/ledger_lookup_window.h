#pragma once

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace corvalis {

struct AppContext;

// The payments of one Meridal account or beneficiary ID.
class FrmLedger final : public QDialog {
    Q_OBJECT
public:
    explicit FrmLedger(AppContext& context, QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option2 = nullptr; // "Meridal No."
    QRadioButton* Option1 = nullptr; // "Beneficiary ID"
    QLabel* Label2 = nullptr;
    QLineEdit* Txt_ac_be = nullptr;
    QLabel* Label1 = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    // The lookup; the window closes after its report or its not-found
    // message, and stays only after a failure.
    void CmdOk_Click();

private:
    AppContext& context_;
};

} // namespace corvalis
