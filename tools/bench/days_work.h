#pragma once

#include "platform/sql_connection.h"

// The open work of a large office's day, added to a seeded server: shared by
// the benchmarks of single steps and of the whole working day.
namespace corvalis::bench {

inline constexpr int daysWorkOffices = 40;
inline constexpr int daysWorkPaymentsPerFto = 50;

// Forty mapped offices (SOL IDs 4000xxxx); `payments` open payments in FTOs
// of 50; mappings for nine payments in ten, a tenth of them by the old
// account with leading zeros. Work the seeder left half done is settled
// first, since it would stop the extraction.
void addTheDaysWork(SqlConnection& c, int payments);

} // namespace corvalis::bench
