#include "app/main_menu.h"

#include "db/app_context.h"
#include "db/server_connection.h"

namespace corvalis {

namespace {
MenuEntry entry(const char* name, const char* caption, const char* window)
{
    return {QString::fromLatin1(name), QString::fromLatin1(caption), QString::fromLatin1(window)};
}
} // namespace

const std::vector<MenuItem>& mainMenu()
{
    static const std::vector<MenuItem> menu = {
        {QStringLiteral("ServerInfo"), QStringLiteral("ServerInfo"), {}},
        {QStringLiteral("Tools"),
         QStringLiteral("Tools"),
         {entry("cbsoffice", "Mapping CBS Office", "FrmMapped"),
          entry("faccounts", "Import Finacle Accounts", "Frmovradazod"),
          entry("Bakres", "Backup-Restore", "FrmTransfer"), entry("Ecbsdata", "Extact CBS Data", "FrmWrongcode"),
          entry("corstatus", "Update Correct A/c Status", "FrmCorrectAcNo"),
          entry("TTUMFILE", "Generate TTUM File", "FrmGenerate"),
          entry("RTransaction", "Reject Transactions", "FrmReGenerate"),
          entry("Pdata", "Update Processed Data", "FrmUpdate"),
          entry("Improcess", "Improper Processing", "FrmImproper"),
          entry("Dacc", "Delete Account No.", "FrmLedger1"),
          entry("HeldupManual", "Heldup FTOs Manual Updation", "FrmUpdatePOname"),
          entry("xmlfile", "XML File Creation", "Frmxmlfile"),
          entry("ResetFTO", "Reset FTO for transmission", "FrmFTOReset")}},
        {QStringLiteral("repts"),
         QStringLiteral("&Reports     "),
         {entry("Rcbs", "Data Received for Processing CBS office", "Frmrecdrpt"),
          entry("PR", "Processed Report", "FrmProcessed"), entry("PSR", "Pending Status Report", "FrmUnProcessed"),
          entry("pbsnotri", " BO Wise Report   ", "FrmBO_Details"),
          entry("Transay", "Transactions for Day", "FrmTransaction_day"),
          entry("Transper", "Transactions for Period", "FrmTransaction_per"),
          entry("Ledacc", "Ledger Acct No / Beneficiary ID", "FrmLedger"),
          entry("FTOBank", "Track FTO No with Bank Statement", "FrmPFMSStatus")}},
        {QStringLiteral("rpt11"),
         QStringLiteral("Report1"),
         {entry("PFMS_fto", "PFMS FTO Details", "FrmPFMS"), entry("Miss", "Missing Entries - Meridal", "FrmJunk"),
          entry("DoubleFTO", "Double Payment in FTO", "FrmDuplicatePaid"),
          entry("DoubleRecd", "FTO Received Double for Processing", "FrmDuplicateFTORecd"),
          entry("BOwise", "BOWise Report", "FrmBODetails"), entry("FProcessed", "FullyProcessed", "FrmFileCreate"),
          entry("PProcessed", "PendingFTOs", "FrmPending"),
          entry("pdazod", "Comparison Dazod-Ovra-PO data", "e_Frmovradazod"),
          entry("IProcessed", "IncompletelyProcessedFTO's", "FrmIncomplete"),
          entry("FTOJunk", "FTO With Junk A/c Numbers", "FrmDiff"),
          entry("acsum", "Account Summary / Detail", "Frmacsum"),
          entry("TrackPFMS", "Track PFMS FTO with Bank Statement", "e_FrmPFMSStatus"),
          entry("NIC_data", "NIC data Comparison", "FrmBODetails1"),
          entry("Regen_FTO", "ReGenerated FTO Details", "Frm_Rep_Re_gen"),
          entry("Trackre", "Track Re-generate FTO details", "FrmReGeneratedreport")}},
        {QStringLiteral("ftos"),
         QStringLiteral("FTO Status By"),
         {entry("FTONo", "FTO Number", "FrmFTOStatusF"), entry("MsgNo", "Message Number", "FrmFTOStatus")}},
        {QStringLiteral("exit"), QStringLiteral("     &Exit     "), {}},
    };
    return menu;
}

void exitCheck(AppContext& context)
{
    ConnectServer(context);
    const qint64 unposted =
        context.connection()
            .scalar(Sql("SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE Status = 'E' OR ProcessedDate IS NULL"))
            .toLongLong();
    if (unposted > 0)
        context.prompter.info(QStringLiteral("Still the process is not completed. Kindly complete the process upto "
                                             "Update proceesed data using this tool and then exit..."),
                              titles::infoDone);
    context.endProgram();
}

} // namespace corvalis
