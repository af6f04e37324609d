#pragma once

#include "platform/sql_connection.h"

#include <QStringList>

namespace corvalis::test {

// Every table of the tool's database with its columns as the catalog reports
// them, then the tool's indexes: what two databases must share to have one
// layout.
QStringList databaseLayout(SqlConnection& c);

} // namespace corvalis::test
