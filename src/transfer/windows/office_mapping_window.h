#pragma once

#include "transfer/office_mapping.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvalis {

struct AppContext;

// "Mapping CBS offices": gives one office at a time its SOL ID, the head
// office first.
class FrmMapped : public QDialog {
    Q_OBJECT
public:
    FrmMapped(AppContext& context, QWidget* parent = nullptr);

    void Form_Load();
    // True when no office is left to map: the window closes when activated.
    bool nothingToMap() const { return nothingToMap_; }

    void cc3_Enter();
    void Txt_Solid_GotFocus();
    // The SOL ID's check when the box is left; false (focus back) when refused.
    bool Txt_Solid_LostFocus();
    void CmdView_Click();
    void CmdExit_Click();

    QLineEdit* Txt_Solid;
    QComboBox* cc3;
    QPushButton* CmdExit;
    QPushButton* CmdView;
    QLabel* Label6;
    QLabel* Label5;
    QLabel* Label3;
    QLabel* Label2;
    QLabel* Label1;
    QLabel* Label4;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fillOffices();
    void clearOfficeLabels();
    QString chosenPocode() const;
    AppContext& context_;
    transfer::OfficeMapping mapping_;
    bool nothingToMap_ = false;
};

} // namespace corvalis
