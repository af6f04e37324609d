#include "app/password_transform.h"

namespace corvalis {

namespace {
// Meridal's table: the image of ' ' .. '~' in order. No character maps to a
// blank: Meridal's server ignores trailing blanks when it compares, and the
// check trims the form, so a blank in the form would let a password be typed
// without its last character and keep one that begins with that character
// from ever signing in. The blank's place among the images is taken by '§'.
constexpr char16_t images[] =
    u"N^]2{tl~$&T:=8?}43dnZeU/a.@[YWV7#BAv<;w(qLM'!0ki*)I96%mJPpRDcuS,jHK\u00a7hxgXb|FQ`>\\O1+\"zofr_sy5-EGC";
static_assert(sizeof(images) / sizeof(char16_t) == 96, "95 printable characters");
} // namespace

QString storedPasswordForm(const QString& password)
{
    QString out;
    out.reserve(password.size());
    for (const QChar c : password) {
        const char16_t u = c.unicode();
        out.append(u >= 0x20 && u <= 0x7E ? QChar(images[u - 0x20]) : c);
    }
    return out;
}

} // namespace corvalis
