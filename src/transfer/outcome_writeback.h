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

// An outcome pass as the posting runs it: payments not yet sealed take
// their credit's outcome and their WorkerSeal over it, in one write of each.
void writeUnsealedOutcomes(SqlConnection& connection, Credits credits, AccountMatch match, const QString& salt);
// The same pass over credit rows computed from a table, `creditRows` being
// what follows FROM ('?' bound from `binds`) with the credit table's
// columns: the posting reads its credits as they are being posted.
void writeUnsealedOutcomes(SqlConnection& connection, const QString& creditRows, const QVariantList& binds,
                           AccountMatch match, const QString& salt);

QString tableOf(Credits credits);

} // namespace corvalis::writeback
