#pragma once

#include "platform/sql_connection.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace corvalis::test {

// What a writer left, told as counts: each statement counts rows, and the
// database must give the expected number.
struct CountCase {
    const char* sql;
    qint64 expected;
};

inline void expectCounts(SqlConnection& db, std::initializer_list<CountCase> cases)
{
    for (const CountCase& c : cases)
        EXPECT_EQ(db.scalar(Sql(QString::fromLatin1(c.sql))).toLongLong(), c.expected) << c.sql;
}

} // namespace corvalis::test
