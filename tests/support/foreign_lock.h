#pragma once

#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace corvalis::test {

// Another program holding a database file: a connection of its own, outside
// the tool, with an exclusive lock that no reader or writer gets past until
// release() or the end of the object.
class ForeignLock {
public:
    explicit ForeignLock(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << file.toStdString() << ": " << sqlite3_errmsg(db_);
        else if (sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot lock " << file.toStdString() << ": " << sqlite3_errmsg(db_);
    }
    ~ForeignLock() { release(); }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

    void release()
    {
        if (!db_)
            return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

} // namespace corvalis::test
