#include "app/login.h"

#include "app/password_transform.h"
#include "context/app_context.h"
#include "db/server_connection.h"
#include "platform/errors.h"
#include "platform/secret_box.h"

namespace corvalis {

namespace {
constexpr int significantLength = 8;
}

QString Login::significantPassword(const QString& typed)
{
    return typed.trimmed().size() >= significantLength ? typed.left(significantLength) : typed;
}

Login::Start Login::start()
{
    const auto row = context_.localStore().serinfo();
    if (!row) {
        context_.prompter.info(QStringLiteral("SQL Information not found. Press any key to continue..."),
                               titles::infoDone);
        return startFromServerSettings();
    }
    if (storedLoginIsClearText(row->login)) {
        context_.windows.showServerSettings();
        context_.endProgram();
    }
    const std::optional<QString> password = storedPassword(row->password);
    if (!password)
        return startFromServerSettings();
    connectWithStoredSettings(row->serverName, *password);
    if (!context_.connection().databaseExists(QStringLiteral("dedaridiz")))
        return Start::DatabaseMissing;
    listPersons();
    return Start::Ready;
}

Login::Start Login::startFromServerSettings()
{
    context_.windows.showServerSettings();
    if (!context_.serverConnection)
        context_.endProgram();
    listPersons();
    return Start::Ready;
}

std::optional<QString> Login::storedPassword(const QString& sealed)
{
    try {
        return SecretBox(context_.keyFile).open(sealed);
    } catch (const SecretUnreadable& e) {
        // As good as no settings at all: say why, then they are entered again.
        context_.prompter.info(e.description(), titles::infoDone);
        return std::nullopt;
    }
}

void Login::connectWithStoredSettings(const QString& storedServer, const QString& password)
{
    try {
        context_.serverName = storedServer.toUpper();
        context_.saPassword = password;
        context_.cryptLength = int(context_.saPassword.size());
        context_.typedSaPassword = context_.saPassword;
        context_.serverConnection.reset();
        context_.serverConnection = openServerAsSa(context_, storedServer.trimmed(), context_.saPassword);
    } catch (const Error& e) {
        context_.prompter.critical(e.description());
        context_.endProgram();
    }
}

void Login::listPersons()
{
    persons_.clear();
    context_.connection().forEachRow(
        Sql("SELECT person_name FROM bpro.person_user_mapping_table"
            " WHERE user_name IN (SELECT user_name FROM bpro.user_table"
            "   WHERE user_class = 'counter' OR user_class = 'REPORTS')"
            " AND person_name NOT IN (SELECT person_name FROM bpro.disabled_person_table)"
            " GROUP BY person_name ORDER BY person_name"),
        [&](const Row& r) { persons_.append(r.value(0).toString().trimmed()); });
}

bool Login::check(const QString& person, const QString& password)
{
    ConnectServer(context_);
    const QString stored = storedPasswordForm(significantPassword(password)).trimmed();
    const bool matches = context_.connection().hasRow(
        // The name is matched as the server matched it, ignoring case; the
        // stored password form exactly, or many typed passwords would open
        // one account.
        Sql("SELECT person_password FROM bpro.person_table"
            " WHERE person_name = ? AND person_password = ? COLLATE BINARY",
            {person.trimmed(), stored}));
    if (!matches) {
        context_.prompter.show({QStringLiteral("Invalid/Wrong Password Please Try Again..."), titles::passError,
                                MessageIcon::Question, MessageButtons::Ok});
        return false;
    }
    context_.loggedInUser = person.trimmed();
    return true;
}

} // namespace corvalis
