#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <memory>

namespace corvalis {

// Who syncs a folder once one of its files has taken or lost a name.
enum class FolderSync {
    Now,      // the call that changed the name
    ByCaller, // the caller, once for the set of files it names together
};

// Every file the tool writes goes through here, so that it is whole or not
// there at all. The bytes go to a temporary file beside the target (unnamed
// where the file system allows, so a killed run leaves nothing); every write
// is checked, and the data is synced to the disk and checked before the file
// takes the target's name. A writer dropped without
// commit() leaves an earlier file of that name as it was. A failure throws
// FileError (errors.h), which names the file and the system's reason ("No
// space left on device") and says whether the disk was full.
class FileWriter {
public:
    explicit FileWriter(QString path);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Before the first write: the permissions the file is made with.
    void setPermissions(QFileDevice::Permissions permissions);
    void write(const QByteArray& bytes);
    void write(const char* data, qsizetype size);
    // Writes what is still buffered and has the system start putting it on
    // the disk without waiting: a later finish() then waits for less, and a
    // set of files goes to the disk while the next one is being built.
    void startSync();
    // Gives back the memory that holds what already reached the disk, for a
    // file this program does not read again: a set of large files then takes
    // the place of its own earlier pages in memory rather than the
    // database's. What is still on its way stays.
    void releaseWritten();
    // Writes what is still buffered and syncs it: the file is then complete
    // but has not taken its name. Lets a set of files be written whole before
    // any of them replaces an earlier one.
    void finish();
    // finish(), then the file takes its name, replacing an earlier one; with
    // the folder synced, the name survives a power cut.
    void commit(FolderSync folderSync = FolderSync::Now);

    const QString& path() const { return path_; }
    qint64 size() const { return size_; }

private:
    // `code`: the system's error number, 0 when there is none.
    [[noreturn]] void fail(const QString& reason, int code);
    [[noreturn]] void failWithSystemCode(int code);
    void writeOut(const char* data, qsizetype size);
    void writeBuffered();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    QString path_;
    QByteArray buffer_;
    qint64 size_ = 0;
    bool finished_ = false;
};

// The message of a file that cannot be written.
QString cannotWriteMessage(const QString& path, const QString& reason);

// Writes the bytes as a whole file through FileWriter.
void writeWholeFile(const QString& path, const QByteArray& bytes);

// A file's name, given or taken away, is an entry of its folder, which
// reaches the disk only when the folder itself is synced: until then a power
// cut can bring a removed file back or lose a new name. Throws FileError
// naming the folder. A file system that cannot sync a folder is taken at its
// word.
void syncFolder(const QString& folder);
// The folder the file at `path` is an entry of.
QString folderOf(const QString& path);

// Gives the file at `from` the name `to` in one step, replacing a file of
// that name, then syncs the folder. A failure gives the system's reason.
bool renameReplacing(const QString& from, const QString& to, QString& reason,
                     FolderSync folderSync = FolderSync::Now);
// Removes the file at `path` and syncs its folder. A file already gone is
// removed all the same. A failure gives the system's reason.
bool removeFile(const QString& path, QString& reason, FolderSync folderSync = FolderSync::Now);

// The same steps for a caller that syncs the folder itself once a group of
// changes is made: each throws FileError naming the file and the reason.
void renameReplacingOrThrow(const QString& from, const QString& to);
void removeFileOrThrow(const QString& path);
// Syncs the folder; a failure gives the system's reason instead of throwing.
bool folderSynced(const QString& folder, QString& reason);

// Gives the file at `path` a second name, `second`, in the same folder (a
// copy where the folder holds no second name for a file), so that it can
// take back its own name should another file take it. The folder is the
// caller's to sync. Throws FileError.
void addSecondName(const QString& path, const QString& second);
// Whether two names are the one file.
bool sameFile(const QString& a, const QString& b);

} // namespace corvalis
