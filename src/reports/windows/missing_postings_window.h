#pragma once

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace corvalis {

struct AppContext;

// Missing Entries - Meridal: credits paid on a day without their posting in
// the office's ledger.
class FrmJunk final : public QDialog {
    Q_OBJECT
public:
    FrmJunk(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    void CmdOk_Click();
    void CmdExit_Click() { close(); }

private:
    AppContext& context_;
};

} // namespace corvalis
