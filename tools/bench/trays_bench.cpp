// What the tray windows make a clerk wait for: opening either window with
// 10,000 FTOs in each tray, a Send and a Get Back of 1,000 FTOs with their
// payments, and the manual-payment file of 50,000 payments (--payments N).
// With --program-folder DIR the enciphered file is left there.

#include "bench/bench_support.h"
#include "context/settings.h"
#include "db/server_connection.h"
#include "db/tables.h"
#include "platform/local_store.h"
#include "seed/fto_history.h"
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
    // Only critical messages are printed, cut to their first 300 characters; every message,
    // printed or not, is answered No.
    MessageAnswer show(const Message& message) override
    {
        if (message.icon == MessageIcon::Critical)
            std::printf("  message: %s\n", qPrintable(message.text.left(300)));
        return MessageAnswer::No;
    }
};

// A head office's dedaridiz with nothing but the trays' rows.
struct TraySite {
    // Members are built in declaration order, so the temporary folder exists before the body
    // creates the store, the builder's tables and the Environment row, and only then the context
    // that reads them.
    TraySite()
        : clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0))),
          locale(QStringLiteral("dd/MM/yyyy"), bench::serverName.toLower())
    {
        LocalStore::create(dir.path());
        builder = std::make_unique<seed::ServerBuilder>(dir.path(), bench::serverName, bench::password, HashCost::Minimum);
        builder->createMoneyOrderTables();
        builder->createToolTables();
        // The Pocode 388001 is the office code that manualPaymentFile later builds the expected
        // file name from.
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
    // Goes through the builder's connection, not the context's; it is valid for as long as
    // `builder` lives.
    SqlConnection& db() { return builder->connection(); }

    // `count` FTOs numbered from `first` with `payments` payments each,
    // waiting in the live tray or the backup tray, or paid on 5 December,
    // sealed and sent on.
    enum class Fto { Waiting, InBackupTray, Transmitted };
    void addFtos(Fto state, int first, int count, int payments, const QString& ftoPrefix)
    {
        seed::FtoHistory h;
        h.first = first;
        h.ftos = count;
        h.paymentsPerFto = payments;
        // Transmitted FTOs are given no open FTOs; the other two states keep every FTO open.
        h.openFtos = state == Fto::Transmitted ? 0 : count;
        h.backupTray = state == Fto::InBackupTray;
        // Set for all three states; only `openFtos` and `backupTray` tell them apart.
        h.transmitted = true;
        h.firstDay = QDate(2026, 12, 1);
        // From 1 December plus 4 days gives the 5 December of the paid state.
        h.closedAfterDays = 4;
        // For example, prefix "MAST_FTO_" and i = 1 give "MAST_FTO_000001_p2w.xml".
        h.ftoNumber = [ftoPrefix](int i) { return ftoPrefix + QStringLiteral("%1_p2w.xml").arg(i, 6, 10, QLatin1Char('0')); };
        const QString references = ftoPrefix.left(4);
        h.reference = [references](int i, int j) {
            // With "MAST_FTO_", i = 1 and the first payment (j = 0) give "MAST000001001";
            // references stay distinct while j stays below 999.
            return references + QStringLiteral("%1%2").arg(i, 6, 10, QLatin1Char('0')).arg(j + 1, 3, 10, QLatin1Char('0'));
        };
        // i = 1, j = 0 gives 1 × 1000 + 1 = 1001, padded to "388000001001"; the accounts of two
        // FTOs never meet while an FTO has fewer than 1000 payments.
        h.account = [](int i, int j) { return QStringLiteral("3880%1").arg(qint64(i) * 1000 + j + 1, 8, 10, QLatin1Char('0')); };
        h.offices = {QStringLiteral("SO1")};
        h.amount = [](int, int) { return qint64(15050); };
        // Needs the context for its seal salt, so it is callable only once the constructor has
        // finished.
        seed::writeFtoHistory(db(), h, context->setting(setting::sealSalt));
    }

    QTemporaryDir dir;
    FixedClock clock;
    FixedLocaleInfo locale;
    PrintingPrompter prompter;
    bench::NoWindows windows;
    std::unique_ptr<seed::ServerBuilder> builder;
    // Declared last, so it is destroyed first, before the builder's connection and the temporary
    // folder go.
    std::unique_ptr<AppContext> context;
};

void backupRestoreWindow()
{
    TraySite site;
    // The two trays are numbered 1 to 10000 and 20001 to 30000, so no FTO number is in both.
    site.addFtos(TraySite::Fto::Waiting, 1, 10000, 2, QStringLiteral("MAST_FTO_"));
    site.addFtos(TraySite::Fto::InBackupTray, 20001, 10000, 2, QStringLiteral("BACK_FTO_"));
    // Held outside the timed lambda so that the window outlives the measurement and the Send and
    // Get Back below can use it.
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
    // Timed alone, after the 1,000 ticks; the ticking itself is not measured.
    const double send = secondsOf([&] { window->CmdSend_Click(); });
    std::printf("Send of 1000 FTOs with 2000 payments: %.3f s\n", send);
    // The backup list is ticked as it stands after the Send.
    for (int i = 0; i < 1000; ++i)
        window->LvBackupList->topLevelItem(i)->setCheckState(0, Qt::Checked);
    const double getBack = secondsOf([&] { window->CmdGetBack_Click(); });
    std::printf("Get Back of 1000 FTOs with 2000 payments: %.3f s\n", getBack);
}

void xmlFileWindow()
{
    TraySite site;
    site.addFtos(TraySite::Fto::Transmitted, 1, 20000, 2, QStringLiteral("Sign_MP_FTO_"));
    // Runs on the context's connection before any rows are copied into te_xmlfile.
    manualpay::prepareTables(site.context->connection());
    // Both sides of the copy take the same column list, the tray header columns of FilesReceived,
    // for only the first 10000 rows by rowid.
    site.db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.te_xmlfile (%1) SELECT %1 FROM dedaridiz.FilesReceived"
                                         " WHERE rowid <= 10000")
                              .arg(tables::filesReceived().firstColumns(tables::trayHeaderColumns()).columnNames().join(", "))));
    std::unique_ptr<Frmxmlfile> window;
    const double load = secondsOf([&] {
        window = std::make_unique<Frmxmlfile>(*site.context);
        window->Form_Load();
        // The 1–31 December range covers the 1–5 December dates the FTOs were given.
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
    // Rounds up: 50,050 payments give 501 FTOs, so the printed count, 50,100, is always a multiple
    // of 100.
    const int ftos = int((payments + perFto - 1) / perFto);
    TraySite site;
    site.addFtos(TraySite::Fto::Transmitted, 1, ftos, perFto, QStringLiteral("Sign_MP_FTO_"));
    manualpay::prepareTables(site.context->connection());
    // Unlike the window's case, every FilesReceived row is copied.
    site.db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.te_xmlfile (%1) SELECT %1 FROM dedaridiz.FilesReceived")
                              .arg(tables::filesReceived().firstColumns(tables::trayHeaderColumns()).columnNames().join(", "))));
    // Stays Failed unless generate hands back another outcome.
    manualpay::Outcome outcome = manualpay::Outcome::Failed;
    const double seconds = secondsOf([&] { outcome = manualpay::generate(*site.context, site.clock.today()); });
    const QString name = manualpay::encipheredName(manualpay::xmlFileName(QStringLiteral("388001"), site.clock.today()));
    const QString made = QDir(site.dir.path()).filePath(name);
    // The size is read from the expected path; a file that was not made prints as 0 bytes.
    std::printf("Manual-payment file of %d payments: %.3f s (%s, %lld bytes)\n", ftos * perFto, seconds,
                outcome == manualpay::Outcome::Created ? "made" : "NOT made", QFile(made).size());
    // The failure is reported but the function carries on.
    if (outcome != manualpay::Outcome::Created)
        bench::reportFailure(QStringLiteral("trays"), QStringLiteral("the manual-payment file was not made"));
    if (!options.programFolder.isEmpty() && outcome == manualpay::Outcome::Created) {
        QTemporaryDir unused;
        const QString kept = QDir(bench::measurementFolder(options, QStringLiteral("trays"), unused)).filePath(name);
        // QFile::copy does not overwrite, so a file from an earlier run is removed first.
        QFile::remove(kept);
        if (QFile::copy(made, kept))
            std::printf("  left in %s\n", qPrintable(QDir::toNativeSeparators(kept)));
    }
}

// The three measurements run in this order, each on a TraySite of its own.
const bench::Registration trays("trays", [](const bench::RunOptions& options) {
    backupRestoreWindow();
    xmlFileWindow();
    manualPaymentFile(options);
});

} // namespace
} // namespace corvalis
