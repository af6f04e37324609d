#pragma once

#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace corvalis {

struct AppContext;

namespace report {
class ReportFile;
}

namespace reports {

// The branch offices whose savings accounts got a posted Finacle credit on
// the day, by name, trimmed.
QStringList finacleCreditBos(AppContext& context, const QDate& day);

// Writes "bodetailed.txt": the day's posted Finacle credits to the accounts
// of one BO, and shows it. Without such a credit (the data changed since the
// list was read) the file is emptied and shown empty. Changes no data;
// failures throw corvalis::Error.
void runFinacleBoDetail(AppContext& context, const QDate& day, const QString& boName);

// Writes "bosummary.txt": the day's posted Finacle credits summed per BO,
// and shows it, empty without such a credit.
void runFinacleBoSummary(AppContext& context, const QDate& day);

// The WITH clause that makes Meridal's BO savings accounts the common table
// expression `bo` (more may follow it after a comma): `acctno` keyed as
// textkey::keyColumn keys it, `branch_name` as stored.
// Meridal's register has no index and a join on keys could use none: the
// planner indexes this table for the join instead of reading the register
// once for every credit.
QString withBoSavingsAccounts();

// What both BO-wise reports share: the listing's no-credits message, their
// ending, the detail title, the summary's heading block, data line and totals.
void tellNoBoTransactions(AppContext& context);
// The ending: the totals (only under rows), then the file is written and shown.
void finishBoReport(AppContext& context, report::ReportFile& file, const QStringList& totals);
QString boDetailTitle(const QString& boName, const QDate& day);
QStringList boSummaryHeader(const QDate& day);
QStringList boSummaryTotals(const MoneyTotal& total);
// The summary line of one BO (or 'SO'): `rowText` is the row number as
// it is printed.
QString boSummaryLine(const QString& rowText, const QVariant& name, const QVariant& amount);

} // namespace reports
} // namespace corvalis
