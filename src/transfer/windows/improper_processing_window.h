#pragma once

#include "ui/windows/busy_label.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace corvalis {

struct AppContext;

// Improper Processing: repairs a posting left half done, then ends the program.
class FrmImproper final : public QDialog {
    Q_OBJECT
public:
    FrmImproper(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    WaitLabel* Label3 = nullptr;
    QPushButton* CmdView = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    void CmdView_Click();
    void CmdExit_Click();

private:
    AppContext& context_;
};

} // namespace corvalis
