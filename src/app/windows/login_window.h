#pragma once

#include "app/login.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace corvalis {

struct AppContext;

// The first window: a Meridal person logs in.
class Loginfrm : public QDialog {
    Q_OBJECT
public:
    explicit Loginfrm(AppContext& context, QWidget* parent = nullptr);

    // Form_Load; returns what the start decided.
    Login::Start Form_Load();

    QComboBox* uc1 = nullptr;
    QLineEdit* uc2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

    void Command1_Click();

private:
    void uc1_Change();
    void uc2_Change();
    AppContext& context_;
    Login login_;
};

} // namespace corvalis
