#include "app/windows/task_windows.h"

#include "app/windows/server_det.h"
#include "reports/windows/frm_bo_details.h"
#include "reports/windows/frm_bo_details1.h"
#include "reports/windows/frm_bodetails.h"
#include "reports/windows/frm_diff.h"
#include "reports/windows/frm_ledger.h"
#include "reports/windows/frmrecdrpt.h"
#include "reports/windows/frm_file_create.h"
#include "reports/windows/frm_fto_status.h"
#include "reports/windows/frm_incomplete.h"
#include "reports/windows/frm_regenerated.h"
#include "reports/windows/e_frmovradazod.h"
#include "reports/windows/frm_duplicate_fto_recd.h"
#include "reports/windows/frm_duplicate_paid.h"
#include "reports/windows/frm_junk.h"
#include "reports/windows/frm_pending.h"
#include "reports/windows/frm_pfms.h"
#include "reports/windows/frm_transaction_day.h"
#include "reports/windows/frm_transaction_per.h"
#include "reports/windows/frm_processed.h"
#include "reports/windows/frmacsum.h"
#include "trays/windows/frm_transfer.h"
#include "trays/windows/frmxmlfile.h"
#include "transfer/windows/frm_fto_reset.h"
#include "transfer/windows/frm_generate.h"
#include "transfer/windows/frm_improper.h"
#include "transfer/windows/frm_regenerate.h"
#include "transfer/windows/frm_update.h"
#include "transfer/windows/frm_update_poname.h"
#include "db/app_context.h"
#include "platform/errors.h"
#include "transfer/windows/account_correction_window.h"
#include "transfer/windows/account_deletion_window.h"
#include "transfer/windows/account_import_window.h"
#include "transfer/windows/extraction_window.h"
#include "transfer/windows/office_mapping_window.h"

#include <QHash>

namespace corvalis {

namespace {

std::unique_ptr<QDialog> loadedServerDet(AppContext& context, QWidget* parent)
{
    auto window = std::make_unique<ServerDet>(context, parent);
    window->Form_Load();
    return window;
}

// A load that decided against the window (not the server, nothing to work
// on) leaves no window to show.
std::unique_ptr<QDialog> loadedFrmTransfer(AppContext& context, QWidget* parent)
{
    auto window = std::make_unique<FrmTransfer>(context, parent);
    window->Form_Load();
    if (window->CloseFlag == QLatin1String("Y"))
        return nullptr;
    return window;
}

std::unique_ptr<QDialog> loadedFrmxmlfile(AppContext& context, QWidget* parent)
{
    auto window = std::make_unique<Frmxmlfile>(context, parent);
    window->Form_Load();
    return window;
}

// A window whose Load runs before it is shown.
template <class Window>
std::unique_ptr<QDialog> loaded(AppContext& context, QWidget* parent)
{
    auto window = std::make_unique<Window>(context, parent);
    window->Form_Load();
    return window;
}

// Every window the menu opens, by menu entry: adding a window is one line
// here. The frame's own Exit needs none.
const QHash<QString, TaskWindowFactory>& registeredWindows()
{
    static const QHash<QString, TaskWindowFactory> windows = {
        {QStringLiteral("ServerInfo"), loadedServerDet},
        {QStringLiteral("cbsoffice"), FrmMapped::open},
        {QStringLiteral("faccounts"), Frmovradazod::open},
        {QStringLiteral("Ecbsdata"), FrmWrongcode::open},
        {QStringLiteral("corstatus"), FrmCorrectAcNo::open},
        {QStringLiteral("Dacc"), FrmLedger1::open},
        {QStringLiteral("Bakres"), loadedFrmTransfer},
        {QStringLiteral("xmlfile"), loadedFrmxmlfile},
        {QStringLiteral("TTUMFILE"), loaded<FrmGenerate>},
        {QStringLiteral("RTransaction"), loaded<FrmReGenerate>},
        {QStringLiteral("Pdata"), loaded<FrmUpdate>},
        {QStringLiteral("Improcess"), loaded<FrmImproper>},
        {QStringLiteral("HeldupManual"), loaded<FrmUpdatePOname>},
        {QStringLiteral("ResetFTO"), loaded<FrmFTOReset>},
        {QStringLiteral("MsgNo"), modalWindow<FrmFTOStatus>()},
        {QStringLiteral("FTONo"), modalWindow<FrmFTOStatusF>()},
        {QStringLiteral("FTOBank"), modalWindow<FrmPFMSStatus>()},
        {QStringLiteral("TrackPFMS"), modalWindow<e_FrmPFMSStatus>()},
        {QStringLiteral("IProcessed"), loaded<FrmIncomplete>},
        {QStringLiteral("FTOJunk"), loaded<FrmDiff>},
        {QStringLiteral("Trackre"), loaded<FrmReGeneratedreport>},
        {QStringLiteral("Regen_FTO"), loaded<Frm_Rep_Re_gen>},
        {QStringLiteral("FProcessed"), loaded<FrmFileCreate>},
        {QStringLiteral("Rcbs"), loaded<Frmrecdrpt>},
        {QStringLiteral("Ledacc"), loaded<FrmLedger>},
        {QStringLiteral("pdazod"), loaded<e_Frmovradazod>},
        {QStringLiteral("PFMS_fto"), loaded<FrmPFMS>},
        {QStringLiteral("Miss"), loaded<FrmJunk>},
        {QStringLiteral("DoubleFTO"), modalWindow<FrmDuplicatePaid>()},
        {QStringLiteral("DoubleRecd"), loaded<FrmDuplicateFTORecd>},
        {QStringLiteral("PProcessed"), loaded<FrmPending>},
        {QStringLiteral("NIC_data"), loaded<FrmBODetails1>},
        {QStringLiteral("pbsnotri"), loaded<FrmBO_Details>},
        {QStringLiteral("BOwise"), loaded<FrmBODetails>},
        {QStringLiteral("Transay"), loaded<FrmTransaction_day>},
        {QStringLiteral("Transper"), loaded<FrmTransaction_per>},
        {QStringLiteral("PR"), loaded<FrmProcessed>},
        {QStringLiteral("PSR"), loaded<FrmUnProcessed>},
        {QStringLiteral("acsum"), loaded<Frmacsum>},
    };
    return windows;
}

} // namespace

TaskWindowFactory taskWindowFor(const QString& entry) { return registeredWindows().value(entry); }

void openTaskWindow(AppContext& context, const QString& entry, QWidget* parent)
{
    const TaskWindowFactory factory = taskWindowFor(entry);
    if (!factory)
        return;
    std::unique_ptr<QDialog> window = factory(context, parent);
    if (window && !context.quitRequested)
        window->exec();
    if (context.quitRequested)
        throw ProgramEnded();
}

} // namespace corvalis
