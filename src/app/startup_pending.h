#pragma once

#include "platform/money.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace corvalis {

struct AppContext;
class MenuState;

// After the repairs the user is told which FTOs still wait for work, in
// this tool or in Meridal, and the Tools menu is set so that the next step
// is the one that can be taken.
namespace startup {

// A line of the pending lists: the received date (a stored datetime, shown
// dd/mm/yyyy), the FTO number and the amount received (".00" form), in 13,
// 70 and 12 columns.
QString pendingLine(const QVariant& received, const QString& ftoNumber, std::optional<Money> amount);

// The Tools entries of the day's road that pending work holds back.
QStringList dayRoadEntries();

// Credits of an earlier day left unposted in this tool: lists their FTOs,
// leaves only Backup-Restore and Update Processed Data of the day's road
// usable, and returns true. Returns false when there are none.
bool reportPendingInTool(AppContext& context, MenuState& menu);

// FTOs closed here whose payments Meridal has not yet numbered: lists them,
// tells the user to check Meridal first, and leaves only Backup-Restore of
// the day's road usable.
void reportPendingInMeridal(AppContext& context, MenuState& menu);

} // namespace startup
} // namespace corvalis
