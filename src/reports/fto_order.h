#pragma once

#include <QString>

namespace corvalis::reports {

// The orders a user picks for a list of FTOs by the window's option buttons.
enum class FtoOrder { ReceivedDate, FtoNumber, ProcessedDate };

// The words of a report's title for an order.
QString ftoOrderWords(FtoOrder order);

} // namespace corvalis::reports
