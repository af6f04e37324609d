#include "app/main_menu.h"

#include "context/app_context.h"
#include "context/menu_entries.h"
#include "db/server_connection.h"
#include "db/states.h"

namespace corvalis {

namespace {
MenuEntry entry(QLatin1StringView name, const char* caption, const char* window)
{
    return {name, QString::fromLatin1(caption), QString::fromLatin1(window)};
}
} // namespace

const std::vector<MenuItem>& mainMenu()
{
    static const std::vector<MenuItem> items = {
        {menu::ServerInfo, QStringLiteral("ServerInfo"), {}},
        {QStringLiteral("Tools"),
         QStringLiteral("Tools"),
         {entry(menu::cbsoffice, "Mapping CBS Office", "FrmMapped"),
          entry(menu::faccounts, "Import Finacle Accounts", "Frmovradazod"),
          entry(menu::Bakres, "Backup-Restore", "FrmTransfer"),
          entry(menu::Ecbsdata, "Extact CBS Data", "FrmWrongcode"),
          entry(menu::corstatus, "Update Correct A/c Status", "FrmCorrectAcNo"),
          entry(menu::TTUMFILE, "Generate TTUM File", "FrmGenerate"),
          entry(menu::RTransaction, "Reject Transactions", "FrmReGenerate"),
          entry(menu::Pdata, "Update Processed Data", "FrmUpdate"),
          entry(menu::Improcess, "Improper Processing", "FrmImproper"),
          entry(menu::Dacc, "Delete Account No.", "FrmLedger1"),
          entry(menu::HeldupManual, "Heldup FTOs Manual Updation", "FrmUpdatePOname"),
          entry(menu::xmlfile, "XML File Creation", "Frmxmlfile"),
          entry(menu::ResetFTO, "Reset FTO for transmission", "FrmFTOReset")}},
        {QStringLiteral("repts"),
         QStringLiteral("&Reports     "),
         {entry(menu::Rcbs, "Data Received for Processing CBS office", "Frmrecdrpt"),
          entry(menu::PR, "Processed Report", "FrmProcessed"),
          entry(menu::PSR, "Pending Status Report", "FrmUnProcessed"),
          entry(menu::pbsnotri, " BO Wise Report   ", "FrmBO_Details"),
          entry(menu::Transay, "Transactions for Day", "FrmTransaction_day"),
          entry(menu::Transper, "Transactions for Period", "FrmTransaction_per"),
          entry(menu::Ledacc, "Ledger Acct No / Beneficiary ID", "FrmLedger"),
          entry(menu::FTOBank, "Track FTO No with Bank Statement", "FrmPFMSStatus")}},
        {QStringLiteral("rpt11"),
         QStringLiteral("Report1"),
         {entry(menu::PFMS_fto, "PFMS FTO Details", "FrmPFMS"),
          entry(menu::Miss, "Missing Entries - Meridal", "FrmJunk"),
          entry(menu::DoubleFTO, "Double Payment in FTO", "FrmDuplicatePaid"),
          entry(menu::DoubleRecd, "FTO Received Double for Processing", "FrmDuplicateFTORecd"),
          entry(menu::BOwise, "BOWise Report", "FrmBODetails"),
          entry(menu::FProcessed, "FullyProcessed", "FrmFileCreate"),
          entry(menu::PProcessed, "PendingFTOs", "FrmPending"),
          entry(menu::pdazod, "Comparison Dazod-Ovra-PO data", "e_Frmovradazod"),
          entry(menu::IProcessed, "IncompletelyProcessedFTO's", "FrmIncomplete"),
          entry(menu::FTOJunk, "FTO With Junk A/c Numbers", "FrmDiff"),
          entry(menu::acsum, "Account Summary / Detail", "Frmacsum"),
          entry(menu::TrackPFMS, "Track PFMS FTO with Bank Statement", "e_FrmPFMSStatus"),
          entry(menu::NIC_data, "NIC data Comparison", "FrmBODetails1"),
          entry(menu::Regen_FTO, "ReGenerated FTO Details", "Frm_Rep_Re_gen"),
          entry(menu::Trackre, "Track Re-generate FTO details", "FrmReGeneratedreport")}},
        {QStringLiteral("ftos"),
         QStringLiteral("FTO Status By"),
         {entry(menu::FTONo, "FTO Number", "FrmFTOStatusF"), entry(menu::MsgNo, "Message Number", "FrmFTOStatus")}},
        {menu::exit, QStringLiteral("     &Exit     "), {}},
    };
    return items;
}

void exitCheck(AppContext& context)
{
    ConnectServer(context);
    const qint64 unposted =
        context.connection()
            .scalar(Sql(QStringLiteral("SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE %1")
                            .arg(states::creditUnposted())))
            .toLongLong();
    if (unposted > 0)
        context.prompter.info(QStringLiteral("Still the process is not completed. Kindly complete the process upto "
                                             "Update proceesed data using this tool and then exit..."),
                              titles::infoDone);
    context.endProgram();
}

} // namespace corvalis
