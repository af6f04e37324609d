#pragma once

#include "ui/windows/busy_label.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace corvalis {

struct AppContext;

// "Extraction of CBS Data From Dazod": one press stages the day's open
// payments; afterwards only Exit is usable until the window is opened again.
class FrmWrongcode : public QDialog {
    Q_OBJECT
public:
    FrmWrongcode(AppContext& context, QWidget* parent = nullptr);

    void Form_Load();
    void CmdView_Click();
    void CmdExit_Click();

    QPushButton* CmdExit;
    QPushButton* CmdView;
    WaitLabel* Label5;
    QLabel* Label4;
    WaitLabel* Label3;
    QLabel* Label2;
    QLabel* Label1;

private:
    AppContext& context_;
};

} // namespace corvalis
