#pragma once

#include <QString>
#include <optional>

namespace corvalis {
struct AppContext;
}

namespace corvalis::transfer {

class StagingDay;

// The day's rejected credits: first those whose account stands among the
// closed accounts of Finacle_delete, then those no mapping matched. Writes
// "invalid_ac_no_<ddMMyyyyhhmm>.txt" and returns its path when either
// section has rows; writes nothing otherwise.
std::optional<QString> writeInvalidAccountsReport(AppContext& context, const StagingDay& day);

} // namespace corvalis::transfer
