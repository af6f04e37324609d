#pragma once

#include <QVariant>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>

namespace corvalis::seed {

class BulkInsert;

// Runs the steps of some BulkInserts on a thread of its own, so that the
// rows of a database file of their own are written while the next rows are
// made. Rows travel in batches through a queue of bounded length: memory
// stays the same whatever the number of rows. The statements' connections
// are opened, begun and committed by the caller; only the steps run here,
// one at a time, in the order the rows were added.
class InsertThread {
public:
    explicit InsertThread(std::vector<BulkInsert*> targets);
    // Stops without the rest of the rows when wait() was not called (an
    // error on its way): the caller throws the files away.
    ~InsertThread();
    InsertThread(const InsertThread&) = delete;
    InsertThread& operator=(const InsertThread&) = delete;

    // One row for targets[target]. Throws the thread's error if it failed.
    void add(std::size_t target, std::initializer_list<QVariant> values);
    // After the last row: `then` runs on the thread once every row is in.
    void finish(std::function<void()> then = {});
    // Waits for the rows and `then`; throws what either threw.
    void wait();

private:
    struct Batch {
        std::vector<std::size_t> targets;
        std::vector<std::size_t> sizes;
        std::vector<QVariant> values;
        void clear();
    };
    void push();
    void run();
    void throwIfFailed();

    std::vector<BulkInsert*> targets_;
    Batch current_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> queue_;
    std::vector<Batch> spare_; // emptied batches, reused so a row costs no allocation
    bool finished_ = false;
    bool stopped_ = false;
    std::function<void()> then_;
    std::exception_ptr error_;
    std::thread thread_;
};

} // namespace corvalis::seed
