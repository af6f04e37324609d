#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace corvalis::test {

// Another program with a transaction open on a database file: a connection
// of its own, outside the tool, that runs `begin` at once and `end` at
// release() or the end of the object.
class ForeignTransaction {
public:
    ForeignTransaction(const QString& file, const char* begin, const char* end) : end_(end)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << file.toStdString() << ": " << sqlite3_errmsg(db_);
        else if (sqlite3_exec(db_, begin, nullptr, nullptr, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot begin on " << file.toStdString() << ": " << sqlite3_errmsg(db_);
    }
    ~ForeignTransaction() { release(); }
    ForeignTransaction(const ForeignTransaction&) = delete;
    ForeignTransaction& operator=(const ForeignTransaction&) = delete;

    void release()
    {
        if (!db_)
            return;
        sqlite3_exec(db_, end_, nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
    const char* end_;
};

// Another program holding a database file: an exclusive lock that no reader
// or writer gets past until release() or the end of the object.
class ForeignLock : public ForeignTransaction {
public:
    explicit ForeignLock(const QString& file) : ForeignTransaction(file, "BEGIN EXCLUSIVE", "ROLLBACK") {}
};

// Another program in the middle of a read: its read transaction stays open
// until release() or the end of the object. Readers and a writer's changes
// get past it, a writer's commit does not.
class ForeignRead : public ForeignTransaction {
public:
    explicit ForeignRead(const QString& file)
        : ForeignTransaction(file, "BEGIN; SELECT count(*) FROM sqlite_schema", "COMMIT")
    {
    }
};

// Whether another program could take the write lock of a database file at
// this moment (BEGIN IMMEDIATE, without waiting): false while a connection
// holds a write transaction open on it.
inline bool writeLockFree(const QString& file)
{
    sqlite3* db = nullptr;
    const bool free = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
                      && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (free)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return free;
}

// Another copy of the tool in the middle of a write: on a thread of its own
// it takes the write lock, runs `statements` and commits a moment later,
// while the test goes on. Until then readers see the rows as they were and
// a writer waits for the lock.
class ForeignWriteUnderWay {
public:
    ForeignWriteUnderWay(const QString& file, const QByteArray& statements)
    {
        std::promise<bool> begun;
        auto written = begun.get_future();
        thread_ = std::thread([path = file.toUtf8(), statements, begun = std::move(begun)]() mutable {
            sqlite3* db = nullptr;
            // Its commit waits for a reader of the tool to finish its read,
            // as the tool's own connections do, rather than failing at once
            // and losing the write.
            const bool ok = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
                            && sqlite3_busy_timeout(db, 10000) == SQLITE_OK
                            && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK
                            && sqlite3_exec(db, statements.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
            begun.set_value(ok);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                ADD_FAILURE() << "the other copy's commit failed: " << sqlite3_errmsg(db);
            else if (!ok)
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        if (!written.get())
            ADD_FAILURE() << "the other copy's write failed";
    }
    ~ForeignWriteUnderWay() { finish(); }
    ForeignWriteUnderWay(const ForeignWriteUnderWay&) = delete;
    ForeignWriteUnderWay& operator=(const ForeignWriteUnderWay&) = delete;

    // Waits until the write has been committed.
    void finish()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

} // namespace corvalis::test
