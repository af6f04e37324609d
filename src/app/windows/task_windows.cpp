/*
 * Maps each menu entry to a factory that builds its task window, and opens that window modally
 * over the frame. A factory either only constructs the window (shown) or constructs it and runs
 * Form_Load first (loaded). A loaded window is dropped when declinedToOpen reports that its Load
 * decided against it. openTaskWindow looks the factory up, runs it, and execs the window unless
 * the end of the program was asked for. It then turns a quit request into ProgramEnded, so its
 * caller unwinds too.
 */
#include "app/windows/task_windows.h"

#include "app/windows/server_settings_window.h"
#include "reports/windows/bo_credits_window.h"
#include "reports/windows/nic_comparison_window.h"
#include "reports/windows/bo_ledger_window.h"
#include "reports/windows/junk_accounts_window.h"
#include "reports/windows/ledger_lookup_window.h"
#include "reports/windows/received_data_window.h"
#include "reports/windows/fully_processed_ftos_window.h"
#include "reports/windows/fto_status_window.h"
#include "reports/windows/incomplete_ftos_window.h"
#include "reports/windows/regenerated_ftos_windows.h"
#include "reports/windows/web_site_compare_window.h"
#include "reports/windows/double_receipts_window.h"
#include "reports/windows/double_payments_window.h"
#include "reports/windows/missing_postings_window.h"
#include "reports/windows/pending_ftos_window.h"
#include "reports/windows/pfms_details_window.h"
#include "reports/windows/transactions_day_window.h"
#include "reports/windows/transactions_period_window.h"
#include "reports/windows/finacle_credits_windows.h"
#include "reports/windows/account_summary_window.h"
#include "trays/windows/backup_restore_window.h"
#include "trays/windows/manual_pay_file_window.h"
#include "transfer/windows/fto_reset_window.h"
#include "transfer/windows/ttum_generate_window.h"
#include "transfer/windows/improper_processing_window.h"
#include "transfer/windows/reject_transactions_window.h"
#include "transfer/windows/update_processed_window.h"
#include "transfer/windows/manual_settlement_window.h"
#include "context/app_context.h"
#include "context/menu_entries.h"
#include "platform/errors.h"
#include "transfer/windows/account_correction_window.h"
#include "transfer/windows/account_deletion_window.h"
#include "transfer/windows/account_import_window.h"
#include "transfer/windows/extraction_window.h"
#include "transfer/windows/office_mapping_window.h"

#include <QHash>

namespace corvalis {

namespace {

// Whether a window's Load decided against showing it (nothing to map, not
// the server); most windows never do.
bool declinedToOpen(const QDialog&) { return false; }
// loaded passes the window's own static type, so overload resolution picks the exact FrmMapped or
// FrmTransfer overload over the QDialog one.
bool declinedToOpen(const FrmMapped& window) { return window.nothingToMap(); }
// Only the exact text "Y" declines. Any other value, empty or "y" included, lets the window open.
bool declinedToOpen(const FrmTransfer& window) { return window.CloseFlag == QLatin1String("Y"); }

// A window shown as it is made.
template <class Window>
std::unique_ptr<QDialog> shown(AppContext& context, QWidget* parent)
{
    // No Form_Load runs: the window is shown exactly as its constructor left it.
    return std::make_unique<Window>(context, parent);
}

// A window whose Load runs before it is shown; a Load that decided against
// the window leaves none to show.
template <class Window>
std::unique_ptr<QDialog> loaded(AppContext& context, QWidget* parent)
{
    // Form_Load runs before exec, so whatever it asks or refuses appears before the window itself.
    // If Form_Load throws, unique_ptr deletes the half-loaded window.
    auto window = std::make_unique<Window>(context, parent);
    window->Form_Load();
    // Returning nullptr destroys the declined window here, and openTaskWindow then shows nothing.
    if (declinedToOpen(*window))
        return nullptr;
    return window;
}

// Every window the menu opens, by menu entry: adding a window is one line
// here. The frame's own Exit needs none.
const QHash<QString, TaskWindowFactory>& registeredWindows()
{
    // The function-local static is built once, on the first lookup. Only MsgNo, FTONo, FTOBank,
    // TrackPFMS and DoubleFTO skip Form_Load. menu::exit has no entry, so a lookup for it finds
    // nothing.
    static const QHash<QString, TaskWindowFactory> windows = {
        {menu::ServerInfo, loaded<ServerDet>},
        {menu::cbsoffice, loaded<FrmMapped>},
        {menu::faccounts, loaded<Frmovradazod>},
        {menu::Ecbsdata, loaded<FrmWrongcode>},
        {menu::corstatus, loaded<FrmCorrectAcNo>},
        {menu::Dacc, loaded<FrmLedger1>},
        {menu::Bakres, loaded<FrmTransfer>},
        {menu::xmlfile, loaded<Frmxmlfile>},
        {menu::TTUMFILE, loaded<FrmGenerate>},
        {menu::RTransaction, loaded<FrmReGenerate>},
        {menu::Pdata, loaded<FrmUpdate>},
        {menu::Improcess, loaded<FrmImproper>},
        {menu::HeldupManual, loaded<FrmUpdatePOname>},
        {menu::ResetFTO, loaded<FrmFTOReset>},
        {menu::MsgNo, shown<FrmFTOStatus>},
        {menu::FTONo, shown<FrmFTOStatusF>},
        {menu::FTOBank, shown<FrmPFMSStatus>},
        {menu::TrackPFMS, shown<e_FrmPFMSStatus>},
        {menu::IProcessed, loaded<FrmIncomplete>},
        {menu::FTOJunk, loaded<FrmDiff>},
        {menu::Trackre, loaded<FrmReGeneratedreport>},
        {menu::Regen_FTO, loaded<Frm_Rep_Re_gen>},
        {menu::FProcessed, loaded<FrmFileCreate>},
        {menu::Rcbs, loaded<Frmrecdrpt>},
        {menu::Ledacc, loaded<FrmLedger>},
        {menu::pdazod, loaded<e_Frmovradazod>},
        {menu::PFMS_fto, loaded<FrmPFMS>},
        {menu::Miss, loaded<FrmJunk>},
        {menu::DoubleFTO, shown<FrmDuplicatePaid>},
        {menu::DoubleRecd, loaded<FrmDuplicateFTORecd>},
        {menu::PProcessed, loaded<FrmPending>},
        {menu::NIC_data, loaded<FrmBODetails1>},
        {menu::pbsnotri, loaded<FrmBO_Details>},
        {menu::BOwise, loaded<FrmBODetails>},
        {menu::Transay, loaded<FrmTransaction_day>},
        {menu::Transper, loaded<FrmTransaction_per>},
        {menu::PR, loaded<FrmProcessed>},
        {menu::PSR, loaded<FrmUnProcessed>},
        {menu::acsum, loaded<Frmacsum>},
    };
    return windows;
}

} // namespace

// value() returns an empty std::function for an unregistered name, which callers test with
// operator bool.
TaskWindowFactory taskWindowFor(const QString& entry) { return registeredWindows().value(entry); }

// The order is the hash's own, unrelated to menu::entries.
QStringList entriesWithAWindow() { return registeredWindows().keys(); }

void openTaskWindow(AppContext& context, const QString& entry, QWidget* parent)
{
    const TaskWindowFactory factory = taskWindowFor(entry);
    // An entry with no registered window does nothing and does not throw.
    if (!factory)
        return;
    std::unique_ptr<QDialog> window = factory(context, parent);
    // A quit asked during construction or Form_Load skips exec.
    if (window && !context.quitRequested)
        window->exec();
    // Checked after exec as well: a quit asked while the window ran closes it normally, and is
    // then raised here as ProgramEnded so the frame's code stops too.
    if (context.quitRequested)
        throw ProgramEnded();
}

} // namespace corvalis
