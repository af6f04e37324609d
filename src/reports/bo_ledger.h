#pragma once

#include "reports/bo_credits.h"

namespace corvalis {

struct AppContext;

namespace reports {

// The branch offices credited in Meridal's ledger on the day, by name,
// trimmed. Which postings are credits depends on Meridal's own office: a
// head office posts 'DAZOD - Credit' / 'DP', any other 'DAZOD - Credit
// Part2' / 'DN' (its remarks may carry its office code).
QStringList ledgerCreditBos(AppContext& context, const QDate& day);

// Writes "bodetailed.txt": each ledger credit of the day to an account of
// the BO, with the depositor's name, by account, and shows it. Without such
// a credit nothing is written or shown, and nothing is said: an earlier file
// stays as it was. Changes no data; failures (Meridal's own office missing,
// for one) throw corvalis::Error.
void runLedgerBoDetail(AppContext& context, const QDate& day, const QString& boName);

// Writes "bosummary.txt": the day's ledger credits summed per BO, with a
// row 'SO' for the 'DAZOD - Credit Part2' / 'DN' credits to accounts of no
// BO, and shows it; without a row, nothing, as for the detail.
void runLedgerBoSummary(AppContext& context, const QDate& day);

} // namespace reports
} // namespace corvalis
