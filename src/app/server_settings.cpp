#include "app/server_settings.h"

#include "context/actions.h"
#include "context/app_context.h"
#include "db/server_connection.h"
#include "db/sql_logins.h"
#include "db/upgrade_schema.h"
#include "platform/errors.h"

namespace corvalis {

namespace {
const QString deleteTitle = QStringLiteral("Delete Finacle");
const QString settingsAdvice = QStringLiteral("Enter correct Servername and Password");
} // namespace

QString serverSettingsFailureMessage(const AppContext& context, const Error& error, const QString& statement)
{
    if (isFileFault(error))
        return error.description();
    const QString text = failureMessage(context, error, [&](const QString& description, const QString&) {
        return failure_text::descriptionThenStatement(description, statement);
    });
    if (dynamic_cast<const DatabaseInUse*>(&error))
        return text;
    if (text.isEmpty() || text.back().isSpace())
        return text + settingsAdvice;
    return text + QLatin1Char(' ') + settingsAdvice;
}

QString ServerSettings::load()
{
    try {
        if (!readStoredSettings(context_))
            return {};
    } catch (const Error&) {
        // A password sealed under another user's key cannot be read; the
        // settings are entered again here anyway.
        const auto row = context_.localStore().serinfo();
        return row ? row->serverName.toUpper() : QString();
    }
    return context_.serverName.toUpper();
}

ServerSettings::Blank ServerSettings::checkFields(const QString& serverText, const QString& passwordText)
{
    // A name of blanks names no server: it is used trimmed.
    if (serverText.trimmed().isEmpty()) {
        context_.prompter.info(QStringLiteral("Enter server name"), titles::utility);
        return Blank::ServerName;
    }
    if (passwordText.isEmpty()) {
        context_.prompter.info(QStringLiteral("Enter SA password"), titles::utility);
        return Blank::Password;
    }
    return Blank::None;
}

bool ServerSettings::save(const QString& serverText, const QString& passwordText)
{
    lastStatement_.clear();
    // The session goes on with the settings that work until the new ones
    // have connected, been set up and been stored: a Save that fails leaves
    // every later window on the server it used before.
    WorkingSettings working{context_.serverName, context_.saPassword, context_.typedSaPassword,
                            context_.cryptLength, std::move(context_.serverConnection)};
    bool stored = false;
    try {
        auto connection = openServerAsSa(context_, serverText.trimmed(), passwordText.trimmed());
        context_.serverName = serverText.trimmed();
        context_.typedSaPassword = passwordText.trimmed();
        context_.serverConnection = std::move(connection);
        context_.saPassword = passwordText.trimmed();
        CreateSqlLogins(context_);
        UpgradeSchema(context_);
        storeSettings(context_, serverText, passwordText);
        stored = true;
        offerOfficeListRefill();
        return true;
    } catch (const Error& error) {
        if (!stored)
            restore(std::move(working));
        // The message shows the office-list statement of this window, not
        // the last one the connection ran: empty unless the refill failed.
        context_.prompter.critical(serverSettingsFailureMessage(context_, error, lastStatement_), titles::utility);
        // Other settings would not make a file writable.
        if (!isFileFault(error))
            context_.prompter.info(
                QStringLiteral("Server Name or Password is incorrect.Press any key to Continue..."), titles::infoDone);
        return false;
    }
}

void ServerSettings::restore(WorkingSettings working)
{
    context_.serverName = working.serverName;
    context_.saPassword = working.saPassword;
    context_.typedSaPassword = working.typedSaPassword;
    context_.cryptLength = working.cryptLength;
    context_.serverConnection = std::move(working.connection);
}

void ServerSettings::offerOfficeListRefill()
{
    if (!context_.prompter.askYesNo(QStringLiteral("Delete already CBS offices Mapped data ?"), deleteTitle,
                                    MessageIcon::None))
        return;
    if (!context_.prompter.askYesNo(
            QStringLiteral("Confirm. After clicking Yes all CBS Office Mapped data will get deleted ?"), deleteTitle,
            MessageIcon::None))
        return;
    SqlConnection& db = context_.connection();
    // The list is emptied and refilled together, so a failure never leaves
    // the tool without its offices.
    Transaction transaction(db);
    lastStatement_ = QStringLiteral("delete from dedaridiz.dbo.poinfo");
    db.execute(Sql("DELETE FROM dedaridiz.Poinfo"));
    lastStatement_ = QStringLiteral("insert into dedaridiz.dbo.poinfo from Meridal's office list");
    fillPoinfoFromMeridal(db);
    transaction.commit();
    context_.prompter.info(QStringLiteral("Information Saved / Modified Sucessfully...."), titles::infoDone);
}

} // namespace corvalis
