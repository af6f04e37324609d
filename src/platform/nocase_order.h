#pragma once

#include <QByteArrayView>
#include <algorithm>
#include <cstring>

// The order the server gives texts of a NOCASE column, for the few places
// that sort such texts themselves rather than ask the server to: ASCII
// letters without regard to case, every other byte of the UTF-8 text as it
// is, the comparison stopping at a nul, then the shorter text first.
namespace corvalis::nocase {

inline char folded(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

inline int compare(QByteArrayView a, QByteArrayView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const auto differ = std::mismatch(a.begin(), a.begin() + common, b.begin(),
                                      [](char c, char d) { return folded(c) == folded(d); });
    const qsizetype same = differ.first - a.begin();
    const bool nulFirst = std::memchr(a.data(), 0, std::size_t(same)) != nullptr;
    if (same < common && !nulFirst)
        return int(static_cast<unsigned char>(folded(*differ.first)))
            - int(static_cast<unsigned char>(folded(*differ.second)));
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace corvalis::nocase
