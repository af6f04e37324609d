#pragma once

#include "db/states.h"
#include "platform/sql_connection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The changes that move an FTO from one state to the next: closing it with
// its seals, sealing payments, moving it between the trays. Every task that
// closes, seals or moves FTOs does it through these, so each rule has one
// home. Each function changes rows only: the caller holds the Transaction
// that makes its user action whole, and a call outside one is refused.
// Serials are MsgSerial values as stored (upper case, no braces).
namespace corvalis::fto {

// ---- which FTOs ----

// The FTOs the closable-FTO query returns that have at least one payment,
// by serial in ascending order. `payments` as for states::closableFtoQuery():
// a posting asks with its payments as they will be once written.
QStringList closableFtos(SqlConnection& connection, const QString& payments = states::paymentTable);

// ---- closing ----

// The logged-in person as FilesReceived.clerkname holds them: trimmed and
// cut to the column's 20 characters, so that a long login never makes a
// closing fail. Tasks pass it as Closing::clerk.
QString clerkName(const QString& loggedInUser);

struct Closing {
    QString counter; // states::counterKestal, or states::counterManual when settled by hand
    QString clerk;   // the logged-in person, as clerkName() gives it; stored trimmed
    // The processing date the headers take. Without one each FTO takes the
    // earliest ProcessDate of its payments, the same on every run.
    std::optional<QDateTime> date;
};

// Closes the FTOs: every payment gets Formno 1 (one that has it already is
// not written again); each header Flag 'P', an empty RejectionReason, the
// processing date, the counter, the clerk and Formno 1; then the headers'
// FtoSeal.
void closeFtos(SqlConnection& connection, const QStringList& serials, const Closing& closing, const QString& salt);

// Closes one FTO settled by hand, keeping what it already holds: payments
// without a form number get 1 and every payment its WorkerSeal; the header
// gets the date, Formno 1, the counter with the clerk, and Flag 'P' with an
// empty RejectionReason only where each is still missing; then its FtoSeal,
// always. `closing.date` is required.
void closeFtoKeepingValues(SqlConnection& connection, const QString& serial, const Closing& closing,
                           const QString& salt);

// Closes FTOs whose payments were numbered but whose header was not: each
// header takes the counter, the clerk, Flag 'P', an empty RejectionReason,
// and the form number and day of one numbered payment (of the earliest day,
// then of the lowest form number); every payment then takes the header's form
// number; then the FtoSeal of those not transmitted. The day comes from the
// payments, so `closing.date` must be empty.
void closeFtosAsNumbered(SqlConnection& connection, const QStringList& serials, const Closing& closing,
                         const QString& salt);

// Closes one FTO on the day its payments add up, filling only what is
// missing: a header without a date (or with the held-up marker) takes the
// date, Flag 'P' and an empty RejectionReason; one still without a flag then
// takes them with the counter and the clerk. Then its FtoSeal, if it has a
// date. `closing.date` is required.
void closeFtoFillingMissing(SqlConnection& connection, const QString& serial, const Closing& closing,
                            const QString& salt);

// Flag 'P' with an empty RejectionReason on the headers, and nothing else:
// for transmitted FTOs closed from Finacle's results whose flag was lost.
void flagProcessed(SqlConnection& connection, const QStringList& serials);

// Transmitted FTOs without a flag come back untransmitted and closed:
// MsgSerial2 cleared, Flag 'P', an empty RejectionReason.
void reopenTransmittedWithoutFlag(SqlConnection& connection);

// Headers take the earliest ProcessDate of their payments as DateUpd, the
// same on every run; nothing else of them changes.
void dateFromPayments(SqlConnection& connection, const QStringList& serials);

// ---- seals ----

enum class Payments { All, WithOutcome };

// FtoSeal on the headers of the FTOs.
void sealFtos(SqlConnection& connection, const QStringList& serials, const QString& salt);
// WorkerSeal on the payments of the FTOs (all of them, or those with an outcome).
void sealPayments(SqlConnection& connection, const QStringList& serials, const QString& salt,
                  Payments which = Payments::All);
// FtoSeal again on the headers that have one and are not transmitted: a
// transmitted header keeps the seal it went out with, so that the seal
// checks still show a change made afterwards.
void resealFtos(SqlConnection& connection, const QStringList& serials, const QString& salt);
// FtoSeal on every untransmitted header with a flag and a date before `before`.
void sealClosedFtosDatedBefore(SqlConnection& connection, const QDateTime& before, const QString& salt);
// WorkerSeal on the unsealed payments with an outcome whose FTO is untransmitted,
// dated and sealed.
void sealNewOutcomesOfSealedFtos(SqlConnection& connection, const QString& salt);
// RecordSeal (RcdChk) on the open payments to the account.
void recordSealOpenPaymentsTo(SqlConnection& connection, const QString& account, const QString& recordSalt);
// The same for every untransmitted FTO carrying one of the FTO numbers: the
// number is what ties FTOs received more than once.
void sealFtosNumbered(SqlConnection& connection, const QStringList& ftoNumbers, const QString& salt);
void sealPaymentsOfFtosNumbered(SqlConnection& connection, const QStringList& ftoNumbers, const QString& salt);

// ---- trays ----

enum class Tray {
    Master, // FilesReceived with WorkerRecords: what the extraction reads
    Backup, // FilesReceivedback with WorkerRecordsback: FTOs parked until their funds arrive
};

// Moves the FTOs into `to` from the other tray: every header column (the
// PFMS ones too) and every payment column, payments in their stored order;
// then removes them from the tray they left. A serial already in the target
// tray fails the move (the header's key). Returns the headers moved.
int moveFtos(SqlConnection& connection, const QStringList& serials, Tray to);

} // namespace corvalis::fto
