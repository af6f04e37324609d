#pragma once

#include "platform/parallel_read.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace corvalis {

struct AppContext;

namespace reports {

// The database the office restores from the scheme's own data.
inline const QString nicDatabase = QStringLiteral("dazod_nic");

// The tables the comparison can read, or why there are none. A missing
// database or an empty one has been told to the user already.
struct NicTables {
    enum class State { NoDatabase, NoTables, Listed } state = State::NoDatabase;
    QStringList names;
};
NicTables nicTables(AppContext& context);

enum class NicComparison { Shown, NoTableChosen, NoRows };

// Compares, office by office, the accounts paid electronically in the
// financial year 2014-15 with the NIC accounts that the chosen table of
// dazod_nic lists for this head office, in "local_nic_compare.txt" titled
// with `reportDate`, and shows it. A blank choice gives a message and no
// report; a comparison without rows gives neither a message nor a file (an
// earlier one stays). A name that is not a table of
// dazod_nic, or a table without meridal_code or ho_code, throws
// corvalis::Error, as does any other failure.
// The local payments are read in up to `officeParts` office ranges at once,
// the scheme's table beside them.
NicComparison runNicComparison(AppContext& context, const QString& table, const QDate& reportDate,
                               int officeParts = parallelReadParts() - 1);

} // namespace reports
} // namespace corvalis
