/*
 * Builds a seeding server through one administrator connection: the first constructor creates the
 * server, the second opens an existing one and attaches whichever of post, bpro and dedaridiz it
 * holds. createMeridal must come before the office, day, person and ledger methods, which write
 * post- and bpro-qualified tables. createMoneyOrderTables must come before createToolTables,
 * addFto, addPayment and totalFto, since it adds the database whose tables they fill. Each method
 * sends its statements straight to the connection; only addNicTable wraps its rows in a
 * transaction.
 */
#include "seed/server_builder.h"

#include "app/password_transform.h"
#include "db/meridal_tables.h"
#include "db/tables.h"
#include "platform/errors.h"
#include "platform/sql_values.h"
#include "seed/bulk_insert.h"

namespace corvalis::seed {

namespace {

// An empty text becomes SQL NULL rather than an empty string.
QVariant orNull(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

} // namespace

// Members initialise in declaration order, so cost_ and server_ are set before connection_ opens
// on server_. Nothing is attached yet, because a new server holds none of the databases.
ServerBuilder::ServerBuilder(const QString& programFolder, const QString& serverName, const QString& saPassword,
                             HashCost cost)
    : cost_(cost), server_(server_admin::createServer(programFolder, serverName, saPassword, cost)),
      connection_(SqlConnection::openAsAdministrator(server_))
{
}

// cost_ keeps its default here, so a later createMeridal hashes the DAV login at
// HashCost::Interactive.
ServerBuilder::ServerBuilder(const ServerFolder& server)
    : server_(server), connection_(SqlConnection::openAsAdministrator(server_))
{
    attachAll();
}

void ServerBuilder::attachAll()
{
    // Databases the server lacks are skipped, which lets createMeridal and createMoneyOrderTables
    // call this again after adding theirs.
    for (const QString& db : {QStringLiteral("post"), QStringLiteral("bpro"), QStringLiteral("dedaridiz")})
        if (server_.hasDatabase(db))
            connection_->attachPermanently(db, Access::ReadWrite);
}

void ServerBuilder::createMeridal()
{
    server_admin::addDatabase(server_, QStringLiteral("post"));
    server_admin::addDatabase(server_, QStringLiteral("bpro"));
    // Attaching post and bpro before the creates lets their tables be made under those names.
    attachAll();
    for (const TableDef& table : meridal::postTables())
        connection_->execute(Sql(table.createSql(meridal::post)));
    connection_->execute(Sql(meridal::ledgerIndex().createSql(meridal::post)));
    for (const TableDef& table : meridal::bproTables())
        connection_->execute(Sql(table.createSql(meridal::bpro)));
    // The DAV login gets the fixed password from meridalLoginPassword, hashed at cost_.
    ServerCatalog(*connection_).createLogin(QStringLiteral("DAV"), meridalLoginPassword(), cost_);
}

void ServerBuilder::addOffice(const OfficeSpec& office)
{
    connection_->execute(Sql("INSERT INTO post.poinfo (pocode, poname, pocategory, pincode) VALUES (?, ?, ?, ?)",
                             {office.pocode, office.poname, office.category, office.pincode}));
    // The head office gets only its poinfo row; its ledger is post's own, made in createMeridal.
    if (office.category == QLatin1String("H"))
        return;
    connection_->execute(Sql("INSERT INTO post.sodb_name (pocode, dbname) VALUES (?, ?)", {office.pocode, office.dbname}));
    // Offices sharing a dbname share one ledger database, and only the first of them creates it.
    if (server_.hasDatabase(office.dbname))
        return;
    server_admin::addDatabase(server_, office.dbname);
    // The attachment's alias, not the database name, qualifies the ledger table and its index.
    auto ledger = connection_->attach(office.dbname, Access::ReadWrite);
    connection_->execute(Sql(meridal::ledger().createSql(ledger.alias())));
    connection_->execute(Sql(meridal::ledgerIndex().createSql(ledger.alias())));
}

void ServerBuilder::setOwnOffice(const QString& pocode)
{
    // Emptied first, so default_po_name holds one row. The row is copied from post.poinfo, so the
    // office must have been added; an unknown pocode leaves the table empty.
    connection_->execute(Sql("DELETE FROM post.default_po_name"));
    connection_->execute(Sql("INSERT INTO post.default_po_name (pocode, poname, pocategory)"
                             " SELECT pocode, poname, pocategory FROM post.poinfo WHERE pocode = ?",
                             {pocode}));
}

void ServerBuilder::setWorkingDay(const QDateTime& workingDate, bool dayBegun, std::optional<QDateTime> secondDate)
{
    clearWorkingDay();
    // lastdate is the day before workingDate, daybegin is stored as Y or N, and workingdate2 falls
    // back to workingDate. A working date of 10 March gives lastdate 9 March.
    connection_->execute(Sql("INSERT INTO post.last_working_day (workingdate, lastdate, daybegin, workingdate2)"
                             " VALUES (?, ?, ?, ?)",
                             {sqlvalue::dateTime(workingDate), sqlvalue::dateTime(workingDate.addDays(-1)),
                              dayBegun ? QStringLiteral("Y") : QStringLiteral("N"),
                              sqlvalue::dateTime(secondDate.value_or(workingDate))}));
}

void ServerBuilder::clearWorkingDay() { connection_->execute(Sql("DELETE FROM post.last_working_day")); }

void ServerBuilder::addPerson(const PersonSpec& person)
{
    // storedPasswordForm turns the clear password into the form bpro stores.
    connection_->execute(Sql("INSERT INTO bpro.person_table (person_name, person_password) VALUES (?, ?)",
                             {person.personName, storedPasswordForm(person.password)}));
    connection_->execute(Sql("INSERT INTO bpro.person_user_mapping_table (person_name, user_name) VALUES (?, ?)",
                             {person.personName, person.userName}));
    // A user shared by several persons is inserted only once, and the first person's userClass
    // stays.
    if (!connection_->hasRow(Sql("SELECT 1 FROM bpro.user_table WHERE user_name = ?", {person.userName})))
        connection_->execute(Sql("INSERT INTO bpro.user_table (user_name, user_class) VALUES (?, ?)",
                                 {person.userName, person.userClass}));
    if (person.disabled)
        connection_->execute(Sql("INSERT INTO bpro.disabled_person_table (person_name) VALUES (?)", {person.personName}));
}

void ServerBuilder::addUserMapping(const QString& personName, const QString& userName, const QString& userClass)
{
    connection_->execute(Sql("INSERT INTO bpro.person_user_mapping_table (person_name, user_name) VALUES (?, ?)",
                             {personName, userName}));
    if (!connection_->hasRow(Sql("SELECT 1 FROM bpro.user_table WHERE user_name = ?", {userName})))
        connection_->execute(Sql("INSERT INTO bpro.user_table (user_name, user_class) VALUES (?, ?)",
                                 {userName, userClass}));
}

// Attaches the office database again on every call, which suits single postings;
// writeLedgerHistory writes many rows in bulk.
void ServerBuilder::addLedgerPosting(const QString& database, const QString& acctno, qint64 amountPaise,
                                     const QDateTime& lotdate, const QString& remarks, const QString& transtype,
                                     const QString& pocode)
{
    auto ledger = connection_->attach(database, Access::ReadWrite);
    connection_->execute(Sql(QStringLiteral("INSERT INTO %1.ledger (acctno, Amount, lotdate, remarks, transtype, pocode)"
                                            " VALUES (?, ?, ?, ?, ?, ?)")
                                 .arg(quoteIdentifier(ledger.alias())),
                             {acctno, amountPaise, sqlvalue::dateTime(lotdate), remarks, transtype, pocode}));
}

void ServerBuilder::createMoneyOrderTables(bool withToolColumns)
{
    if (!server_.hasDatabase(tables::database))
        server_admin::addDatabase(server_, tables::database);
    attachAll();
    // Without the tool's columns, WorkerRecords keeps only its first
    // workerRecordsMoneyOrderColumns columns, while the archive tables keep all of theirs.
    const int paymentColumns = withToolColumns ? int(tables::workerRecords().columns.size())
                                               : tables::workerRecordsMoneyOrderColumns();
    for (const TableDef& table :
         {tables::filesReceived(), tables::workerRecords().firstColumns(paymentColumns), tables::filesReceivedArchive(),
          tables::workerRecordsArchive(), tables::pos()})
        connection_->execute(Sql(table.createSql(tables::database)));
    // Only indexes whose table exists now are made here; createToolTables later creates every
    // index in tables::indexes().
    for (const IndexDef& index : tables::indexes())
        if (connection_->tableExists(tables::database, index.table))
            connection_->execute(Sql(index.createSql(tables::database)));
}

void ServerBuilder::createToolTables()
{
    for (const TableDef& table :
         {tables::filesReceivedBack(), tables::workerRecordsBack(), tables::environment(), tables::poinfo(),
          tables::finacleMaster(), tables::finacleDelete(), tables::finacleTrantemp(), tables::finacleTransactions()})
        connection_->execute(Sql(table.createSql(tables::database)));
    for (const IndexDef& index : tables::indexes())
        connection_->execute(Sql(index.createSql(tables::database)));
}

QString ServerBuilder::addFto(const FtoSpec& fto)
{
    // An empty msgSerial gets a fresh GUID, and a given one passes through sqlvalue::guid. The
    // returned serial is the one payments and totalFto must use.
    const QString serial = fto.msgSerial.isEmpty() ? sqlvalue::newGuid() : sqlvalue::guid(fto.msgSerial);
    // An invalid QDateTime is written as NULL.
    const auto stamp = [](const QDateTime& at) { return at.isValid() ? QVariant(sqlvalue::dateTime(at)) : QVariant(); };
    // An unset count or amount is written as 0. totalFto, called after the payments are added,
    // replaces both with their actual count and sum.
    connection_->execute(Sql(
        "INSERT INTO dedaridiz.FilesReceived (Tdate, MsgSerial, NumberRecd, AmountRecd, RcdChk, DateUpd, UpdChk, Tdate2,"
        " MsgSerial2, Flag, RejectionReason, cntrname, clerkname, Formno, AgencyName, FTONumber)"
        " VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {stamp(fto.tdate), serial, fto.numberRecd ? QVariant(*fto.numberRecd) : QVariant(0),
         fto.amountPaise ? QVariant(*fto.amountPaise) : QVariant(0), fto.dateUpd, fto.updChk, stamp(fto.tdate2),
         fto.msgSerial2, fto.flag, fto.rejectionReason, fto.cntrname, fto.clerkname, fto.formno, fto.agencyName,
         fto.ftoNumber}));
    return serial;
}

// Address is always written empty, an invalid rcdChk becomes 0, and an empty sopincode becomes
// NULL.
void ServerBuilder::addPayment(const PaymentSpec& p)
{
    connection_->execute(Sql(
        "INSERT INTO dedaridiz.WorkerRecords (MsgSerial, TransDate, ReferenceNo, WorkerName, pocode, Poname, Address,"
        " Amount, RcdChk, Flag, ProcessDate, RejectionReason, UpdateChk, WorkerAccount, sopincode, Formno)"
        " VALUES (?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {sqlvalue::guid(p.msgSerial), p.transDate, p.referenceNo, p.workerName, p.pocode, p.poname, p.amountPaise,
         p.rcdChk.isValid() ? p.rcdChk : QVariant(0), p.flag, p.processDate, p.rejectionReason, p.updateChk,
         p.workerAccount, orNull(p.sopincode), p.formno}));
    // The old FTO number and reference go in through a separate UPDATE, run only when either is
    // given. It matches on ReferenceNo, so every row with that reference receives them.
    if (!p.oldFtoNumber.isEmpty() || !p.oldReferenceNo.isEmpty())
        connection_->execute(Sql("UPDATE dedaridiz.WorkerRecords SET OldFTONumber = ?, OldReferenceNo = ?"
                                 " WHERE ReferenceNo = ?",
                                 {p.oldFtoNumber, p.oldReferenceNo, p.referenceNo}));
}

void ServerBuilder::totalFto(const QString& msgSerial)
{
    // Counts and sums the payments carrying the FTO's MsgSerial; coalesce keeps AmountRecd at 0
    // for an FTO with no payments.
    connection_->execute(Sql("UPDATE dedaridiz.FilesReceived SET"
                             " NumberRecd = (SELECT count(*) FROM dedaridiz.WorkerRecords w WHERE w.MsgSerial = FilesReceived.MsgSerial),"
                             " AmountRecd = (SELECT coalesce(sum(Amount), 0) FROM dedaridiz.WorkerRecords w"
                             "   WHERE w.MsgSerial = FilesReceived.MsgSerial)"
                             " WHERE MsgSerial = ?",
                             {sqlvalue::guid(msgSerial)}));
}

} // namespace corvalis::seed

namespace corvalis::seed {

// The named table must not exist yet in dazod_nic, because it is made with a plain CREATE TABLE.
void ServerBuilder::addNicTable(const QString& table, const std::vector<NicAccountSpec>& accounts)
{
    const QString database = QStringLiteral("dazod_nic");
    if (!server_.hasDatabase(database))
        server_admin::addDatabase(server_, database);
    auto nic = connection_->attach(database, Access::ReadWrite);
    const QString name = quoteIdentifier(nic.alias()) + QLatin1Char('.') + quoteIdentifier(table);
    connection_->execute(Sql(QStringLiteral("CREATE TABLE %1 (meridal_code varchar(20), ho_code varchar(10),"
                                            " account_no varchar(20))")
                                 .arg(name)));
    // One transaction: the scheme's lists run to hundreds of thousands of accounts.
    Transaction transaction(*connection_);
    {
        // No batch size is passed here, so BulkInsert uses its own default.
        BulkInsert insert(*connection_,
                          QStringLiteral("INSERT INTO %1 (meridal_code, ho_code, account_no) VALUES (?, ?, ?)").arg(name));
        for (const NicAccountSpec& a : accounts)
            insert.add({a.meridalCode, a.hoCode, a.account});
        insert.flush();
    }
    transaction.commit();
}

} // namespace corvalis::seed
