/*
 * Declares two dialogs over the Finacle credits of one day: FrmProcessed, which takes outcome and
 * order from arrays of three radio buttons, and FrmUnProcessed, which has two order buttons. The
 * widgets are public pointers, null until the constructors build them.
 */
#pragma once

#include <QDialog>
#include <array>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace corvalis {

struct AppContext;

// Finacle credits of one processing day, by outcome and order.
class FrmProcessed final : public QDialog {
    Q_OBJECT
public:
    explicit FrmProcessed(AppContext& context, QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    // Index i holds the i-th caption (Processed, Rejected, Both) and maps to the i-th
    // CreditOutcome in CmdOk_Click.
    std::array<QRadioButton*, 3> Option1{};
    QGroupBox* Frame2 = nullptr;
    std::array<QRadioButton*, 3> Option2{};
    QLabel* Label1 = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    void CmdOk_Click();

private:
    AppContext& context_;
};

// Finacle credits still waiting to be posted.
class FrmUnProcessed final : public QDialog {
    Q_OBJECT
public:
    explicit FrmUnProcessed(AppContext& context, QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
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
