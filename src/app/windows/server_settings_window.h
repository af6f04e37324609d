#pragma once

#include "app/server_settings.h"
#include "ui/windows/busy_label.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvalis {

struct AppContext;

// Where the server name and the sa password are entered and tried.
class ServerDet : public QDialog {
    Q_OBJECT
public:
    explicit ServerDet(AppContext& context, QWidget* parent = nullptr);

    // Form_Load: shows the stored server name; the stored password never.
    void Form_Load();

    QLineEdit* txt1 = nullptr;
    QLineEdit* t3 = nullptr;
    QPushButton* scmd = nullptr;
    QPushButton* ccmd = nullptr;
    WaitLabel* Label5 = nullptr;

    void scmd_Click();
    void ccmd_Click();

private:
    AppContext& context_;
    ServerSettings settings_;
};

} // namespace corvalis
