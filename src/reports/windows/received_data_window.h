#pragma once

#include "ui/windows/busy_label.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace corvalis {

struct AppContext;

// Data received for processing in the CBS offices; stays open after its
// report until Exit.
class Frmrecdrpt final : public QDialog {
    Q_OBJECT
public:
    explicit Frmrecdrpt(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    WaitLabel* Label3 = nullptr;
    QPushButton* CmdView = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    void CmdView_Click();
    // Exit closes the shared connection too; the next window opens it again.
    void CmdExit_Click();

private:
    AppContext& context_;
};

} // namespace corvalis
