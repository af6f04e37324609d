#pragma once

#include "platform/sql_connection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace corvalis {

// How many parts a long read is cut into: one per processor, at most eight.
int parallelReadParts();
// The page cache, in KiB, that a reader keeps of each database when it
// passes once over its rows: a large one would hold nothing it reads again,
// and the readers' caches add up.
constexpr int onePassCacheKib = 2 * 1024;

// Runs `read` once for each part 0..parts-1, all at the same time, each on
// a thread of its own over its own read-only copy of `connection`: the
// copies read what is committed. A single part, or parts asked for inside a
// transaction, run on `connection` itself, one after another.
// Returns when every part has ended; when parts failed, rethrows the error
// of the first of them. `readerCacheKib`, when given, is the page cache each
// copy keeps of each database (onePassCacheKib for a single pass).
void readInParallel(SqlConnection& connection, int parts, const std::function<void(SqlConnection&, int part)>& read,
                    std::optional<int> readerCacheKib = std::nullopt);

// The same, returning what each part's read returned, in part order.
template <class Read, class Result = std::invoke_result_t<Read, SqlConnection&, int>>
std::vector<Result> readPartsInParallel(SqlConnection& connection, int parts, Read read,
                                        std::optional<int> readerCacheKib = std::nullopt)
{
    std::vector<Result> results(static_cast<size_t>(parts));
    readInParallel(
        connection, parts,
        [&](SqlConnection& reader, int part) { results[static_cast<size_t>(part)] = read(reader, part); },
        readerCacheKib);
    return results;
}

// Consecutive ranges of a text key, in the key column's own collation, that
// together hold every row: the first also holds the rows without a key (and
// those whose key is a number), the last has no upper end (and holds those
// whose key is a blob). Cut at texts only, so that each holds about as many
// of the texts' rows as the next, going by a sample of the key's values.
class KeyRanges {
public:
    // One range: every row.
    KeyRanges() = default;
    // `sample`: rows of (key, number of rows), one per distinct key, in the
    // key's order; a row whose key is not a text is passed over.
    static KeyRanges fromSample(const std::vector<Row>& sample, int parts);

    int count() const { return int(starts_.size()) + 1; }
    // The condition that keeps range `part` of `column`; bind binds(part) to
    // its '?'s.
    QString condition(const QString& column, int part) const;
    QVariantList binds(int part) const;

private:
    QStringList starts_; // the first key of each range after the first
};

// Consecutive ranges of a table's rowids, each as wide as the next (to one
// rowid), that together hold every row: they cut a read of a whole table
// into parts without reading its rows first.
class RowidRanges {
public:
    // `table` as statements name it: "dedaridiz.FinacleTrantemp".
    static RowidRanges of(SqlConnection& connection, const QString& table, int parts);

    int count() const { return int(cuts_.size()) + 1; }
    // The condition that keeps range `part` of `rowid` (a table's rowid, as
    // "t.rowid"); bind binds(part) to its '?'s.
    QString condition(const QString& rowid, int part) const;
    QVariantList binds(int part) const;

private:
    std::vector<qint64> cuts_; // the first rowid of each range after the first
};

// Whether any row of `table` meets `condition` ('?'s bound from `binds`;
// the row is named `t`, and bare columns are its), the table read in rowid
// ranges side by side: for the questions whose answer is mostly no, which
// only a pass over every row can give.
bool anyRowInParallel(SqlConnection& connection, const QString& table, const QString& condition,
                      const QVariantList& binds = {});

} // namespace corvalis
