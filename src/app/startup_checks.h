#pragma once

#include <QString>

namespace corvalis {

struct AppContext;
class MenuState;

// The first half of the main frame's start-up: whether the tool may run on
// this machine and on this day, the schema upgrade, and which Tools entries
// the office may use. Each check reads the shared connection afresh, since
// the server settings window and the upgrade both replace it.
namespace startup {

// Dates are typed and shown as dd/MM/yyyy everywhere in the tool, so the
// user's short-date picture must read dd?MM?yyyy; the separators are free.
bool shortDatePictureAccepted(const QString& picture);

// Ends the program with its message when the picture is refused.
void checkShortDateFormat(AppContext& context);

// Whether dedaridiz holds the tool's tables; the account mapping table
// stands for all of them.
bool toolTablesPresent(AppContext& context);

// Meridal's day record must exist, the day must be begun and its date must
// be today; otherwise the messages are shown and the program ends.
void checkWorkingDay(AppContext& context);

// Runs the schema upgrade until Environment.flag reads 3; never once it does.
void ensureSchemaUpToDate(AppContext& context);

// A payment without an outcome is open, whatever seal it carries.
void clearSealsOfOpenPayments(AppContext& context);

// Outside a head office the six Tools entries that need a mapped head
// office are disabled; the program goes on.
void checkHeadOffice(AppContext& context, MenuState& menu);

} // namespace startup
} // namespace corvalis
