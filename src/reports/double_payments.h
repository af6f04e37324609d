#pragma once

#include "platform/parallel_read.h"

#include <QDate>
#include <QString>

namespace corvalis {

struct AppContext;

namespace reports {

// The second sort key of "DuplicatePayment.txt", chosen by the window.
enum class DoublePaymentOrder { Account, Reference, FtoNumber };

// The words of the report's title for an order.
QString doublePaymentOrderWords(DoublePaymentOrder order);

// Lists every payment, live or archived, whose reference was paid more than
// once, with its FTO, in "DuplicatePayment.txt", and shows it. A header kept
// both live and in the archive does not double its payments. Changes no
// data; failures throw corvalis::Error. The references are read in up to
// `parts` ranges at once.
void runDoublePaymentReport(AppContext& context, DoublePaymentOrder order, const QDate& asOn,
                            int parts = parallelReadParts());

} // namespace reports
} // namespace corvalis
