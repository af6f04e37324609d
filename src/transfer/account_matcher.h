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

// Gives each chosen staged credit its Finacle account and CIF from
// Finaclemaster, at the credit's own SOL ID, by three rules in turn:
//  (a) the old account is a mapped Meridal account;
//  (b) still unmatched: the old account without its leading zeros and blanks is;
//  (c) the old account already is a Finacle account; this wins over (a) and (b).
// A rule that finds several mappings for one account leaves the credit as it
// was, so a payment never goes to an account picked at random.
void matchAccounts(SqlConnection& connection, const StagedCredits& credits);

} // namespace corvalis::transfer
