#pragma once

#include "trays/windows/tray_window.h"
#include "ui/windows/busy_label.h"

class QDateEdit;
class QLabel;
class QPushButton;

namespace corvalis {

// XML File Creation: on the left the FTOs chosen for the next manual-payment
// file, on the right the processed FTOs that can still be chosen.
class Frmxmlfile final : public TrayWindow {
    Q_OBJECT
public:
    Frmxmlfile(AppContext& context, QWidget* parent = nullptr);

    QPushButton* Command1 = nullptr;
    QPushButton* CmdFetch = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QDateEdit* DTPTo = nullptr;
    QDateEdit* DTPxml = nullptr;
    WaitLabel* Label13 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;

    void Form_Load();
    void CmdFetch_Click();
    void CmdSearch_Click();
    void Command1_Click();

protected:
    void portable() override;
    trays::TrayRows moveInDatabase(Direction direction, const trays::TrayRows& rows) override;
    QString noRowTitle(Direction direction) const override;
    void writeCountCaptions() override;

private:
    class Working;
    void setWorking(bool working);
};

} // namespace corvalis
