#include "platform/file_writer.h"

#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace corvalis {

namespace {
// Large enough that a report goes out in a few writes, small enough that a
// long one does not sit in memory.
constexpr qsizetype bufferBytes = 64 * 1024;

QString systemReason(int code) { return QString::fromStdString(std::generic_category().message(code)); }

// Qt leaves some failures without a text of its own.
QString reasonOf(const QFileDevice& file)
{
    const QString text = file.errorString();
    return text.isEmpty() || text == QLatin1String("Unknown error") ? QStringLiteral("the file system refused it")
                                                                   : text;
}

bool isDiskFullCode(int code)
{
#ifdef EDQUOT
    if (code == EDQUOT)
        return true;
#endif
    return code == ENOSPC;
}

// A call through Qt that fails leaves the system's code in errno, which is
// cleared first so that an earlier failure is not taken for this one.
template <typename Call>
bool succeeds(Call call, int& code)
{
    errno = 0;
    const bool done = call();
    code = done ? 0 : errno;
    return done;
}
} // namespace

FileError::FileError(QString path, QString reason, bool diskFull)
    : Error(cannotWriteMessage(path, reason)), path_(std::move(path)), reason_(std::move(reason)), diskFull_(diskFull)
{
}

struct FileWriter::Impl {
    explicit Impl(const QString& path) : file(path) {}
    QSaveFile file;
};

QString cannotWriteMessage(const QString& path, const QString& reason)
{
    return QStringLiteral("The file %1 cannot be written: %2").arg(QDir::toNativeSeparators(path), reason);
}

FileWriter::FileWriter(QString path) : impl_(std::make_unique<Impl>(path)), path_(std::move(path))
{
    // Unbuffered: Qt's own buffer would take a write that later fails, and
    // its commit() does not always say so.
    int code = 0;
    if (!succeeds([&] { return impl_->file.open(QIODevice::WriteOnly | QIODevice::Unbuffered); }, code))
        throw FileError(path_, reasonOf(impl_->file), isDiskFullCode(code));
}

FileWriter::~FileWriter()
{
    if (impl_->file.isOpen())
        impl_->file.cancelWriting();
}

void FileWriter::setPermissions(QFileDevice::Permissions permissions)
{
    int code = 0;
    if (!succeeds([&] { return impl_->file.setPermissions(permissions); }, code))
        fail(reasonOf(impl_->file), code);
}

void FileWriter::fail(const QString& reason, int code)
{
    impl_->file.cancelWriting();
    throw FileError(path_, reason, isDiskFullCode(code));
}

void FileWriter::failWithSystemCode(int code) { fail(systemReason(code), code); }

void FileWriter::write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }

void FileWriter::write(const char* data, qsizetype size)
{
    if (finished_ || !impl_->file.isOpen())
        throw FileError(path_, QStringLiteral("the file is already closed"), false);
    size_ += size;
    if (buffer_.size() + size < bufferBytes) {
        buffer_.append(data, size);
        return;
    }
    writeBuffered();
    writeOut(data, size);
}

void FileWriter::writeBuffered()
{
    writeOut(buffer_.constData(), buffer_.size());
    buffer_.clear();
}

void FileWriter::writeOut(const char* data, qsizetype size)
{
#ifdef Q_OS_UNIX
    // A full disk shows as a short count first and as ENOSPC on the next
    // call: the loop goes on until every byte is written or the system says why not.
    const int fd = impl_->file.handle();
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            failWithSystemCode(errno);
        }
        if (written == 0)
            failWithSystemCode(ENOSPC);
        data += written;
        size -= written;
    }
#else
    int code = 0;
    if (size > 0 && !succeeds([&] { return impl_->file.write(data, size) == size; }, code))
        fail(reasonOf(impl_->file), code);
#endif
}

void FileWriter::startSync()
{
    if (finished_)
        return;
    writeBuffered();
#ifdef Q_OS_LINUX
    // Only a start: whether the bytes reached the disk is for finish() to say.
    ::sync_file_range(impl_->file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void FileWriter::releaseWritten()
{
#ifdef Q_OS_LINUX
    if (impl_->file.isOpen())
        ::posix_fadvise(impl_->file.handle(), 0, 0, POSIX_FADV_DONTNEED);
#endif
}

void FileWriter::finish()
{
    if (finished_)
        return;
    writeBuffered();
    int code = 0;
    if (!succeeds([&] { return impl_->file.flush() && impl_->file.error() == QFileDevice::NoError; }, code))
        fail(reasonOf(impl_->file), code);
#ifdef Q_OS_UNIX
    // Some file systems (network shares) report a full disk only here.
    // QSaveFile::commit() syncs as well but does not look at the result.
    // A sync a signal interrupted has not failed: it is asked again.
    int synced = 0;
    do
        synced = ::fsync(impl_->file.handle());
    while (synced != 0 && errno == EINTR);
    if (synced != 0 && errno != EINVAL)
        failWithSystemCode(errno);
#endif
    finished_ = true;
}

void FileWriter::commit(FolderSync folderSync)
{
    finish();
    int code = 0;
    if (!succeeds([&] { return impl_->file.commit(); }, code))
        throw FileError(path_, reasonOf(impl_->file), isDiskFullCode(code));
    if (folderSync == FolderSync::Now)
        syncFolder(folderOf(path_));
}

void writeWholeFile(const QString& path, const QByteArray& bytes)
{
    FileWriter writer(path);
    writer.write(bytes);
    writer.commit();
}

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

void syncFolder(const QString& folder)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(folder);
    int fd = -1;
    do
        fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw FileError(folder, systemReason(errno), false);
    int synced = 0;
    do
        synced = ::fsync(fd);
    while (synced != 0 && errno == EINTR);
    const int code = synced == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems do not sync a folder and say so; their entries are
    // as durable as they will ever be.
    if (code != 0 && code != EINVAL && code != EBADF)
        throw FileError(folder, systemReason(code), isDiskFullCode(code));
#else
    Q_UNUSED(folder);
#endif
}

bool folderSynced(const QString& folder, QString& reason)
{
    try {
        syncFolder(folder);
        return true;
    } catch (const FileError& e) {
        reason = e.reason();
        return false;
    }
}

bool renameReplacing(const QString& from, const QString& to, QString& reason, FolderSync folderSync)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), error);
    if (error) {
        reason = QString::fromStdString(error.message());
        return false;
    }
    return folderSync == FolderSync::ByCaller || folderSynced(folderOf(to), reason);
}

bool removeFile(const QString& path, QString& reason, FolderSync folderSync)
{
    QFile file(path);
    if (!file.remove() && file.exists()) {
        reason = file.errorString();
        return false;
    }
    return folderSync == FolderSync::ByCaller || folderSynced(folderOf(path), reason);
}

void renameReplacingOrThrow(const QString& from, const QString& to)
{
    QString reason;
    if (!renameReplacing(from, to, reason, FolderSync::ByCaller))
        throw FileError(to, reason, false);
}

void removeFileOrThrow(const QString& path)
{
    QString reason;
    if (!removeFile(path, reason, FolderSync::ByCaller))
        throw FileError(path, reason, false);
}

void addSecondName(const QString& path, const QString& second)
{
#ifdef Q_OS_UNIX
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()) == 0)
        return;
#endif
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, file.errorString(), false);
    FileWriter copy(second);
    copy.write(file.readAll());
    if (file.error() != QFileDevice::NoError)
        throw FileError(path, file.errorString(), false);
    copy.commit(FolderSync::ByCaller);
}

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

} // namespace corvalis
