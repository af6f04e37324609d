#pragma once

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
// the kept ones come back. A stop after it is finished: the earlier files go.
// Every file is created under a name no file has, and every change of a name
// is synced with its folder before the next step relies on it.
namespace corvalis::fileset {

// Where a set goes and the name of its record, a file of the same folder.
struct Place {
    QString folder;
    QString recordName;
    // The names a record may change: anything else a record names, were it
    // ever altered by hand, is left alone.
    std::function<bool(const QString& name)> isSetName;
};

// A writer for the new file `name` of the folder. Where an earlier file has
// that name, the new one is written beside it under a name of its own and
// takes the name when the set is placed.
std::unique_ptr<FileWriter> newFile(const QString& folder, const QString& name);

// The name a file of newFile() takes when the set is placed.
QString finalPath(const FileWriter& file);

// What became of the earlier set.
struct Placed {
    // Earlier files that could not be removed, each with the system's reason
    // (the record too, should it stay).
    QStringList earlierLeft;
};

// Gives `files` (from newFile(), each written, not yet named) their names in
// `place.folder`, once every one is synced, and removes the `earlier` files
// there (names in the folder; those the new set names again are replaced).
// A failure before every new file has its name takes the new ones back,
// leaves the earlier set as it was and throws the failure.
Placed placeSet(const Place& place, std::vector<std::unique_ptr<FileWriter>>& files, const QStringList& earlier);

// What finishInterrupted() found.
enum class Interrupted {
    None,     // no placing was interrupted
    Finished, // every new file had its name: the earlier files are gone
    Undone,   // the new files are gone and the earlier set is whole again
};

struct Recovered {
    Interrupted what = Interrupted::None;
    // Finished: earlier files that could not be removed, as Placed has them.
    QStringList earlierLeft;
};

// Whether a placing stopped half way, for finishInterrupted() to put right.
bool interrupted(const Place& place);

// Finishes or undoes a placing that stopped half way, as its record says.
// Runs before anything else reads or writes the set. Throws FileError when a
// step of an undoing fails; the record then stays for the next run.
Recovered finishInterrupted(const Place& place);

} // namespace corvalis::fileset
