/*
 * Times the writes of one day's extraction on a site's database. measureWritesFloor first records
 * the stageable payments' rowids in temp.floor_payments and sets up the indexes. It then times
 * four steps in a fixed order. Staging copies each chosen payment into FinacleTrantemp, and
 * numbering gives each staged credit a file number. Writing puts one TTUM-width line per staged
 * credit into a synced file. Posting updates the chosen payments, copies the credits to
 * FinacleTransactions and empties the staging table. The steps share temp.floor_payments and
 * FinacleTrantemp, so the order cannot change.
 */
#include "bench/writes_floor.h"

#include "db/upgrade_schema.h"
#include "platform/errors.h"
#include "platform/sql_values.h"
#include "transfer/account_correction.h"
#include "transfer/extraction.h"

#include <QElapsedTimer>
#include <QStringList>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace corvalis::bench {

namespace {

// Runs work once and returns the wall-clock time in seconds; if work throws, the exception
// propagates and no time is returned.
double secondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The staging insert and the history copy both use these 15 columns, so each statement's select
// list must keep exactly this order.
const QString stagedColumns = QStringLiteral("MeridalNo, FinacleNumber, CIF_ID, Sol_ID, TransDate, Msgserial,"
                                             " ReferenceNo, pocode, Amount, FTONumber, PreparedDate, Status,"
                                             " ProcessedDate, Remarks, filenumber");

// This subquery reads the rowids that chooseTheDaysPayments recorded; any statement using it fails
// unless that temp table exists.
const QString chosen = QStringLiteral("(SELECT payment FROM temp.floor_payments)");

void numberTheCredits(SqlConnection& c)
{
    Transaction numbered(c);
    // Integer division groups consecutive rowids into files, e.g. with 500 per file rowids 1 to
    // 500 get file 1 and rowid 501 gets file 2; the numbering is only dense when staged rowids
    // start at 1 without gaps.
    c.execute(Sql(QStringLiteral("UPDATE dedaridiz.FinacleTrantemp SET filenumber = 1 + (rowid - 1) / %1")
                      .arg(transfer::creditsPerFile)));
    numbered.commit();
}

void postTheCredits(SqlConnection& c, const QDate& day)
{
    // One posting time, 17:00 of the day, is bound into both the payment update and the history
    // copy, so the two tables agree.
    const QString posted = sqlvalue::dateTime(QDateTime(day, QTime(17, 0)));
    Transaction posting(c);
    // Each chosen payment takes its outcome from the staged credit with the same ReferenceNo; a
    // chosen payment with no such credit gets NULLs from the subquery.
    c.execute(Sql(QStringLiteral("UPDATE dedaridiz.WorkerRecords SET (Flag, RejectionReason, ProcessDate, UpdateChk,"
                                 " Formno) = (SELECT 'P', '', ?, -2115770153, 1 FROM dedaridiz.FinacleTrantemp t"
                                 " WHERE t.ReferenceNo = WorkerRecords.ReferenceNo) WHERE rowid IN %1")
                      .arg(chosen),
                  {posted}));
    c.executeSkippingChecks(
        Sql(QStringLiteral("INSERT INTO dedaridiz.FinacleTransactions (%1) SELECT MeridalNo, FinacleNumber, CIF_ID,"
                           " Sol_ID, TransDate, Msgserial, ReferenceNo, pocode, Amount, FTONumber, PreparedDate, 'P',"
                           " ?, '', filenumber FROM dedaridiz.FinacleTrantemp ORDER BY ReferenceNo")
                .arg(stagedColumns),
            {posted}));
    // Emptying the staging table inside the same transaction means a failed post leaves the
    // payments, history and staging as they were.
    c.execute(Sql("DELETE FROM dedaridiz.FinacleTrantemp"));
    posting.commit();
}

} // namespace

void writeLines(const QByteArray& path, qint64 count)
{
    // O_TRUNC replaces any existing file, and a count of 0 still leaves an empty, synced file.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        throw Error(QStringLiteral("Cannot write %1.").arg(QString::fromLocal8Bit(path)));
    QByteArray line(ttumLineBytes - 2, ' ');
    line.append("\r\n");
    bool written = true;
    for (qint64 i = 0; i < count && written; ++i)
        written = ::write(fd, line.constData(), std::size_t(line.size())) == line.size();
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!written || !synced)
        throw Error(QStringLiteral("Cannot write %1.").arg(QString::fromLocal8Bit(path)));
}

void dropIndexesButKeys(SqlConnection& c)
{
    // The keys' own indexes have no statement: they go with their tables.
    QStringList indexes;
    // Names are collected before any DROP runs, so the schema is not changed while it is being
    // read.
    c.forEachRow(Sql("SELECT name FROM dedaridiz.sqlite_schema WHERE type = 'index' AND sql IS NOT NULL"),
                 [&](const Row& row) { indexes << row.value(0).toString(); });
    for (const QString& index : indexes)
        c.execute(Sql(QStringLiteral("DROP INDEX dedaridiz.%1").arg(quoteIdentifier(index))));
}

qint64 chooseTheDaysPayments(SqlConnection& c)
{
    // Recreating the table lets repeated runs start from an empty choice; INTEGER PRIMARY KEY
    // makes payment the rowid, so duplicates fail.
    c.execute(Sql("DROP TABLE IF EXISTS temp.floor_payments"));
    c.execute(Sql("CREATE TEMP TABLE floor_payments (payment INTEGER PRIMARY KEY)"));
    return c.execute(
        Sql(QStringLiteral("INSERT INTO temp.floor_payments (payment) SELECT w.rowid") + transfer::stageablePayments()));
}

void stageTheDaysPayments(SqlConnection& c, const QDate& day)
{
    Transaction staged(c);
    // The inner joins drop any chosen payment with no matching FilesReceived or Poinfo row.
    // FTONumber is cut to ftoNumberKept characters starting at ftoNumberFrom, and each credit gets
    // status 'E' with the day as its prepared date.
    c.executeSkippingChecks(
        Sql(QStringLiteral("INSERT INTO dedaridiz.FinacleTrantemp (%1) SELECT w.WorkerAccount, '7000012345', 'C1',"
                           " p.Sol_id, w.TransDate, w.MsgSerial, w.ReferenceNo, w.pocode, w.Amount,"
                           " substr(f.FTONumber, %3, %4), ?, 'E', NULL, NULL, NULL"
                           " FROM dedaridiz.WorkerRecords w"
                           " JOIN dedaridiz.FilesReceived f ON f.MsgSerial = w.MsgSerial"
                           " JOIN dedaridiz.Poinfo p ON p.Pocode = w.pocode WHERE w.rowid IN %2")
                .arg(stagedColumns, chosen)
                .arg(transfer::ftoNumberFrom)
                .arg(transfer::ftoNumberKept),
            {sqlvalue::dateTime(day)}));
    staged.commit();
}

WritesFloor measureWritesFloor(SqlConnection& c, const QDate& day, const QString& linesFile, FloorIndexes indexes)
{
    chooseTheDaysPayments(c);
    // The index setup runs before any timer starts, so its cost is not part of the floor.
    if (indexes == FloorIndexes::KeysOnly)
        dropIndexesButKeys(c);
    else
        createIndexes(c);
    WritesFloor floor;
    floor.staged = secondsOf([&] { stageTheDaysPayments(c, day); });
    floor.numbered = secondsOf([&] { numberTheCredits(c); });
    floor.written = secondsOf([&] {
        // The count query runs inside the timed work, so its cost is added to written.
        writeLines(linesFile.toLocal8Bit(), c.scalar(Sql("SELECT count(*) FROM dedaridiz.FinacleTrantemp")).toLongLong());
    });
    floor.posted = secondsOf([&] { postTheCredits(c, day); });
    return floor;
}

} // namespace corvalis::bench
