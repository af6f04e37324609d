/*
 * Declares the FTO reset dialog: a label, a file-path box, and upload and exit buttons. Its load
 * and upload handlers work against an application context held by reference.
 */
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvalis {

struct AppContext;

// Reset FTO for transmission.
class FrmFTOReset final : public QDialog {
    Q_OBJECT
public:
    FrmFTOReset(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* TxtFilePath = nullptr;
    QPushButton* CmdUploadData = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    void CmdUploadData_Click();

private:
    AppContext& context_;
};

} // namespace corvalis
