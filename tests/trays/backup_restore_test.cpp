/*
 * Checks the backup-and-restore tray module against seeded FTO headers and payments in the master
 * tables and their back copies. load() is the opening step: it runs only on the server, repairs
 * settled and transmitted FTOs, brings eligible parked FTOs back, drops headers without open
 * payments, and returns whether the trays, the login step or closing follows. refillTrays() lists
 * the movable FTOs of each tray with paise totals; send() and getBack() move the chosen ones in
 * one step and return those no longer eligible. search() looks for parked FTOs by number text, and
 * loginStep() creates the back tables. The fixture helpers seed pending FTOs, park them, and
 * snapshot every column, so moves can be compared row for row.
 */
#include "context/settings.h"
#include "platform/errors.h"
#include "support/foreign_lock.h"
#include "support/seal_check.h"
#include "trays/backup_restore.h"
#include "trays/trays_fixture.h"

namespace corvalis::test {
namespace {

using backuprestore::LoginOutcome;
using backuprestore::Opening;
using trays::TrayRow;
using trays::TrayRows;

// The opening warning that each load on the server shows first.
const QString ovraMessage = QStringLiteral(
    "Before using this option stop the ovra communication to avoid processing of fresh FTOs for which fund not received..");

class BackupRestore : public TraysTest {
protected:
    // An untouched FTO of the master tray with open payments.
    QString pending(const QString& number, int payments = 2, qint64 paise = 10000)
    {
        // Payments are identical default rows, each with the given amount, so two default payments
        // make a 20000-paise FTO.
        seed::FtoSpec spec;
        spec.ftoNumber = number;
        std::vector<TrayPay> pays(size_t(payments), TrayPay{});
        for (TrayPay& p : pays)
            p.paise = paise;
        return addFto(spec, pays);
    }
    void park(const QString& serial)
    {
        // Parking moves the header and payments into the back tables, where the backup tray looks
        // for them.
        moveTo(serial, QStringLiteral("FilesReceivedback"), QStringLiteral("WorkerRecordsback"));
    }
    QString salt() { return context().setting(setting::sealSalt); }
    bool sealFresh(const QString& serial)
    {
        // Runs the seal check on this FTO's rows only, with the salt from the settings; true when
        // exactly one row is fresh.
        return sealcheck::count(db(), sealcheck::fto(), salt(), QStringLiteral("MsgSerial = ?"), {serial}).fresh == 1;
    }
    QStringList trayTables()
    {
        // A snapshot of the four tray tables, so a run that must change nothing can be compared
        // whole.
        return snapshot({QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords"), QStringLiteral("FilesReceivedback"),
                         QStringLiteral("WorkerRecordsback")});
    }
    // Every column of the FTO's header and payments, wherever it is.
    QStringList wholeFto(const QString& serial, const QString& headers, const QString& payments)
    {
        // Header rows come first, then payments ordered by reference, each as pipe-joined column
        // texts; an FTO with two payments gives three lines, the size several tests expect.
        QStringList out;
        for (const Row& row : rows(QStringLiteral("SELECT * FROM dedaridiz.%1 WHERE MsgSerial = ?").arg(headers), {serial}))
            out << rowTexts(row).join(QLatin1Char('|'));
        for (const Row& row :
             rows(QStringLiteral("SELECT * FROM dedaridiz.%1 WHERE MsgSerial = ? ORDER BY ReferenceNo").arg(payments), {serial}))
            out << rowTexts(row).join(QLatin1Char('|'));
        return out;
    }
};

TEST_F(BackupRestore, OnAnotherComputerNothingIsRepaired)
{
    seed::FtoSpec closable;
    closable.ftoNumber = QStringLiteral("FTO_CLOSABLE");
    // The only payment is settled P with a date, so on the server this FTO would be closed.
    addFto(closable, {{QString(), 100, QStringLiteral("P"), trayStamp(2026, 12, 1), {}}});
    const QStringList before = trayTables();
    // A machine other than the server gets both messages and a Close, and not one row is repaired.
    EXPECT_EQ(backuprestore::load(context(), QStringLiteral("counter-pc")), Opening::Close);
    EXPECT_EQ(prompter().texts(),
              (QStringList{ovraMessage, QStringLiteral("This option will work only in server, Hence exits..")}));
    EXPECT_EQ(trayTables(), before);
}

TEST_F(BackupRestore, TheServerNameIsComparedWithoutCaseAndBlanks)
{
    pending(QStringLiteral("FTO_1"));
    // Blanks around the name and a different case still match the server, so the trays open with
    // only the warning.
    EXPECT_EQ(backuprestore::load(context(), QStringLiteral("  hoServer ")), Opening::Trays);
    EXPECT_EQ(prompter().texts(), QStringList{ovraMessage});
}

TEST_F(BackupRestore, LoadClosesSettledFtosAndFlagsTransmittedOnes)
{
    pending(QStringLiteral("FTO_OPEN"));
    seed::FtoSpec settledSpec;
    settledSpec.ftoNumber = QStringLiteral("FTO_SETTLED");
    // Both payments are settled, P and I, dated the 3rd and the 2nd; the header takes P and the
    // 2nd, the earlier date, with Formno 1.
    const QString settled = addFto(settledSpec, {{QString(), 100, QStringLiteral("P"), trayStamp(2026, 12, 3), {}},
                                                 {QString(), 100, QStringLiteral("I"), trayStamp(2026, 12, 2), {}}});
    seed::FtoSpec transmittedSpec;
    transmittedSpec.ftoNumber = QStringLiteral("FTO_SENT");
    transmittedSpec.msgSerial2 = sqlvalue::newGuid();
    transmittedSpec.cntrname = QStringLiteral("Kestal");
    transmittedSpec.formno = 1;
    transmittedSpec.dateUpd = trayStamp(2026, 12, 2);
    // Already transmitted, with a second serial and a date, this FTO is flagged P and sealed
    // afresh.
    const QString transmitted = addFto(transmittedSpec, {{QString(), 100, QStringLiteral("P"), trayStamp(2026, 12, 2), {}}});
    // A closed 'Kestal' FTO whose row changed after its seal: the load must
    // not seal it again, or the change would hide from the seal checks.
    seed::FtoSpec changedSpec = transmittedSpec;
    changedSpec.ftoNumber = QStringLiteral("FTO_CHANGED");
    changedSpec.msgSerial2 = sqlvalue::newGuid();
    changedSpec.flag = QStringLiteral("P");
    changedSpec.updChk = 12345;
    const QString changed = addFto(changedSpec, {{QString(), 100, QStringLiteral("P"), trayStamp(2026, 12, 2), {}}});

    EXPECT_EQ(backuprestore::load(context(), QStringLiteral("hoserver")), Opening::Trays) << prompter().texts().join("\n").toStdString();
    EXPECT_EQ(rowTexts(*db().firstRow(Sql("SELECT Flag, RejectionReason, DateUpd, cntrname, clerkname, Formno"
                                          " FROM dedaridiz.FilesReceived WHERE MsgSerial = ?",
                                          {settled}))),
              (QStringList{"P", "", "2026-12-02 00:00:00", "Kestal", "Ramakrishnan Venkat", "1"}));
    EXPECT_TRUE(sealFresh(settled));
    // The close also marks both payments with Formno 1.
    EXPECT_EQ(db().scalar(Sql("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE MsgSerial = ? AND Formno = 1", {settled}))
                  .toInt(),
              2);
    EXPECT_EQ(rowTexts(*db().firstRow(Sql("SELECT Flag, RejectionReason FROM dedaridiz.FilesReceived WHERE MsgSerial = ?",
                                          {transmitted}))),
              (QStringList{"P", ""}));
    EXPECT_TRUE(sealFresh(transmitted));
    EXPECT_EQ(db().scalar(Sql("SELECT UpdChk FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {changed})).toInt(), 12345);
}

TEST_F(BackupRestore, ALongLoginIsCutToTheClerkColumnWhenTheLoadClosesAnFto)
{
    seed::FtoSpec spec;
    spec.ftoNumber = QStringLiteral("FTO_SETTLED");
    const QString settled = addFto(spec, {{QString(), 100, QStringLiteral("P"), trayStamp(2026, 12, 3), {}}});
    context().loggedInUser = QStringLiteral("Venkataramanan Subramanya"); // 25 characters

    EXPECT_EQ(backuprestore::load(context(), QStringLiteral("hoserver")), Opening::Trays)
        << prompter().texts().join("\n").toStdString();
    // The clerk column receives only the login's first 20 characters, and the seal written with
    // that value is fresh.
    EXPECT_EQ(rowTexts(*db().firstRow(Sql("SELECT Flag, clerkname FROM dedaridiz.FilesReceived WHERE MsgSerial = ?",
                                          {settled}))),
              (QStringList{"P", "Venkataramanan Subra"}));
    EXPECT_TRUE(sealFresh(settled));
}

TEST_F(BackupRestore, LoadBringsBackFlaggedOrDatedBackupFtosWhole)
{
    pending(QStringLiteral("FTO_OPEN"));
    const QString dated = pending(QStringLiteral("FTO_DATED"));
    // Debtor fields and a date are set before parking, so the comparison shows that every column
    // comes back unchanged.
    db().execute(Sql("UPDATE dedaridiz.FilesReceived SET DateUpd = ?, DrName = 'Dr Bank', DrBBan = '123', DrBICFI = 'BIC',"
                     " DrBranchId = 'BR1' WHERE MsgSerial = ?",
                     {trayStamp(2026, 12, 1), dated}));
    const QStringList whole = wholeFto(dated, QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords"));
    park(dated);
    const QString parked = pending(QStringLiteral("FTO_PARKED"));
    // This FTO is parked without a flag or date, so load leaves it in the back tables.
    park(parked);

    EXPECT_EQ(backuprestore::load(context(), QStringLiteral("hoserver")), Opening::Trays);
    EXPECT_EQ(wholeFto(dated, QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords")), whole);
    EXPECT_TRUE(wholeFto(dated, QStringLiteral("FilesReceivedback"), QStringLiteral("WorkerRecordsback")).isEmpty());
    // It is still parked, as one header and two payments.
    EXPECT_EQ(wholeFto(parked, QStringLiteral("FilesReceivedback"), QStringLiteral("WorkerRecordsback")).size(), 3);
}

TEST_F(BackupRestore, HeadersWithoutOpenPaymentsAreDropped)
{
    pending(QStringLiteral("FTO_OPEN"));
    seed::FtoSpec emptySpec;
    emptySpec.ftoNumber = QStringLiteral("FTO_NO_PAYMENTS");
    // This header claims five payments but has none, so load drops it and asks for the receiving
    // program to be run.
    emptySpec.numberRecd = 5;
    emptySpec.amountPaise = 500;
    addFto(emptySpec);
    EXPECT_EQ(backuprestore::load(context(), QStringLiteral("hoserver")), Opening::Trays);
    // Only the open FTO's header is left.
    EXPECT_EQ(count(QStringLiteral("FilesReceived")), 1);
    EXPECT_EQ(prompter().texts().last(),
              QStringLiteral("Run Dadazavodiduderezeri.exe to receive left out FTO for processing without fail.."));
}

TEST_F(BackupRestore, WithNoOpenPaymentAnywhereTheWindowClosesWithTheSupportMessage)
{
    seed::FtoSpec emptySpec;
    emptySpec.ftoNumber = QStringLiteral("FTO_NO_PAYMENTS");
    // With no open payment anywhere, the window closes; the header is kept, so the count stays at
    // 1.
    emptySpec.numberRecd = 1;
    addFto(emptySpec);
    EXPECT_EQ(backuprestore::load(context(), QStringLiteral("hoserver")), Opening::Close);
    EXPECT_EQ(prompter().texts().last(),
              QStringLiteral("Contact tarnel, brenmoor with dedaridiz database and this screen shot of the message.."));
    EXPECT_EQ(count(QStringLiteral("FilesReceived")), 1);
}

TEST_F(BackupRestore, WithoutTheBackupHeadersTheLoginStepShows)
{
    pending(QStringLiteral("FTO_OPEN"));
    // Without the back header table, load sends the clerk to the login step after only the
    // warning.
    db().execute(Sql("DROP TABLE dedaridiz.FilesReceivedback"));
    EXPECT_EQ(backuprestore::load(context(), QStringLiteral("hoserver")), Opening::LoginStep);
    EXPECT_EQ(prompter().texts(), QStringList{ovraMessage});
}

TEST_F(BackupRestore, ALoadFailureShowsTheStatementThenItsMessage)
{
    pending(QStringLiteral("FTO_OPEN"));
    // The back payment table is gone and two columns are removed from the payments, so load has to
    // add columns and fails on the missing back table.
    db().execute(Sql("DROP TABLE dedaridiz.WorkerRecordsback"));
    db().execute(Sql("ALTER TABLE dedaridiz.WorkerRecords DROP COLUMN OldReferenceNo"));
    db().execute(Sql("ALTER TABLE dedaridiz.WorkerRecords DROP COLUMN OldFTONumber"));
    EXPECT_EQ(backuprestore::load(context(), QStringLiteral("hoserver")), Opening::LoginStep);
    const QString text = prompter().texts().last();
    // The message begins with the failing ALTER statement and ends with the standard failure text.
    EXPECT_TRUE(text.startsWith(QStringLiteral("ALTER TABLE dedaridiz.\"WorkerRecordsback\" ADD COLUMN"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(backuprestore::loadFailureMessage));
    EXPECT_EQ(prompter().messages().back().title, QStringLiteral("Info Done"));
    // The column was re-added to the payments before the back table's step failed, and that
    // earlier step is kept.
    EXPECT_TRUE(context().connection().column(tables::database, QStringLiteral("WorkerRecords"), QStringLiteral("OldFTONumber")))
        << "each table's columns are a step of their own";
}

TEST_F(BackupRestore, TheTraysShowPendingAndParkedFtosWithTheirTotals)
{
    const QString open = pending(QStringLiteral("FTO_OPEN"), 2, 15050);
    // Each of these is kept out of the master tray by one condition alone.
    for (const char* column : {"MsgSerial2", "Flag", "Formno", "UpdChk", "DateUpd"}) {
        // Each FTO differs from a pending one in a single column, so each exclusion rule is tested
        // on its own.
        const QString serial = pending(QStringLiteral("FTO_%1").arg(QString::fromLatin1(column)));
        // The value suits the column: a new GUID for the second serial, P for the flag, a date for
        // DateUpd, and 1 for Formno and UpdChk.
        const QVariant value = QString::fromLatin1(column) == QLatin1String("MsgSerial2") ? QVariant(sqlvalue::newGuid())
                             : QString::fromLatin1(column) == QLatin1String("Flag")     ? QVariant(QStringLiteral("P"))
                             : QString::fromLatin1(column) == QLatin1String("DateUpd")  ? QVariant(trayStamp(2026, 12, 1))
                                                                                        : QVariant(1);
        db().execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived SET %1 = ? WHERE MsgSerial = ?").arg(QString::fromLatin1(column)),
                         {value, serial}));
    }
    seed::FtoSpec partlySpec;
    partlySpec.ftoNumber = QStringLiteral("FTO_PARTLY");
    // One payment settled and one open makes the FTO partly settled, which also keeps it out of
    // the master tray.
    addFto(partlySpec, {{QString(), 100, QStringLiteral("P"), trayStamp(2026, 12, 1), {}}, {}});
    // Parked amounts are 99 and 1 paise, so the backup total of 100 comes from these two alone.
    const QString parked = pending(QStringLiteral("FTO_PARKED"), 1, 99);
    park(parked);
    const QString parkedDated = pending(QStringLiteral("FTO_PARKED_DATED"), 1, 1);
    park(parkedDated);
    db().execute(Sql("UPDATE dedaridiz.FilesReceivedback SET DateUpd = ? WHERE MsgSerial = ?", {trayStamp(2026, 12, 1), parkedDated}));
    const QString parkedSealed = pending(QStringLiteral("FTO_PARKED_SEALED"), 1, 1);
    park(parkedSealed);
    // The sealed parked FTO, with UpdChk 7, stays out of the backup tray, while the dated parked
    // FTO is still listed.
    db().execute(Sql("UPDATE dedaridiz.FilesReceivedback SET UpdChk = 7 WHERE MsgSerial = ?", {parkedSealed}));

    // Pending but for credits still with Finacle: its payments must stay
    // where the posting writes their outcomes.
    const QString credited = pending(QStringLiteral("FTO_CREDITS_TO_POST"));
    // Copying its payments into the Finacle history with status E leaves credits to post, which
    // keeps this FTO out of the master tray.
    db().execute(Sql("INSERT INTO dedaridiz.FinacleTransactions (MeridalNo, Sol_ID, TransDate, Msgserial, ReferenceNo,"
                     " pocode, Amount, FTONumber, PreparedDate, Status) SELECT WorkerAccount, '38812000', TransDate,"
                     " MsgSerial, ReferenceNo, pocode, Amount, 'FTO', ?, 'E' FROM dedaridiz.WorkerRecords"
                     " WHERE MsgSerial = ?",
                     {trayStamp(2026, 12, 11), credited}));

    const backuprestore::Trays trays = backuprestore::refillTrays(context());
    EXPECT_EQ(ftoNumbers(trays.master), QStringList{QStringLiteral("FTO_OPEN")});
    EXPECT_EQ(trays.master[0].msgSerial, open);
    // Only the open FTO counts: 2 payments × 15050 paise = 30100.
    EXPECT_EQ(trays.masterTotalPaise, 30100);
    QStringList backup = ftoNumbers(trays.backup);
    backup.sort();
    EXPECT_EQ(backup, (QStringList{QStringLiteral("FTO_PARKED"), QStringLiteral("FTO_PARKED_DATED")}));
    EXPECT_EQ(trays.backupTotalPaise, 100);
}

TEST_F(BackupRestore, TheRefillDropsBackupCopiesOnlyWhileTheMasterHoldsThePayments)
{
    // A copy left by an interrupted copy: header and payments in both trays.
    const QString copied = pending(QStringLiteral("FTO_COPIED"));
    // The header and payments are copied into the back tables while the master rows stay in place.
    db().execute(Sql("INSERT INTO dedaridiz.FilesReceivedback SELECT * FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {copied}));
    db().execute(Sql("INSERT INTO dedaridiz.WorkerRecordsback SELECT * FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?", {copied}));
    // A send that stopped after deleting the master payments: the backup
    // tray holds the only payments.
    const QString halfSent = pending(QStringLiteral("FTO_HALF_SENT"));
    db().execute(Sql("INSERT INTO dedaridiz.FilesReceivedback SELECT * FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {halfSent}));
    db().execute(Sql("INSERT INTO dedaridiz.WorkerRecordsback SELECT * FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?", {halfSent}));
    // Deleting the master payments leaves the back tables holding the only copy of this FTO's
    // payments.
    db().execute(Sql("DELETE FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?", {halfSent}));

    // The refill removes the duplicate back copy where the master still has the payments, and
    // keeps the half-sent one.
    backuprestore::refillTrays(context());
    EXPECT_TRUE(wholeFto(copied, QStringLiteral("FilesReceivedback"), QStringLiteral("WorkerRecordsback")).isEmpty());
    EXPECT_EQ(wholeFto(copied, QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords")).size(), 3);
    EXPECT_EQ(wholeFto(halfSent, QStringLiteral("FilesReceivedback"), QStringLiteral("WorkerRecordsback")).size(), 3);
}

TEST_F(BackupRestore, SendAndGetBackMoveEveryColumnOfEveryRow)
{
    const QString first = pending(QStringLiteral("FTO_A"), 3);
    const QString second = pending(QStringLiteral("FTO_B"), 1);
    const QString stays = pending(QStringLiteral("FTO_C"), 1);
    // Optional header and payment columns are filled, so a move that left out a column would
    // change the comparison.
    db().execute(Sql("UPDATE dedaridiz.FilesReceived SET DrName = 'Dr Bank', DrBBan = 'BBAN1', DrBICFI = 'BIC1', DrBranchId = 'BR1',"
                     " RcdChk = 42, Tdate2 = ? WHERE MsgSerial = ?",
                     {trayStamp(2026, 12, 5), first}));
    db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET OldFTONumber = 'OLD1', OldReferenceNo = 'OREF', Address = 'Main Rd',"
                     " sopincode = '388120', RcdChk = 9 WHERE MsgSerial = ?",
                     {first}));
    const QStringList firstWhole = wholeFto(first, QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords"));
    const QStringList secondWhole = wholeFto(second, QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords"));

    backuprestore::Trays trays = backuprestore::refillTrays(context());
    trays::TrayRows chosen;
    // Every master row except one is chosen, so the send must leave the unchosen FTO alone.
    for (const auto& row : trays.master)
        if (row.msgSerial != stays)
            chosen.push_back(row);
    backuprestore::send(context(), chosen);
    EXPECT_EQ(wholeFto(first, QStringLiteral("FilesReceivedback"), QStringLiteral("WorkerRecordsback")), firstWhole);
    EXPECT_EQ(wholeFto(second, QStringLiteral("FilesReceivedback"), QStringLiteral("WorkerRecordsback")), secondWhole);
    EXPECT_TRUE(wholeFto(first, QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords")).isEmpty());
    // The unchosen FTO is still in master, as header and one payment.
    EXPECT_EQ(wholeFto(stays, QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords")).size(), 2);

    trays = backuprestore::refillTrays(context());
    // The refilled backup tray lists both sent FTOs, which getBack returns whole with the back
    // tables left empty.
    EXPECT_EQ(trays.backup.size(), 2u);
    backuprestore::getBack(context(), trays.backup);
    EXPECT_EQ(wholeFto(first, QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords")), firstWhole);
    EXPECT_EQ(wholeFto(second, QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords")), secondWhole);
    EXPECT_EQ(count(QStringLiteral("FilesReceivedback")) + count(QStringLiteral("WorkerRecordsback")), 0);
}

TEST_F(BackupRestore, AnInterruptedMoveLeavesBothTraysWhole)
{
    pending(QStringLiteral("FTO_A"), 2);
    pending(QStringLiteral("FTO_B"), 2);
    const QString parked = pending(QStringLiteral("FTO_P"), 2);
    park(parked);
    const backuprestore::Trays trays = backuprestore::refillTrays(context());
    const QStringList before = trayTables();
    // The payments have been copied when the statement that deletes them fails.
    context().connection().execute(Sql("CREATE TEMP TRIGGER stop_send BEFORE DELETE ON dedaridiz.WorkerRecords"
                                       " BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    context().connection().execute(Sql("CREATE TEMP TRIGGER stop_get_back BEFORE DELETE ON dedaridiz.WorkerRecordsback"
                                       " BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    // The move throws, and all four tables match the snapshot: the copy is undone with the failed
    // delete.
    EXPECT_THROW(backuprestore::send(context(), trays.master), Error);
    EXPECT_EQ(trayTables(), before);
    EXPECT_THROW(backuprestore::getBack(context(), trays.backup), Error);
    EXPECT_EQ(trayTables(), before);
}

// The trays were filled; then another copy of the tool on the same server
// extracted, settled or moved some of the checked FTOs. The move takes only
// those still where the trays showed them, and names the others.
TEST_F(BackupRestore, AMoveTakesOnlyTheFtosThatStillQualifyAndNamesTheOthers)
{
    // A second context on the same server plays the other copy of the tool and changes tables
    // through its own connection.
    SecondCopy other(env);
    SqlConnection& elsewhere = other.context().connection();
    // Puts the FTO's payments into the named Finacle table with the given status and processed
    // date, as another copy's extraction would.
    const auto stage = [&](const QString& table, const QString& serial, const char* status, const QVariant& processed) {
        elsewhere.execute(Sql(QStringLiteral("INSERT INTO dedaridiz.%1 (MeridalNo, FinacleNumber, Sol_ID, TransDate,"
                                             " Msgserial, ReferenceNo, pocode, Amount, FTONumber, PreparedDate, Status,"
                                             " ProcessedDate, filenumber) SELECT WorkerAccount, '1000000001', '38812000',"
                                             " TransDate, MsgSerial, ReferenceNo, pocode, Amount, 'FTO', ?, ?, ?, 1"
                                             " FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?")
                                  .arg(table),
                              {trayStamp(2026, 12, 12), QLatin1String(status), processed, serial}));
    };
    // A test case: the FTO number, what the other copy does after the trays are filled, and
    // whether the move must still take that FTO.
    struct Case {
        const char* number;
        std::function<void(const QString& serial, const TrayRow& row)> meanwhile;
        bool moves;
    };
    // A processed date for history rows; history with status P lets the FTO move, and status E
    // keeps it.
    const QVariant posted = trayStamp(2026, 12, 12);
    const std::vector<Case> sends = {
        {"FTO_S_UNTOUCHED", [](const QString&, const TrayRow&) {}, true},
        // Each of these is stopped by one condition alone.
        {"FTO_S_DATED",
         [&](const QString& serial, const TrayRow&) {
             elsewhere.execute(Sql("UPDATE dedaridiz.FilesReceived SET DateUpd = ? WHERE MsgSerial = ?",
                                   {trayStamp(2026, 12, 12), serial}));
         },
         false},
        {"FTO_S_SETTLED_PAYMENT",
         [&](const QString& serial, const TrayRow&) {
             elsewhere.execute(Sql("UPDATE dedaridiz.WorkerRecords SET Flag = 'P' WHERE rowid ="
                                   " (SELECT min(rowid) FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?)",
                                   {serial}));
         },
         false},
        {"FTO_S_STAGED", [&](const QString& serial, const TrayRow&) { stage("FinacleTrantemp", serial, "E", {}); },
         false},
        {"FTO_S_HISTORY_TO_POST",
         [&](const QString& serial, const TrayRow&) { stage("FinacleTransactions", serial, "E", posted); }, false},
        {"FTO_S_HISTORY_POSTED",
         [&](const QString& serial, const TrayRow&) { stage("FinacleTransactions", serial, "P", posted); }, true},
        {"FTO_S_PARKED_ELSEWHERE",
         [&](const QString&, const TrayRow& row) { EXPECT_TRUE(backuprestore::send(other.context(), {row}).empty()); },
         false},
    };
    const std::vector<Case> getBacks = {
        {"FTO_G_UNTOUCHED", [](const QString&, const TrayRow&) {}, true},
        {"FTO_G_BACK_ELSEWHERE",
         [&](const QString&, const TrayRow& row) {
             EXPECT_TRUE(backuprestore::getBack(other.context(), {row}).empty());
         },
         false},
        {"FTO_G_FLAGGED",
         [&](const QString& serial, const TrayRow&) {
             elsewhere.execute(Sql("UPDATE dedaridiz.FilesReceivedback SET Flag = 'P' WHERE MsgSerial = ?", {serial}));
         },
         false},
        {"FTO_G_ALSO_IN_MASTER",
         [&](const QString& serial, const TrayRow&) {
             elsewhere.execute(Sql("INSERT INTO dedaridiz.FilesReceived SELECT * FROM dedaridiz.FilesReceivedback"
                                   " WHERE MsgSerial = ?",
                                   {serial}));
         },
         false},
    };
    // Every case gets its own pending FTO; the get-back cases are parked, so both trays are filled
    // together.
    QMap<QString, QString> serials;
    for (const Case& c : sends)
        serials[QLatin1String(c.number)] = pending(QLatin1String(c.number));
    for (const Case& c : getBacks) {
        serials[QLatin1String(c.number)] = pending(QLatin1String(c.number));
        park(serials[QLatin1String(c.number)]);
    }
    const backuprestore::Trays trays = backuprestore::refillTrays(context());
    ASSERT_EQ(trays.master.size(), sends.size());
    ASSERT_EQ(trays.backup.size(), getBacks.size());

    // For each case the other copy acts, then the FTO's rows in all four tables are recorded; the
    // move must take the movable ones whole and leave the rest as found.
    const auto run = [&](const std::vector<Case>& cases, const TrayRows& tray, bool send) {
        QMap<QString, QStringList> before;
        QStringList named;
        for (const Case& c : cases) {
            const QString serial = serials[QLatin1String(c.number)];
            const auto row = std::find_if(tray.begin(), tray.end(), [&](const TrayRow& r) { return r.msgSerial == serial; });
            ASSERT_NE(row, tray.end()) << c.number;
            c.meanwhile(serial, *row);
            before[serial] = wholeFto(serial, QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords"))
                             + wholeFto(serial, QStringLiteral("FilesReceivedback"), QStringLiteral("WorkerRecordsback"));
        }
        // Expected names are collected in tray order, the order in which the move reports them.
        for (const TrayRow& row : tray)
            for (const Case& c : cases)
                if (serials[QLatin1String(c.number)] == row.msgSerial && !c.moves)
                    named << row.ftoNumber;
        prompter().clear();

        const TrayRows left = send ? backuprestore::send(context(), tray) : backuprestore::getBack(context(), tray);

        EXPECT_EQ(ftoNumbers(left), named);
        // One message lists every FTO left behind under the move's own title.
        ASSERT_EQ(prompter().messages().size(), 1u);
        EXPECT_EQ(prompter().messages()[0].title, send ? QStringLiteral("Master To Back") : QStringLiteral("Backup To Master"));
        EXPECT_EQ(prompter().messages()[0].text,
                  (send ? QStringLiteral("These FTOs were not moved: since the trays were filled they are no longer "
                                         "pending in the Master Tray (extracted, settled or moved by another user): ")
                        : QStringLiteral("These FTOs were not moved: since the trays were filled they are no longer "
                                         "parked in the Backup Tray (moved by another user): "))
                      + named.join(QStringLiteral(", ")));
        for (const Case& c : cases) {
            const QString serial = serials[QLatin1String(c.number)];
            const QString to = send ? QStringLiteral("FilesReceivedback") : QStringLiteral("FilesReceived");
            const QString toPayments = send ? QStringLiteral("WorkerRecordsback") : QStringLiteral("WorkerRecords");
            const QString from = send ? QStringLiteral("FilesReceived") : QStringLiteral("FilesReceivedback");
            const QString fromPayments = send ? QStringLiteral("WorkerRecords") : QStringLiteral("WorkerRecordsback");
            const QStringList now = wholeFto(serial, QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords"))
                                    + wholeFto(serial, QStringLiteral("FilesReceivedback"), QStringLiteral("WorkerRecordsback"));
            if (c.moves) {
                EXPECT_TRUE(wholeFto(serial, from, fromPayments).isEmpty()) << c.number;
                EXPECT_EQ(wholeFto(serial, to, toPayments), before[serial]) << c.number;
            } else {
                // An FTO that did not move is compared across all four tables, so no partial move
                // goes unnoticed.
                EXPECT_EQ(now, before[serial]) << c.number << ": as the other copy left it";
            }
        }
    };
    {
        SCOPED_TRACE("send");
        run(sends, trays.master, true);
    }
    {
        SCOPED_TRACE("get back");
        run(getBacks, trays.backup, false);
    }
}

// Another copy of the tool is extracting a checked FTO when Send is pressed:
// the move waits for the lock and looks at the FTO once it holds it, as the
// other copy left it; the FTO is named once the lock is given back.
TEST_F(BackupRestore, AMoveLooksAtTheFtosOnceItHoldsTheLock)
{
    const QString extracted = pending(QStringLiteral("FTO_EXTRACTED_MEANWHILE"));
    const QString moving = pending(QStringLiteral("FTO_MOVES"));
    const backuprestore::Trays trays = backuprestore::refillTrays(context());
    ASSERT_EQ(trays.master.size(), 2u);
    // The database file is opened by a separate writer, and the hook below checks whether that
    // writer's lock is still held whenever a message is shown.
    const QString dedaridiz = env.server().server().databaseFile(QStringLiteral("dedaridiz"));
    QStringList shownUnderLock;
    prompter().onShow = [&](const Message& m) {
        if (!writeLockFree(dedaridiz))
            shownUnderLock << m.text;
    };

    TrayRows left;
    {
        // While this block runs, the other writer dates the first FTO, which takes it out of the
        // master tray; the send starts during that write.
        ForeignWriteUnderWay other(
            dedaridiz,
            QStringLiteral("UPDATE FilesReceived SET DateUpd = '2026-12-12 00:00:00' WHERE MsgSerial = '%1'")
                .arg(extracted)
                .toUtf8());
        left = backuprestore::send(context(), trays.master);
    }

    EXPECT_EQ(ftoNumbers(left), QStringList{QStringLiteral("FTO_EXTRACTED_MEANWHILE")});
    // One message names the FTO left behind, and none is shown while the other write still holds
    // the lock.
    EXPECT_EQ(prompter().texts().size(), 1);
    EXPECT_EQ(shownUnderLock, QStringList());
    // The extracted FTO stays in master as three rows, and the other FTO is moved whole.
    EXPECT_EQ(wholeFto(extracted, QStringLiteral("FilesReceivedback"), QStringLiteral("WorkerRecordsback")),
              QStringList());
    EXPECT_EQ(wholeFto(extracted, QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords")).size(), 3);
    EXPECT_EQ(wholeFto(moving, QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords")), QStringList());
    EXPECT_EQ(wholeFto(moving, QStringLiteral("FilesReceivedback"), QStringLiteral("WorkerRecordsback")).size(), 3);
}

TEST_F(BackupRestore, SearchFindsParkedFtosHoldingTheText)
{
    // Only the first two numbers contain 89211; the last two split those digits with an
    // underscore.
    for (const char* number : {"Sign_MP1722003_060713FTO_89211_p2w.xml", "X_89211", "X_8921_1", "X_892_11"}) {
        const QString serial = pending(QString::fromLatin1(number), 1);
        park(serial);
    }
    // Blanks around the search text are ignored.
    backuprestore::Search found = backuprestore::search(context(), QStringLiteral(" 89211 "));
    QStringList numbers = ftoNumbers(found.found);
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("Sign_MP1722003_060713FTO_89211_p2w.xml"), QStringLiteral("X_89211")}));

    // A two-character text is refused with a message, and nothing is searched.
    EXPECT_TRUE(backuprestore::search(context(), QStringLiteral("_8")).refused);
    EXPECT_EQ(prompter().texts().last(), backuprestore::tooShortSearchMessage);
    // Were '_' a wildcard, 9_11 would match both 89211 numbers; it matches none.
    EXPECT_TRUE(backuprestore::search(context(), QStringLiteral("9_11")).found.empty()) << "'_' is taken literally";
    EXPECT_EQ(prompter().texts().last(), QStringLiteral("No FTO matches found for 9_11"));
}

class LoginStep : public BackupRestore {
protected:
    // Both back tables are dropped, so load would lead to the login step, and the login step has
    // to create them.
    LoginStep()
    {
        db().execute(Sql("DROP TABLE dedaridiz.FilesReceivedback"));
        db().execute(Sql("DROP TABLE dedaridiz.WorkerRecordsback"));
    }
};

TEST_F(LoginStep, EmptyBoxesAreToldAndNothingRuns)
{
    // An empty server name is reported before the password is looked at, and the empty password
    // comes next; neither creates anything.
    EXPECT_EQ(backuprestore::loginStep(context(), QString(), QStringLiteral("x")), LoginOutcome::NoServerName);
    EXPECT_EQ(backuprestore::loginStep(context(), QStringLiteral("HOSERVER"), QString()), LoginOutcome::NoPassword);
    EXPECT_EQ(prompter().texts(), (QStringList{QStringLiteral("Enter server name"), QStringLiteral("Enter SA password")}));
}

TEST_F(LoginStep, AWrongPasswordIsToldAndMayBeTypedAgain)
{
    // A wrong password is refused without quitting and creates no back table, so the clerk can
    // type again.
    EXPECT_EQ(backuprestore::loginStep(context(), QStringLiteral("HOSERVER"), QStringLiteral("wrong")), LoginOutcome::Refused);
    EXPECT_FALSE(context().quitRequested);
    EXPECT_EQ(prompter().messages().back().title, QStringLiteral("Meridal - Utility"));
    EXPECT_FALSE(db().tableExists(tables::database, QStringLiteral("FilesReceivedback")));

    // Blanks around the name and after the password are ignored; the tables then get 20 and 18
    // columns.
    EXPECT_EQ(backuprestore::loginStep(context(), QStringLiteral(" HOSERVER "),
                                       QString::fromLatin1(ProgramFolderFixture::saPassword) + QStringLiteral(" ")),
              LoginOutcome::Done);
    EXPECT_EQ(prompter().texts().last(), QStringLiteral("Updation completed successfully"));
    EXPECT_EQ(db().columns(tables::database, QStringLiteral("FilesReceivedback")).size(), 20u);
    EXPECT_EQ(db().columns(tables::database, QStringLiteral("WorkerRecordsback")).size(), 18u);
    EXPECT_EQ(context().serverName, QString::fromLatin1(ProgramFolderFixture::serverName)) << "the typed values are not kept";
}

TEST_F(LoginStep, ASendWorksRightAfterIt)
{
    // A send right after the login step moves the FTO as one header and two payments into the new
    // back tables.
    const QString serial = pending(QStringLiteral("FTO_A"), 2);
    ASSERT_EQ(backuprestore::loginStep(context(), QStringLiteral("HOSERVER"), QString::fromLatin1(ProgramFolderFixture::saPassword)),
              LoginOutcome::Done);
    backuprestore::send(context(), backuprestore::refillTrays(context()).master);
    EXPECT_EQ(wholeFto(serial, QStringLiteral("FilesReceivedback"), QStringLiteral("WorkerRecordsback")).size(), 3);
}

} // namespace
} // namespace corvalis::test
