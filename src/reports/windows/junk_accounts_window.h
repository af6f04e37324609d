#pragma once

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

namespace corvalis {

struct AppContext;

// FTOs with junk account numbers: the list, then the placeholder and the
// new record seals.
class FrmDiff final : public QDialog {
    Q_OBJECT
public:
    explicit FrmDiff(AppContext& context, QWidget* parent = nullptr);

    QLabel* C = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    void CmdOk_Click();

private:
    AppContext& context_;
};

} // namespace corvalis
