#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvalis {

struct AppContext;

// Comparison Dazod-Ovra-PO data: the two web sites' pending FTO lists are
// imported step by step, then compared with the FTOs received.
class e_Frmovradazod final : public QDialog {
    Q_OBJECT
public:
    e_Frmovradazod(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* TxtFilePath = nullptr;
    QPushButton* CmdBrowse = nullptr;
    QPushButton* CmdUploadData = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* TxtFilePath1 = nullptr;
    QPushButton* CmdBrowse1 = nullptr;
    QPushButton* CmdUploadData1 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* Report = nullptr;
    QPushButton* CmdExit = nullptr;

    // The open-file dialog: given its filter, the chosen path or empty on
    // Cancel. Tests put their own choice here.
    std::function<QString(const QString& filter)> CommonDialog1;

    void Form_Load();
    void CmdBrowse_Click();
    void CmdUploadData_Click();
    void CmdBrowse1_Click();
    void CmdUploadData1_Click();
    void Report_Click();
    void CmdExit_Click();

    bool csvImported() const { return csvImported_; }

private:
    AppContext& context_;
    bool csvImported_ = false;
};

} // namespace corvalis
