#pragma once

#include "ui/windows/busy_label.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace corvalis {

struct AppContext;

// "Update Status of Account Numbers": re-matches the day's rejected credits
// and numbers the day's credits into upload batches; one run per opening.
class FrmCorrectAcNo : public QDialog {
    Q_OBJECT
public:
    FrmCorrectAcNo(AppContext& context, QWidget* parent = nullptr);

    void Form_Load();
    void CmdView_Click();
    void CmdExit_Click();

    QPushButton* CmdExit;
    QPushButton* CmdView;
    WaitLabel* Label3;
    QLabel* Label2;
    QLabel* Label1;
    QLabel* Label4;

private:
    AppContext& context_;
};

} // namespace corvalis
