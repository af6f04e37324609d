#include "platform/private_files.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace corvalis {

namespace {

constexpr QFileDevice::Permissions folderMode = ownerAndGroupOnly | QFileDevice::ExeOwner | QFileDevice::ExeGroup;

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// A folder made inside one whose files go to the clerks' group (set-group-ID)
// keeps that bit, so that what is made in it goes to that group too.
bool setFolderMode(const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::stat(name.constData(), &info) != 0)
        return false;
    return ::chmod(name.constData(), (info.st_mode & S_ISGID) | S_IRWXU | S_IRWXG) == 0;
#else
    return QFile::setPermissions(path, folderMode);
#endif
}

void restrictToOwnerAndGroup(const QString& path)
{
    // The umask can only have taken bits away; this gives the group its
    // share back and takes every other user's away.
    if (!QFile::setPermissions(path, ownerAndGroupOnly))
        throw Error(QStringLiteral("Cannot set who may read the file %1.").arg(native(path)));
}

} // namespace

void createOwnerAndGroupFile(const QString& path)
{
    QFile file(path);
    // Created with no more than the mode it is to have: no other user can
    // open it at any moment.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerAndGroupOnly))
        throw Error(QStringLiteral("Cannot create the file %1: %2").arg(native(path), file.errorString()));
    file.close();
    restrictToOwnerAndGroup(path);
}

void makeOwnerAndGroupFolder(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (QFileInfo(absolute).isDir())
        return;
    makeOwnerAndGroupFolder(QFileInfo(absolute).absolutePath());
    if (!QDir().mkdir(absolute, folderMode)) {
        // Made by someone else meanwhile: left as they made it.
        if (QFileInfo(absolute).isDir())
            return;
        throw Error(QStringLiteral("Cannot create the folder %1.").arg(native(absolute)));
    }
    if (!setFolderMode(absolute))
        throw Error(QStringLiteral("Cannot set who may open the folder %1.").arg(native(absolute)));
}

} // namespace corvalis
