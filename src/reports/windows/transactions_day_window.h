#pragma once

#include "reports/transactions_day.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace corvalis {

struct AppContext;

// The "Report For" frame of the two transactions windows: Processed,
// Rejected and Both, none chosen.
QGroupBox* transactionKindFrame(QWidget* parent, QRadioButton** detail, QRadioButton** summary, QRadioButton** both);
// The kind of the chosen option button; nothing when none is chosen.
std::optional<reports::TransactionKind> chosenTransactionKind(const QRadioButton* detail, const QRadioButton* summary,
                                                              const QRadioButton* both);
// Asks for a kind when none is chosen; returns the chosen one.
std::optional<reports::TransactionKind> requireTransactionKind(AppContext& context, const QRadioButton* detail,
                                                               const QRadioButton* summary, const QRadioButton* both);

// Transactions of one day, of one upload file or of all.
class FrmTransaction_day final : public QDialog {
    Q_OBJECT
public:
    explicit FrmTransaction_day(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* OptDetail = nullptr;
    QRadioButton* OptSummary = nullptr;
    QRadioButton* OptBoth = nullptr;
    QLabel* F = nullptr;
    QComboBox* cc4 = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    void Option_Click();
    void cc4_LostFocus();
    void CmdOk_Click();
    void CmdExit_Click();

private:
    void fillFileNumbers(reports::TransactionKind kind);

    AppContext& context_;
};

} // namespace corvalis
