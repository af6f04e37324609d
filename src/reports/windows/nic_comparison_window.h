#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace corvalis {

struct AppContext;

// NIC data Comparison: the accounts paid per office against a table of the
// scheme's restored data.
class FrmBODetails1 final : public QDialog {
    Q_OBJECT
public:
    explicit FrmBODetails1(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cc4 = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    void cc4_KeyPress();
    void cc4_LostFocus();
    void CmdOk_Click();
    void CmdExit_Click() { close(); }

private:
    AppContext& context_;
};

} // namespace corvalis
