#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace corvalis {

struct AppContext;

// The BO name list of both BO-wise windows: Enter on a blank name gives
// "BO Name should not be blank..."; Enter on a name, or leaving the list for
// another field, enables OK and puts the focus on "Detailed".
void boNameListKeys(AppContext& context, QComboBox* list, QPushButton* ok, QRadioButton* detailed);

// The day's Finacle credits to the head office's branch offices.
class FrmBO_Details final : public QDialog {
    Q_OBJECT
public:
    explicit FrmBO_Details(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* OptDetail = nullptr;
    QRadioButton* OptSummary = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cc4 = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    void OptDetail_Click();
    void OptSummary_Click();
    void CmdOk_Click();

private:
    // The BOs of the day, or a message with the focus back on the date.
    bool readBos(QStringList& names);

    AppContext& context_;
};

} // namespace corvalis
