/*
 * Implements one dialog shared by four tracking windows that differ only in search kind, object
 * name, caption and label text. View passes the typed text and search kind to
 * reports::runFtoStatusReport, together with a callback that picks one FTO when several match.
 * Failures are worded by reports::ftoStatusFailureText under the utility title. The base callback
 * takes the last match, while FrmFTOStatusF asks the clerk instead, or uses a test chooser when
 * one is set.
 */
#include "reports/windows/fto_status_window.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvalis {

namespace {

// Shared by FrmPFMSStatus and e_FrmPFMSStatus, the two bank-statement searches.
const QString bankStatementInstruction =
    QStringLiteral("Enter the Number as shown in the BankStatement ie. if it shown as \"DBT LPGASST N041621383790\" "
                   "you have to enter here \"N041621383790\" only");

} // namespace

FtoStatusWindow::FtoStatusWindow(AppContext& context, reports::FtoSearch search, const QString& objectName,
                                 const QString& caption, const QString& label, QWidget* parent)
    : QDialog(parent), context_(context), search_(search)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    Label1 = new QLabel(label, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The instruction texts are long, so the label wraps instead of widening the dialog.
    Label1->setWordWrap(true);
    TxtFilePath = new QLineEdit(this);
    TxtFilePath->setObjectName(QStringLiteral("TxtFilePath"));
    CmdUploadData = plainButton(QStringLiteral("&View"), QStringLiteral("CmdUploadData"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(TxtFilePath);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CmdUploadData);
    buttons->addWidget(CmdExit);
    layout->addLayout(buttons);

    connect(CmdUploadData, &QPushButton::clicked, this, [this] { CmdUploadData_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::close);
}

void FtoStatusWindow::CmdUploadData_Click()
{
    // Stays false when the run stops before the report sets it, which keeps the window open.
    bool shown = false;
    const auto failureText = [this](const QString& description, const QString& statement) {
        return reports::ftoStatusFailureText(context_, description, statement);
    };
    // The handler's return value is not used here; closing depends on shown alone.
    runReportingHandler(
        context_, titles::utility,
        [&] {
            shown = reports::runFtoStatusReport(context_, search_, TxtFilePath->text(),
                                                [this](const auto& matches) { return chooseFto(matches); });
        },
        failureText);
    // After a stopped run the typed text is kept, and focus returns to the field only when the
    // text is blank.
    if (shown)
        close();
    else if (TxtFilePath->text().trimmed().isEmpty())
        TxtFilePath->setFocus();
}

std::optional<QString> FtoStatusWindow::chooseFto(const std::vector<reports::FtoMatch>& matches)
{
    // Takes the serial of the last match (the third of three, for example) and returns nullopt
    // when nothing matched.
    return matches.empty() ? std::nullopt : std::optional<QString>(matches.back().msgSerial);
}

FrmFTOStatus::FrmFTOStatus(AppContext& context, QWidget* parent)
    : FtoStatusWindow(context, reports::FtoSearch::BySerial, QStringLiteral("FrmFTOStatus"),
                      QStringLiteral("Tracking of FTO Status by Serial Number"),
                      QStringLiteral("Enter the Serial Number shown in the Meridal-> Dazod Report"), parent)
{
}

FrmFTOStatusF::FrmFTOStatusF(AppContext& context, QWidget* parent)
    : FtoStatusWindow(
          context, reports::FtoSearch::ByFtoNumber, QStringLiteral("FrmFTOStatusF"),
          QStringLiteral("Tracking of FTO Status by FTO Number "),
          QStringLiteral("                                       Enter the FTO Number                                 "
                         "       Old FTO  Format       (Sign_MP1726006_260713FTO_140850_p2w.xml)                    "
                         "    New FTO Format  (Sign_MP1737007_050214FTO_677972_050214_060214_p2w.)"),
          parent)
{
}

std::optional<QString> FrmFTOStatusF::chooseFto(const std::vector<reports::FtoMatch>& matches)
{
    if (chooser)
        return chooser(matches);
    QStringList items;
    // Each line joins the FTO number, received date and serial with three spaces, in the order of
    // matches.
    for (const reports::FtoMatch& m : matches)
        items << m.ftoNumber + QStringLiteral("   ") + m.receivedDate + QStringLiteral("   ") + m.msgSerial;
    bool ok = false;
    // The last line is preselected, matching the base class's choice, and the list cannot be
    // edited.
    const QString item = QInputDialog::getItem(this, windowTitle(),
                                               QStringLiteral("Several FTOs carry this number. Choose the FTO whose "
                                                              "payments are to be listed:"),
                                               items, int(items.size()) - 1, false, &ok);
    if (!ok)
        return std::nullopt;
    // indexOf returns the first equal line; equal lines carry the same serial, so the serial
    // returned does not change.
    return matches.at(std::size_t(items.indexOf(item))).msgSerial;
}

FrmPFMSStatus::FrmPFMSStatus(AppContext& context, QWidget* parent)
    : FtoStatusWindow(context, reports::FtoSearch::ByBankStatement, QStringLiteral("FrmPFMSStatus"),
                      QStringLiteral("Tracking of FTO Status by Serial Number"), bankStatementInstruction, parent)
{
}

e_FrmPFMSStatus::e_FrmPFMSStatus(AppContext& context, QWidget* parent)
    : FtoStatusWindow(context, reports::FtoSearch::ByPfmsBankStatement, QStringLiteral("e_FrmPFMSStatus"),
                      QStringLiteral("Tracking of FTO Status by Serial Number"), bankStatementInstruction, parent)
{
}

} // namespace corvalis
