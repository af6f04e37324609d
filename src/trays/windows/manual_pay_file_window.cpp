/*
 * The XML File Creation dialog on TrayWindow: the left tray holds the FTOs chosen for the next
 * manual-payment file, the right the processed FTOs of the From–To dates. Form_Load shows the
 * usage warning and fills only the chosen tray; Fetch and Display All refill both trays through
 * xmlfile::refill, and a move chooses or unchooses rows in the database. Generate XML hands the
 * file date to manualpay::generate and sets the buttons by its outcome. Refills and searches run
 * inside a Working guard that disables the controls and shows the wait text until they end.
 */
#include "trays/windows/manual_pay_file_window.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "trays/manual_pay_file.h"
#include "trays/xml_file_trays.h"
#include "ui/windows/busy_label.h"
#include "ui/windows/input_widgets.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace corvalis {

namespace {

// Shown both by setWorking and by generate's processing callback.
const QString processing = QStringLiteral("Processing Please wait....");

} // namespace

Frmxmlfile::Frmxmlfile(AppContext& context, QWidget* parent) : TrayWindow(context, parent)
{
    setObjectName(QStringLiteral("Frmxmlfile"));
    Command1 = plainButton(QStringLiteral("Generate XML"), QStringLiteral("Command1"), this);
    CmdFetch = plainButton(QStringLiteral("Fetch"), QStringLiteral("CmdFetch"), this);
    // All three dates start at today; Form_Load sets DTPxml to today again.
    DTPFrom = datePicker(QStringLiteral("DTPFrom"), context.clock.today(), context.prompter, this);
    DTPTo = datePicker(QStringLiteral("DTPTo"), context.clock.today(), context.prompter, this);
    DTPxml = datePicker(QStringLiteral("DTPxml"), context.clock.today(), context.prompter, this);
    Label13 = new WaitLabel(QStringLiteral("Label13"), {}, {processing}, this);
    Label3 = new QLabel(QStringLiteral("Before clicking 'Generate XML' first move all the FTOs to left Side (ie. XML File"
                                       " creation) for which xml file to be generated "),
                        this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    Label5 = new QLabel(QStringLiteral("For selecting particular FTO in Processed Tray,") + QString(33, QLatin1Char(' '))
                            + QStringLiteral("Enter numeric digits exists inbetween FTO and p2w eg. Enter 89211 for below"
                                             " FTO Sign_MP1722003_060713FTO_89211_p2w.xml"),
                        this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setWordWrap(true);
    LblMaster->setText(QStringLiteral("List of  FTOs for XML File creation"));
    LblBackup->setText(QStringLiteral("List of processed FTO details"));

    auto* layout = new QVBoxLayout(this);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("From Date"), this));
    dates->addWidget(DTPFrom);
    dates->addWidget(new QLabel(QStringLiteral("To Date"), this));
    dates->addWidget(DTPTo);
    dates->addWidget(CmdFetch);
    dates->addStretch();
    dates->addWidget(new QLabel(QStringLiteral("XML File Generation Date"), this));
    dates->addWidget(DTPxml);
    layout->addLayout(dates);
    QGridLayout* grid = trayGrid();
    // Each select-all button sits in row 5 under its tray.
    grid->addWidget(CmdSelect_AllMaster, 5, 0);
    grid->addWidget(CmdSelect_AllBackup, 5, 2);
    // The trays take the height the other controls leave.
    layout->addLayout(grid, 1);
    auto* search = new QHBoxLayout;
    search->addWidget(Label5, 1);
    search->addWidget(new QLabel(QStringLiteral("FTO Number"), this));
    search->addWidget(TxtSearch);
    search->addWidget(CmdSearch);
    layout->addLayout(search);
    layout->addWidget(Label3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label13, 1);
    buttons->addWidget(Command1);
    buttons->addWidget(CmdDisplay);
    buttons->addWidget(CmdFinish);
    layout->addLayout(buttons);
    resize(900, 600);

    // handle turns a member pointer into a slot run under runReportingHandler, so a failure is
    // reported and the dialog goes on.
    const auto handle = [this](void (Frmxmlfile::*handler)()) {
        return [this, handler] { runReportingHandler(context_, [this, handler] { (this->*handler)(); }); };
    };
    connect(CmdFetch, &QPushButton::clicked, this, handle(&Frmxmlfile::CmdFetch_Click));
    connect(CmdSearch, &QPushButton::clicked, this, handle(&Frmxmlfile::CmdSearch_Click));
    connect(Command1, &QPushButton::clicked, this, handle(&Frmxmlfile::Command1_Click));
}

void Frmxmlfile::Form_Load()
{
    DTPxml->setDate(context_.clock.today());
    context_.prompter.info(QStringLiteral("This option should be used only when the status shown updated in ovra but not"
                                          " updated in Dazod website (ie.Not partial in Dazod website)..."),
                           titles::infoDone);
    // Only the chosen tray is filled; the processed tray stays empty until Fetch, Display All or a
    // search.
    addRows(*LvMasterList, xmlfile::load(context_), false);
}

void Frmxmlfile::setWorking(bool working)
{
    // Every control that could start a refill, a move, a search or Generate is disabled; DTPxml is
    // not in the list and stays usable.
    for (QWidget* w : std::initializer_list<QWidget*>{CmdSelect_AllMaster, CmdSelect_AllBackup, CmdSend, CmdGetBack,
                                                      CmdDisplay, CmdSearch, CmdFinish, CmdFetch, Command1, TxtSearch,
                                                      DTPFrom, DTPTo, LvMasterList, LvBackupList})
        w->setEnabled(!working);
    // An empty text clears the wait label.
    showBusy(Label13, working ? processing : QString());
}

// The controls stay still while a refill or a search runs, and come back
// however it ends: a failure is shown and the window goes on.
class Frmxmlfile::Working {
public:
    // Disabling here and enabling in the destructor means an exception out of a refill or search
    // still gives the controls back as it unwinds to runReportingHandler.
    explicit Working(Frmxmlfile& window) : window_(window) { window_.setWorking(true); }
    ~Working() { window_.setWorking(false); }
    Working(const Working&) = delete;
    Working& operator=(const Working&) = delete;

private:
    Frmxmlfile& window_;
};

void Frmxmlfile::portable()
{
    const Working working(*this);
    // Both trays are cleared before the refill, so a failed refill leaves them empty rather than
    // showing old rows.
    LvMasterList->clear();
    LvBackupList->clear();
    const xmlfile::Trays trays = xmlfile::refill(context_, DTPFrom->date(), DTPTo->date());
    addRows(*LvBackupList, trays.processed, false);
    addRows(*LvMasterList, trays.chosen, false);
    setHeaderIcon(*LvBackupList, 0, QStringLiteral("down"));
    setHeaderIcon(*LvMasterList, 0, QStringLiteral("up"));
    LblMaster->setText(QStringLiteral("List of FTOs for XML File Creation :%1").arg(LvMasterList->topLevelItemCount()));
    LblBackup->setText(QStringLiteral("List of Processed FTOs :%1").arg(LvBackupList->topLevelItemCount()));
}

// Fetch refills by the From and To dates as they now stand.
void Frmxmlfile::CmdFetch_Click() { portable(); }

void Frmxmlfile::CmdSearch_Click()
{
    // Declared outside the guard so a refusal can be acted on after the controls are enabled
    // again.
    xmlfile::Search result;
    {
        const Working working(*this);
        result = xmlfile::search(context_, TxtSearch->text());
        // A refused search was already told by xmlfile::search and leaves both trays as they were.
        if (!result.refused) {
            LvBackupList->clear();
            if (result.found.empty()) {
                CmdSelect_AllBackup->setText(QStringLiteral("Select &All"));
            } else {
                // The matches replace the processed tray, checked and ready to move.
                addRows(*LvBackupList, result.found, true);
                CmdSelect_AllBackup->setText(QStringLiteral("&DeSelect All"));
                LblBackup->setText(
                    QStringLiteral("List of Processed FTO details :%1").arg(LvBackupList->topLevelItemCount()));
            }
        }
    }
    // The box takes the focus once it is enabled again.
    if (result.refused)
        TxtSearch->setFocus();
}

// Send moves rows from the chosen tray to the processed one, so it unchooses; GetBack chooses. A
// failure reaches TrayWindow::move, which reloads both trays.
trays::TrayRows Frmxmlfile::moveInDatabase(Direction direction, const trays::TrayRows& rows)
{
    // A choice that cannot be made whole is refused whole.
    if (direction == Direction::Send)
        xmlfile::unchoose(context_, rows);
    else
        xmlfile::choose(context_, rows);
    // No rows are left, so TrayWindow::move moves every checked row on screen.
    return {};
}

QString Frmxmlfile::noRowTitle(Direction direction) const
{
    // Titles of the "Select atleast one record" message.
    return direction == Direction::Send ? QStringLiteral("To Processed List") : QStringLiteral("Processed FTO");
}

void Frmxmlfile::writeCountCaptions()
{
    LblMaster->setText(QStringLiteral("List of  FTOs for XML File creation :%1").arg(LvMasterList->topLevelItemCount()));
    LblBackup->setText(QStringLiteral("List of Processed FTO details :%1").arg(LvBackupList->topLevelItemCount()));
}

void Frmxmlfile::Command1_Click()
{
    // The buttons stay still while the file is made, so no second run starts.
    Command1->setEnabled(false);
    // generate calls the lambda once the file is about to be written, so the wait text appears
    // only then.
    const manualpay::Outcome outcome =
        manualpay::generate(context_, DTPxml->date(), [this] { showBusy(Label13, processing); });
    switch (outcome) {
    case manualpay::Outcome::Created:
        // generate empties te_xmlfile on success, so the chosen tray is cleared to match; Generate
        // stays disabled.
        LvMasterList->clear();
        Label13->clear();
        break;
    case manualpay::Outcome::InUse: // undone whole, perhaps after the wait words showed
        Label13->clear();
        Command1->setEnabled(true);
        break;
    // No data or a refusal changed nothing, so Generate is enabled again.
    case manualpay::Outcome::NoData:
    case manualpay::Outcome::Refused: // once one of the two is kept back, Generate goes on
        Command1->setEnabled(true);
        break;
    // A failure leaves Generate disabled and the trays as they are.
    case manualpay::Outcome::Failed:
        break;
    }
}

} // namespace corvalis
