#pragma once

#include "reports/fully_processed_ftos.h"
#include "reports/transactions_day.h"

#include <QDate>

namespace corvalis {

struct AppContext;

namespace reports {

// Writes the kind's transactions report, with every file number, for the
// payments settled from the first moment of `from` to the end of `to`, into
// the same file as the day report, and shows it. From after To, or a period
// without such a payment, gives a message and no report. Changes no data;
// failures throw corvalis::Error.
PeriodReport runPeriodTransactionsReport(AppContext& context, const QDate& from, const QDate& to,
                                         TransactionKind kind);

} // namespace reports
} // namespace corvalis
