#pragma once

#include <QString>
#include <optional>

namespace corvalis {
struct AppContext;
}

namespace corvalis::transfer {

// The FTOs an interrupted extraction left held up, which block the next
// one: "heldup_FTOs<ddMMyyyyhhmm>.txt". Returns its path, or nothing (and no
// file) when no FTO is held up.
std::optional<QString> writeHeldUpReport(AppContext& context);

// Whether any FTO is held up.
bool anyFtoHeldUp(AppContext& context);

} // namespace corvalis::transfer
