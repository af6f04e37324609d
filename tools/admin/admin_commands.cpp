#include "admin/admin_commands.h"

#include "db/server_connection.h"
#include "platform/errors.h"
#include "platform/secret_box.h"
#include "seed/server_builder.h"
#include "platform/local_store.h"
#include "platform/server_catalog.h"
#include "platform/server_folder.h"
#include "platform/sql_connection.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvalis::admin {

namespace {

struct Command {
    const char* name;
    QStringList required;
    const char* summary;
};

const QList<Command>& commands()
{
    static const QList<Command> list = {
        {"create-server", {"program-folder", "server", "sa-password"}, "create servers/<name>/ with master and the sa login"},
        {"add-database", {"program-folder", "server", "database"}, "add an empty database to a server"},
        {"restore-database", {"program-folder", "server", "database", "file"},
         "replace a server's database by a copy of a database file"},
        {"create-local-store", {"program-folder"}, "create the program folder's local store (pcode.sqlite)"},
        {"set-product-version", {"program-folder", "server", "version"}, "set the version the server reports"},
        {"store-server-settings", {"program-folder", "server", "sa-password"},
         "store the server settings in the local store, as the tool's server settings window does"},
        {"set-working-day", {"program-folder", "server", "date"},
         "set Meridal's working day (YYYY-MM-DD), begun, as Meridal's day begin does"},
    };
    return list;
}

const Command* findCommand(const QString& name)
{
    for (const Command& c : commands())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// A server named on the command line must be there and must be a server.
ServerFolder existingServer(const QString& folder, const QString& name)
{
    const auto server = ServerFolder::find(folder, name);
    if (!server)
        throw Error(QStringLiteral("There is no server %1 in %2.").arg(name.trimmed(), QDir::toNativeSeparators(folder)));
    if (!QFileInfo(server->masterFile()).isFile())
        throw Error(QStringLiteral("The folder %1 is not a server: it has no master database.")
                        .arg(QDir::toNativeSeparators(server->path())));
    return *server;
}

void requireDatabaseFile(const QString& file)
{
    QFile f(file);
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The backup file %1 does not exist or cannot be read.").arg(QDir::toNativeSeparators(file)));
    if (f.read(16) != QByteArray("SQLite format 3\0", 16))
        throw Error(QStringLiteral("The file %1 is not a database backup.").arg(QDir::toNativeSeparators(file)));
}

QString runCommand(const QString& command, const QCommandLineParser& parser)
{
    const QString folder = parser.value(QStringLiteral("program-folder"));
    if (!QFileInfo(folder).isDir())
        throw Error(QStringLiteral("The program folder %1 does not exist.").arg(QDir::toNativeSeparators(folder)));
    const QString serverName = parser.value(QStringLiteral("server"));
    const QString database = parser.value(QStringLiteral("database")).trimmed();

    if (command == QLatin1String("create-server")) {
        const QString password = parser.value(QStringLiteral("sa-password"));
        if (password.isEmpty())
            throw Error(QStringLiteral("The sa password must not be empty."));
        const ServerFolder server = server_admin::createServer(folder, serverName, password);
        return QStringLiteral("Server %1 created in %2.").arg(server.name(), QDir::toNativeSeparators(server.path()));
    }
    if (command == QLatin1String("add-database")) {
        const ServerFolder server = existingServer(folder, serverName);
        server_admin::addDatabase(server, database);
        return QStringLiteral("Database %1 added to server %2.").arg(database, server.name());
    }
    if (command == QLatin1String("restore-database")) {
        const ServerFolder server = existingServer(folder, serverName);
        const QString file = parser.value(QStringLiteral("file"));
        requireDatabaseFile(file);
        server_admin::restoreDatabase(server, database, file);
        return QStringLiteral("Database %1 of server %2 restored from %3.")
            .arg(database, server.name(), QDir::toNativeSeparators(file));
    }
    if (command == QLatin1String("create-local-store")) {
        const bool existed = QFileInfo::exists(LocalStore::pathIn(folder));
        LocalStore::create(folder);
        return existed ? QStringLiteral("The local store %1 exists; its tables are complete.")
                             .arg(QDir::toNativeSeparators(LocalStore::pathIn(folder)))
                       : QStringLiteral("Local store %1 created.").arg(QDir::toNativeSeparators(LocalStore::pathIn(folder)));
    }
    if (command == QLatin1String("store-server-settings")) {
        const QString password = parser.value(QStringLiteral("sa-password"));
        SqlConnection::Options options;
        options.password = password.trimmed();
        SqlConnection::open(folder, serverName, options); // refuses a wrong password before anything is stored
        const QString keyFile = parser.isSet(QStringLiteral("key-file")) ? parser.value(QStringLiteral("key-file"))
                                                                         : SecretBox::defaultKeyFile();
        LocalStore::open(folder)->saveSerinfo(serinfoRow(serverName, password, keyFile));
        return QStringLiteral("Server settings for %1 stored in %2.")
            .arg(serverName.trimmed(), QDir::toNativeSeparators(LocalStore::pathIn(folder)));
    }
    if (command == QLatin1String("set-working-day")) {
        const QDate day = QDate::fromString(parser.value(QStringLiteral("date")).trimmed(), Qt::ISODate);
        if (!day.isValid())
            throw Error(QStringLiteral("\"%1\" is not a date of the form YYYY-MM-DD.").arg(parser.value(QStringLiteral("date"))));
        seed::ServerBuilder(existingServer(folder, serverName)).setWorkingDay(QDateTime(day, QTime(0, 0)));
        return QStringLiteral("Meridal's working day on %1 is %2.").arg(serverName.trimmed(), day.toString(Qt::ISODate));
    }
    // set-product-version
    const ServerFolder server = existingServer(folder, serverName);
    const QString version = parser.value(QStringLiteral("version")).trimmed();
    if (version.isEmpty())
        throw Error(QStringLiteral("The product version must not be empty."));
    auto master = SqlConnection::openAsAdministrator(server);
    ServerCatalog(*master).setProductVersion(version);
    return QStringLiteral("Server %1 reports product version %2.").arg(server.name(), version);
}

} // namespace

QString usage()
{
    QString text = QStringLiteral("Usage: corvalis-admin <command> [options]\n\nCommands:\n");
    for (const Command& c : commands()) {
        QString line = QStringLiteral("  %1").arg(QLatin1String(c.name));
        for (const QString& option : c.required)
            line += QStringLiteral(" --%1 %2").arg(option, option == QLatin1String("program-folder") ? QStringLiteral("DIR")
                                                                                                     : option.toUpper());
        text += line + QStringLiteral("\n      ") + QLatin1String(c.summary) + QLatin1Char('\n');
    }
    text += QStringLiteral("\nstore-server-settings seals the password under the user's key file; --key-file FILE names another.\n");
    text += QStringLiteral("\nA server is the folder servers/<name>/ of the program folder, one database file per database.\n");
    return text;
}

int run(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    parser.addOption(help);
    for (const char* name : {"program-folder", "server", "sa-password", "database", "file", "version", "date",
                             "key-file"})
        parser.addOption({QString::fromLatin1(name), QString(), QStringLiteral("value")});
    parser.addPositionalArgument(QStringLiteral("command"), QString());

    if (!parser.parse(QStringList{QStringLiteral("corvalis-admin")} + arguments)) {
        err << parser.errorText() << "\n\n" << usage();
        return badUsage;
    }
    if (parser.isSet(help)) {
        out << usage();
        return ok;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        err << (positional.isEmpty() ? QStringLiteral("No command given.") : QStringLiteral("Give one command."))
            << "\n\n" << usage();
        return badUsage;
    }
    const Command* command = findCommand(positional.front());
    if (!command) {
        err << "Unknown command \"" << positional.front() << "\".\n\n" << usage();
        return badUsage;
    }
    for (const QString& option : command->required)
        if (!parser.isSet(option)) {
            err << positional.front() << " needs --" << option << ".\n\n" << usage();
            return badUsage;
        }
    try {
        out << runCommand(positional.front(), parser) << "\n";
        return ok;
    } catch (const Error& e) {
        err << "corvalis-admin: " << e.description() << "\n";
        return failed;
    }
}

} // namespace corvalis::admin
