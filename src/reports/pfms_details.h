#pragma once

#include <QDate>
#include <QString>

#include "reports/fto_order.h"

namespace corvalis {

struct AppContext;

namespace reports {

// The order of "PFMS_details.txt".
using PfmsOrder = FtoOrder;

// The parts of a PFMS FTO number "FTO-debit-credit-ovra": a credit part
// beginning "POST" is no credit transaction, and without a fourth part the
// third is the Ovra code.
struct PfmsNumber {
    QString fto, debit, credit, ovraCode;
};
PfmsNumber splitPfmsNumber(const QString& ftoNumber);

// Lists the PFMS FTOs (a debit bank account given) received from the first
// moment of `from` to the end of `to` in "PFMS_details.txt", their numbers
// split into parts, and shows it. A period without one, From after To among
// them, gives the file emptied and shown empty. Changes no data; failures
// throw corvalis::Error.
void runPfmsDetailsReport(AppContext& context, const QDate& from, const QDate& to, PfmsOrder order);

} // namespace reports
} // namespace corvalis
