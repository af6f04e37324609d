#include "trays/backup_restore.h"

#include "context/actions.h"
#include "context/app_context.h"
#include "db/fto_changes.h"
#include "db/server_connection.h"
#include "context/settings.h"
#include "db/sql_logins.h"
#include "db/states.h"
#include "db/tables.h"
#include "platform/errors.h"
#include "platform/sql_values.h"

#include <QSet>

namespace corvalis::backuprestore {

namespace {

const QString& db() { return tables::database; }

QStringList serialsFrom(SqlConnection& c, const Sql& query)
{
    QStringList serials;
    c.forEachRow(query, [&](const Row& row) { serials.append(row.value(0).toString()); });
    return serials;
}

// The tool's two payment columns, on WorkerRecords and then on the backup
// tray's copy, each table's pair together; a missing WorkerRecordsback fails here.
void addToolPaymentColumns(SqlConnection& c)
{
    const TableDef& payments = tables::workerRecords();
    const QStringList added =
        payments.columnNames().mid(tables::workerRecordsMoneyOrderColumns());
    for (const TableDef* table : {&tables::workerRecords(), &tables::workerRecordsBack()}) {
        if (c.column(db(), table->name, added.first()))
            continue;
        Transaction transaction(c);
        for (const QString& name : added)
            c.execute(Sql(QStringLiteral("ALTER TABLE dedaridiz.%1 ADD COLUMN %2")
                              .arg(quoteIdentifier(table->name), table->columnSql(*table->findColumn(name)))));
        transaction.commit();
    }
}

void closeSettledFtos(AppContext& context)
{
    SqlConnection& c = context.connection();
    Transaction transaction(c);
    const QStringList serials = fto::closableFtos(c);
    fto::closeFtos(c, serials, {states::counterKestal, fto::clerkName(context.loggedInUser), std::nullopt},
                   context.setting(setting::sealSalt));
    transaction.commit();
}

// Transmitted FTOs closed from Finacle's results but left without a flag get
// it; only those headers are sealed again, so no other changed row hides
// from the seal checks.
void flagTransmittedFtos(AppContext& context)
{
    SqlConnection& c = context.connection();
    Transaction transaction(c);
    const QStringList serials = serialsFrom(
        c, Sql(QStringLiteral("SELECT MsgSerial FROM dedaridiz.FilesReceived WHERE %1 AND %2"
                              " AND cntrname = ? AND Formno = 1 ORDER BY MsgSerial")
                   .arg(states::ftoUnflagged(), states::ftoTransmitted()),
               {states::counterKestal}));
    if (!serials.isEmpty()) {
        fto::flagProcessed(c, serials);
        fto::sealFtos(c, serials, context.setting(setting::sealSalt));
    }
    transaction.commit();
}

// A backup-tray FTO that carries a flag or a date belongs in the master
// tray; one whose header is there already stays for the refill's clean-up.
void restoreFlaggedBackupFtos(SqlConnection& c)
{
    // Without the backup tables there is nothing to bring back: the login
    // step makes them.
    if (!c.tableExists(db(), tables::filesReceivedBack().name) || !c.tableExists(db(), tables::workerRecordsBack().name))
        return;
    Transaction transaction(c);
    const QStringList serials = serialsFrom(
        c, Sql("SELECT b.MsgSerial FROM dedaridiz.FilesReceivedback b WHERE (b.Flag IS NOT NULL OR b.DateUpd IS NOT NULL)"
               " AND NOT EXISTS (SELECT 1 FROM dedaridiz.FilesReceived f WHERE f.MsgSerial = b.MsgSerial)"
               " ORDER BY b.MsgSerial"));
    fto::moveFtos(c, serials, fto::Tray::Master);
    transaction.commit();
}

const QString openPayment = states::paymentOpen(QStringLiteral("w")) + QStringLiteral(" AND w.ProcessDate IS NULL AND ")
    + states::paymentUnnumbered(QStringLiteral("w"));

// Returns false when the window must close: no open payment anywhere while
// some header still waits for an outcome.
bool dropHeadersWithoutOpenPayments(AppContext& context)
{
    SqlConnection& c = context.connection();
    const bool anyOpen =
        c.hasRow(Sql(QStringLiteral("SELECT 1 FROM dedaridiz.WorkerRecords w WHERE %1 LIMIT 1").arg(openPayment)));
    const QString unflagged =
        QStringLiteral("SELECT 1 FROM dedaridiz.FilesReceived f WHERE ") + states::ftoUnflagged(QStringLiteral("f"));
    if (!anyOpen && c.hasRow(Sql(unflagged + QStringLiteral(" LIMIT 1")))) {
        context.prompter.info(
            QStringLiteral("Contact tarnel, brenmoor with dedaridiz database and this screen shot of the message.."),
            titles::infoDone);
        return false;
    }
    const QString withoutOpen = QStringLiteral(
        "%1 AND NOT EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w"
        " WHERE w.MsgSerial = FilesReceived.MsgSerial AND %2)")
                                    .arg(states::ftoUnflagged(QStringLiteral("FilesReceived")), openPayment);
    if (!c.hasRow(Sql(QStringLiteral("SELECT 1 FROM dedaridiz.FilesReceived WHERE %1 LIMIT 1").arg(withoutOpen))))
        return true;
    Transaction transaction(c);
    c.execute(Sql(QStringLiteral("DELETE FROM dedaridiz.FilesReceived WHERE %1").arg(withoutOpen)));
    transaction.commit();
    context.prompter.info(
        QStringLiteral("Run Dadazavodiduderezeri.exe to receive left out FTO for processing without fail.."),
        titles::infoDone);
    return true;
}

Opening repairAndOpen(AppContext& context)
{
    SqlConnection& c = context.connection();
    addToolPaymentColumns(c);
    closeSettledFtos(context);
    flagTransmittedFtos(context);
    restoreFlaggedBackupFtos(c);
    if (!dropHeadersWithoutOpenPayments(context))
        return Opening::Close;
    return c.tableExists(db(), tables::filesReceivedBack().name) ? Opening::Trays : Opening::LoginStep;
}

bool isServer(AppContext& context, const QString& computerName)
{
    const auto stored = context.localStore().serinfo();
    const QString server = stored ? stored->serverName : QString();
    return computerName.trimmed().toLower() == server.trimmed().toLower();
}

// The backup tray's open FTOs: not transmitted, flagged, numbered or sealed.
const QString backupTrayOpen = states::ftoNotTransmitted(QStringLiteral("b")) + QStringLiteral(" AND ")
    + states::ftoUnflagged(QStringLiteral("b")) + QStringLiteral(" AND b.Formno IS NULL AND b.UpdChk IS NULL");

// The master tray's FTOs that may be parked: the pending ones, but none whose
// credits are with Finacle (a posting that left a prepared date for later
// clears the dates of their FTOs): parked, their payments would leave the
// table where the posting writes the credits' outcomes.
QString sendable(const QString& f)
{
    return QStringLiteral("%1 AND NOT %2")
        .arg(states::ftoPending(f), states::ftoHasCreditsWithFinacle(f + QStringLiteral(".MsgSerial")));
}

// A parked FTO comes back while it is still open in the backup tray and the
// master tray does not hold its header already.
const QString returnable =
    backupTrayOpen
    + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM dedaridiz.FilesReceived f WHERE f.MsgSerial = b.MsgSerial)");

void dropBackupCopiesOfMasterFtos(SqlConnection& c)
{
    // A copy whose payments exist only in the backup tray is all that is
    // left of them: it stays.
    Transaction transaction(c);
    c.execute(Sql("DELETE FROM dedaridiz.FilesReceivedback WHERE MsgSerial IN (SELECT f.MsgSerial FROM dedaridiz.FilesReceived f)"
                  " AND NOT (EXISTS (SELECT 1 FROM dedaridiz.WorkerRecordsback wb WHERE wb.MsgSerial = FilesReceivedback.MsgSerial)"
                  " AND NOT EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w WHERE w.MsgSerial = FilesReceivedback.MsgSerial))"));
    c.execute(Sql("DELETE FROM dedaridiz.WorkerRecordsback WHERE MsgSerial IN (SELECT f.MsgSerial FROM dedaridiz.FilesReceived f)"
                  " AND EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w WHERE w.MsgSerial = WorkerRecordsback.MsgSerial)"));
    transaction.commit();
}

// Moves the FTOs of the rows that still qualify, as the tables stand once
// the move holds the lock: another copy of the tool may have extracted,
// settled or moved them since the trays were filled. Those left are named,
// once the lock is given back, and returned.
TrayRows move(AppContext& context, const TrayRows& rows, fto::Tray to)
{
    SqlConnection& c = context.connection();
    const bool toBackup = to == fto::Tray::Backup;
    const Sql stillThere(
        QStringLiteral("SELECT b.MsgSerial FROM dedaridiz.%1 b WHERE b.MsgSerial %2 AND %3")
            .arg(toBackup ? QStringLiteral("FilesReceived") : QStringLiteral("FilesReceivedback"), inBoundList,
                 toBackup ? sendable(QStringLiteral("b")) : returnable),
        {boundList(trays::serialsOf(rows))});
    Transaction transaction(c);
    const QStringList moving = serialsFrom(c, stillThere);
    fto::moveFtos(c, moving, to);
    transaction.commit();

    const QSet<QString> moved(moving.begin(), moving.end());
    TrayRows left;
    QStringList numbers;
    for (const TrayRow& row : rows)
        if (!moved.contains(row.msgSerial)) {
            left.push_back(row);
            numbers.append(row.ftoNumber);
        }
    if (!left.empty())
        context.prompter.info(
            (toBackup ? QStringLiteral("These FTOs were not moved: since the trays were filled they are no longer "
                                       "pending in the Master Tray (extracted, settled or moved by another user): %1")
                      : QStringLiteral("These FTOs were not moved: since the trays were filled they are no longer "
                                       "parked in the Backup Tray (moved by another user): %1"))
                .arg(numbers.join(QStringLiteral(", "))),
            toBackup ? moveTitles::send : moveTitles::getBack);
    return left;
}

// The typed values stand in for the stored ones while the login set-up runs.
class TypedServer {
public:
    TypedServer(AppContext& context, const QString& server, const QString& password)
        : context_(context), server_(context.serverName), password_(context.typedSaPassword),
          setup_(std::move(context.setupConnection))
    {
        context.serverName = server;
        context.typedSaPassword = password;
    }
    ~TypedServer()
    {
        context_.serverName = server_;
        context_.typedSaPassword = password_;
        context_.setupConnection = std::move(setup_);
    }
    TypedServer(const TypedServer&) = delete;
    TypedServer& operator=(const TypedServer&) = delete;

private:
    AppContext& context_;
    QString server_, password_;
    std::unique_ptr<SqlConnection> setup_;
};

// Both backup tables with every column of their master tables, so that a
// send works the first time and no header value stays behind.
void createBackupTables(SqlConnection& c)
{
    Transaction transaction(c);
    for (const TableDef* table : {&tables::filesReceivedBack(), &tables::workerRecordsBack()}) {
        if (c.tableExists(db(), table->name))
            continue;
        c.execute(Sql(table->createSql(db())));
        for (const IndexDef& index : tables::indexes())
            if (index.table.compare(table->name, Qt::CaseInsensitive) == 0)
                c.execute(Sql(index.createSql(db())));
    }
    transaction.commit();
}

} // namespace

Opening load(AppContext& context, const QString& computerName)
{
    ConnectServer(context);
    try {
        context.prompter.info(QStringLiteral("Before using this option stop the ovra communication to avoid processing"
                                             " of fresh FTOs for which fund not received.."),
                              titles::infoDone);
        if (!isServer(context, computerName)) {
            context.prompter.info(QStringLiteral("This option will work only in server, Hence exits.."), titles::infoDone);
            return Opening::Close;
        }
        return repairAndOpen(context);
    } catch (const Error& e) {
        context.prompter.info(lastStatementOf(context, e) + loadFailureMessage, titles::infoDone);
        return Opening::LoginStep;
    }
}

Trays refillTrays(AppContext& context)
{
    SqlConnection& c = context.connection();
    dropBackupCopiesOfMasterFtos(c);
    Trays trays;
    trays.master = trays::trayRows(c,
                                   Sql(QStringLiteral("SELECT %1 FROM dedaridiz.FilesReceived f WHERE %2")
                                           .arg(trays::trayColumns(QStringLiteral("f")), sendable(QStringLiteral("f")))),
                                   trays::Source::FilesReceived);
    trays.backup = trays::trayRows(c,
                                   Sql(QStringLiteral("SELECT %1 FROM dedaridiz.FilesReceivedback b WHERE %2")
                                           .arg(trays::trayColumns(QStringLiteral("b")), backupTrayOpen)),
                                   trays::Source::FilesReceivedBack);
    trays.masterTotalPaise = trays::totalPaise(trays.master);
    trays.backupTotalPaise = trays::totalPaise(trays.backup);
    return trays;
}

Search search(AppContext& context, const QString& typed)
{
    return trays::search(context, typed, [&](const QString& text) {
        return trays::trayRows(
            context.connection(),
            Sql(QStringLiteral("SELECT %1 FROM dedaridiz.FilesReceivedback b WHERE %2 AND b.FTONumber LIKE ? ESCAPE '\\'")
                    .arg(trays::trayColumns(QStringLiteral("b")), backupTrayOpen),
                {QStringLiteral("%") + sqlvalue::likeLiteral(text) + QStringLiteral("%")}),
            trays::Source::FilesReceivedBack);
    });
}

TrayRows send(AppContext& context, const TrayRows& masterRows) { return move(context, masterRows, fto::Tray::Backup); }

TrayRows getBack(AppContext& context, const TrayRows& backupRows)
{
    return move(context, backupRows, fto::Tray::Master);
}

LoginOutcome loginStep(AppContext& context, const QString& typedServer, const QString& typedPassword)
{
    if (typedServer.isEmpty()) {
        context.prompter.info(QStringLiteral("Enter server name"), titles::utility);
        return LoginOutcome::NoServerName;
    }
    if (typedPassword.isEmpty()) {
        context.prompter.info(QStringLiteral("Enter SA password"), titles::utility);
        return LoginOutcome::NoPassword;
    }
    std::unique_ptr<SqlConnection> server;
    try {
        server = openServerAsSa(context, typedServer.trimmed(), typedPassword.trimmed());
    } catch (const Error& e) {
        context.prompter.critical(e.description(), titles::utility);
        return LoginOutcome::Refused;
    }
    {
        TypedServer typed(context, typedServer, typedPassword);
        CreateSqlLogins(context);
    }
    context.prompter.info(QStringLiteral("Updation completed successfully"), titles::utility);
    if (!server->isAttached(db()))
        throw Error(QStringLiteral("Database '%1' does not exist on server %2.").arg(db(), typedServer.trimmed()));
    createBackupTables(*server);
    return LoginOutcome::Done;
}

} // namespace corvalis::backuprestore
