/*
 * Declares the account-summary dialog; Form_Load must be called after construction to open the
 * connection and fill the year list.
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

// Wages paid into accounts in one financial year, per office or per account.
class Frmacsum final : public QDialog {
    Q_OBJECT
public:
    explicit Frmacsum(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cc4 = nullptr;
    // Stays empty until Enter is pressed on a year, and CmdOk_Click refuses while it is empty.
    QLabel* Label3 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    void cc4_LostFocus();
    void CmdOk_Click();

private:
    void yearChosen();
    void setChoicesEnabled(bool enabled);

    // Held by reference, so the context must outlive the dialog.
    AppContext& context_;
};

} // namespace corvalis
