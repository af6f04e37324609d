#pragma once

#include "transfer/update_processed.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace corvalis {

struct AppContext;

// Update Processed Data: posts a day's outcome into the money-order tables.
class FrmUpdate final : public QDialog {
    Q_OBJECT
public:
    FrmUpdate(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label4 = nullptr;
    QComboBox* cc3 = nullptr;
    QPushButton* CmdView = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    void CmdView_Click();
    void CmdExit_Click();

    // UpdateMode: chosen at opening, not refreshed while the window is open.
    posting::Source UpdateMode = posting::Source::Staging;

private:
    AppContext& context_;
};

} // namespace corvalis
