#pragma once

#include "platform/parallel_read.h"

#include <QDate>
#include <QStringList>

namespace corvalis {

struct AppContext;

namespace reports {

enum class AccountReportKind { Summary, Detailed };
enum class AccountReport { Shown, NoRows };

// The wages paid into accounts in the financial year that starts on
// 1 April of `year`, counting only paid payments of electronic-channel FTOs
// ("Sign...") whose payment and FTO both fall in the year, from the current
// and the archive tables together. The summary ("accountsummary.txt") gives
// per office the accounts paid and their total, the detail
// ("accountdetailed.txt") per office and account the payments and their
// total. A year without such payments gets a message and no file. Changes
// no data; failures throw corvalis::Error. The payments are read in up to
// `parts` office ranges at once.
// The years a report can be asked for, each the first year of a financial
// year (April to March): 2012 to 2017, then every later one up to the year
// `today` falls in.
QStringList offeredFinancialYears(const QDate& today);

AccountReport runAccountReport(AppContext& context, int year, AccountReportKind kind,
                               int parts = parallelReadParts());

} // namespace reports
} // namespace corvalis
