#include "ui/text_cut.h"

#include <algorithm>

namespace corvalis::textcut {

namespace {

const QString mark(cutMark);

// The greatest n in [low, high] for which fits(n) holds, fits being true up
// to some n and false after it; low - 1 when it holds for none.
int greatestFitting(int low, int high, const std::function<bool(int)>& fits)
{
    int best = low - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        if (fits(middle)) {
            best = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return best;
}

bool isWordCharacter(QChar c) { return c.isLetterOrNumber(); }

// The text with its middle cut out, as much of both ends kept as fits.
QString cutInTheMiddle(const QString& text, int width, const WidthOf& widthOf)
{
    const auto kept = [&](int n) { return text.left(n - n / 2) + mark + text.right(n / 2); };
    const int n = greatestFitting(0, int(text.size()) - 1, [&](int k) { return widthOf(kept(k)) <= width; });
    return kept(std::max(n, 0));
}

} // namespace

SharedEnds sharedEnds(const QStringList& texts)
{
    QStringList different = texts;
    different.removeDuplicates();
    if (different.size() < 2)
        return {};
    const QString& first = different.front();
    qsizetype shortest = first.size();
    for (const QString& text : std::as_const(different))
        shortest = std::min(shortest, text.size());

    qsizetype head = 0;
    while (head < shortest
           && std::all_of(different.cbegin(), different.cend(), [&](const QString& t) { return t[head] == first[head]; }))
        ++head;
    while (head > 0 && isWordCharacter(first[head - 1]))
        --head;

    qsizetype tail = 0;
    const auto endsAlike = [&](qsizetype n) {
        return std::all_of(different.cbegin(), different.cend(),
                           [&](const QString& t) { return t[t.size() - 1 - n] == first[first.size() - 1 - n]; });
    };
    while (head + tail < shortest && endsAlike(tail))
        ++tail;
    while (tail > 0 && isWordCharacter(first[first.size() - tail]))
        --tail;
    return {int(head), int(tail)};
}

QString cutToWidth(const QString& text, SharedEnds shared, int width, const WidthOf& widthOf)
{
    if (widthOf(text) <= width)
        return text;
    const int size = int(text.size());
    const int head = std::clamp(shared.head, 0, size);
    const int tail = std::clamp(shared.tail, 0, size - head);
    const QString leading = head > 0 ? mark : QString();

    // The shared start, from its beginning.
    if (head > 0) {
        const auto from = [&](int dropped) { return mark + text.mid(dropped); };
        const int dropped = size - greatestFitting(size - head, size - 1, [&](int keep) {
            return widthOf(from(size - keep)) <= width;
        });
        if (dropped <= head)
            return from(dropped);
    }
    // Then the shared end, from its far side, the differing part whole.
    if (tail > 0) {
        const int differing = size - head - tail;
        const auto upTo = [&](int kept) { return leading + text.mid(head, kept) + mark; };
        const int kept = greatestFitting(differing, size - head - 1, [&](int n) { return widthOf(upTo(n)) <= width; });
        if (kept >= differing)
            return upTo(kept);
    }
    // The differing part is wider than the column by itself.
    if (head > 0 || tail > 0) {
        const QString trailing = tail > 0 ? mark : QString();
        const int room = width - widthOf(leading + trailing);
        return leading + cutInTheMiddle(text.mid(head, size - head - tail), room, widthOf) + trailing;
    }
    return cutInTheMiddle(text, width, widthOf);
}

} // namespace corvalis::textcut
