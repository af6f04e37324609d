#include "platform/file_set.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <optional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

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
    writeWholeFile(recordPath(place), text);
}

// A name the record may change: one of the set, in the folder itself.
bool isSetName(const Place& place, const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && place.isSetName(name);
}

std::optional<Record> read(const Place& place)
{
    QFile file(recordPath(place));
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(file.fileName(), file.errorString(), false);
    Record record;
    for (const QByteArray& line : file.readAll().split('\n')) {
        for (auto [tag, names] : {std::pair{&newTag, &record.added}, std::pair{&keptTag, &record.kept},
                                  std::pair{&earlierTag, &record.earlier}}) {
            if (!line.startsWith(*tag))
                continue;
            const QString name = QString::fromUtf8(line.mid(tag->size()));
            if (isSetName(place, name))
                names->append(name);
        }
    }
    return record;
}

void removeOrThrow(const QString& path)
{
    QString reason;
    if (!removeFile(path, reason, FolderSync::ByCaller))
        throw FileError(path, reason, false);
}

void renameOrThrow(const QString& from, const QString& to)
{
    QString reason;
    if (!renameReplacing(from, to, reason, FolderSync::ByCaller))
        throw FileError(to, reason, false);
}

// Whether two names are the one file: an earlier file kept aside that no
// new file has replaced yet.
bool sameFile(const QString& a, const QString& b)
{
#ifdef Q_OS_UNIX
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
           && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
#else
    Q_UNUSED(a);
    Q_UNUSED(b);
    return false;
#endif
}

// An earlier file that a new one of its name is about to replace gets a
// second name, so that it can come back. A folder that holds no second name
// for a file gets a copy.
void keepAside(const QString& path)
{
    const QString kept = path + keptSuffix;
    removeOrThrow(kept);
#ifdef Q_OS_UNIX
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) == 0)
        return;
#endif
    QFile earlier(path);
    if (!earlier.open(QIODevice::ReadOnly))
        throw FileError(path, earlier.errorString(), false);
    FileWriter copy(kept);
    copy.write(earlier.readAll());
    copy.commit(FolderSync::ByCaller);
}

// The placing stopped before every new file had its name: the earlier set
// comes back whole.
void undo(const Place& place, const Record& record)
{
    for (const QString& name : record.added) {
        const QString path = pathIn(place, name);
        const QString kept = path + keptSuffix;
        removeOrThrow(path + newSuffix);
        if (!record.kept.contains(name))
            removeOrThrow(path);
        // A kept file not there was not kept aside yet, or is back already:
        // the name holds the earlier file.
        else if (QFile::exists(kept) && sameFile(path, kept))
            removeOrThrow(kept);
        else if (QFile::exists(kept))
            renameOrThrow(kept, path);
    }
    syncFolder(place.folder);
    removeOrThrow(recordPath(place));
    syncFolder(place.folder);
}

// Every new file has its name: the earlier ones go. One that cannot be
// removed is named, for the clerk to remove by hand.
Placed finish(const Place& place, const Record& record)
{
    Placed placed;
    const auto remove = [&](const QString& path) {
        QString reason;
        if (!removeFile(path, reason, FolderSync::ByCaller))
            placed.earlierLeft.append(QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), reason));
    };
    for (const QString& name : record.earlier)
        remove(pathIn(place, name));
    for (const QString& name : record.kept)
        remove(pathIn(place, name + keptSuffix));
    syncFolder(place.folder);
    // Once the record is gone its companion says nothing more; while the
    // record stays, the next run finishes it again.
    remove(recordPath(place));
    syncFolder(place.folder);
    remove(wholePath(place));
    syncFolder(place.folder);
    return placed;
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
            renameOrThrow(file->path(), finalPath(*file));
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

Placed placeSet(const Place& place, std::vector<std::unique_ptr<FileWriter>>& files, const QStringList& earlier)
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
    } catch (const Error&) {
        try {
            undo(place, record);
        } catch (const Error&) {
            // The record stays: the next run undoes what is left.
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
    const std::optional<Record> record = read(place);
    const bool whole = QFile::exists(wholePath(place));
    if (!record && !whole)
        return {};
    // The companion alone: only the removals of a finished placing were
    // cut short, and there is nothing left to tell.
    if (!record) {
        finish(place, Record());
        return {};
    }
    if (whole)
        return {Interrupted::Finished, finish(place, *record).earlierLeft};
    undo(place, *record);
    return {Interrupted::Undone, {}};
}

} // namespace corvalis::fileset
