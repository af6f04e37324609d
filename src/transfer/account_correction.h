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
// mappings were imported, numbers the day's credits into batches, then
// reports those still rejected. One transaction; a failure leaves every
// table as it was. A report that cannot be written after the commit is
// said after what was done, and the run counts as completed.
class AccountCorrection {
public:
    enum class Outcome {
        Completed,
        Failed, // a statement failed: nothing changed
        InUse,  // another copy or program held the database: nothing changed, the clerk may try again
    };
    explicit AccountCorrection(AppContext& context) : context_(context) {}
    Outcome run();

private:
    int correctAndNumber(const StagingDay& day, bool& rejectedToday);
    void tellDone(int files);
    AppContext& context_;
};

} // namespace corvalis::transfer
