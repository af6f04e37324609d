#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <memory>

namespace corvalis {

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
    // finish(), then the file takes its name, replacing an earlier one.
    void commit();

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

} // namespace corvalis
