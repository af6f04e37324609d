#pragma once

#include <QString>

namespace corvalis {

struct AppContext;

// Returning one transmitted FTO to Processed so that the money-order
// service transmits it again.
namespace fto_reset {

enum class Outcome { Blank, NoSuchFto, Ambiguous, NotTransmitted, Reset, Failed };

// The FTO whose number contains the entry (trimmed; its '%', '_' and '\'
// taken literally) loses its MsgSerial2, when it is the only one and was
// transmitted. Every outcome is told to the user under "Data transfer"; a
// failure shows its description, the statement built last and whom to
// contact.
Outcome resetFto(AppContext& context, const QString& entry);

// "%<entry>%" with the entry's own wildcards and escape character escaped,
// for LIKE ... ESCAPE '\'.
QString containsPattern(const QString& entry);

} // namespace fto_reset
} // namespace corvalis
