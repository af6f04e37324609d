#pragma once

#include "trays/tray_rows.h"

#include <QString>

namespace corvalis {

struct AppContext;

// The Backup-Restore window's work: the master tray (FilesReceived with
// WorkerRecords, what the extraction reads) and the backup tray
// (FilesReceivedback with WorkerRecordsback) where FTOs whose funds have not
// arrived are parked. It works only on the database server itself.
namespace backuprestore {

using trays::Search;
using trays::tooShortSearchMessage;
using trays::TrayRow;
using trays::TrayRows;

inline const QString loadFailureMessage =
    QStringLiteral("DAZOD Login not Exists. First Run Sorvik Tool and Rerun this tool...");

enum class Opening {
    Trays,     // the trays are filled and shown
    LoginStep, // the backup tables are missing or the load failed: the login step shows
    Close,     // not the server, or nothing left to work on: the window closes
};

// The load after the window hid its trays: connects, refuses any computer
// but the server (`computerName` as the server-name box shows it), then
// repairs the trays, each repair one transaction: the payments' tool
// columns, closing settled FTOs, flagging transmitted ones, bringing back
// flagged or dated FTOs from the backup tray, dropping headers without open
// payments. A failure shows the load's message and gives LoginStep.
Opening load(AppContext& context, const QString& computerName);

struct Trays {
    TrayRows master;
    TrayRows backup;
    qint64 masterTotalPaise = 0;
    qint64 backupTotalPaise = 0;
};

// Refill: first drops a backup copy of an FTO whose header is in the master
// tray, unless its payments are in the backup tray only (a send that stopped
// half way); then reads the Pending FTOs of the master tray that have no
// credits with Finacle, and the open FTOs of the backup tray.
Trays refillTrays(AppContext& context);

// The backup-tray FTOs whose number holds the text.
Search search(AppContext& context, const QString& text);

// The titles of a move's messages, by its direction.
namespace moveTitles {
inline const QString send = QStringLiteral("Master To Back");
inline const QString getBack = QStringLiteral("Backup To Master");
} // namespace moveTitles

// Moves the FTOs of the rows, headers with every column and all their
// payments, into the other tray: one transaction, all or none. Only FTOs
// that the refill would still show in their tray move; the others are named
// to the user and returned. Throws corvalis::Error when the move fails.
TrayRows send(AppContext& context, const TrayRows& masterRows);
TrayRows getBack(AppContext& context, const TrayRows& backupRows);

// The login step: sets up the SQL logins and database users on the typed
// server as sa with the typed password, then makes the backup tables when
// they are missing. Returns whether it got through (the trays then show);
// an empty box or a refused login is told and the clerk may try again.
enum class LoginOutcome { NoServerName, NoPassword, Refused, Done };
LoginOutcome loginStep(AppContext& context, const QString& typedServer, const QString& typedPassword);

} // namespace backuprestore
} // namespace corvalis
