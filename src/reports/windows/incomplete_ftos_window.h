/*
 * Declares the incomplete-FTO report dialog. Its widgets are public pointers, null until the
 * constructor builds them; Form_Load pins the date to today, and CmdOk_Click runs the report in
 * the chosen order.
 */
#pragma once

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace corvalis {

struct AppContext;

// Report for incomplete FTOs, with the seal verification of closed ones.
class FrmIncomplete final : public QDialog {
    Q_OBJECT
public:
    explicit FrmIncomplete(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    void CmdOk_Click();

private:
    AppContext& context_;
};

} // namespace corvalis
