#include "app/password_transform.h"

namespace corvalis {

namespace {
// Meridal's table: the image of ' ' .. '~' in order.
constexpr char16_t permutation[] =
    u",[N;/Y(n*em!=GUA|-^g5QK\"C+]If'7\\~J18k0TE_VO.v`&rL#$BH>W}6PRh 3lMbxSjsF{c)<z9o%wyud2@i4DaZqX:?pt";
static_assert(sizeof(permutation) / sizeof(char16_t) == 96, "95 printable characters");
} // namespace

QString storedPasswordForm(const QString& password)
{
    QString out;
    out.reserve(password.size());
    for (const QChar c : password) {
        const char16_t u = c.unicode();
        out.append(u >= 0x20 && u <= 0x7E ? QChar(permutation[u - 0x20]) : c);
    }
    return out;
}

} // namespace corvalis
