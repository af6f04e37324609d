#pragma once

#include "reports/fto_status.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvalis {

struct AppContext;

// The tracking family: one window per way of finding the FTOs, all writing
// "ftostatus.txt" through the same report.
class FtoStatusWindow : public QDialog {
    Q_OBJECT
public:
    QLabel* Label1 = nullptr;
    QLineEdit* TxtFilePath = nullptr;
    QPushButton* CmdUploadData = nullptr;
    QPushButton* CmdExit = nullptr;

    // View: the report for the typed key; the window unloads itself once the
    // viewer closes, and stays with the key kept when the run stops.
    void CmdUploadData_Click();

protected:
    FtoStatusWindow(AppContext& context, reports::FtoSearch search, const QString& objectName,
                    const QString& caption, const QString& label, QWidget* parent);
    // Which of several FTOs found to list the payments of.
    virtual std::optional<QString> chooseFto(const std::vector<reports::FtoMatch>& matches);

    AppContext& context_;

private:
    reports::FtoSearch search_;
};

// By message serial.
class FrmFTOStatus final : public FtoStatusWindow {
    Q_OBJECT
public:
    explicit FrmFTOStatus(AppContext& context, QWidget* parent = nullptr);
};

// By a piece of the FTO number; the user picks the FTO whose payments are
// listed when several are found.
class FrmFTOStatusF final : public FtoStatusWindow {
    Q_OBJECT
public:
    explicit FrmFTOStatusF(AppContext& context, QWidget* parent = nullptr);
    // Tests answer the choice in place of the dialog.
    std::function<std::optional<QString>(const std::vector<reports::FtoMatch>&)> chooser;

protected:
    std::optional<QString> chooseFto(const std::vector<reports::FtoMatch>& matches) override;
};

// By the number on the bank statement, with the total of the FTOs found.
class FrmPFMSStatus final : public FtoStatusWindow {
    Q_OBJECT
public:
    explicit FrmPFMSStatus(AppContext& context, QWidget* parent = nullptr);
};

// By the number on the bank statement of a PFMS FTO.
class e_FrmPFMSStatus final : public FtoStatusWindow {
    Q_OBJECT
public:
    explicit e_FrmPFMSStatus(AppContext& context, QWidget* parent = nullptr);
};

} // namespace corvalis
