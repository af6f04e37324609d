/*
 * Writes large synthetic FTO histories, credit histories and account mappings into dedaridiz, each
 * value computed from the FTO index i and the payment place j, so nothing has to be read back.
 * writeFtoHistory checks its options and enlarges the page cache through RoomForIndexes. In one
 * transaction it lets HistoryWriter add each FTO's header and payments, and the staged and posted
 * credits, through BulkInserts chosen by tray and archive. After flushing those, it breaks the
 * seals it was asked to break. writeCreditHistory and writeAccountMappings each fill one table
 * through one BulkInsert, in a transaction of their own.
 */
#include "seed/fto_history.h"

#include "db/seals.h"
#include "db/states.h"
#include "platform/errors.h"
#include "platform/sql_values.h"
#include "seed/bulk_insert.h"
#include "seed/row_columns.h"

#include <memory>

namespace corvalis::seed {

namespace {

// Rows each BulkInsert gathers per step; every statement in this file uses the same number.
constexpr int rowsPerStep = 16;

// Put in the columns of closed rows that open rows leave null (see ifClosed).
const QString emptyText = QStringLiteral("");
const QString rejectedReason = QStringLiteral("Invalid AC Number");

// Text timestamp of a whole hour on a day, the hour padded to two digits: hour 7 gives the day
// followed by "07:00:00".
QString stamp(const QDate& day, int hour)
{
    return day.toString(QStringLiteral("yyyy-MM-dd ")) + QStringLiteral("%1:00:00").arg(hour, 2, 10, QLatin1Char('0'));
}

// Room for the indexes while a large history goes in: its serials are
// scattered, so each row's index entries land on pages of their own. The
// connection gets its own cache back at the end.
class RoomForIndexes {
public:
    // Reads the current cache_size of dedaridiz before changing it, so that the destructor can put
    // it back.
    explicit RoomForIndexes(SqlConnection& c) : c_(c), usual_(c.scalar(Sql("PRAGMA dedaridiz.cache_size")).toInt())
    {
        // A negative cache_size counts kibibytes rather than pages, so this asks for 64 MiB
        // whatever the page size.
        c_.execute(Sql("PRAGMA dedaridiz.cache_size = -65536"));
    }
    ~RoomForIndexes()
    {
        // Errors are swallowed because a destructor that throws while another exception unwinds
        // ends the program.
        try {
            c_.execute(Sql(QStringLiteral("PRAGMA dedaridiz.cache_size = %1").arg(usual_)));
        } catch (const Error&) {
            // The cache is the connection's alone: nothing stored depends on it.
        }
    }
    RoomForIndexes(const RoomForIndexes&) = delete;
    RoomForIndexes& operator=(const RoomForIndexes&) = delete;

private:
    SqlConnection& c_;
    int usual_;
};

// The statements one history is written with, into its tray's tables; the
// archive's and the credits' only when the history has any, since a site
// with the trays' tables alone lacks them.
struct HistoryWriter {
    // The live statements follow the tray: only the backup tray's header table is prepared without
    // the PFMS columns, and write() must build rows to match. The archive statements exist only
    // with archivedFtos, staging only with stagedPerFile and credits only with creditFiles, and
    // the write paths test those same fields before they use the pointers.
    HistoryWriter(SqlConnection& connection, const FtoHistory& history, const QString& salt)
        : h(history), c(connection),
          liveHeaders(insert(headerInsert(h.backupTray ? QStringLiteral("FilesReceivedback") : QStringLiteral("FilesReceived"),
                                          !h.backupTray),
                             salt)),
          livePayments(insert(
              paymentInsert(h.backupTray ? QStringLiteral("WorkerRecordsback") : QStringLiteral("WorkerRecords")), salt))
    {
        if (h.archivedFtos > 0) {
            archivedHeaders = insert(headerInsert(QStringLiteral("FilesReceived_archive"), true), salt);
            archivedPayments = insert(paymentInsert(QStringLiteral("WorkerRecords_archive")), salt);
        }
        if (h.stagedPerFile > 0)
            staging = std::make_unique<BulkInsert>(
                c, insertText(QStringLiteral("dedaridiz.FinacleTrantemp"), rowcolumns::credit()),
                QVariantList(), rowsPerStep);
        if (h.creditFiles > 0)
            credits = std::make_unique<BulkInsert>(
                c, insertText(QStringLiteral("dedaridiz.FinacleTransactions"), rowcolumns::credit()),
                QVariantList(), rowsPerStep);
    }

    std::unique_ptr<BulkInsert> insert(const QString& text, const QString& salt)
    {
        // Sealed statements take the salt as their one fixed parameter ahead of each row's values;
        // the unsealed staging and credit statements get an empty list.
        return std::make_unique<BulkInsert>(c, text, QVariantList{salt}, rowsPerStep);
    }
    static QString headerInsert(const QString& table, bool withPfms)
    {
        // Archive headers always carry the PFMS columns; among the live tables only the backup
        // tray's lacks them.
        return sealedInsertText(QStringLiteral("dedaridiz.") + table, rowcolumns::header(withPfms), QStringLiteral("UpdChk"),
                            seals::ftoSealExpression(QStringLiteral("v")), QStringLiteral("v.Flag = 'P'"));
    }
    QString paymentInsert(const QString& table) const
    {
        // Includes the two regeneration columns only when regeneratedEvery is set, which matches
        // the two values writePayment appends in that case.
        return sealedInsertText(QStringLiteral("dedaridiz.") + table, rowcolumns::payment(h.regeneratedEvery > 0),
                                QStringLiteral("UpdateChk"),
                            seals::workerSealExpression(QStringLiteral("v")), QStringLiteral("v.Flag IN ('P', 'I')"));
    }

    void write(int i);
    void stage(int i, int j, const QString& serial, const QString& transDate, const QString& reference,
               const QString& account, const QString& pocode);
    void writePayment(int i, int j, const QString& serial, const QString& transDate, const QString& closedAt,
                      bool archived);
    // Applies only to a first payment, and never in the history's first FTO, which has no FTO
    // before it to borrow from: with first 1 and doublePaidEvery 3, FTOs 3, 6 and 9 pay twice.
    bool paidTwice(int i, int j) const { return h.doublePaidEvery > 0 && j == 0 && i % h.doublePaidEvery == 0 && i > h.first; }
    // A double-paid payment reuses the first reference of FTO i - 1, so that reference appears
    // twice in the payment tables.
    QString referenceOf(int i, int j) const { return paidTwice(i, j) ? h.reference(i - 1, 0) : h.reference(i, j); }
    QString accountOf(int i, int j) const
    {
        // Junk accounts take precedence over a caller's account function, which takes precedence
        // over the default, running number n modulo accounts: with accounts 100, payment 250 gets
        // historyAccount(50), "0000000050".
        if (h.junkEvery > 0 && i % h.junkEvery == 0 && j == 0)
            return QStringLiteral("JUNK%1").arg(i);
        if (h.account)
            return h.account(i, j);
        const qint64 n = h.paymentNumber(i, j);
        return historyAccount(h.accounts > 0 ? n % h.accounts : n);
    }
    void flush()
    {
        // Statements that were not made are null and are skipped; the rows still gathered must go
        // in before count is read and before breakSeals updates them.
        for (BulkInsert* insert : {liveHeaders.get(), livePayments.get(), archivedHeaders.get(), archivedPayments.get(),
                                   credits.get(), staging.get()})
            if (insert)
                insert->flush();
    }

    const FtoHistory& h;
    SqlConnection& c;
    std::unique_ptr<BulkInsert> liveHeaders, livePayments, archivedHeaders, archivedPayments, credits, staging;
    HistoryCount count;
};

void HistoryWriter::write(int i)
{
    // Both closed and archived follow from the position i - first: with ftos 10, openFtos 2 and
    // archivedFtos 3, positions 0–7 are closed, 8–9 are open, and 0–2 go to the archive tables.
    const bool closed = h.closed(i);
    const bool archived = i - h.first < h.archivedFtos;
    // Spreads the FTOs evenly over the days by position: with ftos 10 and days 5, positions 0–1
    // fall on firstDay, 2–3 on the next day, and position 9 on the fifth day (9 * 5 / 10 = 4). The
    // qint64 product keeps large histories from overflowing.
    const QDate received = h.firstDay.addDays(qint64(i - h.first) * h.days / h.ftos);
    const QString serial = h.serial(i);
    const QString tdate = stamp(received, 10);
    const QString closedAt = closed ? stamp(received.addDays(h.closedAfterDays), 0) : QString();
    // The closing stamp for closed FTOs, midnight of extractedOn for open ones when that day is
    // valid, and null otherwise.
    QVariant dateUpd = closed ? QVariant(closedAt) : QVariant();
    if (!closed && h.extractedOn.isValid())
        dateUpd = stamp(h.extractedOn, 0);
    // The header's total is the sum of the same amount() values the payments get, so the header
    // and its rows agree.
    qint64 total = 0;
    for (int j = 0; j < h.paymentsPerFto; ++j)
        total += h.amount(i, j);
    const QVariant ifClosed = closed ? QVariant(emptyText) : QVariant();
    // The values must keep the column order of rowcolumns::header; the serial is repeated in a
    // second column only for the closed FTOs of a transmitted history.
    QVariantList header{tdate,
                        serial,
                        h.paymentsPerFto,
                        total,
                        0,
                        dateUpd,
                        QVariant(),
                        tdate,
                        closed && h.transmitted ? QVariant(serial) : QVariant(),
                        closed ? QVariant(states::processedFlag) : QVariant(),
                        ifClosed,
                        closed ? QVariant(states::counterKestal) : QVariant(),
                        closed ? QVariant(QStringLiteral("ANITA")) : QVariant(),
                        closed ? QVariant(1) : QVariant(),
                        QStringLiteral("Gram Panchayat"),
                        h.ftoNumber(i)};
    // The four PFMS values are added exactly when the target table was prepared with PFMS columns,
    // that is a non-backup live table or the archive, and they stay null unless pfms(i) holds.
    if (!h.backupTray || archived) {
        const bool pfms = h.pfms(i);
        header << (pfms ? QVariant(QStringLiteral("Programme Officer")) : QVariant())
               << (pfms ? QVariant(QStringLiteral("%1").arg(i, 12, 10, QLatin1Char('0'))) : QVariant())
               << (pfms ? QVariant(QStringLiteral("SBIN0")) : QVariant())
               << (pfms ? QVariant(QStringLiteral("BR01")) : QVariant());
    }
    (archived ? archivedHeaders : liveHeaders)->add(header);
    ++count.ftos;
    const QString transDate = sqlvalue::displayDate(received);
    for (int j = 0; j < h.paymentsPerFto; ++j)
        writePayment(i, j, serial, transDate, closedAt, archived);
}

void HistoryWriter::writePayment(int i, int j, const QString& serial, const QString& transDate,
                                 const QString& closedAt, bool archived)
{
    // An FTO's closing is handed down as closedAt: a null string means the FTO is open.
    const bool closed = !closedAt.isNull();
    // Only the payment at place rejectedPayment of a closed FTO is refused; the default -1 matches
    // no place.
    const bool refused = closed && j == h.rejectedPayment;
    // The second payment (j 1) of every regeneratedEvery-th FTO gets an old reference and an order
    // in the two extra columns.
    const bool regenerated = h.regeneratedEvery > 0 && i % h.regeneratedEvery == 0 && j == 1;
    const qint64 n = h.paymentNumber(i, j);
    // Offices are taken in turn by running number: with three offices, payments 0, 3 and 6 go to
    // the first.
    const QString pocode = h.offices.at(int(n % h.offices.size()));
    const QString reference = referenceOf(i, j);
    const QString account = accountOf(i, j);
    const QString flag = closed ? (refused ? states::invalidAccount : states::paid) : QString();
    const QVariant ifClosed = closed ? QVariant(emptyText) : QVariant();
    QVariantList row{serial, transDate, reference, QStringLiteral("Worker %1").arg(i), pocode, QStringLiteral("Office"),
                     emptyText, h.amount(i, j), 0, closed ? QVariant(flag) : QVariant(),
                     closed ? QVariant(closedAt) : QVariant(), ifClosed, QVariant(), account, QStringLiteral("388120"),
                     closed ? QVariant(1) : QVariant()};
    if (h.regeneratedEvery > 0)
        row << (regenerated ? QVariant(QStringLiteral("OLD%1").arg(i)) : QVariant())
            << (regenerated ? QVariant(QStringLiteral("OR%1").arg(i)) : QVariant());
    (archived ? archivedPayments : livePayments)->add(row);
    ++count.payments;
    // Open payments are staged only when the history stages at all; writeFtoHistory has already
    // checked extractedOn and stagedSolIds for this case.
    if (!closed && h.stagedPerFile > 0)
        stage(i, j, serial, transDate, reference, account, pocode);
    // A reference has one credit: the first payment's.
    if (!closed || h.creditFiles == 0 || paidTwice(i, j))
        return;
    // The upload file cycles over 1 .. creditFiles by running number. A refused payment is
    // recorded as rejected with rejectedReason, and any other as posted with an empty reason.
    credits->add({account, account.left(10), QStringLiteral("C1"), QStringLiteral("388") + pocode.mid(2), transDate,
                 serial, reference, pocode, h.amount(i, j), QStringLiteral("FTO"), closedAt,
                 refused ? states::rejected : states::posted, closedAt, refused ? rejectedReason : emptyText,
                 int(1 + n % h.creditFiles)});
    ++count.credits;
}

void HistoryWriter::stage(int i, int j, const QString& serial, const QString& transDate, const QString& reference,
                          const QString& account, const QString& pocode)
{
    const qint64 n = h.paymentNumber(i, j);
    // Refuses one payment in each stagedRefusedEvery, the last of each run: with the default 1000,
    // running numbers 999, 1999 and so on.
    const bool refused = n % h.stagedRefusedEvery == h.stagedRefusedEvery - 1;
    // SOL IDs rotate by running number, and upload files fill in order, stagedPerFile to a file:
    // with 50, numbers 0–49 go in file 1 and 50–99 in file 2. The staged Finacle account is
    // historyAccount(n + 1).
    staging->add({account, historyAccount(n + 1), QStringLiteral("C1"), h.stagedSolIds.at(int(n % h.stagedSolIds.size())),
                  transDate, serial, reference, pocode, h.amount(i, j), h.ftoNumber(i).mid(17, 21),
                  stamp(h.extractedOn, 0), refused ? states::rejected : states::staged, QVariant(),
                  refused ? QVariant(QStringLiteral("Account Closed")) : QVariant(), int(1 + n / h.stagedPerFile)});
    ++count.staged;
}

// Changes a value the seal covers, after sealing.
void breakSeals(SqlConnection& c, const FtoHistory& h)
{
    // Runs after every row is flushed, so its UPDATEs reach rows whose seals are already stored: a
    // changed cntrname on the header, or a ProcessDate one day later on the last payment.
    QStringList ftos, payments;
    for (int i : h.brokenFtoSeals)
        ftos.append(h.serial(i));
    for (int i : h.brokenPaymentSeals)
        payments.append(h.reference(i, h.paymentsPerFto - 1));
    // Only the live tables of the history's tray are changed, so an archived FTO in these lists
    // matches no row.
    const QString headers = h.backupTray ? QStringLiteral("FilesReceivedback") : QStringLiteral("FilesReceived");
    const QString rows = h.backupTray ? QStringLiteral("WorkerRecordsback") : QStringLiteral("WorkerRecords");
    // The whole list goes in as one bound parameter that json_each turns into rows, so any length
    // needs just one statement.
    if (!ftos.isEmpty())
        c.execute(Sql(QStringLiteral("UPDATE dedaridiz.%1 SET cntrname = 'Counter'"
                                     " WHERE MsgSerial IN (SELECT value FROM json_each(?))")
                          .arg(headers),
                      {boundList(ftos)}));
    if (!payments.isEmpty())
        c.execute(Sql(QStringLiteral("UPDATE dedaridiz.%1 SET ProcessDate = datetime(ProcessDate, '+1 day')"
                                     " WHERE ReferenceNo IN (SELECT value FROM json_each(?))")
                          .arg(rows),
                      {boundList(payments)}));
}

} // namespace

QString historySerial(int i)
{
    // Knuth's multiplicative hash spreads neighbours over the whole head.
    const quint32 head = quint32(i) * 2654435761u;
    return QStringLiteral("%1-0000-4000-8000-%2")
        .arg(QString::number(head, 16).toUpper().rightJustified(8, QLatin1Char('0')),
             QString::number(i, 16).toUpper().rightJustified(12, QLatin1Char('0')));
}

// Zero-padded to ten digits: 42 gives "0000000042"; longer numbers are not cut.
QString historyAccount(qint64 n) { return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')); }

HistoryCount writeFtoHistory(SqlConnection& c, const FtoHistory& history, const QString& sealSalt)
{
    // Rejects missing inputs that the writer reads for every FTO before anything is written;
    // serial, pfms and amount have defaults.
    if (!history.firstDay.isValid() || history.days < 1 || history.ftoNumber == nullptr || history.reference == nullptr
        || history.offices.isEmpty())
        throw Error(QStringLiteral("A history needs its first day, its days, its FTO numbers, reference numbers and offices."));
    if (history.stagedPerFile > 0 && (!history.extractedOn.isValid() || history.stagedSolIds.isEmpty()))
        throw Error(QStringLiteral("Staged credits need the day of their extraction and SOL IDs."));
    // Constructed before the transaction, so it is destroyed after the commit or rollback.
    const RoomForIndexes room(c);
    Transaction transaction(c);
    HistoryCount count;
    {
        // The writer's scope ends before breakSeals, so its statements are flushed and released
        // first.
        HistoryWriter writer(c, history, sealSalt);
        for (int i = history.first; i < history.first + history.ftos; ++i)
            writer.write(i);
        writer.flush();
        count = writer.count;
    }
    breakSeals(c, history);
    transaction.commit();
    return count;
}

int writeCreditHistory(SqlConnection& c, const CreditHistory& h)
{
    if (!h.lastDay.isValid() || h.days < 1 || h.files < 1 || h.reference == nullptr)
        throw Error(QStringLiteral("A credit history needs its last day, its days, its files and reference numbers."));
    const RoomForIndexes room(c);
    Transaction transaction(c);
    {
        BulkInsert credits(c, insertText(QStringLiteral("dedaridiz.FinacleTransactions"), rowcolumns::credit()),
                           {}, rowsPerStep);
        for (int i = 1; i <= h.credits; ++i) {
            // Spreads the credits over the days that end on lastDay: with 730 credits over 365
            // days, credit 1 falls 364 days before lastDay and credit 730 on lastDay itself (729 *
            // 365 / 730 = 364).
            const QDate day = h.lastDay.addDays(qint64(i - 1) * h.days / h.credits - (h.days - 1));
            const QString transDate = sqlvalue::displayDate(day);
            // Every thousandth credit is still staged and has no processing stamp; of the others,
            // every fiftieth is rejected, so credit 1000 is waiting rather than rejected.
            const bool waiting = i % 1000 == 0;
            const bool refused = !waiting && i % 50 == 0;
            // The upload file is 1 + i % files, so with files 4 credit 4 goes in file 1.
            credits.add({h.account(i), h.finacleAccount(i), QStringLiteral("C1"), h.solId(i), transDate, h.serial(i),
                         h.reference(i), QStringLiteral("SO1"), h.amount(i), h.ftoKey(i), stamp(day, 0),
                         waiting ? states::staged : refused ? states::rejected : states::posted,
                         waiting ? QVariant() : QVariant(stamp(day, 10)), refused ? rejectedReason : emptyText,
                         1 + i % h.files});
        }
        credits.flush();
    }
    transaction.commit();
    // The number of loop passes; with zero credits nothing is written and 0 is returned.
    return h.credits;
}

int writeAccountMappings(SqlConnection& c, const AccountMappings& m)
{
    Transaction transaction(c);
    int written = 0;
    {
        BulkInsert insert(c, insertText(QStringLiteral("dedaridiz.Finaclemaster"),
                                         QStringLiteral("Meridal_Account_Number, F_Meridal_Account_Number,"
                                                        " Finacle_Account_Number, CIF_ID, Product_Name, Product_Type,"
                                                        " SOL_ID, HolderName")),
                          {}, rowsPerStep);
        for (int k = 0; k < m.accounts; ++k) {
            // Skipped accounts leave gaps in k, and the Finacle numbers keep k itself; written
            // counts only the rows added.
            if (!m.mapped(k))
                continue;
            const QString solId = m.solId(k);
            const QString old = m.oldAccount(k);
            // The Finacle number is 7 followed by k padded to nine digits (k 42 gives
            // "7000000042"); the second column joins the SOL ID, "SB" and the old account.
            insert.add({old, solId + QStringLiteral("SB") + old, QStringLiteral("7%1").arg(k, 9, 10, QLatin1Char('0')),
                        QStringLiteral("C1"), QStringLiteral("SB"), QStringLiteral("SBGEN"), solId,
                        QStringLiteral("Holder")});
            ++written;
        }
        insert.flush();
    }
    transaction.commit();
    return written;
}

} // namespace corvalis::seed
