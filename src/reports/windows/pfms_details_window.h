/*
 * Declares the PFMS FTO details dialog: widget pointers set by its constructor, handlers named
 * after their widget and event, and a PeriodPickers that carries the From and To field behaviour.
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
class PeriodPickers;

// PFMS FTO Details: the PFMS FTOs received in a period.
class FrmPFMS final : public QDialog {
    Q_OBJECT
public:
    FrmPFMS(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QLabel* Label2 = nullptr;
    QDateEdit* DTPTo = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    void DTPFrom_GotFocus();
    void DTPFrom_KeyDown();
    void DTPTo_GotFocus();
    void DTPTo_KeyDown();
    void CmdOk_Click();
    void CmdExit_Click() { close(); }

private:
    AppContext& context_;
    // Owned by the dialog as its Qt child; it is null only before the constructor sets it.
    PeriodPickers* period_ = nullptr;
};

} // namespace corvalis
