#pragma once

#include "reports/transactions_day.h"

#include <QDate>

namespace corvalis {

struct AppContext;

namespace reports {

// Writes the kind's transactions report, with every file number, for the
// payments settled from the first moment of `from` to the end of `to`, into
// the same file as the day report, and shows it. From after To, or a period
// without such a payment, gives the file emptied and shown empty. Changes
// no data; failures throw corvalis::Error.
void runPeriodTransactionsReport(AppContext& context, const QDate& from, const QDate& to, TransactionKind kind);

} // namespace reports
} // namespace corvalis
