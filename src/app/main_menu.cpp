/*
 * Defines the main frame's menu bar as a fixed table of top-level items and their entries, and the
 * Exit step. mainMenu builds the table once and hands every caller the same vector, with entry
 * pairing a menu name with its caption. exitCheck connects, counts the Finacle credits still
 * unposted, warns when any remain and then ends the program whether or not it warned.
 */
#include "app/main_menu.h"

#include "context/app_context.h"
#include "context/menu_entries.h"
#include "db/server_connection.h"
#include "db/states.h"

namespace corvalis {

namespace {
// The captions are ASCII literals, so reading them as Latin-1 keeps each character as typed.
MenuEntry entry(QLatin1StringView name, const char* caption)
{
    return {name, QString::fromLatin1(caption)};
}
} // namespace

const std::vector<MenuItem>& mainMenu()
{
    // A function-local static is built on the first call only, thread-safely since C++11, and
    // lives for the whole program, so the returned reference stays valid. The captions are kept
    // character for character, with their padding blanks and the '&' that Qt menus read as a
    // shortcut marker.
    static const std::vector<MenuItem> items = {
        {menu::ServerInfo, QStringLiteral("ServerInfo"), {}},
        {QStringLiteral("Tools"),
         QStringLiteral("Tools"),
         {entry(menu::cbsoffice, "Mapping CBS Office"),
          entry(menu::faccounts, "Import Finacle Accounts"),
          entry(menu::Bakres, "Backup-Restore"),
          entry(menu::Ecbsdata, "Extact CBS Data"),
          entry(menu::corstatus, "Update Correct A/c Status"),
          entry(menu::TTUMFILE, "Generate TTUM File"),
          entry(menu::RTransaction, "Reject Transactions"),
          entry(menu::Pdata, "Update Processed Data"),
          entry(menu::Improcess, "Improper Processing"),
          entry(menu::Dacc, "Delete Account No."),
          entry(menu::HeldupManual, "Heldup FTOs Manual Updation"),
          entry(menu::xmlfile, "XML File Creation"),
          entry(menu::ResetFTO, "Reset FTO for transmission")}},
        {QStringLiteral("repts"),
         QStringLiteral("&Reports     "),
         {entry(menu::Rcbs, "Data Received for Processing CBS office"),
          entry(menu::PR, "Processed Report"),
          entry(menu::PSR, "Pending Status Report"),
          entry(menu::pbsnotri, " BO Wise Report   "),
          entry(menu::Transay, "Transactions for Day"),
          entry(menu::Transper, "Transactions for Period"),
          entry(menu::Ledacc, "Ledger Acct No / Beneficiary ID"),
          entry(menu::FTOBank, "Track FTO No with Bank Statement")}},
        {QStringLiteral("rpt11"),
         QStringLiteral("Report1"),
         {entry(menu::PFMS_fto, "PFMS FTO Details"),
          entry(menu::Miss, "Missing Entries - Meridal"),
          entry(menu::DoubleFTO, "Double Payment in FTO"),
          entry(menu::DoubleRecd, "FTO Received Double for Processing"),
          entry(menu::BOwise, "BOWise Report"),
          entry(menu::FProcessed, "FullyProcessed"),
          entry(menu::PProcessed, "PendingFTOs"),
          entry(menu::pdazod, "Comparison Dazod-Ovra-PO data"),
          entry(menu::IProcessed, "IncompletelyProcessedFTO's"),
          entry(menu::FTOJunk, "FTO With Junk A/c Numbers"),
          entry(menu::acsum, "Account Summary / Detail"),
          entry(menu::TrackPFMS, "Track PFMS FTO with Bank Statement"),
          entry(menu::NIC_data, "NIC data Comparison"),
          entry(menu::Regen_FTO, "ReGenerated FTO Details"),
          entry(menu::Trackre, "Track Re-generate FTO details")}},
        {QStringLiteral("ftos"),
         QStringLiteral("FTO Status By"),
         {entry(menu::FTONo, "FTO Number"), entry(menu::MsgNo, "Message Number")}},
        {menu::exit, QStringLiteral("     &Exit     "), {}},
    };
    return items;
}

void exitCheck(AppContext& context)
{
    // Connects before counting, since the count below is read through context.connection().
    ConnectServer(context);
    // count(*) comes back as a variant and toLongLong makes it a number: 3 unposted credits give 3
    // and the warning, 0 gives none.
    const qint64 unposted =
        context.connection()
            .scalar(Sql(QStringLiteral("SELECT count(*) FROM dedaridiz.FinacleTransactions WHERE %1")
                            .arg(states::creditUnposted())))
            .toLongLong();
    if (unposted > 0)
        context.prompter.info(QStringLiteral("Still the process is not completed. Kindly complete the process upto "
                                             "Update proceesed data using this tool and then exit..."),
                              titles::infoDone);
    // Reached on both paths: the warning only informs and never cancels Exit.
    context.endProgram();
}

} // namespace corvalis
