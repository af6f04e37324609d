#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace corvalis {

struct AppContext;

// FTO Received Double for Processing: pick an FTO delivered twice and list
// its copies.
class FrmDuplicateFTORecd final : public QDialog {
    Q_OBJECT
public:
    FrmDuplicateFTORecd(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label2 = nullptr;
    QComboBox* cc4 = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    void cc4_Enter();
    void cc4_LostFocus();
    void CmdOk_Click();
    void CmdExit_Click() { close(); }

private:
    AppContext& context_;
};

} // namespace corvalis
