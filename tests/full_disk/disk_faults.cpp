/*
 * Replaces the C library's write, open, open64, fsync, fdatasync, rename, link, linkat and unlink
 * with versions that pass each call on unchanged unless a test has armed a fault. Pass-through
 * goes to the next definition found through dlsym(RTLD_NEXT), or to the raw write system call.
 * Each RAII class at the end arms one fault by filling a shared path buffer and atomic counters in
 * its constructor, and disarms it in its destructor. The replaced calls match paths or descriptors
 * against those buffers, count matches, and then set errno, shorten a write or raise SIGKILL.
 * sweep drives Armed over n = 1, 2, ... until a run no longer reaches its n-th write.
 */
#include "full_disk/disk_faults.h"

#include "support/watched_files.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
using corvalis::test::disk::Fault;

std::atomic<bool> armed{false};
// Once set, NoSpace, ShortThenNoSpace and QuotaExceeded fail every later watched write, while the
// other faults let later writes through whole.
std::atomic<bool> faultMet{false};
// Counts down on each watched write while armed; the write that brings it to 0 meets the fault, so
// n = 1 faults the very first write.
std::atomic<long> writesLeft{0};
// Held as an int so it fits a std::atomic; write converts it back to Fault.
std::atomic<int> fault{0};
std::atomic<bool> killAtNaming{false};
std::function<void()> beforeNaming;
std::atomic<bool> killAtRemoval{false};
char watchedFolder[4096] = {0};
std::atomic<int> syncFailure{0}; // the errno of the sync to fail; 0: none
std::atomic<long> syncsLeft{0};   // how many syncs of the folder's files until it
// exchange(true) in syncFails lets at most one sync fail for each FailedSync.
std::atomic<bool> syncFailed{false};
char syncFolder[4096] = {0};
// In these path buffers an empty first byte means the fault is off, and each destructor clears
// just that byte.
char refusedRemoval[4096] = {0};
char readOnlyFile[4096] = {0};
char closedFolder[4096] = {0};
char refusedName[4096] = {0};

char nameChangeFolder[4096] = {0};

// The folder whose own entries are watched, without its last '/', and
// what happened to them.
char entriesFolder[4096] = {0};
std::mutex entriesMutex;
// Guarded by entriesMutex because the replaced calls may run on any thread.
std::vector<std::string> entryEvents;
std::atomic<long> folderSyncsLeft{0};
std::atomic<int> folderSyncFailure{0};
std::atomic<bool> folderSyncFailed{false};

// A change of a name of an entry of the watched folder.
void noteEntry(const char* kind, const char* path)
{
    const std::size_t length = std::strlen(entriesFolder);
    // With entriesFolder "/tmp/f", "/tmp/f/a" is noted as "rename a". "/tmp/f/s/a" is skipped for
    // its second '/', "/tmp/fx/a" because path[length] is 'x', and any path holding ".sqlite" is
    // skipped too.
    if (length == 0 || std::strncmp(path, entriesFolder, length) != 0 || path[length] != '/'
        || std::strchr(path + length + 1, '/') || std::strstr(path, ".sqlite"))
        return;
    const std::lock_guard lock(entriesMutex);
    entryEvents.push_back(std::string(kind) + ' ' + (path + length + 1));
}

// A sync of the watched folder itself: noted, and the armed one fails.
bool folderSyncFails(int fd)
{
    if (entriesFolder[0] == 0)
        return false;
    char target[4096];
    if (!corvalis::test::pathOfDescriptor(fd, target, sizeof target))
        return false;
    // The descriptor's path must equal the folder exactly, so syncs of files inside it are not
    // noted here.
    if (std::strcmp(target, entriesFolder) != 0)
        return false;
    {
        const std::lock_guard lock(entriesMutex);
        entryEvents.emplace_back("sync");
    }
    const int code = folderSyncFailure.load();
    // Every matching sync is noted before the countdown. With n = 2, folderSyncsLeft goes 2, 1, 0
    // and the second sync fails. A zero code short-circuits, so unarmed syncs do not count down.
    if (code == 0 || --folderSyncsLeft != 0 || folderSyncFailed.exchange(true))
        return false;
    errno = code;
    return true;
}
std::atomic<long> nameChangesSeen{0};
std::atomic<long> killAtNameChange{0};

// A change of a name in the watched folder: counted, and the armed one is
// not reached alive.
void nameChanging(const char* path)
{
    const std::size_t length = std::strlen(nameChangeFolder);
    // The prefix ends in '/', so entries of subfolders count as well.
    if (length == 0 || std::strncmp(path, nameChangeFolder, length) != 0 || std::strstr(path, ".sqlite"))
        return;
    // The kill comes before the real call, so the n-th change never happens. With n = 0 nothing
    // matches, because the count is at least 1 after the increment.
    if (++nameChangesSeen == killAtNameChange.load())
        raise(SIGKILL);
}

bool endsWith(const char* path, const char* end)
{
    const std::size_t length = std::strlen(path);
    const std::size_t endLength = std::strlen(end);
    // The length test keeps the subtraction from pointing before the start of a path shorter than
    // end.
    return length >= endLength && std::strcmp(path + length - endLength, end) == 0;
}

bool nameRefused(const char* to)
{
    if (refusedName[0] == 0 || std::strcmp(to, refusedName) != 0)
        return false;
    errno = EIO;
    return true;
}

// Calling write here would reach the replacement below and recurse, so the system call is made
// directly.
ssize_t realWrite(int fd, const void* buffer, size_t size) { return syscall(SYS_write, fd, buffer, size); }

ssize_t halfWrite(int fd, const void* buffer, size_t size)
{
    // A size of 10 writes 5 bytes and returns 5, which the caller sees as a short write; sizes 0
    // and 1 pass whole.
    return realWrite(fd, buffer, size > 1 ? size / 2 : size);
}

// The trailing '/' stops a prefix match from hitting a sibling folder whose name merely starts the
// same.
QByteArray folderPrefix(const QString& folder) { return QDir(folder).canonicalPath().toUtf8() + '/'; }

// Whether this sync of `fd` is the one to fail: errno is then set.
bool syncFails(int fd)
{
    const int code = syncFailure.load();
    // The code is tested first, so unarmed syncs skip the descriptor lookup and leave the
    // countdown alone.
    if (code == 0 || !corvalis::test::isWatchedFile(fd, syncFolder) || --syncsLeft != 0 || syncFailed.exchange(true))
        return false;
    errno = code;
    return true;
}
} // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t size)
{
    if (!armed.load() || !corvalis::test::isWatchedFile(fd, watchedFolder))
        return realWrite(fd, buffer, size);
    const auto f = Fault(fault.load());
    if (faultMet.load()) {
        if (f == Fault::NoSpace || f == Fault::ShortThenNoSpace || f == Fault::QuotaExceeded) {
            errno = f == Fault::QuotaExceeded ? EDQUOT : ENOSPC;
            return -1;
        }
        return realWrite(fd, buffer, size);
    }
    // Watched writes before the n-th pass whole.
    if (--writesLeft > 0)
        return realWrite(fd, buffer, size);
    faultMet = true;
    switch (f) {
    case Fault::NoSpace:
        errno = ENOSPC;
        return -1;
    case Fault::ShortThenNoSpace:
    case Fault::ShortThenWhole:
        return halfWrite(fd, buffer, size);
    case Fault::Kill:
        // SIGKILL cannot be caught, so the process ends with half the bytes on disk.
        halfWrite(fd, buffer, size);
        raise(SIGKILL);
        break;
    case Fault::Interrupted:
        errno = EINTR;
        return -1;
    case Fault::QuotaExceeded:
        errno = EDQUOT;
        return -1;
    }
    return -1;
}

namespace {
// Whether opening `path` so is refused as the system refuses this user.
bool openRefused(const char* path, int flags)
{
    // O_WRONLY and O_RDWR both count as writing.
    const bool writes = (flags & O_ACCMODE) != O_RDONLY;
    if (readOnlyFile[0] != 0 && writes && std::strcmp(path, readOnlyFile) == 0)
        return true;
    const std::size_t length = std::strlen(closedFolder);
    // Only creating opens of paths that do not exist yet are refused. For example, with "/d/" set,
    // open("/d/new", O_CREAT) fails, while an existing "/d/old" still opens.
    return length != 0 && (flags & O_CREAT) && std::strncmp(path, closedFolder, length) == 0
           && ::access(path, F_OK) != 0;
}

template <class Open>
int openUnlessRefused(Open next, const char* path, int flags, std::va_list arguments)
{
    // The variadic mode is read only when the flags say one was passed. O_TMPFILE includes the
    // O_DIRECTORY bits, hence the full-mask comparison. The mode is consumed before the refusal
    // check either way.
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
    if (openRefused(path, flags)) {
        errno = EACCES;
        return -1;
    }
    return next(path, flags, mode);
}
} // namespace

extern "C" int open(const char* path, int flags, ...)
{
    // Resolved once per process; RTLD_NEXT yields the definition this one shadows.
    static const auto next = reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open"));
    std::va_list arguments;
    va_start(arguments, flags);
    const int fd = openUnlessRefused(next, path, flags, arguments);
    va_end(arguments);
    return fd;
}

// SQLite and Qt open their files through this name.
extern "C" int open64(const char* path, int flags, ...)
{
    static const auto next = reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open64"));
    std::va_list arguments;
    va_start(arguments, flags);
    const int fd = openUnlessRefused(next, path, flags, arguments);
    va_end(arguments);
    return fd;
}

extern "C" int fsync(int fd)
{
    static const auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    // A file sync that fails short-circuits folderSyncFails, so that sync is not noted as a folder
    // sync.
    return syncFails(fd) || folderSyncFails(fd) ? -1 : next(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    // fdatasync skips folderSyncFails, so folder syncs made this way are neither noted nor failed.
    return syncFails(fd) ? -1 : next(fd);
}

extern "C" int rename(const char* from, const char* to)
{
    static const auto next = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    // The order is kill, then hook, then count and note, then refuse. A kill therefore stops the
    // rename before it is counted, and a refused name is still noted and counted.
    const bool naming = endsWith(to, ".moh");
    if (naming && killAtNaming.load())
        raise(SIGKILL);
    if (naming && beforeNaming)
        beforeNaming();
    nameChanging(to);
    noteEntry("rename", to);
    if (nameRefused(to))
        return -1;
    return next(from, to);
}

extern "C" int link(const char* from, const char* to)
{
    static const auto next = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "link"));
    nameChanging(to);
    noteEntry("link", to);
    if (nameRefused(to))
        return -1;
    return next(from, to);
}

// A file written unnamed takes its name by a link.
extern "C" int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    static const auto next =
        reinterpret_cast<int (*)(int, const char*, int, const char*, int)>(dlsym(RTLD_NEXT, "linkat"));
    nameChanging(to);
    noteEntry("link", to);
    if (nameRefused(to))
        return -1;
    return next(fromDir, from, toDir, to, flags);
}

extern "C" int unlink(const char* path)
{
    static const auto next = reinterpret_cast<int (*)(const char*)>(dlsym(RTLD_NEXT, "unlink"));
    // The kill comes before the removal is counted or noted.
    if (killAtRemoval.load() && endsWith(path, ".moh.partial"))
        raise(SIGKILL);
    nameChanging(path);
    noteEntry("remove", path);
    // Compared byte for byte with the encoded path the test gave, so both must be spelled alike.
    if (refusedRemoval[0] != 0 && std::strcmp(path, refusedRemoval) == 0) {
        errno = EPERM;
        return -1;
    }
    return next(path);
}

namespace corvalis::test::disk {

// These match the strerror texts for EDQUOT and ENOSPC on glibc, which the failure messages are
// checked to contain.
const char* reasonOf(Fault f) { return f == Fault::QuotaExceeded ? "Disk quota exceeded" : "No space left on device"; }

std::string nameOf(Fault f)
{
    switch (f) {
    case Fault::NoSpace: return "NoSpace";
    case Fault::ShortThenNoSpace: return "ShortThenNoSpace";
    case Fault::ShortThenWhole: return "ShortThenWhole";
    case Fault::Kill: return "Kill";
    case Fault::Interrupted: return "Interrupted";
    case Fault::QuotaExceeded: return "QuotaExceeded";
    }
    return "?";
}

// The event list is cleared and the counters set before the folder is stored, so noting starts
// only with a fresh, armed state. A non-positive n leaves the failure code at 0.
FolderEntries::FolderEntries(const QString& folder, int code, long n)
{
    {
        const std::lock_guard lock(entriesMutex);
        entryEvents.clear();
    }
    folderSyncsLeft = n;
    folderSyncFailed = false;
    folderSyncFailure = n > 0 ? code : 0;
    std::snprintf(entriesFolder, sizeof entriesFolder, "%s", QDir(folder).canonicalPath().toUtf8().constData());
}

FolderEntries::~FolderEntries()
{
    // With the folder cleared, both noteEntry and folderSyncFails ignore every call.
    entriesFolder[0] = 0;
    folderSyncFailure = 0;
}

QStringList FolderEntries::events() const
{
    const std::lock_guard lock(entriesMutex);
    QStringList out;
    for (const std::string& event : entryEvents)
        out << QString::fromStdString(event);
    return out;
}

bool FolderEntries::fired() const { return folderSyncFailed.load(); }

RefusedRemoval::RefusedRemoval(const QString& path)
{
    std::snprintf(refusedRemoval, sizeof refusedRemoval, "%s", QFile::encodeName(path).constData());
}

RefusedRemoval::~RefusedRemoval() { refusedRemoval[0] = 0; }

ReadOnlyFile::ReadOnlyFile(const QString& path)
{
    std::snprintf(readOnlyFile, sizeof readOnlyFile, "%s", QFile::encodeName(path).constData());
}

ReadOnlyFile::~ReadOnlyFile() { readOnlyFile[0] = 0; }

ClosedFolder::ClosedFolder(const QString& folder)
{
    // A '/' is appended, but the path is not made canonical, so opens must use the same spelling.
    std::snprintf(closedFolder, sizeof closedFolder, "%s/", QFile::encodeName(folder).constData());
}

ClosedFolder::~ClosedFolder() { closedFolder[0] = 0; }

FailedSync::FailedSync(const QString& folder, int code, long n)
{
    std::snprintf(syncFolder, sizeof syncFolder, "%s", folderPrefix(folder).constData());
    syncsLeft = n;
    syncFailed = false;
    // The code is stored last, and syncFails reads it first, so a nonzero code comes with the new
    // countdown already in place.
    syncFailure = code;
}

FailedSync::~FailedSync() { syncFailure = 0; }

bool FailedSync::fired() const { return syncFailed.load(); }

KilledAtNameChange::KilledAtNameChange(const QString& folder, long n)
{
    std::snprintf(nameChangeFolder, sizeof nameChangeFolder, "%s", folderPrefix(folder).constData());
    // The count restarts for each object, so seen() reports only this run.
    nameChangesSeen = 0;
    killAtNameChange = n;
}

KilledAtNameChange::~KilledAtNameChange()
{
    nameChangeFolder[0] = 0;
    killAtNameChange = 0;
}

long KilledAtNameChange::seen() const { return nameChangesSeen.load(); }

RefusedName::RefusedName(const QString& path)
{
    std::snprintf(refusedName, sizeof refusedName, "%s", QFile::encodeName(path).constData());
}

RefusedName::~RefusedName() { refusedName[0] = 0; }

Armed::Armed(const QString& folder, Fault f, long n)
{
    std::snprintf(watchedFolder, sizeof watchedFolder, "%s", folderPrefix(folder).constData());
    fault = int(f);
    writesLeft = n;
    faultMet = false;
    // armed is set last, after the folder, fault and countdown it enables.
    armed = true;
}

Armed::~Armed() { armed = false; }

bool Armed::fired() const { return faultMet.load(); }

// Nothing here resets these flags, so the next matching rename or removal kills the process.
void killAtManualPayNaming() { killAtNaming = true; }

void beforeManualPayNaming(std::function<void()> hook) { beforeNaming = std::move(hook); }

void killAtPartialRemoval() { killAtRemoval = true; }

int sweep(const QString& folder, Fault f, const std::function<QString()>& attempt,
          const std::function<void(const QString&)>& afterFault)
{
    // Each run gets a fresh Armed, destroyed before afterFault, so the checks run with writes
    // unhindered. If attempt writes 3 times, runs 1 to 3 reach the fault, run 4 does not and must
    // succeed, and 3 is returned.
    for (long n = 1; n < 10000; ++n) {
        QString failure;
        bool reached = false;
        {
            Armed disk(folder, f, n);
            failure = attempt();
            reached = disk.fired();
        }
        if (!reached) {
            EXPECT_EQ(failure, QString()) << "a run the fault did not reach";
            return int(n - 1);
        }
        SCOPED_TRACE("the fault at write " + std::to_string(n));
        afterFault(failure);
    }
    // Reached only if even n = 9999 met the fault.
    ADD_FAILURE() << "the runs never ended";
    return 0;
}

} // namespace corvalis::test::disk
