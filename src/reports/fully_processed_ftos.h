#pragma once

#include "reports/incomplete_ftos.h"

#include <QDate>
#include <QString>

namespace corvalis {

struct AppContext;

namespace reports {

enum class PeriodReport { Shown, FromAfterTo, NoRows };

// Lists in "Processed.txt" every transmitted FTO processed from the first
// moment of `from` to the end of `to`, with its received, accounted and
// returned counts and amounts, and shows it. From after To, or a period
// without such an FTO, gives a message and no report. Changes no data;
// failures throw corvalis::Error.
PeriodReport runFullyProcessedReport(AppContext& context, const QDate& from, const QDate& to,
                                     IncompleteOrder order);

} // namespace reports
} // namespace corvalis
