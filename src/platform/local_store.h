#pragma once

#include "platform/sql_connection.h"

#include <QString>
#include <memory>
#include <optional>

namespace corvalis {

// The row of serinfo, fields by position: 0 the server name in clear, 1 the
// login name through the credential shift, 2 the sealed sa password.
struct SerinfoRow {
    QString serverName;
    QString login;
    QString password;
};

// pcode.sqlite in the program folder: the server settings, the office table
// pos and the tool's settings. A sheet being imported lives in TEMP tables
// of the connection (Temp, tempdata), never in the file that other copies
// of the tool share.
// The file must exist; the tool never creates it.
class LocalStore {
public:
    static QString fileName() { return QStringLiteral("pcode.sqlite"); }
    static QString pathIn(const QString& programFolder);

    // Throws corvalis::Error when the file is missing or not a database.
    static std::unique_ptr<LocalStore> open(const QString& programFolder);
    // The set-up of a program folder (demo, tests): creates the file and its tables.
    static void create(const QString& programFolder);

    std::optional<SerinfoRow> serinfo();
    // Adds the row when serinfo is empty, else edits its first row.
    void saveSerinfo(const SerinfoRow& row);

    QString setting(const QString& name, const QString& fallback);
    void setSetting(const QString& name, const QString& value);

    SqlConnection& connection() { return *connection_; }

private:
    explicit LocalStore(std::unique_ptr<SqlConnection> connection) : connection_(std::move(connection)) {}
    std::unique_ptr<SqlConnection> connection_;
};

} // namespace corvalis
