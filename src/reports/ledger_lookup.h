#pragma once

#include <QDate>
#include <QString>

namespace corvalis {

struct AppContext;

namespace reports {

enum class LedgerKey { MeridalAccount, BeneficiaryId };

// Writes "Ledger_beneficiary.txt": every payment for one Meridal account, or
// for every reference number beginning with a beneficiary ID, with its
// outcome and the Finacle credit it went to, by processing date; shows it.
// A blank key is a key like any other: the payments with a blank account,
// or every payment. Nothing found leaves the file empty and gives a message
// instead of the viewer. Returns whether a report was shown. Changes no
// data; failures throw corvalis::Error.
bool runLedgerLookup(AppContext& context, LedgerKey kind, const QString& typedKey, const QDate& asOn);

} // namespace reports
} // namespace corvalis
