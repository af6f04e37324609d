#pragma once

#include <QString>
#include <QStringList>

namespace corvalis {

struct AppContext;

namespace reports {

// FTOs the money-order service delivered more than once and still waiting
// for processing: a number beginning "Sign" repeats in its first 50
// characters, one beginning "GPO" repeats whole, over the live, archived
// and backup headers together. Each unprocessed live FTO is offered once,
// by number.
QStringList doubleReceivedFtos(AppContext& context);

enum class DoubleReceiptOutcome { Shown, NotFound };

// Lists every copy received of the FTO `ftoNumber` (live, archived or in the
// backup tray), found by the same key that finds a double receipt, newest
// processing first, in "DoubleFTORecd.txt", and shows it. A number that
// matches no header writes nothing and returns NotFound. Failures throw
// corvalis::Error.
DoubleReceiptOutcome runDoubleReceiptReport(AppContext& context, const QString& ftoNumber);

} // namespace reports
} // namespace corvalis
