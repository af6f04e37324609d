#include "platform/parallel_read.h"

#include <QThread>
#include <algorithm>
#include <exception>
#include <thread>

namespace corvalis {

int parallelReadParts() { return std::clamp(QThread::idealThreadCount(), 1, 8); }

void readInParallel(SqlConnection& connection, int parts, const std::function<void(SqlConnection&, int)>& read,
                    std::optional<int> readerCacheKib)
{
    // Inside a transaction the parts run one after another on the connection
    // itself: other connections would not see its changes, and could wait
    // on its locks.
    if (parts <= 1 || connection.transactionDepth() > 0) {
        for (int part = 0; part < std::max(parts, 1); ++part)
            read(connection, part);
        return;
    }
    SqlConnection::ReaderOrigin origin = connection.readerOrigin();
    origin.cacheKib = readerCacheKib;
    std::vector<std::exception_ptr> failures(static_cast<size_t>(parts));
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(parts));
    const auto joinAll = [&] {
        for (std::thread& thread : threads)
            thread.join();
    };
    try {
        for (int part = 0; part < parts; ++part)
            threads.emplace_back([&, part] {
                try {
                    // A connection belongs to the thread that opened it.
                    const auto reader = SqlConnection::openReader(origin);
                    read(*reader, part);
                } catch (...) {
                    failures[static_cast<size_t>(part)] = std::current_exception();
                }
            });
    } catch (...) {
        // No thread to be had: the parts already started still finish first.
        joinAll();
        throw;
    }
    joinAll();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

namespace {

// Only a text cuts a key's ranges. The database sorts every number before
// every text and every blob after them, each kind in its own order; a
// number or blob made into a text to be bound would fall among the texts
// wherever its digits or bytes put it, out of order with the cuts before
// it, and the ranges would overlap. Cut at texts alone, they hold the
// numbers in the first range and the blobs in the last.
bool cutsKey(const QVariant& key) { return !key.isNull() && key.typeId() == QMetaType::QString; }

} // namespace

KeyRanges KeyRanges::fromSample(const std::vector<Row>& sample, int parts)
{
    qint64 total = 0;
    for (const Row& row : sample)
        if (cutsKey(row.value(0)))
            total += row.value(1).toLongLong();
    KeyRanges ranges;
    qint64 before = 0;
    for (const Row& row : sample) {
        if (!cutsKey(row.value(0)))
            continue;
        // A key starts the next range once the rows before it fill this one.
        if (before > 0 && before * parts >= total * ranges.count() && ranges.count() < parts)
            ranges.starts_.append(row.value(0).toString());
        before += row.value(1).toLongLong();
    }
    return ranges;
}

namespace {

// Range `part` of `count` consecutive ranges of `column`, cut at cut(1) to
// cut(count - 1): the first has no lower end and the last no upper end.
// The first also holds the nulls when asked to.
QString rangeCondition(const QString& column, int part, int count, bool firstHoldsNulls)
{
    const bool first = part == 0, last = part == count - 1;
    if (first && last)
        return QStringLiteral("1");
    if (first)
        return (firstHoldsNulls ? QStringLiteral("(%1 IS NULL OR %1 < ?)") : QStringLiteral("%1 < ?")).arg(column);
    if (last)
        return QStringLiteral("%1 >= ?").arg(column);
    return QStringLiteral("%1 >= ? AND %1 < ?").arg(column);
}

QVariantList rangeBinds(int part, int count, const std::function<QVariant(int cut)>& cut)
{
    QVariantList values;
    if (part > 0)
        values.append(cut(part));
    if (part < count - 1)
        values.append(cut(part + 1));
    return values;
}

} // namespace

QString KeyRanges::condition(const QString& column, int part) const
{
    return rangeCondition(column, part, count(), true);
}

QVariantList KeyRanges::binds(int part) const
{
    return rangeBinds(part, count(), [this](int cut) { return QVariant(starts_.at(cut - 1)); });
}

RowidRanges RowidRanges::of(SqlConnection& connection, const QString& table, int parts)
{
    RowidRanges ranges;
    // Apart, each is read from one end of the table; together they would
    // read every row.
    const auto span = connection.firstRow(
        Sql(QStringLiteral("SELECT (SELECT min(rowid) FROM %1), (SELECT max(rowid) FROM %1)").arg(table)));
    if (!span || span->value(0).isNull())
        return ranges;
    const qint64 first = span->value(0).toLongLong();
    // Rowids may run from the least 64-bit number to the greatest, more of
    // them than a 64-bit number holds: the distance from the first to the
    // last is counted unsigned, and their number kept as whole * count +
    // left. Cut c lies c/count of the way along them: never past the last,
    // always past the cut before.
    const quint64 distance = quint64(span->value(1).toLongLong()) - quint64(first);
    const quint64 asked = quint64(std::max(parts, 1));
    const quint64 count = distance < asked ? distance + 1 : asked;
    quint64 whole = distance / count, left = distance % count + 1;
    if (left == count) {
        ++whole;
        left = 0;
    }
    for (quint64 cut = 1; cut < count; ++cut)
        ranges.cuts_.push_back(qint64(quint64(first) + cut * whole + cut * left / count));
    return ranges;
}

QString RowidRanges::condition(const QString& rowid, int part) const
{
    return rangeCondition(rowid, part, count(), false);
}

QVariantList RowidRanges::binds(int part) const
{
    return rangeBinds(part, count(), [this](int cut) { return QVariant(cuts_.at(size_t(cut - 1))); });
}

bool anyRowInParallel(SqlConnection& connection, const QString& table, const QString& condition,
                      const QVariantList& binds)
{
    const RowidRanges parts = RowidRanges::of(connection, table, parallelReadParts());
    // Each part sets its own element: ints, as a vector<bool> packs its
    // elements into words that the parts would share.
    const std::vector<int> found = readPartsInParallel(
        connection, parts.count(),
        [&](SqlConnection& reader, int part) {
            return int(reader.hasRow(Sql(QStringLiteral("SELECT 1 FROM %1 t WHERE %2 AND (%3)")
                                             .arg(table, parts.condition(QStringLiteral("t.rowid"), part), condition),
                                         parts.binds(part) + binds)));
        },
        onePassCacheKib);
    return std::find(found.begin(), found.end(), 1) != found.end();
}

} // namespace corvalis
