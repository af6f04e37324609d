#pragma once

#include <QDate>
#include <QString>

namespace corvalis {

struct AppContext;

namespace reports {

// How the missing postings are grouped: one block per office
// ("Diff_pocodewise.txt") or one per FTO ("Diff_FTOwise.txt").
enum class MissingPostingsGrouping { Officewise, FtoWise };

// The credits paid on `day` (live and archived FTOs) that have no 'DN'
// "DAZOD" posting of the same account and amount in their office's Meridal
// ledger on that day. Each office's ledger database comes from the local
// store's office list and is attached read-only for its own look-up only.
// An office that list does not give (or gives with `ob` other than 1) is
// skipped; one whose ledger database or table is missing fails the report,
// and no file is written (an earlier one stays as it was). Writes the file, shows it and returns its path;
// failures throw corvalis::Error.
QString runMissingPostingsReport(AppContext& context, const QDate& day, MissingPostingsGrouping grouping);

} // namespace reports
} // namespace corvalis
