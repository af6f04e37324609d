#pragma once

#include <QString>
#include <QStringList>

namespace corvalis {

struct AppContext;

namespace reports {

// FTOs the money-order service delivered more than once and still waiting
// for processing: a number beginning "Sign" repeats in its first 50
// characters, one beginning "GPO" repeats whole, over the live, archived
// and backup headers together. Each unprocessed live copy is offered by its
// number, trimmed: the "Sign" numbers, then the "GPO" numbers, each in the
// order the headers were received; a number with two such copies comes twice.
QStringList doubleReceivedFtos(AppContext& context);

// Lists every copy received of the FTO `ftoNumber` (live, archived or in the
// backup tray), found by the same key that finds a double receipt, in
// "DoubleFTORecd.txt", ordered by the text dd/mm/yyyy of its processed date
// descending (never processed last), and shows it. A number that matches no
// header writes nothing and shows nothing. Failures throw corvalis::Error.
void runDoubleReceiptReport(AppContext& context, const QString& ftoNumber);

} // namespace reports
} // namespace corvalis
