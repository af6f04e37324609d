#include "support/watched_files.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace corvalis::test {

namespace {
// A database ("x.sqlite") or one of its journals ("x.sqlite-journal",
// "x.sqlite-wal", a super journal "x.sqlite-mj..."); a copy written beside
// a database under a name of its own ("x.sqlite.AbCdEf") is a plain file.
bool isDatabaseOrJournal(const char* path)
{
    for (const char* at = std::strstr(path, ".sqlite"); at; at = std::strstr(at + 1, ".sqlite")) {
        const char next = at[std::strlen(".sqlite")];
        if (next == 0 || next == '-')
            return true;
    }
    return false;
}
} // namespace

bool isWatchedFile(int fd, const char* folder)
{
    const std::size_t folderLength = std::strlen(folder);
    if (folderLength == 0)
        return false;
    char target[4096];
    if (!pathOfDescriptor(fd, target, sizeof target))
        return false;
    return std::strncmp(target, folder, folderLength) == 0 && !isDatabaseOrJournal(target);
}

bool pathOfDescriptor(int fd, char* target, unsigned long size)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, size - 1);
    if (n <= 0)
        return false;
    target[n] = 0;
    return true;
}

} // namespace corvalis::test
