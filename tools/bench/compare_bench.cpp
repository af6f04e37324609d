// The web-site comparison, PFMS and exception reports over a long history:
// 200,000 FTOs with a million payments (half of them archived), 40 sub
// offices with their ledgers, and a 50,000-line Ovra list to import.

#include "bench/bench_support.h"
#include "context/app_context.h"
#include "platform/sql_connection.h"
#include "platform/sql_values.h"
#include "reports/double_payments.h"
#include "reports/double_receipts.h"
#include "reports/missing_postings.h"
#include "reports/non_received_ftos.h"
#include "reports/pending_ftos.h"
#include "reports/pfms_details.h"
#include "reports/web_site_imports.h"
#include "seed/server_builder.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace corvalis {
namespace {

constexpr int ftos = 200000;
constexpr int perFto = 5;
constexpr int archivedFtos = 100000;
constexpr int offices = 40;
constexpr int csvLines = 50000;
const QDate firstReceipt(2026, 6, 1);
constexpr int receiptDays = 190;
// The day the missing-postings report looks at: the processing day of one
// FTO in every receiptDays.
const QDate postingDay = firstReceipt.addDays(100 + 2);

QString sized(QString sql)
{
    return sql.replace(QStringLiteral("$FTOS"), QString::number(ftos))
        .replace(QStringLiteral("$PER"), QString::number(perFto))
        .replace(QStringLiteral("$DAYS"), QString::number(receiptDays))
        .replace(QStringLiteral("$ARCHIVED"), QString::number(archivedFtos))
        .replace(QStringLiteral("$OFFICES"), QString::number(offices));
}

// The sub offices of the seeded site and more, up to `offices`, each with a
// ledger database and a row in the local office list.
QStringList fortyOffices(AppContext& c, seed::ServerBuilder& builder)
{
    QStringList codes;
    for (const Row& r : builder.connection().rows(Sql("SELECT pocode FROM post.sodb_name ORDER BY pocode")))
        codes << r.value(0).toString();
    for (int n = 1; codes.size() < offices; ++n) {
        const QString code = QStringLiteral("BX%1").arg(n, 2, 10, QLatin1Char('0'));
        builder.addOffice({code, QStringLiteral("Bench Office ") + code, QStringLiteral("388999"), QStringLiteral("S"),
                           code.toLower()});
        codes << code;
    }
    SqlConnection& store = c.localStore().connection();
    for (const Row& r : builder.connection().rows(
             Sql("SELECT s.pocode, p.poname, s.dbname FROM post.sodb_name s JOIN post.poinfo p ON p.pocode = s.pocode")))
        if (!store.hasRow(Sql("SELECT 1 FROM main.pos WHERE pocode = ?", {r.value(0)})))
            store.execute(Sql("INSERT INTO main.pos (pocode, poname, dbname, ob) VALUES (?, ?, ?, 1)",
                              {r.value(0), r.value(1), r.value(2)}));
    return codes.mid(0, offices);
}

// FTO i: received on day i % DAYS, closed two days later unless among the
// last 10,000; every tenth a PFMS FTO; pairs of "GPO" numbers and of
// references paid twice here and there. The first ARCHIVED FTOs are archived.
void growHistory(SqlConnection& db, const QStringList& officeCodes)
{
    Transaction transaction(db);
    db.execute(Sql(sized(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $FTOS)"
        " INSERT INTO dedaridiz.FilesReceived (Tdate, MsgSerial, NumberRecd, AmountRecd, RcdChk, DateUpd, UpdChk,"
        " Tdate2, MsgSerial2, Flag, RejectionReason, cntrname, clerkname, Formno, AgencyName, FTONumber,"
        " DrName, DrBBan, DrBICFI, DrBranchId)"
        " SELECT date('2026-06-01', '+' || (i % $DAYS) || ' days') || ' 10:00:00',"
        " printf('%08X-0000-4000-8000-%012X', i, i), $PER, $PER * 10002, 0,"
        " CASE WHEN i <= $FTOS - 10000 THEN date('2026-06-01', '+' || (i % $DAYS + 2) || ' days') || ' 00:00:00' END,"
        " NULL, '2026-06-01 00:00:00', NULL, CASE WHEN i <= $FTOS - 10000 THEN 'P' END, '', 'Kestal', 'ANITA', 1,"
        " 'Gram Panchayat',"
        " CASE WHEN i % 10 = 0 THEN printf('PF%06d-DB%06d-CR%06d-OV%06d', i, i, i, i)"
        " WHEN i % 500 IN (1, 2) THEN printf('GPODBL%06d', i / 500)"
        " ELSE printf('Sign_GJ_%06d_FTO_p2w.xml', i) END,"
        " CASE WHEN i % 10 = 0 THEN 'Programme Officer' END, CASE WHEN i % 10 = 0 THEN printf('%012d', i) END,"
        " CASE WHEN i % 10 = 0 THEN 'SBIN0' END, CASE WHEN i % 10 = 0 THEN 'BR01' END FROM n"))));
    db.execute(Sql(sized(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $FTOS),"
                       " k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < $PER - 1),"
                       " o(x, code) AS (SELECT CAST(key AS INTEGER), value FROM json_each(?))"
                       " INSERT INTO dedaridiz.WorkerRecords (MsgSerial, TransDate, ReferenceNo, WorkerName, pocode,"
                       " Poname, Address, Amount, RcdChk, Flag, ProcessDate, RejectionReason, UpdateChk, WorkerAccount,"
                       " sopincode, Formno)"
                       " SELECT printf('%08X-0000-4000-8000-%012X', i, i), '01/06/2026',"
                       " CASE WHEN i % 1000 = 0 AND j = 0 THEN printf('BR%07d_0', i - 1) ELSE printf('BR%07d_%d', i, j) END,"
                       " 'Worker ' || i, o.code, 'Office', '', 10000 + j, 0,"
                       " CASE WHEN i <= $FTOS - 10000 THEN 'P' END,"
                       " CASE WHEN i <= $FTOS - 10000 THEN date('2026-06-01', '+' || (i % $DAYS + 2) || ' days') END,"
                       " '', NULL, printf('%010d', i * $PER + j), '388120', 1"
                       " FROM n, k JOIN o ON o.x = (i * $PER + j) % $OFFICES")),
                   {boundList(officeCodes)}));
    db.execute(Sql(sized(QStringLiteral("INSERT INTO dedaridiz.FilesReceived_archive SELECT * FROM dedaridiz.FilesReceived"
                                        " WHERE FTONumber LIKE 'Sign%' AND CAST(substr(FTONumber, 9, 6) AS INTEGER) <= $ARCHIVED"
                                        " OR rowid <= $ARCHIVED AND FTONumber NOT LIKE 'Sign%'"))));
    db.execute(Sql("INSERT INTO dedaridiz.WorkerRecords_archive SELECT * FROM dedaridiz.WorkerRecords WHERE MsgSerial IN"
                   " (SELECT MsgSerial FROM dedaridiz.FilesReceived_archive)"));
    db.execute(Sql("DELETE FROM dedaridiz.WorkerRecords WHERE MsgSerial IN"
                   " (SELECT MsgSerial FROM dedaridiz.FilesReceived_archive)"));
    db.execute(Sql("DELETE FROM dedaridiz.FilesReceived WHERE MsgSerial IN"
                   " (SELECT MsgSerial FROM dedaridiz.FilesReceived_archive)"));
    transaction.commit();
}

// Each office's ledger: the day's credits posted but for one in fifty, and
// 20,000 postings of other days.
void postLedgers(AppContext& c, seed::ServerBuilder& builder, const QStringList& officeCodes)
{
    const auto range = sqlvalue::dayRange(postingDay);
    SqlConnection& admin = builder.connection();
    for (const QString& code : officeCodes) {
        const QString dbname = c.localStore().connection().scalar(Sql("SELECT dbname FROM main.pos WHERE pocode = ?",
                                                                      {code})).toString();
        auto ledger = admin.attach(dbname, Access::ReadWrite);
        const QString table = quoteIdentifier(ledger.alias()) + QStringLiteral(".ledger");
        Transaction transaction(admin);
        for (const QString& pair : {QStringLiteral("WorkerRecords w JOIN dedaridiz.FilesReceived f"),
                                    QStringLiteral("WorkerRecords_archive w JOIN dedaridiz.FilesReceived_archive f")})
            admin.execute(Sql(QStringLiteral("INSERT INTO %1 (acctno, Amount, lotdate, remarks, transtype, pocode)"
                                             " SELECT w.WorkerAccount, w.Amount, ?, 'DAZOD wages', 'DN', w.pocode"
                                             " FROM dedaridiz.%2 ON f.MsgSerial = w.MsgSerial"
                                             " WHERE f.DateUpd >= ? AND f.DateUpd < ? AND w.pocode = ? AND w.Flag = 'P'"
                                             " AND CAST(w.WorkerAccount AS INTEGER) % 50 <> 0")
                                  .arg(table, pair),
                              {range.from, range.from, range.until, code}));
        // The table goes in by replace(): arg() would take printf's format for a marker.
        admin.execute(Sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
                                         " INSERT INTO $TABLE (acctno, Amount, lotdate, remarks, transtype, pocode)"
                                         " SELECT printf('%010d', i), 10000, date('2026-06-01', '+' || (i % 180) || ' days'),"
                                         " 'DAZOD wages', 'DN', ? FROM n")
                              .replace(QStringLiteral("$TABLE"), table),
                          {code}));
        transaction.commit();
        ledger.close();
    }
}

// Pending lists of both sites: mostly FTOs the office holds, some it does not.
QString writeOvraCsv(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("NotProcessedFiles.csv"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("Not Processed Files\r\nState,Gujarat\r\n\r\nFTO Date,Received Date,FTO Number,Message Serial\r\n");
    for (int n = 1; n <= csvLines; ++n) {
        const int i = ftos - csvLines + n + (n % 100 == 0 ? ftos : 0); // one in a hundred not received
        f.write(QStringLiteral("01/12/2026,,Sign_GJ_%1_FTO_p2w.xml,%2-0000-4000-8000-%3\r\n")
                    .arg(i, 6, 10, QLatin1Char('0'))
                    .arg(QString::number(i, 16).toUpper().rightJustified(8, QLatin1Char('0')))
                    .arg(QString::number(i, 16).toUpper().rightJustified(12, QLatin1Char('0')))
                    .toLatin1());
    }
    return path;
}

void fillDazodList(SqlConnection& db)
{
    db.execute(Sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                   " INSERT INTO dedaridiz.FTODazodCompare SELECT i,"
                   " printf('sign_GJ_%06d', CASE WHEN i % 50 = 0 THEN 900000 + i ELSE 150000 + i * 7 END),"
                   " 100000, 'UTR' || i, '01/12/2026', '' FROM n"));
}

void print(const char* what, double seconds)
{
    std::printf("%s over %d FTOs and %d payments: %.3f s\n", what, ftos, ftos * perFto, seconds);
    std::fflush(stdout);
}

void measureComparisonReports(const bench::RunOptions&)
{
    bench::SeededSite s(2000);
    AppContext& c = *s.context;
    seed::ServerBuilder builder(c.connection().server());
    const double grow = bench::secondsOf([&] {
        const QStringList codes = fortyOffices(c, builder);
        growHistory(c.connection(), codes);
        postLedgers(c, builder, codes);
    });
    std::printf("comparison reports: history grown in %.1f s\n", grow);

    const QString csv = writeOvraCsv(s.dir.path());
    std::printf("import of a %d-line Ovra CSV: %.3f s\n", csvLines,
                bench::secondsOf([&] { reports::importOvraCsv(c, csv); }));
    fillDazodList(c.connection());
    print("non-received FTO comparison of 50000 Ovra and 2000 scheme FTOs",
          bench::secondsOf([&] { reports::runNonReceivedFtoReport(c, true); }));
    print("PFMS FTO details of a month", bench::secondsOf([&] {
              reports::runPfmsDetailsReport(c, QDate(2026, 7, 1), QDate(2026, 7, 31), reports::PfmsOrder::FtoNumber);
          }));
    std::printf("missing ledger postings officewise over %d offices: %.3f s\n", offices, bench::secondsOf([&] {
                    reports::runMissingPostingsReport(c, postingDay, reports::MissingPostingsGrouping::Officewise);
                }));
    std::printf("missing ledger postings FTO-wise over %d offices: %.3f s\n", offices, bench::secondsOf([&] {
                    reports::runMissingPostingsReport(c, postingDay, reports::MissingPostingsGrouping::FtoWise);
                }));
    print("double payments", bench::secondsOf([&] {
              reports::runDoublePaymentReport(c, reports::DoublePaymentOrder::Account, c.clock.today());
          }));
    print("double payments on one processor", bench::secondsOf([&] {
              reports::runDoublePaymentReport(c, reports::DoublePaymentOrder::Account, c.clock.today(), 1);
          }));
    QStringList offered;
    print("double receipts offered", bench::secondsOf([&] { offered = reports::doubleReceivedFtos(c); }));
    print("double receipt report", bench::secondsOf([&] {
              reports::runDoubleReceiptReport(c, offered.isEmpty() ? QStringLiteral("GPODBL000399") : offered.last());
          }));
    print("pending FTOs", bench::secondsOf([&] {
              reports::runPendingFtoReport(c, reports::PendingOrder::ReceivedDate, c.clock.today());
          }));
}

const bench::Registration registration("comparison reports", measureComparisonReports);

} // namespace
} // namespace corvalis
