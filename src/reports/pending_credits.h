#pragma once

#include <QDate>

namespace corvalis {

struct AppContext;

namespace reports {

enum class PendingCreditOrder { FinacleNo, PreparedDate };

// Writes "Fin_unprocessed.txt": every credit still waiting to be posted
// that was prepared up to the end of today, whatever `asOn` says (it only
// labels the title), and shows it. Without one it says so and shows
// nothing. Returns whether a report was shown. Changes no data; failures
// throw corvalis::Error.
bool runPendingCreditsReport(AppContext& context, PendingCreditOrder order, const QDate& asOn);

} // namespace reports
} // namespace corvalis
