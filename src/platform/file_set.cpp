#include "platform/file_set.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace corvalis::fileset {

namespace {

// A new file whose name an earlier file has is written under this one
// until it takes the name.
const QString newSuffix = QStringLiteral(".new");
// The earlier file it replaces keeps this name beside its own until the
// set is whole.
const QString keptSuffix = QStringLiteral(".kept");
// The record's companion that says every new file has its name.
const QString wholeSuffix = QStringLiteral(".whole");

const QByteArray newTag = "new ";
const QByteArray keptTag = "kept ";
const QByteArray earlierTag = "earlier ";
// The record's last line: a record without it was cut short or emptied.
const QByteArray endLine = "end";

struct Record {
    QStringList added;   // the new set's names
    QStringList kept;    // those of them an earlier file had
    QStringList earlier; // the earlier files the new set does not name again
};

QString pathIn(const Place& place, const QString& name) { return QDir(place.folder).filePath(name); }
QString recordPath(const Place& place) { return pathIn(place, place.recordName); }
QString wholePath(const Place& place) { return recordPath(place) + wholeSuffix; }

void write(const Place& place, const Record& record)
{
    QByteArray text;
    const auto list = [&](const QByteArray& tag, const QStringList& names) {
        for (const QString& name : names)
            text += tag + name.toUtf8() + '\n';
    };
    list(newTag, record.added);
    list(keptTag, record.kept);
    list(earlierTag, record.earlier);
    text += endLine + '\n';
    writeWholeFile(recordPath(place), text);
}

// A name the record may change: one of the set, in the folder itself.
bool isSetName(const Place& place, const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && place.isSetName(name);
}

// A record this program wrote: each line a tag and a name of the set, a
// kept name one of the new ones, and the end line last.
std::optional<Record> parse(const Place& place, const QByteArray& text)
{
    // The end line whole, not the end of a longer line.
    if (text != endLine + '\n' && !text.endsWith('\n' + endLine + '\n'))
        return std::nullopt;
    Record record;
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast(); // after the last line's end
    lines.removeLast(); // the end line
    for (const QByteArray& line : lines) {
        bool known = false;
        for (auto [tag, names] : {std::pair{&newTag, &record.added}, std::pair{&keptTag, &record.kept},
                                  std::pair{&earlierTag, &record.earlier}}) {
            if (!line.startsWith(*tag))
                continue;
            const QString name = QString::fromUtf8(line.mid(tag->size()));
            if (!isSetName(place, name))
                return std::nullopt;
            names->append(name);
            known = true;
        }
        if (!known)
            return std::nullopt;
    }
    for (const QString& name : record.kept)
        if (!record.added.contains(name))
            return std::nullopt;
    return record;
}

std::optional<Record> read(const Place& place)
{
    const QString path = recordPath(place);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    if (info.isDir())
        throw UnreadableRecord(path, QStringLiteral("it is a folder"), true);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UnreadableRecord(path, file.errorString(), false);
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw UnreadableRecord(path, file.errorString(), false);
    std::optional<Record> record = parse(place, text);
    if (!record)
        throw UnreadableRecord(path, QStringLiteral("it is damaged"), false);
    return record;
}

// An earlier file that a new one of its name is about to replace gets a
// second name, so that it can come back.
void keepAside(const QString& path)
{
    const QString kept = path + keptSuffix;
    removeFileOrThrow(kept);
    addSecondName(path, kept);
}

// The placing stopped before every new file had its name: the earlier set
// comes back whole.
void undo(const Place& place, const Record& record)
{
    // A companion that took its name but whose folder could not be synced
    // goes first: left while the new files go, a stop part way would have
    // the next run finish a set no longer whole.
    if (QFileInfo::exists(wholePath(place))) {
        removeFileOrThrow(wholePath(place));
        syncFolder(place.folder);
    }
    for (const QString& name : record.added) {
        const QString path = pathIn(place, name);
        const QString kept = path + keptSuffix;
        removeFileOrThrow(path + newSuffix);
        if (!record.kept.contains(name))
            removeFileOrThrow(path);
        // A kept file not there was not kept aside yet, or is back already:
        // the name holds the earlier file.
        else if (QFile::exists(kept) && sameFile(path, kept))
            removeFileOrThrow(kept);
        else if (QFile::exists(kept))
            renameReplacingOrThrow(kept, path);
    }
    syncFolder(place.folder);
    removeFileOrThrow(recordPath(place));
    syncFolder(place.folder);
}

// Every new file has its name: the earlier ones go. One that cannot be
// removed is named, for the clerk to remove by hand, and the record stays,
// so that every later run tries again and says so until it is gone. The
// companion goes only once the record has: a record left without it would
// be taken for a set not yet whole, and the whole new set undone.
Finished finish(const Place& place, const Record& record)
{
    Finished finished;
    QStringList removed;
    const auto remove = [&](const QString& path) {
        QString reason;
        if (removeFile(path, reason, FolderSync::ByCaller))
            removed.append(path);
        else
            finished.earlierLeft.append(QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), reason));
    };
    for (const QString& name : record.earlier)
        remove(pathIn(place, name));
    for (const QString& name : record.kept)
        remove(pathIn(place, name + keptSuffix));
    // A removal is done only once the folder has it on the disk.
    QString reason;
    if (!folderSynced(place.folder, reason))
        for (const QString& path : removed)
            finished.earlierLeft.append(QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), reason));
    if (!finished.earlierLeft.isEmpty())
        return finished;
    if (!removeFile(recordPath(place), reason)) {
        finished.recordLeft = reason;
        return finished;
    }
    // Once the record is gone its companion says nothing more; one that
    // stays is removed by the next run.
    removeFile(wholePath(place), reason);
    return finished;
}

// Every file whole on the disk before any name changes: a full disk leaves
// the earlier set as it was.
void finishWriting(std::vector<std::unique_ptr<FileWriter>>& files)
{
    for (auto& file : files) {
        file->finish();
        file->releaseWritten();
    }
}

// Each new file takes its name: where an earlier file had it, in one step
// from the name it was written under.
void giveNames(const Place& place, std::vector<std::unique_ptr<FileWriter>>& files, const Record& record)
{
    for (const QString& name : record.kept)
        keepAside(pathIn(place, name));
    // Kept before any is replaced, whatever order the disk takes them in.
    if (!record.kept.isEmpty())
        syncFolder(place.folder);
    for (auto& file : files) {
        file->commit(FolderSync::ByCaller);
        if (file->path() != finalPath(*file))
            renameReplacingOrThrow(file->path(), finalPath(*file));
    }
    syncFolder(place.folder);
}

} // namespace

std::unique_ptr<FileWriter> newFile(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    return std::make_unique<FileWriter>(QFile::exists(path) ? path + newSuffix : path);
}

QString finalPath(const FileWriter& file)
{
    return file.path().endsWith(newSuffix) ? file.path().chopped(newSuffix.size()) : file.path();
}

Finished placeSet(const Place& place, std::vector<std::unique_ptr<FileWriter>>& files, const QStringList& earlier)
{
    if (interrupted(place))
        throw FileError(recordPath(place), QStringLiteral("an earlier placing of the files is not finished"), false);
    finishWriting(files);
    Record record;
    for (const auto& file : files) {
        const QString name = QDir(place.folder).relativeFilePath(finalPath(*file));
        record.added.append(name);
        if (file->path() != finalPath(*file))
            record.kept.append(name);
    }
    for (const QString& name : earlier)
        if (!record.added.contains(name))
            record.earlier.append(name);
    // Nothing has changed yet should the record fail.
    write(place, record);
    try {
        giveNames(place, files, record);
        writeWholeFile(wholePath(place), QByteArray());
    } catch (const FileError& failure) {
        try {
            undo(place, record);
        } catch (const Error&) {
            // The record stays: the next run undoes what is left.
            throw PlacingLeftHalfDone(failure);
        }
        throw;
    }
    return finish(place, record);
}

bool interrupted(const Place& place)
{
    return QFile::exists(recordPath(place)) || QFile::exists(wholePath(place));
}

Recovered finishInterrupted(const Place& place)
{
    if (QFileInfo(wholePath(place)).isDir())
        throw UnreadableRecord(wholePath(place), QStringLiteral("it is a folder"), true);
    const std::optional<Record> record = read(place);
    const bool whole = QFile::exists(wholePath(place));
    if (!record && !whole)
        return {};
    // The companion alone: only its own removal was cut short, and there
    // is nothing left to tell.
    if (!record) {
        QString reason;
        removeFile(wholePath(place), reason);
        return {};
    }
    const bool hadEarlier = !record->kept.isEmpty() || !record->earlier.isEmpty();
    if (whole)
        return {Interrupted::Finished, finish(place, *record), hadEarlier};
    undo(place, *record);
    return {Interrupted::Undone, {}, hadEarlier};
}

UnreadableRecord::UnreadableRecord(QString path, QString reason, bool isFolder)
    : Error(QStringLiteral("%1 cannot be read: %2").arg(QDir::toNativeSeparators(path), reason)),
      path_(std::move(path)), reason_(std::move(reason)), isFolder_(isFolder)
{
}

PlacingLeftHalfDone::PlacingLeftHalfDone(const FileError& failure)
    : FileError(failure.path(), failure.reason(), failure.diskFull())
{
}

} // namespace corvalis::fileset
