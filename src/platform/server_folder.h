#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace corvalis {

// A server of the stand-in is a folder servers/<name>/ under the program
// folder, holding one <database>.sqlite file per database and master.sqlite.
class ServerFolder {
public:
    static QString serversRoot(const QString& programFolder);
    // The server whose folder name equals `name`, ignoring case and
    // surrounding blanks; nothing when there is none.
    static std::optional<ServerFolder> find(const QString& programFolder, const QString& name);

    const QString& path() const { return path_; }
    QString name() const;
    // The file of a database, named in lower case.
    QString databaseFile(const QString& database) const;
    bool hasDatabase(const QString& database) const;
    QStringList databases() const;
    QString masterFile() const { return databaseFile(QStringLiteral("master")); }

    explicit ServerFolder(QString path) : path_(std::move(path)) {}

private:
    QString path_;
};

// A database name is a file name here: only names made of letters, digits
// and '_' are databases, so a name from a table can never leave the folder.
bool isValidDatabaseName(const QString& name);

} // namespace corvalis
