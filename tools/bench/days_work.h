#pragma once

#include "platform/sql_connection.h"
#include "seed/server_builder.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The open work of a large office's day, added to a seeded server: shared by
// the benchmarks of single steps and of the whole working day, and by the
// test that checks what they measure over.
namespace corvalis::bench {

inline constexpr int daysWorkOffices = 40;
inline constexpr int daysWorkPaymentsPerFto = 50;
// Credits of earlier days in the history for each open payment of the day.
inline constexpr int historyPerPayment = 10;

// The open payments the day holds when `asked` for: whole FTOs only.
inline constexpr int daysPayments(int asked) { return asked / daysWorkPaymentsPerFto * daysWorkPaymentsPerFto; }

// `count` message serials as the scheme issues them: random GUIDs, upper
// case, scattered over their whole width. Drawn from a fixed seed, so that
// every run measures over the same data.
QStringList scatteredSerials(int count, quint32 seed = 1);

// Forty mapped offices (SOL IDs 4000xxxx); `payments` open payments in FTOs
// of 50; mappings for nine payments in ten, a tenth of them by the old
// account with leading zeros. Work the seeder left half done is closed
// first, since it would stop the extraction; it is sealed with `sealSalt`
// as the tool seals a closed FTO.
void addTheDaysWork(SqlConnection& c, int payments, const QString& sealSalt);

// A head office on `server` as the seeder makes it for `day`, with a
// history of `payments` times historyPerPayment credits from the seeder's
// own generator, and the day's work above. The day's FTOs hold 50 payments
// each: a size that is no multiple of 50 is rounded down.
void seedTheDaysWork(seed::ServerBuilder& server, const QDate& day, int payments);

// The same in `folder`: its local store and server `server`.
void seedTheDaysSite(const QString& folder, const QString& server, const QString& password, const QDate& day,
                     int payments);

} // namespace corvalis::bench
