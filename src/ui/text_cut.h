#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Long names cut to fit a column so that rows that differ still read apart:
// FTO numbers of one office and one day share their start and their end, and
// a cut in the middle would take away the very digits that tell them apart.
namespace corvalis::textcut {

// How a text's width is measured: in pixels in a window, in characters in a
// test.
using WidthOf = std::function<int(const QString&)>;

// What a list of texts shares: the number of characters at the start and at
// the end that all of them have in common. Each is cut back to a whole word
// (a run of letters and digits), so the part that differs keeps the rest of
// its word. Nothing is shared by fewer than two different texts.
struct SharedEnds {
    int head = 0;
    int tail = 0;
    bool operator==(const SharedEnds&) const = default;
};
SharedEnds sharedEnds(const QStringList& texts);

// The mark that stands for a cut-out part.
inline constexpr QChar cutMark(0x2026);

// `text` made to fit `width`: whole when it fits. Otherwise the cut falls on
// what the texts share, so that the part that differs stays whole: first in
// the shared start ("…121226FTO_000123_8741_p2w.xml"), then, when that is not
// enough, the shared start goes whole and the shared end is cut from its far
// side ("…000123_874…"). Only a differing part too wide by itself, or a text
// that shares nothing, is cut in its middle.
QString cutToWidth(const QString& text, SharedEnds shared, int width, const WidthOf& widthOf);

} // namespace corvalis::textcut
