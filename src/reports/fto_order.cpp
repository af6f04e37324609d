/*
 * Turns each order a user can pick for an FTO list into the words that report titles print after
 * it.
 */
#include "reports/fto_order.h"

namespace corvalis::reports {

QString ftoOrderWords(FtoOrder order)
{
    switch (order) {
    case FtoOrder::ReceivedDate:
        return QStringLiteral("Received Datewise");
    case FtoOrder::FtoNumber:
        return QStringLiteral("FTO Numberwise");
    case FtoOrder::ProcessedDate:
        return QStringLiteral("FTO Processed Datewise");
    }
    return {};
}

} // namespace corvalis::reports
