#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace corvalis {

struct AppContext;

// Tracking one re-generated FTO not yet extracted: all its payments with
// their old FTO and reference numbers.
class FrmReGeneratedreport final : public QDialog {
    Q_OBJECT
public:
    explicit FrmReGeneratedreport(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QComboBox* CCFTO = nullptr; // FTO numbers; each item carries its FTO's serial
    QPushButton* CmdUploadData = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    void CmdUploadData_Click();

private:
    AppContext& context_;
};

// The open re-generated payments per FTO and old FTO number.
class Frm_Rep_Re_gen final : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Rep_Re_gen(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    void CmdOk_Click();

private:
    AppContext& context_;
};

} // namespace corvalis
