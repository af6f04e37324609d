#pragma once

#include <QString>

namespace corvalis {

struct AppContext;

namespace reports {

// The FTOs the Ovra site lists that the office has not received (number and
// serial), those the scheme site lists that the office has not received, and
// those the scheme site lists that the Ovra site does not, from the rows the
// last imports left, in "notrecovradazod.txt"; shows it. An FTO held in the
// backup tray or the archive counts as received. Without a CSV import in this
// opening of the window the user is told the report is old first. Changes
// no data; failures throw corvalis::Error.
void runNonReceivedFtoReport(AppContext& context, bool csvImported);

} // namespace reports
} // namespace corvalis
