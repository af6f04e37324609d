// What the tray windows make a clerk wait for: opening either window with
// 10,000 FTOs in each tray, a Send and a Get Back of 1,000 FTOs with their
// payments, and the manual-payment file of 50,000 payments (--payments N).
// With --program-folder DIR the enciphered file is left there.

#include "bench/bench_support.h"
#include "db/server_connection.h"
#include "db/tables.h"
#include "platform/local_store.h"
#include "seed/server_builder.h"
#include "trays/backup_restore.h"
#include "trays/manual_pay_file.h"
#include "trays/windows/backup_restore_window.h"
#include "trays/windows/manual_pay_file_window.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>
#include <memory>

namespace corvalis {
namespace {

using bench::secondsOf;

// Failures are printed: a measurement of a run that failed is no measurement.
class PrintingPrompter final : public Prompter {
public:
    MessageAnswer show(const Message& message) override
    {
        if (message.icon == MessageIcon::Critical)
            std::printf("  message: %s\n", qPrintable(message.text.left(300)));
        return MessageAnswer::No;
    }
};

// A head office's dedaridiz with nothing but the trays' rows.
struct TraySite {
    TraySite()
        : clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0))),
          locale(QStringLiteral("dd/MM/yyyy"), bench::serverName.toLower())
    {
        LocalStore::create(dir.path());
        builder = std::make_unique<seed::ServerBuilder>(dir.path(), bench::serverName, bench::password, HashCost::Minimum);
        builder->createMoneyOrderTables();
        builder->createToolTables();
        db().execute(Sql("INSERT INTO dedaridiz.Environment (Poname, Pocode, Computername, ovrapath, pocode1, flag)"
                         " VALUES ('Bench HO', 388001, '', '', 'HO1', 3)"));
        context = std::make_unique<AppContext>(dir.path(), clock, prompter, locale, windows,
                                               QDir(dir.path()).filePath(QStringLiteral("bench.key")));
        context->serverName = bench::serverName;
        context->saPassword = bench::password;
        context->loggedInUser = QStringLiteral("BENCH CLERK");
        storeSettings(*context, bench::serverName, bench::password);
        ConnectServer(*context);
    }
    SqlConnection& db() { return builder->connection(); }

    // `count` FTOs numbered from `first` with `payments` payments each into
    // the header and payment tables named; `state` sets the header columns
    // after the untouched ones.
    void addFtos(const QString& headers, const QString& paymentsTable, int first, int count, int payments,
                 const QString& ftoPrefix, const QString& headerState = {}, const QString& paymentState = {})
    {
        // Built by concatenation: the printf formats hold '%' signs.
        const QString numbers = "(WITH RECURSIVE n(i) AS (SELECT " + QString::number(first)
            + " UNION ALL SELECT i + 1 FROM n WHERE i < " + QString::number(first + count - 1) + ") SELECT i FROM n)";
        const QString serial = QStringLiteral("printf('%08X-0000-4000-8000-000000000000', i)");
        const QString perFto = QString::number(payments);
        db().execute(Sql("INSERT INTO dedaridiz." + headers
                         + " (Tdate, MsgSerial, NumberRecd, AmountRecd, RcdChk, AgencyName, FTONumber, Tdate2)"
                           " SELECT '2026-12-01 09:00:00', "
                         + serial + ", " + perFto + ", " + perFto + " * 15050, 0, 'Gram Panchayat', '" + ftoPrefix
                         + "' || printf('%06d', i) || '_p2w.xml', '2026-12-01 00:00:00' FROM " + numbers));
        if (!headerState.isEmpty())
            db().execute(Sql("UPDATE dedaridiz." + headers + " SET " + headerState + " WHERE FTONumber LIKE '"
                             + ftoPrefix + "%'"));
        const QString references = ftoPrefix.left(4);
        db().execute(Sql("INSERT INTO dedaridiz." + paymentsTable
                         + " (MsgSerial, TransDate, ReferenceNo, WorkerName, pocode, Poname, Address, Amount, RcdChk,"
                           " WorkerAccount) SELECT "
                         + serial + ", '05/03/2016', '" + references
                         + "' || printf('%06d%03d', i, k), 'WORKER', 'SO1', 'Vidyanagar SO', '', 15050, 0,"
                           " printf('3880%08d', i * 1000 + k) FROM "
                         + numbers + ", (WITH RECURSIVE m(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM m WHERE k < "
                         + perFto + ") SELECT k FROM m)"));
        if (!paymentState.isEmpty())
            db().execute(Sql("UPDATE dedaridiz." + paymentsTable + " SET " + paymentState + " WHERE ReferenceNo LIKE '"
                             + references + "%'"));
    }

    QTemporaryDir dir;
    FixedClock clock;
    FixedLocaleInfo locale;
    PrintingPrompter prompter;
    bench::NoWindows windows;
    std::unique_ptr<seed::ServerBuilder> builder;
    std::unique_ptr<AppContext> context;
};

const QString transmitted = QStringLiteral("MsgSerial2 = MsgSerial, Flag = 'P', DateUpd = '2026-12-05 00:00:00',"
                                           " Formno = 1, cntrname = 'Kestal', UpdChk = 1");
const QString paid = QStringLiteral("Flag = 'P', ProcessDate = '2026-12-05 00:00:00', Formno = 1, UpdateChk = 1");

void backupRestoreWindow()
{
    TraySite site;
    site.addFtos(QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords"), 1, 10000, 2, QStringLiteral("MAST_FTO_"));
    site.addFtos(QStringLiteral("FilesReceivedback"), QStringLiteral("WorkerRecordsback"), 20001, 10000, 2,
                 QStringLiteral("BACK_FTO_"));
    std::unique_ptr<FrmTransfer> window;
    const double load = secondsOf([&] {
        window = std::make_unique<FrmTransfer>(*site.context);
        window->Form_Load();
    });
    std::printf("Backup-Restore window opened with %d and %d FTOs in its trays: %.3f s\n",
                window->LvMasterList->topLevelItemCount(), window->LvBackupList->topLevelItemCount(), load);

    // The first 1,000 FTOs of each tray, with their 2,000 payments, through the window.
    for (int i = 0; i < 1000; ++i)
        window->LvMasterList->topLevelItem(i)->setCheckState(0, Qt::Checked);
    const double send = secondsOf([&] { window->CmdSend_Click(); });
    std::printf("Send of 1000 FTOs with 2000 payments: %.3f s\n", send);
    for (int i = 0; i < 1000; ++i)
        window->LvBackupList->topLevelItem(i)->setCheckState(0, Qt::Checked);
    const double getBack = secondsOf([&] { window->CmdGetBack_Click(); });
    std::printf("Get Back of 1000 FTOs with 2000 payments: %.3f s\n", getBack);
}

void xmlFileWindow()
{
    TraySite site;
    site.addFtos(QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords"), 1, 20000, 2, QStringLiteral("Sign_MP_FTO_"),
                 transmitted, paid);
    manualpay::prepareTables(site.context->connection());
    site.db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.te_xmlfile (%1) SELECT %1 FROM dedaridiz.FilesReceived"
                                         " WHERE rowid <= 10000")
                              .arg(tables::filesReceived().firstColumns(tables::trayHeaderColumns()).columnNames().join(", "))));
    std::unique_ptr<Frmxmlfile> window;
    const double load = secondsOf([&] {
        window = std::make_unique<Frmxmlfile>(*site.context);
        window->Form_Load();
        window->DTPFrom->setDate(QDate(2026, 12, 1));
        window->DTPTo->setDate(QDate(2026, 12, 31));
        window->CmdFetch_Click();
    });
    std::printf("XML File Creation window opened and fetched with %d and %d FTOs in its trays: %.3f s\n",
                window->LvMasterList->topLevelItemCount(), window->LvBackupList->topLevelItemCount(), load);
}

void manualPaymentFile(const bench::RunOptions& options)
{
    const long long payments = options.payments > 0 ? options.payments : 50000;
    const int perFto = 100;
    const int ftos = int((payments + perFto - 1) / perFto);
    TraySite site;
    site.addFtos(QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords"), 1, ftos, perFto,
                 QStringLiteral("Sign_MP_FTO_"), transmitted, paid);
    manualpay::prepareTables(site.context->connection());
    site.db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.te_xmlfile (%1) SELECT %1 FROM dedaridiz.FilesReceived")
                              .arg(tables::filesReceived().firstColumns(tables::trayHeaderColumns()).columnNames().join(", "))));
    manualpay::Outcome outcome = manualpay::Outcome::Failed;
    const double seconds = secondsOf([&] { outcome = manualpay::generate(*site.context, site.clock.today()); });
    const QString name = manualpay::encipheredName(manualpay::xmlFileName(QStringLiteral("388001"), site.clock.today()));
    const QString made = QDir(site.dir.path()).filePath(name);
    std::printf("Manual-payment file of %d payments: %.3f s (%s, %lld bytes)\n", ftos * perFto, seconds,
                outcome == manualpay::Outcome::Created ? "made" : "NOT made", QFile(made).size());
    if (!options.programFolder.isEmpty() && outcome == manualpay::Outcome::Created) {
        QTemporaryDir unused;
        const QString kept = QDir(bench::measurementFolder(options, QStringLiteral("trays"), unused)).filePath(name);
        QFile::remove(kept);
        if (QFile::copy(made, kept))
            std::printf("  left in %s\n", qPrintable(QDir::toNativeSeparators(kept)));
    }
}

const bench::Registration trays("trays", [](const bench::RunOptions& options) {
    backupRestoreWindow();
    xmlFileWindow();
    manualPaymentFile(options);
});

} // namespace
} // namespace corvalis
