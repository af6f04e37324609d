#pragma once

#include "platform/sql_connection.h"

#include <QString>
#include <QVariantList>

namespace corvalis::transfer {

// Which staged credits a matching works on: a condition over the
// FinacleTrantemp row `t`, with the values bound to its '?'.
struct StagedCredits {
    QString where;
    QVariantList binds;
};

// What becomes of a credit the matching gives an account.
enum class OnMatch {
    KeepStatus,
    // It goes back to be paid: status "E", remarks emptied. Only a mapping
    // with a CIF gives the credit its account; one without leaves it
    // unmatched, to be matched again once its CIF is supplied.
    BackToPay,
};

// The rowid of the Finaclemaster row that the rules below give the old
// account `account` at the SOL ID `solId` (SQL expressions of the row being
// matched), or null. Rule (b) is only tried while `unmatched` holds and
// rule (a) finds no mapping at all.
QString chosenMapping(const QString& account, const QString& solId,
                      const QString& unmatched = QStringLiteral("1"));

// Gives each chosen staged credit its Finacle account and CIF from
// Finaclemaster, at the credit's own SOL ID, by three rules in turn:
//  (a) the old account is a mapped Meridal account;
//  (b) still unmatched, and no mapping at all of the old account as it is:
//      the old account without its leading zeros and blanks is;
//  (c) the old account already is a Finacle account; this wins over (a) and (b).
// A rule that finds several mappings for one account leaves the credit as it
// was, so a payment never goes to an account picked at random. Each credit
// is written once, whichever rule gives its account.
void matchAccounts(SqlConnection& connection, const StagedCredits& credits, OnMatch onMatch = OnMatch::KeepStatus);

} // namespace corvalis::transfer
