#pragma once

#include <QDate>
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace corvalis {

struct AppContext;

// Generate TTUM File: one file per batch of the chosen extraction day.
class FrmGenerate final : public QDialog {
    Q_OBJECT
public:
    FrmGenerate(AppContext& context, QWidget* parent = nullptr);

    QLabel* Label4 = nullptr;
    QComboBox* cc3 = nullptr;
    QPushButton* CmdView = nullptr;
    QPushButton* CmdExit = nullptr;

    void Form_Load();
    void CmdView_Click();
    void CmdExit_Click();

private:
    AppContext& context_;
};

// The extraction days as the two TTUM windows list them: dd/mm/yyyy, the
// date kept with each entry. Returns whether there was any.
bool fillExtractionDays(AppContext& context, QComboBox* days);
QDate chosenDay(const QComboBox* days);

} // namespace corvalis
