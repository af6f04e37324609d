/*
 * Runs one administration command from the command line. `run` registers every option, picks a
 * `Command` from the table by its single positional word and checks that command's required
 * options. `runCommand` then checks that the program folder exists and passes a `Request` to the
 * handler, whose message goes to `out`. An `Error` thrown on the way is written to `err` and gives
 * `failed`; usage mistakes print the help and give `badUsage`.
 */
#include "admin/admin_commands.h"

#include "admin/secret_input.h"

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

// What a command is given: the options, and the program folder, which every
// command needs and which is checked before any of them runs.
struct Request {
    // Borrowed from `run`, which owns the parser and outlives every `Request` built from it.
    const QCommandLineParser& parser;
    QString folder;
    SecretInput& input;

    QString value(const char* option) const { return parser.value(QString::fromLatin1(option)); }
    QString serverName() const { return value("server"); }
    // Only the database name is trimmed here. The server name reaches `ServerFolder` and
    // `server_admin` as typed, and only the messages trim it.
    QString database() const { return value("database").trimmed(); }
    // If `--sa-password` is set, its value is returned as is, even when empty. Only otherwise is
    // the password read from `input`, with `use` deciding whether a typed password is asked twice.
    QString saPassword(PasswordUse use) const
    {
        const QString option = QStringLiteral("sa-password");
        return admin::saPassword(parser.isSet(option) ? std::optional<QString>(parser.value(option)) : std::nullopt,
                                 input, use, serverName());
    }
};

// Runs a command whose required options are present; returns what it did.
using Handler = QString (*)(const Request&);

// `required` holds option names without dashes. `run` checks them before the handler runs, and
// `usage` prints them in this order.
struct Command {
    const char* name;
    QStringList required;
    const char* summary;
    Handler handler;
};

// A server named on the command line must be there and must be a server.
ServerFolder existingServer(const QString& folder, const QString& name)
{
    // A name can fail in two ways: no such folder, or a folder without a master database file.
    const auto server = ServerFolder::find(folder, name);
    if (!server)
        throw Error(QStringLiteral("There is no server %1 in %2.").arg(name.trimmed(), QDir::toNativeSeparators(folder)));
    if (!QFileInfo(server->masterFile()).isFile())
        throw Error(QStringLiteral("The folder %1 is not a server: it has no master database.")
                        .arg(QDir::toNativeSeparators(server->path())));
    return *server;
}

ServerFolder existingServer(const Request& request) { return existingServer(request.folder, request.serverName()); }

void requireDatabaseFile(const QString& file)
{
    QFile f(file);
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The backup file %1 does not exist or cannot be read.").arg(QDir::toNativeSeparators(file)));
    // A readable file is accepted only if its first 16 bytes are the SQLite 3 header, including
    // its closing NUL. A file shorter than 16 bytes fails here too.
    if (f.read(16) != QByteArray("SQLite format 3\0", 16))
        throw Error(QStringLiteral("The file %1 is not a database backup.").arg(QDir::toNativeSeparators(file)));
}

QString createServer(const Request& request)
{
    const ServerFolder server =
        server_admin::createServer(request.folder, request.serverName(), request.saPassword(PasswordUse::New));
    return QStringLiteral("Server %1 created in %2.").arg(server.name(), QDir::toNativeSeparators(server.path()));
}

QString addDatabase(const Request& request)
{
    const ServerFolder server = existingServer(request);
    server_admin::addDatabase(server, request.database());
    return QStringLiteral("Database %1 added to server %2.").arg(request.database(), server.name());
}

QString restoreDatabase(const Request& request)
{
    const ServerFolder server = existingServer(request);
    const QString file = request.value("file");
    requireDatabaseFile(file);
    server_admin::restoreDatabase(server, request.database(), file);
    return QStringLiteral("Database %1 of server %2 restored from %3.")
        .arg(request.database(), server.name(), QDir::toNativeSeparators(file));
}

QString createLocalStore(const Request& request)
{
    // Whether the store existed is taken before `create` runs, because `create` runs either way
    // and the message says which case it was.
    const QString path = QDir::toNativeSeparators(LocalStore::pathIn(request.folder));
    const bool existed = QFileInfo::exists(LocalStore::pathIn(request.folder));
    LocalStore::create(request.folder);
    return existed ? QStringLiteral("The local store %1 exists; its tables are complete.").arg(path)
                   : QStringLiteral("Local store %1 created.").arg(path);
}

QString setProductVersion(const Request& request)
{
    const ServerFolder server = existingServer(request);
    // The version is trimmed, so an all-blank value is refused before the master database is
    // opened.
    const QString version = request.value("version").trimmed();
    if (version.isEmpty())
        throw Error(QStringLiteral("The product version must not be empty."));
    auto master = SqlConnection::openAsAdministrator(server);
    ServerCatalog(*master).setProductVersion(version);
    return QStringLiteral("Server %1 reports product version %2.").arg(server.name(), version);
}

QString storeServerSettings(const Request& request)
{
    // `Existing` means a typed password is asked only once.
    const QString password = request.saPassword(PasswordUse::Existing);
    SqlConnection::Options options;
    // The trial connection gets the trimmed password, while the row stored below gets the password
    // as read.
    options.password = password.trimmed();
    SqlConnection::open(request.folder, request.serverName(), options); // refuses a wrong password before anything is stored
    // Without `--key-file`, the password is sealed under `SecretBox::defaultKeyFile()`.
    const QString keyFile = request.parser.isSet(QStringLiteral("key-file")) ? request.value("key-file")
                                                                             : SecretBox::defaultKeyFile();
    LocalStore::open(request.folder)->saveSerinfo(serinfoRow(request.serverName(), password, keyFile));
    return QStringLiteral("Server settings for %1 stored in %2.")
        .arg(request.serverName().trimmed(), QDir::toNativeSeparators(LocalStore::pathIn(request.folder)));
}

QString setWorkingDay(const Request& request)
{
    // The date must be in strict ISO form. A date that cannot exist gives an invalid `QDate` and
    // is refused before the server is looked up.
    const QDate day = QDate::fromString(request.value("date").trimmed(), Qt::ISODate);
    if (!day.isValid())
        throw Error(QStringLiteral("\"%1\" is not a date of the form YYYY-MM-DD.").arg(request.value("date")));
    // The working day is set to midnight at the start of the parsed day.
    seed::ServerBuilder(existingServer(request)).setWorkingDay(QDateTime(day, QTime(0, 0)));
    return QStringLiteral("Meridal's working day on %1 is %2.").arg(request.serverName().trimmed(), day.toString(Qt::ISODate));
}

// In the order the help lists them.
const QList<Command>& commands()
{
    // Built once, on the first call. Its order is both the help order and the order `findCommand`
    // searches, so a repeated name would make the later row unreachable.
    static const QList<Command> list = {
        {"create-server", {"program-folder", "server"}, "create servers/<name>/ with master and the sa login",
         createServer},
        {"add-database", {"program-folder", "server", "database"}, "add an empty database to a server", addDatabase},
        {"restore-database", {"program-folder", "server", "database", "file"},
         "replace a server's database by a copy of a database file", restoreDatabase},
        {"create-local-store", {"program-folder"}, "create the program folder's local store (pcode.sqlite)",
         createLocalStore},
        {"set-product-version", {"program-folder", "server", "version"}, "set the version the server reports",
         setProductVersion},
        {"store-server-settings", {"program-folder", "server"},
         "store the server settings in the local store, as the tool's server settings window does",
         storeServerSettings},
        {"set-working-day", {"program-folder", "server", "date"},
         "set Meridal's working day (YYYY-MM-DD), begun, as Meridal's day begin does", setWorkingDay},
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

QString runCommand(const Command& command, const QCommandLineParser& parser, SecretInput& input)
{
    // Every command, including `create-local-store`, needs the program folder. This check comes
    // after `run` has confirmed that the required options are set.
    const Request request{parser, parser.value(QStringLiteral("program-folder")), input};
    if (!QFileInfo(request.folder).isDir())
        throw Error(QStringLiteral("The program folder %1 does not exist.").arg(QDir::toNativeSeparators(request.folder)));
    return command.handler(request);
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
    text += QStringLiteral("\ncreate-server and store-server-settings ask for the sa password without showing it, or read"
                           " it\nfrom the first line of standard input; --sa-password PASSWORD gives it on the command"
                           " line,\nwhere every user of this computer can see it.\n");
    text += QStringLiteral("\nstore-server-settings seals the password under the user's key file; --key-file FILE names another.\n");
    text += QStringLiteral("\nA server is the folder servers/<name>/ of the program folder, one database file per database.\n");
    return text;
}

int run(const QStringList& arguments, QTextStream& out, QTextStream& err, SecretInput& input)
{
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    parser.addOption(help);
    // Every option takes a value and is accepted with any command. An option a command does not
    // use is silently ignored.
    for (const char* name : {"program-folder", "server", "sa-password", "database", "file", "version", "date",
                             "key-file"})
        parser.addOption({QString::fromLatin1(name), QString(), QStringLiteral("value")});
    parser.addPositionalArgument(QStringLiteral("command"), QString());

    // `QCommandLineParser::parse` treats the first word as the program's name, so one is put in
    // front of the words after it.
    if (!parser.parse(QStringList{QStringLiteral("corvalis-admin")} + arguments)) {
        err << parser.errorText() << "\n\n" << usage();
        return badUsage;
    }
    if (parser.isSet(help)) {
        out << usage();
        return ok;
    }
    const QStringList positional = parser.positionalArguments();
    // Exactly one positional word is allowed. Zero words and extra words get different messages.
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
    // Options are checked in table order, and only the first missing one is reported.
    for (const QString& option : command->required)
        if (!parser.isSet(option)) {
            err << positional.front() << " needs --" << option << ".\n\n" << usage();
            return badUsage;
        }
    // Only `Error` is turned into a message and `failed`; any other exception leaves `run`.
    try {
        out << runCommand(*command, parser, input) << "\n";
        return ok;
    } catch (const Error& e) {
        err << "corvalis-admin: " << e.description() << "\n";
        return failed;
    }
}

} // namespace corvalis::admin
