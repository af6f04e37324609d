#pragma once

#include "trays/tray_rows.h"

#include <QDate>
#include <QString>

namespace corvalis {

struct AppContext;

// The trays of the XML-file window: on the left the FTOs chosen for the next
// manual-payment file (te_xmlfile), on the right the transmitted 'sign' FTOs
// that can still be chosen.
namespace xmlfile {

using trays::Search;
using trays::Source;
using trays::tooShortSearchMessage;
using trays::TrayRow;
using trays::TrayRows;

// The window's load after its opening message: connects, puts right a
// manual-payment file whose making was cut short, prepares the tables and
// returns the chosen FTOs, then drops from te_xmlfile those already sent.
// A failure shows the load's message and returns what was read so far.
TrayRows load(AppContext& context);

struct Trays {
    TrayRows chosen;    // left
    TrayRows processed; // right
};

// The processed FTOs of FilesReceived with DateUpd in the days from..to, and
// the chosen ones.
Trays refill(AppContext& context, const QDate& from, const QDate& to);

// FTO numbers holding "FTO", any one character, then the text: first in
// FilesReceived, then in the archive when the server has one.
Search search(AppContext& context, const QString& text);

// Right to left: the FTOs' headers are copied into te_xmlfile from the
// table each was read from; one read from te_xmlfile itself, from
// FilesReceived or else the archive. An FTO whose header is in neither
// fails the whole move. Left to right: they are removed from it. One
// transaction each.
void choose(AppContext& context, const TrayRows& rows);
void unchoose(AppContext& context, const TrayRows& rows);

} // namespace xmlfile
} // namespace corvalis
