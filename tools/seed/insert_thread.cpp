/*
 * Moves rows from the caller's thread to a worker thread that feeds them to BulkInserts. add()
 * packs rows into the current Batch, and push() hands each full batch to a bounded queue under
 * mutex_. run() pops the batches, adds each row to its target and returns the emptied batch to
 * spare_ for reuse. finish() pushes the rest and sets finished_, after which run() flushes every
 * target, calls then_ and exits; wait() joins and rethrows any stored error.
 */
#include "seed/insert_thread.h"

#include "seed/bulk_insert.h"

#include <span>

namespace corvalis::seed {

namespace {
// add() hands the batch over once it holds this many rows.
constexpr std::size_t rowsPerBatch = 512;
// Enough to ride out a slow step without the maker waiting, few enough that
// the queue holds a few megabytes at most.
constexpr std::size_t queuedBatches = 16;
} // namespace

void InsertThread::Batch::clear()
{
    targets.clear();
    sizes.clear();
    values.clear();
}

InsertThread::InsertThread(std::vector<BulkInsert*> targets)
    : targets_(std::move(targets)), thread_([this] { run(); })
{
}

InsertThread::~InsertThread()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void InsertThread::add(std::size_t target, std::initializer_list<QVariant> values)
{
    // The values of all rows lie end to end; sizes records each row's count so run() can cut them
    // apart again.
    current_.targets.push_back(target);
    current_.sizes.push_back(values.size());
    current_.values.insert(current_.values.end(), values.begin(), values.end());
    if (current_.targets.size() >= rowsPerBatch)
        push();
}

void InsertThread::push()
{
    std::unique_lock lock(mutex_);
    // Blocks while sixteen batches wait; a failure or a stop on the worker also wakes it, so the
    // caller never waits on a dead thread.
    changed_.wait(lock, [this] { return queue_.size() < queuedBatches || error_ || stopped_; });
    if (error_)
        std::rethrow_exception(error_);
    queue_.push_back(std::move(current_));
    // Reuses an emptied batch when one is spare, keeping the capacity of its vectors.
    if (spare_.empty()) {
        current_ = Batch();
    } else {
        current_ = std::move(spare_.back());
        spare_.pop_back();
    }
    lock.unlock();
    changed_.notify_all();
}

void InsertThread::finish(std::function<void()> then)
{
    if (!current_.targets.empty())
        push();
    {
        std::lock_guard lock(mutex_);
        // then_ is set under the same lock as finished_, so run() finds it once it sees finished_.
        then_ = std::move(then);
        finished_ = true;
    }
    changed_.notify_all();
}

void InsertThread::wait()
{
    if (thread_.joinable())
        thread_.join();
    throwIfFailed();
}

void InsertThread::throwIfFailed()
{
    std::lock_guard lock(mutex_);
    if (error_)
        std::rethrow_exception(error_);
}

void InsertThread::run()
{
    try {
        for (;;) {
            Batch batch;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return !queue_.empty() || finished_ || stopped_; });
                // A stop drops the queued rows and skips both the flush and then_.
                if (stopped_)
                    return;
                if (queue_.empty())
                    break; // finished, every row written
                batch = std::move(queue_.front());
                queue_.pop_front();
            }
            // Wakes a push() that is waiting for room.
            changed_.notify_all();
            std::size_t first = 0;
            for (std::size_t row = 0; row < batch.targets.size(); ++row) {
                targets_[batch.targets[row]]->add(std::span<const QVariant>(&batch.values[first], batch.sizes[row]));
                first += batch.sizes[row];
            }
            batch.clear();
            std::lock_guard lock(mutex_);
            spare_.push_back(std::move(batch));
        }
        for (BulkInsert* target : targets_)
            if (target)
                target->flush();
        std::function<void()> then;
        {
            std::lock_guard lock(mutex_);
            then = std::move(then_);
        }
        if (then)
            then();
    } catch (...) {
        {
            // The error is kept for push() and wait() to rethrow; the notify wakes a push() that
            // is blocked.
            std::lock_guard lock(mutex_);
            error_ = std::current_exception();
        }
        changed_.notify_all();
    }
}

} // namespace corvalis::seed
