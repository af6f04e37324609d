/*
 * Builds two credit-report dialogs and runs their reports through runReportingHandler.
 * FrmProcessed takes an outcome and an order from two frames of three radio buttons, with none
 * chosen at first. It reads each choice back as an optional and turns the report's result into
 * either a focus move or a close. FrmUnProcessed takes one of two orders, preset to Prepared Date,
 * and closes whenever the handler returns true. Shared helpers build the three-button frames, read
 * the checked button, and lay out the date row with OK and Exit below the rows a caller fills.
 */
#include "reports/windows/finacle_credits_windows.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "reports/pending_credits.h"
#include "reports/processed_credits.h"
#include "reports/windows/report_window_kit.h"
#include "ui/windows/input_widgets.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace corvalis {

namespace {

// A frame of option buttons none of which is chosen at first: the clerk
// must pick one.
QGroupBox* unchosenOptions(QWidget* parent, const QString& caption, const QString& frameName,
                           std::array<QRadioButton*, 3>& options, const QString& optionName,
                           const std::array<const char*, 3>& captions)
{
    // Fills the caller's array in caption order and names button i as optionName with an _i
    // suffix, so for Option1 the names are Option1_0, Option1_1 and Option1_2.
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(frameName);
    auto* layout = new QVBoxLayout(frame);
    for (std::size_t i = 0; i < options.size(); ++i) {
        // Sibling radio buttons in one frame are exclusive, so at most one of the three can be
        // checked.
        options[i] = new QRadioButton(QString::fromLatin1(captions[i]), frame);
        options[i]->setObjectName(optionName + QStringLiteral("_%1").arg(i));
        layout->addWidget(options[i]);
    }
    return frame;
}

// Maps the first checked button to the choice at the same index: Option1[1] checked gives
// CreditOutcome::Rejected, and no button checked gives nullopt.
template <class Choice>
std::optional<Choice> chosen(const std::array<QRadioButton*, 3>& options, const std::array<Choice, 3>& choices)
{
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i]->isChecked())
            return choices[i];
    return std::nullopt;
}

// Puts the label and date at the given row and OK and Exit one row below, leaving the rows above
// free for the caller. With row 1, the frames go in row 0 and the buttons in row 2.
QGridLayout* dayAndButtons(QDialog* window, QLabel* label, QDateEdit* day, QPushButton* ok, QPushButton* exit,
                           int row)
{
    auto* grid = new QGridLayout(window);
    grid->addWidget(label, row, 0);
    grid->addWidget(day, row, 1);
    grid->addWidget(ok, row + 1, 0);
    grid->addWidget(exit, row + 1, 1);
    return grid;
}

} // namespace

FrmProcessed::FrmProcessed(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmProcessed"));
    setWindowTitle(QStringLiteral("FTO's Processed  using Dazod Fiancle Kestal Tool"));
    Frame1 = unchosenOptions(this, QStringLiteral("Filter By"), QStringLiteral("Frame1"), Option1,
                             QStringLiteral("Option1"), {"Processed", "Rejected", "Both"});
    Frame2 = unchosenOptions(this, QStringLiteral("Sort By"), QStringLiteral("Frame2"), Option2,
                             QStringLiteral("Option2"), {"Meridal No.", "Finacle No.", "Officewise"});
    Label1 = new QLabel(QStringLiteral("As On"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DTPFrom = datePicker(QStringLiteral("DTPFrom"), context_.clock.today(), context_.prompter, this);
    CmdOk = plainButton(QStringLiteral("OK"), QStringLiteral("CmdOk"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);
    QGridLayout* grid = dayAndButtons(this, Label1, DTPFrom, CmdOk, CmdExit, 1);
    grid->addWidget(Frame1, 0, 0);
    grid->addWidget(Frame2, 0, 1);

    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::close);
}

void FrmProcessed::Form_Load() { DTPFrom->setDate(context_.clock.today()); }

void FrmProcessed::CmdOk_Click()
{
    using reports::CreditOrder;
    using reports::CreditOutcome;
    // Either value is nullopt when its frame has no button checked, and it is passed on as
    // nullopt.
    const auto outcome = chosen<CreditOutcome>(Option1, {CreditOutcome::Processed, CreditOutcome::Rejected, CreditOutcome::Both});
    const auto order = chosen<CreditOrder>(Option2, {CreditOrder::MeridalNo, CreditOrder::FinacleNo, CreditOrder::Officewise});
    auto result = reports::ProcessedCredits::NoFilter;
    // When the handler returns false, the window stays open and no result is acted on.
    if (!runReportingHandler(context_, [&] {
            result = reports::runProcessedCreditsReport(context_, outcome, order, DTPFrom->date());
        }))
        return;
    switch (result) {
    // NoFilter and NoSort keep the window open and move focus to the first button of the frame
    // concerned, while NoRows and Shown close the window.
    case reports::ProcessedCredits::NoFilter:
        Option1[0]->setFocus();
        return;
    case reports::ProcessedCredits::NoSort:
        Option2[0]->setFocus();
        return;
    case reports::ProcessedCredits::NoRows:
    case reports::ProcessedCredits::Shown:
        close();
    }
}

FrmUnProcessed::FrmUnProcessed(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmUnProcessed"));
    setWindowTitle(QStringLiteral("FTO's Pending for Processing in Dazod Finacle Kestal Tool"));
    Frame1 = orderFrame(this, {&Option1, &Option2}, {QStringLiteral("Finacle A/c"), QStringLiteral("Prepared Date")});
    // Presetting Option2 makes Prepared Date the order when the clerk picks nothing.
    Option2->setChecked(true);
    Label1 = new QLabel(QStringLiteral("As On"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DTPFrom = datePicker(QStringLiteral("DTPFrom"), context_.clock.today(), context_.prompter, this);
    CmdOk = plainButton(QStringLiteral("OK"), QStringLiteral("CmdOk"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);
    QGridLayout* grid = dayAndButtons(this, Label1, DTPFrom, CmdOk, CmdExit, 1);
    grid->addWidget(Frame1, 0, 0, 1, 2);

    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::close);
}

void FrmUnProcessed::Form_Load() { DTPFrom->setDate(context_.clock.today()); }

void FrmUnProcessed::CmdOk_Click()
{
    const auto order = Option1->isChecked() ? reports::PendingCreditOrder::FinacleNo
                                            : reports::PendingCreditOrder::PreparedDate;
    // Closes after its report or its message alike.
    if (runReportingHandler(context_, [&] { reports::runPendingCreditsReport(context_, order, DTPFrom->date()); }))
        close();
}

} // namespace corvalis
