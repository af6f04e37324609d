#pragma once

#include "ui/windows/busy_label.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace corvalis {

struct AppContext;

// "Importing Finacle Excel Data ": loads one office's workbook of old to
// Finacle accounts into Finaclemaster.
class Frmovradazod : public QDialog {
    Q_OBJECT
public:
    Frmovradazod(AppContext& context, QWidget* parent = nullptr);

    void Form_Load();
    void cc3_Enter();
    void CmdBrowse1_Click();
    void CmdUploadData1_Click();
    void CmdExit_Click();

    // The open-file dialog; tests choose the file without it. Returns an
    // empty path when the user cancels.
    std::function<QString()> chooseWorkbook;

    QLabel* Label2;
    QLabel* Label4;
    QComboBox* cc3;
    QGroupBox* Frame1;
    QRadioButton* OptInsert;
    QRadioButton* OptAppend;
    QLineEdit* TxtFilePath1;
    QPushButton* CmdBrowse1;
    QPushButton* CmdUploadData1;
    QPushButton* CmdExit;
    WaitLabel* Label3;

private:
    void toChoosingAnOffice();
    AppContext& context_;
};

} // namespace corvalis
