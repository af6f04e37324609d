#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace corvalis {

struct AppContext;

// Double Payment in FTO: every payment whose reference was paid twice.
class FrmDuplicatePaid final : public QDialog {
    Q_OBJECT
public:
    FrmDuplicatePaid(AppContext& context, QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdExit = nullptr;

    void CmdOk_Click();
    void CmdExit_Click() { close(); }

private:
    AppContext& context_;
};

} // namespace corvalis
