#pragma once

#include <QStringList>

namespace corvalis {

struct AppContext;
class SqlConnection;

// Repairs what a posting run stopped half way left behind: staging rows
// already in the history, payments without their outcome or seal, FTOs
// whose sealed payments are complete but whose header is not closed.
namespace improper {

// Runs the whole repair as one transaction. When it is done the user is
// told and the program is asked to end (the next start runs its checks and
// repairs again), so a completed run does not return. A failure is shown
// (the statement, then the description) and changes nothing; returns false.
bool repair(AppContext& context);

// The FTOs the repair completes first: not transmitted, their serial on a
// posted credit of the history, and a payment of theirs still without an
// outcome, without a processing date or not yet processed. Serials trimmed,
// in order.
QStringList ftosWithMissingOutcomes(SqlConnection& connection);

} // namespace improper
} // namespace corvalis
