#pragma once

#include "db/tables.h"

#include <QString>

// The columns the seeding tools write, in the order they give the values:
// the seeder and the histories of the benchmarks fill the tool's tables in
// the order the tool defines them.
namespace corvalis::seed::rowcolumns {

inline QString listOf(const TableDef& table) { return table.columnNames().join(QStringLiteral(", ")); }

// An FTO's header; the live tray's and the archive's carry PFMS columns
// that the backup tray's lack.
inline QString header(bool withPfms)
{
    return listOf(withPfms ? tables::filesReceived() : tables::filesReceived().firstColumns(tables::trayHeaderColumns()));
}

// A payment; the columns of a payment made again are the tool's own, which
// a money-order site's payments lack.
inline QString payment(bool withPaidAgain)
{
    return listOf(withPaidAgain ? tables::workerRecords()
                                : tables::workerRecords().firstColumns(tables::workerRecordsMoneyOrderColumns()));
}

// A credit, staged (FinacleTrantemp) or posted (FinacleTransactions).
inline QString credit() { return listOf(tables::finacleTrantemp()); }

} // namespace corvalis::seed::rowcolumns
