#pragma once

#include <QString>

namespace corvalis {
struct AppContext;
class SqlConnection;
}

namespace corvalis::transfer {

class StagingDay;

// The most credits one upload file holds.
inline constexpr int creditsPerFile = 5000;

// The number of upload files the day's credits to pay need.
int filesNeeded(qint64 credits);

// Numbers the day's unnumbered credits to pay into upload batches 1..n of
// at most 5000, in SOL ID, Finacle account and reference order, all batches
// by the same few statements; then every credit of any day still without a
// number gets 0. Returns n.
int numberBatches(SqlConnection& connection, const StagingDay& day);

// The account correction: re-matches the day's rejected credits after new
// mappings were imported, reports those still rejected, and numbers the
// day's credits into batches. One transaction; a failure leaves every table
// as it was.
class AccountCorrection {
public:
    enum class Outcome { Completed, Failed };
    explicit AccountCorrection(AppContext& context) : context_(context) {}
    Outcome run();

private:
    int correctAndNumber(const StagingDay& day, bool& rejectedToday);
    AppContext& context_;
};

} // namespace corvalis::transfer
