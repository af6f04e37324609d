#pragma once

#include <QDate>
#include <optional>

namespace corvalis {

struct AppContext;

namespace reports {

// Which Finacle credits of the day the processed report lists.
enum class CreditOutcome { Processed, Rejected, Both };
// How it sorts them; Officewise starts a heading block at each SOL ID.
enum class CreditOrder { MeridalNo, FinacleNo, Officewise };

enum class ProcessedCredits { Shown, NoFilter, NoSort, NoRows };

// Writes "Fin_processed.txt": the credits prepared on `day` with the chosen
// outcome, in the chosen order, with their count and total, and shows it.
// A missing choice gets its message and nothing is read; a day without such
// credits gets a message and an empty file, not shown. Changes no data;
// failures throw corvalis::Error.
ProcessedCredits runProcessedCreditsReport(AppContext& context, std::optional<CreditOutcome> outcome,
                                           std::optional<CreditOrder> order, const QDate& day);

} // namespace reports
} // namespace corvalis
