#include "support/watched_files.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace corvalis::test {

bool isWatchedFile(int fd, const char* folder)
{
    const std::size_t folderLength = std::strlen(folder);
    if (folderLength == 0)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = 0;
    return std::strncmp(target, folder, folderLength) == 0 && !std::strstr(target, ".sqlite");
}

} // namespace corvalis::test
