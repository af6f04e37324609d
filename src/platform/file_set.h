#pragma once

#include "platform/errors.h"
#include "platform/file_writer.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// A set of files that replaces an earlier set in a folder, where one file
// of the earlier set left beside the new one, or one new file missing, would
// be read as part of the set (the upload files, whose credits Finacle would
// pay twice). Whatever moment the program or the machine stops, the folder
// holds one set whole, the earlier or the new, once finishInterrupted() has
// run.
//
// Before any name changes, a record of the placing is written and synced
// beside the files: the new names, those of them an earlier file has, and
// the earlier files to remove. An earlier file that a new one replaces keeps
// a second name until the set is whole, and keeps its own until the new file
// takes it in one step. Once every new file has its name, a second, empty
// file says the set is whole. A stop before it is undone: the new files go,
// the kept ones come back. A stop after it is finished: the earlier files go,
// then the record, and only once the record is gone its companion; a record
// without its companion therefore always means a set not yet whole. Every
// file is created under a name no file has, and every change of a name is
// synced with its folder before the next step relies on it.
namespace corvalis::fileset {

// Where a set goes and the name of its record, a file of the same folder.
struct Place {
    QString folder;
    QString recordName;
    // The names a record may change. A record that names anything else was
    // not written by this program (altered by hand, or damaged): it is
    // refused whole and nothing it names is touched.
    std::function<bool(const QString& name)> isSetName;
};

// A writer for the new file `name` of the folder. Where an earlier file has
// that name, the new one is written beside it under a name of its own and
// takes the name when the set is placed.
std::unique_ptr<FileWriter> newFile(const QString& folder, const QString& name);

// The name a file of newFile() takes when the set is placed.
QString finalPath(const FileWriter& file);

// What became of the earlier set once the new one was whole. While an
// earlier file is left, or the record could not be removed, the record and
// its companion stay: the next run tries again, and says what is left.
struct Finished {
    // Earlier files that could not be removed, each with the system's reason.
    QStringList earlierLeft;
    // Why the record could not be removed; empty once it is gone.
    QString recordLeft;
    bool settled() const { return earlierLeft.isEmpty() && recordLeft.isEmpty(); }
};

// The record of a placing cannot be read: a folder stands under its name,
// or it is not as this program writes it (cut short, emptied, altered, or
// naming a file outside the set). Nothing is changed and it stays.
class UnreadableRecord : public Error {
public:
    UnreadableRecord(QString path, QString reason, bool isFolder);
    const QString& path() const { return path_; }
    const QString& reason() const { return reason_; }
    bool isFolder() const { return isFolder_; }

private:
    QString path_;
    QString reason_;
    bool isFolder_;
};

// A placing that failed before every new file had its name, and whose
// undoing failed too: the record stays for the next run to undo, and until
// then the folder may hold files of both sets. Carries the first failure.
class PlacingLeftHalfDone : public FileError {
public:
    explicit PlacingLeftHalfDone(const FileError& failure);
};

// Gives `files` (from newFile(), each written, not yet named) their names in
// `place.folder`, once every one is synced, and removes the `earlier` files
// there (names in the folder; those the new set names again are replaced).
// A failure before every new file has its name takes the new ones back,
// leaves the earlier set as it was and throws the failure; should taking
// them back fail too, PlacingLeftHalfDone. An earlier placing not yet
// finished or undone is refused.
Finished placeSet(const Place& place, std::vector<std::unique_ptr<FileWriter>>& files, const QStringList& earlier);

// What finishInterrupted() found.
enum class Interrupted {
    None,     // no placing was interrupted
    Finished, // every new file had its name: the earlier files are removed, as far as they could be
    Undone,   // the new files are gone and the earlier set is whole again
};

struct Recovered {
    Interrupted what = Interrupted::None;
    // Finished: what is still left of the earlier set.
    Finished finished;
    // Whether the placing had an earlier set to replace.
    bool hadEarlier = false;
};

// Whether a placing stopped half way, for finishInterrupted() to put right.
bool interrupted(const Place& place);

// Finishes or undoes a placing that stopped half way, as its record says.
// Runs before anything else reads or writes the set. Throws FileError when a
// step of an undoing fails (the record then stays for the next run), and
// UnreadableRecord when the record cannot be read.
Recovered finishInterrupted(const Place& place);

} // namespace corvalis::fileset
