/*
 * Declares a dialog for choosing a reporting period with two date pickers and a detail, summary or
 * both choice, confirmed by OK or left by Exit; its widgets are public fields and it keeps the
 * shared context.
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

// Transactions of a period, of every upload file.
class FrmTransaction_per final : public QDialog {
    Q_OBJECT
public:
    explicit FrmTransaction_per(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QLabel* Label2 = nullptr;
    QDateEdit* DTPTo = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* OptDetail = nullptr;
    QRadioButton* OptSummary = nullptr;
    QRadioButton* OptBoth = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    void CmdOk_Click();
    void CmdExit_Click();

private:
    // Held by reference, so the context must outlive the dialog.
    AppContext& context_;
};

} // namespace corvalis
