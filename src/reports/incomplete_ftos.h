#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "reports/fto_order.h"

namespace corvalis {

struct AppContext;

namespace reports {

// The order of "Incomplete.txt".
using IncompleteOrder = FtoOrder;

// The column of an FTO header `f` that the order sorts by.
QString incompleteOrderColumn(IncompleteOrder order);

// How the payments of the FTOs to check are read: the report chooses by
// their share of all payments; the tests ask for either way.
enum class PaymentRead { Chosen, EveryPayment, ByFto };

// Every closed FTO not yet transmitted: one whose payments do not add up to
// its received count is listed in "Incomplete.txt"; every other one has its
// seal and its payments' seals verified, and each mismatch goes to the
// scrambled discrepancy file "Nottransmite.txt". Shows the notices and the
// report. Changes no data.
void runIncompleteFtoReport(AppContext& context, IncompleteOrder order, const QDate& asOn,
                            PaymentRead read = PaymentRead::Chosen);

// One line of the discrepancy file: each value trimmed, a control character
// read as a blank so that a line never splits, joined by ",", trimmed
// again, and scrambled with the credential shift over its length, which is
// returned in `length`.
QString discrepancyLine(const QStringList& values, int& length);

} // namespace reports
} // namespace corvalis
