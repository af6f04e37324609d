#pragma once

#include "platform/sql_connection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace corvalis {
struct AppContext;
}

namespace corvalis::trays {

// The table an FTO shown in a tray was read from. A move, a removal and the
// manual-payment file work on that table and that serial, never on a lookup
// of the FTO number.
enum class Source { FilesReceived, FilesReceivedArchive, FilesReceivedBack, TeXmlfile };

// One FTO as a tray shows it, with what identifies it in the database.
struct TrayRow {
    QString ftoNumber;    // trimmed
    QString receivedDate; // dd/mm/yyyy, empty without a date
    QString numberRecd;
    QString amount;       // as the server gives it: "1500", "1500.5"
    QString msgSerial;
    Source source = Source::FilesReceived;

    // The amount as a number of paise; 0 when empty.
    qint64 amountPaise() const;
};

using TrayRows = std::vector<TrayRow>;

// The tray columns of a header table; select them and read them with trayRow.
QString trayColumns(const QString& alias = {});
TrayRow trayRow(const Row& row, Source source);
TrayRows trayRows(SqlConnection& connection, const Sql& query, Source source);

// The rows' serials, in tray order.
QStringList serialsOf(const TrayRows& rows);
// Their sum of amounts, in paise.
qint64 totalPaise(const TrayRows& rows);

inline const QString tooShortSearchMessage = QStringLiteral("You should enter minimum Last three character");

struct Search {
    bool refused = false; // fewer than three characters: the message was shown
    TrayRows found;       // empty and not refused: "No FTO matches" was shown
};
// A tray's search box: the typed text, trimmed, needs three characters
// before `find` is asked for the FTOs holding it, and finding none is told.
Search search(AppContext& context, const QString& typed, const std::function<TrayRows(const QString& text)>& find);

} // namespace corvalis::trays
