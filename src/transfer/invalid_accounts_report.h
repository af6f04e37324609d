#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace corvalis {
struct AppContext;
namespace report {
class ReportFile;
}
}

namespace corvalis::transfer {

class StagingDay;

// The day's rejected credits: first those whose account stands among the
// closed accounts of Finacle_delete, then those no mapping matched. Writes
// "invalid_ac_no_<ddMMyyyyhhmm>.txt" and returns its path when either
// section has rows; writes nothing otherwise.
std::optional<QString> writeInvalidAccountsReport(AppContext& context, const StagingDay& day);

// The same report written whole but not yet under its name, for a run that
// reads it before its commit: commit() on it gives it its name, replacing
// an earlier report of the same minute; dropped, it leaves that one as it
// was. Nothing when neither section has rows.
std::unique_ptr<report::ReportFile> prepareInvalidAccountsReport(AppContext& context, const StagingDay& day);

} // namespace corvalis::transfer
