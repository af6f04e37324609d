#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace corvalis {

struct AppContext;
class PrintLauncher;
class ReportView;

// The report viewer: shows the report file named by ReportFilePath as plain
// text, from which it can be printed once per viewing. Shown modally with
// exec() over the window that wrote the report. The file is read in place,
// so a report of any size opens at once.
class imtview : public QDialog {
    Q_OBJECT

public:
    imtview(AppContext& context, PrintLauncher& launcher, QWidget* parent = nullptr);

    ReportView* rt1;
    QPushButton* Command2; // "&P r i n t"
    QPushButton* Command1; // "&B a c k "
    QLabel* Image1;

public slots:
    void Command2_Click();
    void Command1_Click();

private:
    void Form_Load();

    AppContext& context_;
    PrintLauncher& launcher_;
    QString path_;
};

} // namespace corvalis
