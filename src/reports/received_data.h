#pragma once

namespace corvalis {

struct AppContext;

namespace reports {

// Writes "dazodupdate.txt": for each FTO neither extracted nor closed that
// holds an open payment of an office with a SOL ID, a block with every
// payment of its mapped offices, their count and their sum; shows it.
// Without such an FTO it says so and shows nothing. Returns whether a
// report was shown. Changes no data; failures throw corvalis::Error.
bool runReceivedDataReport(AppContext& context);

} // namespace reports
} // namespace corvalis
