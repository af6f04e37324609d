#pragma once

#include "reports/incomplete_ftos.h"

#include <QDate>
#include <QString>

namespace corvalis {

struct AppContext;

namespace reports {

// Lists in "Processed.txt" every transmitted FTO processed from the first
// moment of `from` to the end of `to`, with its received, accounted and
// returned counts and amounts, and shows it. A period without such an FTO,
// From after To among them, gives the file emptied and shown empty. Changes
// no data; failures throw corvalis::Error.
void runFullyProcessedReport(AppContext& context, const QDate& from, const QDate& to, IncompleteOrder order);

} // namespace reports
} // namespace corvalis
