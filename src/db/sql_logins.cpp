#include "db/sql_logins.h"

#include "context/app_context.h"
#include "db/server_connection.h"
#include "context/settings.h"
#include "db/tables.h"
#include "platform/errors.h"

namespace corvalis {

namespace {

const QString dazod = QStringLiteral("dazod");
const QString dav = QStringLiteral("DAV");

ServerCatalog setupCatalog(AppContext& context) { return ServerCatalog(*context.setupConnection); }

// Links a database user to the login of the same name, as the server's
// Auto_fix and Update_One did. Both names must exist.
void relinkUser(ServerCatalog& catalog, const QString& user)
{
    if (!catalog.databaseUser(tables::database, user))
        throw Error(QStringLiteral("Terminating this procedure. The User name '%1' is absent or invalid.").arg(user));
    if (!catalog.loginExists(user))
        throw Error(QStringLiteral("Terminating this procedure. The Login name '%1' is absent or invalid.").arg(user));
    catalog.linkUserToLogin(tables::database, user, user);
}

// Servers 7.0 and 2000 (and every version this tool does not know) wrote the
// login's security id into the user by a catalogue update; here that is the
// same re-link. DAV is added as sp_adduser added it: with a schema of its own.
void setUpOlderServer(ServerCatalog& catalog)
{
    if (catalog.databaseUser(tables::database, dazod))
        catalog.linkUserToLogin(tables::database, dazod, dazod);
    if (!catalog.databaseUser(tables::database, dav))
        catalog.addDatabaseUser(tables::database, dav, dav, dav);
    relinkUser(catalog, dav);
    relinkUser(catalog, dazod);
    relinkUser(catalog, dazod);
}

// Servers 2005 and 2008: re-link dazod, owner rights, DAV created for its
// login when missing, re-linked, and given its own default schema.
void setUpNewerServer(ServerCatalog& catalog, const QString& createdSchema)
{
    relinkUser(catalog, dazod);
    relinkUser(catalog, dazod);
    catalog.addRoleMember(tables::database, QStringLiteral("db_owner"), dazod);
    if (!catalog.databaseUser(tables::database, dav))
        catalog.addDatabaseUser(tables::database, dav, dav, createdSchema);
    relinkUser(catalog, dav);
    catalog.setDefaultSchema(tables::database, dav, dav);
}

} // namespace

int sqlServerVersionBranch(const QString& productVersion)
{
    const QString head = productVersion.left(2);
    if (head == QLatin1String("10"))
        return 100;
    if (head == QLatin1String("9."))
        return 90;
    if (head == QLatin1String("8."))
        return 80;
    if (head == QLatin1String("7."))
        return 70;
    return 80;
}

void CreateSqlLogins(AppContext& context, HashCost cost)
{
    // The first connection only proves that Meridal's database is there.
    ConnectSQL(context, QStringLiteral("POST"));
    ConnectSQL(context, QStringLiteral("MASTER"));
    {
        ServerCatalog catalog = setupCatalog(context);
        if (!catalog.loginExists(dazod))
            catalog.createLogin(dazod, context.setting(setting::dazodLoginPassword), cost);
    }

    ConnectSQL(context, QStringLiteral("DEDARIDIZ"));
    {
        ServerCatalog catalog = setupCatalog(context);
        if (!catalog.databaseUser(tables::database, dazod))
            catalog.addDatabaseUser(tables::database, dazod, dazod);
        catalog.addRoleMember(tables::database, QStringLiteral("db_owner"), dazod);
    }

    ConnectSQL(context, QStringLiteral("MASTER"));
    const int version = sqlServerVersionBranch(setupCatalog(context).productVersion());

    ConnectSQL(context, QStringLiteral("DEDARIDIZ"));
    ServerCatalog catalog = setupCatalog(context);
    if (version == 100)
        setUpNewerServer(catalog, QStringLiteral("DBO"));
    else if (version == 90)
        setUpNewerServer(catalog, QStringLiteral("dbo"));
    else
        setUpOlderServer(catalog);

    // Roles of DAV, for every version; DAV is granted access first when it
    // is still no user of the database.
    if (!catalog.databaseUser(tables::database, dav))
        catalog.addDatabaseUser(tables::database, dav, dav);
    for (const char* role : {"db_ddladmin", "db_datareader", "db_datawriter", "db_owner"})
        catalog.addRoleMember(tables::database, QString::fromLatin1(role), dav);
}

} // namespace corvalis
