/*
 * Decides whether an INSERT ... SELECT can run without width checks, then runs the copy that way
 * or with the checks. For each copied value, the target column's declared width is compared with
 * the longest text the value can carry, read from the site's catalog. Each table's column list is
 * read at most once per call and cached in a map keyed by table name.
 */
#include "platform/copy_widths.h"

#include "platform/sql_connection.h"
#include "platform/table_def.h"

#include <algorithm>
#include <map>
#include <optional>

namespace corvalis {

bool copiedValuesFitTheirColumns(SqlConnection& c, const QString& database, const QString& table,
                                 const std::vector<CopiedValue>& values)
{
    std::map<QString, std::vector<ColumnInfo>> catalog;
    const auto declared = [&](const QString& tableName, const QString& column) -> std::optional<ColumnInfo> {
        auto [known, added] = catalog.try_emplace(tableName);
        if (added)
            known->second = c.columns(database, tableName);
        for (const ColumnInfo& info : known->second)
            if (info.name.compare(column, Qt::CaseInsensitive) == 0)
                return info;
        return std::nullopt;
    };
    for (const CopiedValue& value : values) {
        const auto filled = declared(table, value.column);
        if (!filled)
            return false;
        const auto width = declaredWidth(filled->declaredType);
        // A target column without a declared width takes any length, so this value needs no check.
        if (!width)
            continue;
        int longest = value.length;
        if (!value.fromTable.isEmpty()) {
            // A source without a width may hold a value of any length.
            const auto source = declared(value.fromTable, value.fromColumn);
            const auto sourceWidth = source ? declaredWidth(source->declaredType) : std::nullopt;
            if (!sourceWidth)
                return false;
            // Example: the target is varchar(10), the literal length is 4 and the source is
            // varchar(12). That makes longest 12, which exceeds 10, so the answer is false.
            longest = std::max(longest, *sourceWidth);
        }
        if (longest > *width)
            return false;
    }
    return true;
}

void copyCheckingWidthsOnlyWhereNeeded(SqlConnection& c, const QString& database, const QString& table,
                                       const std::vector<CopiedValue>& values, const std::function<void()>& copy)
{
    if (copiedValuesFitTheirColumns(c, database, table, values))
        c.skippingChecks(copy);
    else
        copy();
}

} // namespace corvalis
