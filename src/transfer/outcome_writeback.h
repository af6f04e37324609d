#pragma once

#include "platform/sql_connection.h"

#include <QString>
#include <QVariantList>

// Carrying a credit's outcome from the staging table or the history into
// the payment it paid, and sealing the payments so written. The posting of
// the day and the repair of an improper run both write outcomes this way.
namespace corvalis::writeback {

enum class AccountMatch {
    Meridal, // the credit's old account is the payment's account
    Either,  // ... or its Finacle account is
};

// The credit tables: FinacleTrantemp or FinacleTransactions.
enum class Credits { Staging, History };

// The payments of WorkerRecords that satisfy `payments` (a condition on the
// table's own columns, '?' bound from `binds`) and match a credit on
// message serial, reference number, transaction date, amount and account
// take the credit's status, remarks and processed date. Returns the
// payments written.
int writeOutcomes(SqlConnection& connection, Credits credits, AccountMatch match, const QString& payments,
                  const QVariantList& binds = {});

// The outcome passes of one posting, gathered before a payment is written,
// so that each payment is written once: its outcome, its WorkerSeal over
// it and, when its FTO closes, its form number. A pass takes the payments
// not yet sealed nor taken by an earlier pass, as the passes would find
// them run one after the other. Used inside the caller's Transaction,
// whose rollback also drops what was gathered.
class PendingOutcomes {
public:
    explicit PendingOutcomes(SqlConnection& connection);

    void take(Credits credits, AccountMatch match);
    // A pass over credit rows computed from a table, `creditRows` being what
    // follows FROM ('?' bound from `binds`) with the credit table's columns:
    // the posting reads its credits as they are being posted.
    void take(const QString& creditRows, const QVariantList& binds, AccountMatch match);

    // The payments with the columns of WorkerRecords that say whether an
    // FTO is closable (MsgSerial, Flag, Formno), as they will be once
    // written: a row source for fto::closableFtos().
    static QString paymentsAsWritten();

    // Writes every payment taken, with Formno 1 where its FTO is among
    // `closing` (serials as stored); the others keep theirs.
    void write(const QString& salt, const QStringList& closing);

private:
    SqlConnection& connection_;
};

QString tableOf(Credits credits);

} // namespace corvalis::writeback
