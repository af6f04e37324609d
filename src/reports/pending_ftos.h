#pragma once

#include <QDate>
#include <QString>

namespace corvalis {

struct AppContext;

namespace reports {

// The order of "Unprocessed.txt", chosen by the window's option buttons.
enum class PendingOrder { ReceivedDate, FtoNumber };

// The words of the report's title for an order.
QString pendingOrderWords(PendingOrder order);

// Lists the FTOs of both trays that are neither closed nor transmitted in
// "Unprocessed.txt" and shows it. Two copies of one FTO delivered twice
// (two message serials) are two pending FTOs; one FTO found in both trays
// is listed once. Changes no data; failures throw corvalis::Error.
void runPendingFtoReport(AppContext& context, PendingOrder order, const QDate& asOn);

} // namespace reports
} // namespace corvalis
