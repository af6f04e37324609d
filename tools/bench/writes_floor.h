#pragma once

#include "platform/sql_connection.h"
#include "transfer/ttum_file.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// The least the writes of the day's work could cost, on a copy of a site
// that seedTheDaysSite made, through the tool's own connection (its journal,
// syncs and cache). In a library of its own with the day's data, so that
// the tests can check what it writes without the benchmark.
namespace corvalis::bench {

// The bytes of a TTUM line: its characters and CR LF.
inline constexpr int ttumLineBytes = ttum::lineLength + 2;

// `count` TTUM-width lines written to a new file at `path`, then synced.
// Throws an Error when the file cannot be written.
void writeLines(const QByteArray& path, qint64 count);

enum class FloorIndexes {
    KeysOnly, // the tables' keys alone: every other index dropped first
    Tools,    // every index of this build's layout, which the tool's own reads need
};

// Seconds each write of the day took.
struct WritesFloor {
    double staged = 0;
    double numbered = 0;
    double written = 0;
    double posted = 0;
    double total() const { return staged + numbered + written + posted; }
};

// Drops every index of the server's tables but those of their keys.
void dropIndexesButKeys(SqlConnection& c);

// Notes in temp.floor_payments the payments the extraction stages (whatever
// else the site holds) and returns how many; the writes below stage them.
qint64 chooseTheDaysPayments(SqlConnection& c);

// Stages each chosen payment as a credit of `day`, in one transaction.
void stageTheDaysPayments(SqlConnection& c, const QDate& day);

// The day's writes timed: each chosen payment staged, then numbered, a
// transaction each; a TTUM-width line per credit written to `linesFile` and
// synced; then in one transaction each payment takes its outcome, each
// credit is copied to the history in key order and the staging table is
// emptied. The indexes are chosen and dropped before anything is timed.
WritesFloor measureWritesFloor(SqlConnection& c, const QDate& day, const QString& linesFile, FloorIndexes indexes);

} // namespace corvalis::bench
