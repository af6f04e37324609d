#pragma once

#include "context/settings.h"
#include "seed/server_builder.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>

namespace corvalis::seed {

// What a seeded head office looks like. The same code fills the tests' small
// servers, the demo and the benchmarks; only the sizes differ.
struct SeedOptions {
    QDate date;              // the working day: Meridal's day is begun on it
    int offices = 6;         // sub offices besides the head office
    int ftos = 0;            // 0: one FTO per 50 payments, at least one of each state
    int payments = 2000;     // worker payments of the open work, over all FTOs
    // Credit rows of FinacleTransactions from transmitted FTOs of earlier
    // days, spread over the last financial year and this one, about 50 to an
    // FTO. The open work is the same whatever the history's size.
    int history = 0;
    quint32 seed = 1;        // the same seed gives the same data
    QString workbook;        // where to write the account-mapping workbook; empty: none

    // States that the start-up would repair or report, for tests of those
    // steps. A demo leaves them out so that it starts cleanly.
    bool withRepairs = false;             // one FTO or mapping row per start-up repair
    bool withPartlyProcessed = false;     // an FTO with payments still open for Meridal
    bool withUnpostedEarlierDay = false;  // credits of yesterday never posted

    // FTOs extracted today, their credits staged. The demo leaves today's
    // extraction to its user, who would otherwise meet the redo question
    // first: those FTOs then wait untouched.
    bool extractedToday = true;
    // Cases some reports need to show anything, which the tests' fixtures
    // leave out: an FTO delivered a second time while the first copy waits
    // (its copy parked in the backup tray, with the same payments), one paid
    // a second time at the counter, a closed FTO a payment short of its
    // count, and FTOs paid in the financial year 2014-15, which the
    // comparison with the scheme's data reads.
    bool withReportCases = false;

    QString sealSalt = QString::fromLatin1(setting::sealSalt.fallback);
    QString recordSalt = QString::fromLatin1(setting::recordSalt.fallback);
};

// The FTO states the seeder makes, by these names in SeedSummary.
namespace seedstate {
inline const QString pending = QStringLiteral("Pending");
inline const QString inBackupTray = QStringLiteral("InBackupTray");
inline const QString extracted = QStringLiteral("Extracted");
inline const QString partlyProcessed = QStringLiteral("PartlyProcessed");
inline const QString processed = QStringLiteral("Processed");
inline const QString transmitted = QStringLiteral("Transmitted");
inline const QString unposted = QStringLiteral("UnpostedEarlierDay");
} // namespace seedstate

struct SeedSummary {
    QString headOffice;                 // Meridal office code of the head office
    QString workbookSolId;              // the office whose new mappings the workbook holds
    int workbookRows = 0;               // data rows of the workbook's sheet
    std::map<QString, int> ftosByState; // seedstate names; repair cases as "Repair:<case>"
    int payments = 0;                   // rows of WorkerRecords and WorkerRecordsback, the history's too
    int historyRows = 0;                // FinacleTransactions rows of the history
    int finacleAccounts = 0;            // rows of Finaclemaster
    int ledgerPostings = 0;
    QStringList personNames;            // Meridal persons who may log in

    int ftos() const
    {
        int n = 0;
        for (const auto& [state, count] : ftosByState)
            n += count;
        return n;
    }
};

// What the README's demo seeds for the day `today`.
SeedOptions demoOptions(const QDate& today);

// The demo persons' password (the first 8 characters count at login).
inline const QString demoPassword = QStringLiteral("demo1234");

// The FTOs the options need at least: one per state they ask for.
int minimumFtos(const SeedOptions& options);

// Fills an empty server: Meridal's post and bpro with the head office, its
// sub offices and their ledgers, and dedaridiz as an up-to-date installation
// has it, with FTOs in every state. Throws corvalis::Error for options it
// cannot honour and when the server holds Meridal's databases already.
SeedSummary seedHeadOffice(ServerBuilder& builder, const SeedOptions& options);

// Fills the local store's office list (pos) from Meridal's offices, every
// office with ob = 1, when the list is empty. Returns the rows added.
int fillLocalOfficeList(ServerBuilder& builder, const QString& programFolder);

// The scheme's own data for the comparison with it: dazod_nic with the
// table "nic_accounts", three accounts for each sub office of the seeded
// head office. Returns the rows added.
int addNicData(ServerBuilder& builder);

// The two web sites' lists of pending FTOs as their users download them, for
// the comparison with what the office received: the money-order service's
// "NotProcessedFiles.csv" and the scheme's workbook "dazod_pending.xls" (its
// sheet "dazod_pending"). Each list holds FTOs of the seeded server and FTOs
// that never reached it, and FTOs the other list lacks, so that every part of
// the comparison has lines. Throws corvalis::Error when the server holds no
// waiting and no transmitted FTOs to list, or a file cannot be written.
struct WebSiteExports {
    QString csv;
    QString workbook;
};
inline const QString ovraExportName = QStringLiteral("NotProcessedFiles.csv");
inline const QString dazodExportName = QStringLiteral("dazod_pending.xls");
WebSiteExports writeWebSiteExports(ServerBuilder& builder, const QDate& today, const QString& folder);

} // namespace corvalis::seed
