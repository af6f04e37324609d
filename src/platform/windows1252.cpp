#include "platform/windows1252.h"

#include <array>

namespace corvalis::cp1252 {

namespace {
// 0x80..0x9F; the other codes are Latin-1. The five codes the page leaves
// unassigned map to the C1 controls of the same number, as Windows maps them,
// so that every byte survives a round trip.
constexpr std::array<char16_t, 32> high = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
}

QChar charOf(int code)
{
    if (code >= 0x80 && code <= 0x9F)
        return QChar(high[static_cast<std::size_t>(code - 0x80)]);
    return QChar(static_cast<char16_t>(code & 0xFF));
}

int codeOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (std::size_t i = 0; i < high.size(); ++i)
        if (high[i] == u)
            return static_cast<int>(0x80 + i);
    return -1;
}

QByteArray encode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const int code = codeOf(c);
        out.append(code < 0 ? '?' : static_cast<char>(code));
    }
    return out;
}

QString decode(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes)
        out.append(charOf(static_cast<unsigned char>(b)));
    return out;
}

} // namespace corvalis::cp1252
