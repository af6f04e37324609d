#include "app/login.h"

#include "app/password_transform.h"
#include "app/startup_sequence.h"
#include "context/app_context.h"
#include "db/server_connection.h"
#include "db/text_keys.h"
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
        tellOfCutPlacingsLeft(context_);
        context_.endProgram();
    }
}

namespace {

// Who may log in: a person mapped to a user of class 'counter' or 'REPORTS'
// and not disabled. The list offers them and the check admits only them.
// Meridal's names, users and classes are compared and grouped as the server
// compared them: a trailing blank or another letter case neither hides a
// person, nor lets a disabled one through, nor lists one twice.
//
// mappedToLoginUser: a row of person_user_mapping_table whose user is of a
// class that logs in.
QString mappedToLoginUser()
{
    const QString user = textkey::key(QStringLiteral("user_name"));
    const QString userClass = textkey::key(QStringLiteral("user_class"));
    return QStringLiteral("%1 IN (SELECT %1 FROM bpro.user_table WHERE %2 = 'counter' OR %2 = 'REPORTS')")
        .arg(user, userClass);
}

QString notDisabled(const QString& personKey)
{
    return QStringLiteral("%1 NOT IN (SELECT %2 FROM bpro.disabled_person_table)")
        .arg(personKey, textkey::key(QStringLiteral("person_name")));
}

} // namespace

void Login::listPersons()
{
    persons_.clear();
    const QString person = textkey::key(QStringLiteral("person_name"));
    context_.connection().forEachRow(
        Sql(QStringLiteral("SELECT %1 FROM bpro.person_user_mapping_table WHERE %2 AND %3 GROUP BY %4 ORDER BY %4")
                .arg(textkey::spelling(QStringLiteral("person_name")), mappedToLoginUser(), notDisabled(person),
                     person)),
        [&](const Row& r) { persons_.append(r.value(0).toString().trimmed()); });
}

bool Login::check(const QString& person, const QString& password)
{
    connectServerAtStart(context_);
    const QString stored = storedPasswordForm(significantPassword(password)).trimmed();
    const bool matches = context_.connection().hasRow(
        // The name is matched as the server matched it, ignoring case and
        // trailing blanks; the stored password form exactly but for its
        // trailing blanks, which the server ignored too: a form compared
        // without regard to case would let many typed passwords open one
        // account.
        // A person the list would not offer (disabled, or of no class that
        // logs in) is refused as a wrong password is.
        Sql(QStringLiteral("SELECT 1 FROM bpro.person_table p WHERE %1 = ? AND %2 = ?"
                           " AND EXISTS (SELECT 1 FROM bpro.person_user_mapping_table m WHERE %3 = %1 AND %4) AND %5")
                .arg(textkey::key(QStringLiteral("p.person_name")),
                     textkey::exactKey(QStringLiteral("p.person_password")),
                     textkey::key(QStringLiteral("m.person_name")), mappedToLoginUser(),
                     notDisabled(textkey::key(QStringLiteral("p.person_name")))),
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
