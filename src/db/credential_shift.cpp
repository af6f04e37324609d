#include "db/credential_shift.h"

#include "platform/windows1252.h"

namespace corvalis {

namespace {
QString shifted(const QString& text, int delta, int count)
{
    QString out;
    const int n = std::min<int>(count, int(text.size()));
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        const int code = cp1252::codeOf(text.at(i));
        // A shifted code wraps within the byte, both ways, so every line
        // can be restored; a character outside the page is kept as it is.
        if (code < 0)
            out.append(text.at(i));
        else
            out.append(cp1252::charOf((code + delta) & 0xFF));
    }
    return out;
}
} // namespace

QString encrypts(const QString& text, int shift, int count) { return shifted(text, shift, count); }

QString decrypts(const QString& text, int shift, int count) { return shifted(text, -shift, count); }

} // namespace corvalis
