/*
 * Maps a program folder and a server name to that server's folder under servers/, and maps a
 * database name to a lower-case .sqlite file inside it. find locates an existing server, databases
 * lists the files back as names, and isValidDatabaseName checks a name before it becomes a path.
 */
#include "platform/server_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace corvalis {

QString ServerFolder::serversRoot(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("servers"));
}

std::optional<ServerFolder> ServerFolder::find(const QString& programFolder, const QString& name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    const QDir root(serversRoot(programFolder));
    const QStringList entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Entries are compared trimmed and without regard to case, so a folder " Main" matches "main";
    // the first match wins.
    for (const QString& entry : entries)
        if (entry.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return ServerFolder(root.filePath(entry));
    return std::nullopt;
}

QString ServerFolder::name() const { return QFileInfo(path_).fileName(); }

QString ServerFolder::databaseFile(const QString& database) const
{
    return QDir(path_).filePath(database.trimmed().toLower() + QStringLiteral(".sqlite"));
}

bool ServerFolder::hasDatabase(const QString& database) const
{
    return isValidDatabaseName(database.trimmed()) && QFileInfo(databaseFile(database)).isFile();
}

QStringList ServerFolder::databases() const
{
    QStringList names;
    const QStringList files = QDir(path_).entryList({QStringLiteral("*.sqlite")}, QDir::Files, QDir::Name);
    // Names come back as they are on disk, master included: "sales.sqlite" gives "sales".
    for (const QString& file : files)
        names.append(file.chopped(int(QStringLiteral(".sqlite").size())));
    return names;
}

bool isValidDatabaseName(const QString& name)
{
    // Compiled once; it accepts 1 to 128 ASCII letters, digits or underscores, so "my-db" and the
    // empty name fail.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_]{1,128}$"));
    return form.match(name).hasMatch();
}

} // namespace corvalis
