#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace corvalis {

struct AppContext;

namespace ttum {

// The extraction days that still have credits to send, oldest first.
std::vector<QDate> extractionDays(AppContext& context);

// Writes the TTUM files of one extraction day, one per batch number, and
// tells the user each file's path. The day chooses the rows and goes into
// the debit narration; `stamp` goes into the file names. Every check runs
// before a file is touched; each line goes into its file as it is built,
// and no file of the set takes its name before all are written. The earlier
// TTUM files are removed only once the new set is in place; a stop of the
// program or the machine on the way leaves one of the two sets once
// finishInterruptedPlacing() has run. A refusal is
// told to the user and writes nothing. The whole run holds the server's
// write lock: a run that meets another copy's run or change waits a few
// seconds, then fails with DatabaseInUse and changes nothing. The user is
// told once the lock is let go. Returns the paths written.
QStringList writeTtumFiles(AppContext& context, const QDate& day, const QDateTime& stamp);

// The TTUM files a run was placing when the program or the machine stopped
// are put right: all of them in place, the earlier set removed; otherwise
// the new ones taken back and the earlier set whole again. The clerk is told
// which, and of any earlier file that still cannot be removed, at every run
// until it is gone. Under the server's write lock: while another copy holds
// it (placing its own set now) or another program holds the database, the
// placing is left as it is and the clerk is told to upload nothing until it
// has been put right. A record that cannot be read is named and left, with
// everything it names. writeTtumFiles() does the same first, and generates
// nothing until the earlier placing is done with.
void finishInterruptedPlacing(AppContext& context);

// For a start that ends before it has reached the server: the clerk is told
// of TTUM files whose placing is not finished, to upload none of them until
// a start or Generate has put them right. Nothing is changed.
void tellOfUnfinishedPlacing(AppContext& context);

// The head office's SOL ID, trimmed; nothing when no head office is mapped.
std::optional<QString> headOfficeSolId(AppContext& context);

} // namespace ttum
} // namespace corvalis
