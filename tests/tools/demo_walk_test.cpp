// The README's demo, seeded as scripts/demo.sh seeds it, walked as a new
// user walks it: the start, the day from the first Extract to the manual-
// payment file, and every report entry with rows to show.

#include "app/startup_sequence.h"
#include "context/menu_state.h"
#include "db/server_connection.h"
#include "context/settings.h"
#include "reports/account_summary.h"
#include "reports/bo_credits.h"
#include "reports/bo_ledger.h"
#include "reports/double_payments.h"
#include "reports/double_receipts.h"
#include "reports/fto_status.h"
#include "reports/fully_processed_ftos.h"
#include "reports/incomplete_ftos.h"
#include "reports/junk_accounts.h"
#include "reports/ledger_lookup.h"
#include "reports/missing_postings.h"
#include "reports/nic_comparison.h"
#include "reports/non_received_ftos.h"
#include "reports/pending_ftos.h"
#include "reports/pfms_details.h"
#include "reports/processed_credits.h"
#include "reports/received_data.h"
#include "reports/regenerated_ftos.h"
#include "reports/transactions_day.h"
#include "reports/transactions_period.h"
#include "reports/web_site_imports.h"
#include "seed/demo_seeder.h"
#include "support/fixtures.h"
#include "transfer/account_correction.h"
#include "transfer/account_import.h"
#include "transfer/extraction.h"
#include "transfer/manual_settlement.h"
#include "transfer/reject_transactions.h"
#include "transfer/ttum_generate.h"
#include "transfer/update_processed.h"
#include "trays/manual_pay_file.h"
#include "trays/xml_file_trays.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace corvalis {
namespace {

using namespace reports;

// The day the demo is seeded for and walked on; day and month differ.
const QDate today(2026, 12, 13);

class DemoWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx.clock().set(QDateTime(today, QTime(9, 30)));
        seed::SeedOptions options = seed::demoOptions(today);
        options.workbook = fx.path(QStringLiteral("account_mapping.xls"));
        seeded = seed::seedHeadOffice(fx.server(), options);
        seed::addNicData(fx.server());
        seed::fillLocalOfficeList(fx.server(), fx.folder());
        storeSettings(fx.context(), QString::fromLatin1(test::ProgramFolderFixture::serverName),
                      QString::fromLatin1(test::ProgramFolderFixture::saPassword));
        fx.connect();
        fx.context().loggedInUser = QStringLiteral("ANITA");
    }

    AppContext& context() { return fx.context(); }
    SqlConnection& db() { return fx.server().connection(); }
    QString text(const QString& sql, const QVariantList& binds = {}) { return db().scalar(Sql(sql, binds)).toString().trimmed(); }

    // The text of the report `run` showed; empty when it showed none.
    QString shown(const std::function<void()>& run)
    {
        const qsizetype before = fx.windows().reports.size();
        run();
        if (fx.windows().reports.size() == before)
            return {};
        QFile file(fx.windows().reports.back());
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

    // The day's road, step by step, each step checked before the next.
    void walkTheDay()
    {
        using transfer::Extraction;
        fx.clock().set(QDateTime(today, QTime(10, 0)));
        ASSERT_EQ(Extraction(context()).run(), Extraction::Outcome::Extracted) << fx.prompter().texts().join('\n').toStdString();
        EXPECT_GT(db().scalar(Sql("SELECT count(*) FROM dedaridiz.FinacleTrantemp WHERE Status = 'I'")).toInt(), 0);

        // The bank's mapping arrives for the workbook's office.
        const QString office = text("SELECT Pocode FROM dedaridiz.Poinfo WHERE Sol_id = ?", {seeded.workbookSolId});
        ASSERT_EQ(transfer::AccountImport(context()).run({office, office, fx.path(QStringLiteral("account_mapping.xls")), false}),
                  transfer::AccountImport::Outcome::Imported);
        ASSERT_EQ(transfer::AccountCorrection(context()).run(), transfer::AccountCorrection::Outcome::Completed);
        EXPECT_EQ(db().scalar(Sql("SELECT count(*) FROM dedaridiz.FinacleTrantemp WHERE Status = 'E' AND filenumber IS NULL")).toInt(), 0);

        ASSERT_EQ(ttum::extractionDays(context()), std::vector<QDate>{today});
        ASSERT_FALSE(ttum::writeTtumFiles(context(), today, fx.clock().now()).isEmpty());

        // Finacle refuses one account's credits.
        const QString refused = text("SELECT min(FinacleNumber) FROM dedaridiz.FinacleTrantemp WHERE Status = 'E'");
        ASSERT_TRUE(reject::checkNumber(context(), today, refused).found);
        EXPECT_GE(reject::rejectNumber(context(), today, refused, reject::reasons().first()), 1);
        fx.clock().set(QDateTime(today, QTime(11, 0)));
        ASSERT_FALSE(reject::rewriteTtumFiles(context(), today).isEmpty());

        fx.clock().set(QDateTime(today, QTime(16, 0)));
        const auto offer = posting::loadOffer(context());
        ASSERT_TRUE(offer);
        EXPECT_EQ(offer->days, std::vector<QDate>{today});
        fx.prompter().answer(MessageAnswer::Yes);
        fx.prompter().answer(MessageAnswer::Yes);
        ASSERT_EQ(posting::postDay(context(), offer->source, today), posting::Result::Completed)
            << fx.prompter().texts().join('\n').toStdString();
        EXPECT_GT(db().scalar(Sql("SELECT count(*) FROM dedaridiz.FilesReceived WHERE cntrname = 'Kestal'"
                                  " AND DateUpd >= ?",
                                  {QStringLiteral("2026-12-13 00:00:00")}))
                      .toInt(),
                  0);

        // The payments at offices without a SOL ID are settled by hand, each
        // FTO the window lists in turn (Fetch, Update with the date the
        // window shows, Yes), until the list the window builds again is empty.
        QStringList heldUp = manual::heldUpFtos(context());
        ASSERT_FALSE(heldUp.isEmpty());
        for (int settled = 0; !heldUp.isEmpty(); ++settled) {
            ASSERT_LT(settled, 50) << "the list of held-up FTOs does not shrink";
            SCOPED_TRACE(heldUp.front().toStdString());
            const auto fetched = manual::fetch(context(), heldUp.front());
            ASSERT_TRUE(fetched);
            ASSERT_FALSE(fetched->payments.empty());
            ASSERT_TRUE(manual::acceptDate(context(), fetched->processedDate, fetched->ftoDate))
                << fx.prompter().texts().join('\n').toStdString();
            std::vector<manual::Row> rows;
            for (const manual::OpenPayment& p : fetched->payments)
                rows.push_back({p.referenceNo, QString()});
            fx.prompter().answer(MessageAnswer::Yes);
            ASSERT_EQ(manual::settle(context(), fetched->serial, fetched->processedDate, rows), manual::Settled::Done);
            const QStringList after = manual::heldUpFtos(context(), true);
            EXPECT_FALSE(after.contains(heldUp.front()));
            EXPECT_EQ(after.size(), heldUp.size() - 1);
            heldUp = after;
        }

        walkTheManualPaymentFile();
    }

    // The manual-payment file of every transmitted FTO of the last two
    // weeks, as the README walks it: the FTO received twice is refused by
    // number and serials until one of its two rows is kept back.
    void walkTheManualPaymentFile()
    {
        xmlfile::load(context());
        const xmlfile::Trays trays = xmlfile::refill(context(), today.addDays(-14), today);
        ASSERT_FALSE(trays.processed.empty());
        xmlfile::choose(context(), trays.processed);
        fx.prompter().clear();
        ASSERT_EQ(manualpay::generate(context(), today), manualpay::Outcome::Refused)
            << fx.prompter().texts().join('\n').toStdString();

        const std::vector<Row> twice = db().rows(Sql(
            "SELECT x.FTONumber, x.MsgSerial FROM dedaridiz.te_xmlfile x WHERE x.FTONumber IN"
            " (SELECT FTONumber FROM dedaridiz.te_xmlfile GROUP BY FTONumber HAVING count(*) = 2) ORDER BY x.Tdate"));
        ASSERT_EQ(twice.size(), 2u) << "the demo's FTO received twice, both chosen";
        const QString refusal = fx.prompter().texts().join('\n');
        const QString number = twice[0].value(0).toString().trimmed();
        EXPECT_TRUE(refusal.contains(QStringLiteral("FTO %1: serials %2 (received ")
                                         .arg(number, twice[0].value(1).toString())))
            << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral(" and %1 (received ").arg(twice[1].value(1).toString())));
        EXPECT_TRUE(refusal.contains(QStringLiteral("Keep one FTO of each line back")));
        EXPECT_EQ(db().scalar(Sql("SELECT count(*) FROM dedaridiz.manual_pay")).toInt(), 0);

        // One of its two rows on the left goes back to the right.
        const xmlfile::Trays chosen = xmlfile::refill(context(), today.addDays(-14), today);
        ASSERT_EQ(chosen.chosen.size(), trays.processed.size());
        const auto kept = std::find_if(chosen.chosen.begin(), chosen.chosen.end(), [&](const xmlfile::TrayRow& row) {
            return row.ftoNumber == number && row.msgSerial == twice[1].value(1).toString();
        });
        ASSERT_NE(kept, chosen.chosen.end());
        xmlfile::unchoose(context(), {*kept});
        fx.prompter().clear();
        ASSERT_EQ(manualpay::generate(context(), today), manualpay::Outcome::Created)
            << fx.prompter().texts().join('\n').toStdString();
        // Every payment of the FTOs sent, each once.
        const int payments = db().scalar(Sql("SELECT count(*) FROM dedaridiz.manual_pay")).toInt();
        EXPECT_GT(payments, 0);
        EXPECT_EQ(payments, db().scalar(Sql("SELECT count(DISTINCT ReferenceNo) FROM dedaridiz.WorkerRecords"
                                            " WHERE MsgSerial " + inBoundList,
                                            {boundList(trays::serialsOf(trays.processed))}))
                                .toInt());
        fx.prompter().clear();
    }

    test::ProgramFolderFixture fx;
    seed::SeedSummary seeded;
};

TEST_F(DemoWalk, StartsCleanlyAndWalksTheWholeDayFromTheFirstExtract)
{
    MenuState menu;
    runStartup(context(), menu);
    // As each task window does when it opens.
    ConnectServer(context());
    EXPECT_EQ(fx.prompter().texts(), QStringList{});
    EXPECT_EQ(fx.windows().reports, QStringList{});
    EXPECT_FALSE(context().quitRequested);
    for (const char* entry : {"Ecbsdata", "corstatus", "TTUMFILE", "RTransaction", "Pdata", "xmlfile"})
        EXPECT_TRUE(menu.isEnabled(QString::fromLatin1(entry))) << entry;
    // Nothing of today is extracted or staged yet.
    EXPECT_EQ(db().scalar(Sql("SELECT count(*) FROM dedaridiz.FinacleTrantemp")).toInt(), 0);
    EXPECT_EQ(db().scalar(Sql("SELECT count(*) FROM dedaridiz.FilesReceived WHERE DateUpd >= ?",
                              {QStringLiteral("2026-12-13 00:00:00")}))
                  .toInt(),
              0);
    walkTheDay();
}

TEST_F(DemoWalk, ReferenceNumbersFitTheReportsAndBeginWithTheBeneficiary)
{
    // Distinct in the 25 characters the reports print, but for the payments
    // delivered or paid a second time, which repeat their first copy's.
    EXPECT_EQ(db().scalar(Sql("SELECT count(*) FROM (SELECT ReferenceNo FROM dedaridiz.WorkerRecords"
                              " UNION ALL SELECT ReferenceNo FROM dedaridiz.WorkerRecordsback)"
                              " WHERE length(ReferenceNo) <> 25"))
                  .toInt(),
              0);
    const QString repeats = QStringLiteral(
        "SELECT count(*) FROM (SELECT ReferenceNo, count(*) AS n FROM (SELECT ReferenceNo FROM dedaridiz.WorkerRecords"
        " UNION ALL SELECT ReferenceNo FROM dedaridiz.WorkerRecordsback) GROUP BY ReferenceNo)");
    EXPECT_EQ(db().scalar(Sql(repeats + QStringLiteral(" WHERE n > 2"))).toInt(), 0);
    EXPECT_EQ(db().scalar(Sql(repeats + QStringLiteral(" WHERE n = 2"))).toInt(),
              db().scalar(Sql("SELECT count(*) FROM dedaridiz.WorkerRecordsback b JOIN dedaridiz.FilesReceivedback h"
                              " ON h.MsgSerial = b.MsgSerial WHERE h.FTONumber IN (SELECT FTONumber FROM dedaridiz.FilesReceived)"))
                      .toInt()
                  + db().scalar(Sql("SELECT count(*) FROM dedaridiz.WorkerRecords w JOIN dedaridiz.FilesReceived f"
                                    " ON f.MsgSerial = w.MsgSerial WHERE f.cntrname = 'Counter' AND f.FTONumber IN"
                                    " (SELECT FTONumber FROM dedaridiz.FilesReceived WHERE cntrname = 'Kestal')"))
                        .toInt());
    // A payment's reference begins with its worker's beneficiary ID: "KA2707" and the account.
    EXPECT_EQ(db().scalar(Sql("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE OldFTONumber IS NULL"
                              " AND WorkerAccount GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9]' AND substr(ReferenceNo, 1, 13) <> 'KA2707' || WorkerAccount"))
                  .toInt(),
              0);
}

TEST_F(DemoWalk, EveryReportHasRowsToShow)
{
    const QDate yesterday = today.addDays(-1);
    const QString ftoPrefix = QStringLiteral("Sign_KA2707003_");
    // The web sites' lists, written as the demo's set-up writes them.
    const seed::WebSiteExports exports = seed::writeWebSiteExports(fx.server(), today, fx.folder());

    // Before the first Extract: what waits for it.
    EXPECT_TRUE(shown([&] { EXPECT_TRUE(runReceivedDataReport(context())); }).contains(QStringLiteral("\n12707")));
    EXPECT_TRUE(shown([&] { runPendingFtoReport(context(), PendingOrder::ReceivedDate, today); }).contains(ftoPrefix));
    const std::vector<RegeneratedFto> regenerated = regeneratedFtosToTrack(context());
    ASSERT_FALSE(regenerated.empty());
    EXPECT_FALSE(shown([&] { EXPECT_TRUE(runRegeneratedFtoStatus(context(), regenerated.front().msgSerial)); }).isEmpty());
    EXPECT_TRUE(shown([&] { runRegeneratedFtoSummary(context(), today); }).contains(ftoPrefix));
    EXPECT_FALSE(shown([&] { runJunkAccountReport(context(), today); }).isEmpty());
    // Delivered twice, one copy waiting in the master tray at an office
    // without a SOL ID, the other kept back in the backup tray.
    const QStringList doubles = doubleReceivedFtos(context());
    ASSERT_EQ(doubles.size(), 1);
    EXPECT_EQ(shown([&] { runDoubleReceiptReport(context(), doubles.front()); })
                  .count(doubles.front().left(50)),
              3)
        << "the title and the two copies";
    fx.prompter().clear();

    walkTheDay();

    // Its copy in the master tray was settled by hand with the rest.
    EXPECT_EQ(doubleReceivedFtos(context()), QStringList{});
    // Paid twice.
    EXPECT_TRUE(shown([&] { runDoublePaymentReport(context(), DoublePaymentOrder::Reference, today); }).contains(ftoPrefix));

    // The day's credits and transactions.
    EXPECT_NE(transactionFileNumbers(context(), today, TransactionKind::Both), QStringList{});
    EXPECT_TRUE(shown([&] { runDayTransactionsReport(context(), today, TransactionKind::Both, allFileNumbers); })
                    .contains(QStringLiteral("KA2707")));
    EXPECT_FALSE(shown([&] { runPeriodTransactionsReport(context(), today.addDays(-14), today, TransactionKind::Both); })
                     .isEmpty());
    EXPECT_FALSE(shown([&] {
                     EXPECT_EQ(runProcessedCreditsReport(context(), CreditOutcome::Both, CreditOrder::Officewise, today),
                               ProcessedCredits::Shown);
                 }).isEmpty());
    // BO-wise from the Finacle credits of today, and from Meridal's ledger of yesterday.
    const QStringList creditBos = finacleCreditBos(context(), today);
    ASSERT_FALSE(creditBos.isEmpty());
    EXPECT_FALSE(shown([&] { runFinacleBoDetail(context(), today, creditBos.front()); }).isEmpty());
    EXPECT_FALSE(shown([&] { runFinacleBoSummary(context(), today); }).isEmpty());
    const QStringList ledgerBos = ledgerCreditBos(context(), yesterday);
    ASSERT_FALSE(ledgerBos.isEmpty());
    EXPECT_FALSE(shown([&] { runLedgerBoDetail(context(), yesterday, ledgerBos.front()); }).isEmpty());
    const QString boSummary = shown([&] { runLedgerBoSummary(context(), yesterday); });
    EXPECT_TRUE(boSummary.contains(ledgerBos.front()));
    EXPECT_TRUE(boSummary.contains(QStringLiteral("  SO  "))) << boSummary.toStdString();
    // Missing in Meridal: today's credits are not posted in the ledgers yet.
    EXPECT_TRUE(shown([&] { runMissingPostingsReport(context(), today, MissingPostingsGrouping::Officewise); })
                    .contains(QStringLiteral("Processed but not posted")));

    // One worker: by account, by beneficiary ID.
    const QString account = text("SELECT min(WorkerAccount) FROM dedaridiz.WorkerRecords WHERE Flag = 'P'"
                                 " AND length(WorkerAccount) = 7");
    EXPECT_TRUE(shown([&] { EXPECT_TRUE(runLedgerLookup(context(), LedgerKey::MeridalAccount, account, today)); }).contains(account));
    EXPECT_TRUE(shown([&] {
                    EXPECT_TRUE(runLedgerLookup(context(), LedgerKey::BeneficiaryId, QStringLiteral("KA2707") + account, today));
                }).contains(account));

    // Tracking: by serial, by FTO number, by the bank statement's number of a PFMS FTO.
    const QString serial = text("SELECT min(MsgSerial) FROM dedaridiz.FilesReceived WHERE MsgSerial2 IS NOT NULL");
    EXPECT_TRUE(shown([&] { EXPECT_TRUE(runFtoStatusReport(context(), FtoSearch::BySerial, serial)); }).contains(ftoPrefix));
    const QString pfmsNumber = text("SELECT min(FTONumber) FROM dedaridiz.FilesReceived WHERE DrBBan IS NOT NULL");
    const QString statementNumber = splitPfmsNumber(pfmsNumber).debit;
    ASSERT_TRUE(statementNumber.startsWith(QStringLiteral("N04"))) << pfmsNumber.toStdString();
    EXPECT_TRUE(shown([&] { EXPECT_TRUE(runFtoStatusReport(context(), FtoSearch::ByFtoNumber, pfmsNumber.mid(15, 20), {})); })
                    .contains(ftoPrefix));
    for (const FtoSearch search : {FtoSearch::ByBankStatement, FtoSearch::ByPfmsBankStatement})
        EXPECT_TRUE(shown([&] { EXPECT_TRUE(runFtoStatusReport(context(), search, statementNumber)); }).contains(statementNumber));
    EXPECT_TRUE(shown([&] { runPfmsDetailsReport(context(), today.addDays(-30), today, PfmsOrder::ReceivedDate); })
                    .contains(statementNumber));

    // Closed FTOs: fully processed, and the one short of a payment.
    EXPECT_TRUE(shown([&] { runFullyProcessedReport(context(), today.addDays(-30), today, IncompleteOrder::ReceivedDate); })
                    .contains(ftoPrefix));
    EXPECT_TRUE(shown([&] { runIncompleteFtoReport(context(), IncompleteOrder::ReceivedDate, today); }).contains(ftoPrefix));
    fx.prompter().clear();

    // The financial year today falls in, and one of the years 2012-13 to 2017-18.
    for (const int year : {2026, 2014})
        EXPECT_FALSE(shown([&] {
                         EXPECT_EQ(runAccountReport(context(), year, AccountReportKind::Summary), AccountReport::Shown);
                     }).isEmpty())
            << year;
    const NicTables nic = nicTables(context());
    ASSERT_EQ(nic.state, NicTables::State::Listed);
    EXPECT_FALSE(shown([&] { EXPECT_EQ(runNicComparison(context(), nic.names.front(), today), NicComparison::Shown); })
                     .isEmpty());

    // The web sites' lists against what the office received: each part of
    // the comparison lists some of its list's FTOs, not all of them.
    EXPECT_EQ(importOvraCsv(context(), exports.csv), ImportOutcome::Imported) << fx.prompter().texts().join('\n').toStdString();
    EXPECT_EQ(importDazodSheet(context(), exports.workbook), ImportOutcome::Imported)
        << fx.prompter().texts().join('\n').toStdString();
    const QString comparison = shown([&] { runNonReceivedFtoReport(context(), true); });
    const QStringList titles = {QStringLiteral("FTO Exists in ovra Website but not received in Post office as on "),
                                QStringLiteral("FTO Exists in Dazod Website but not received in Post office as on "),
                                QStringLiteral("FTO Exists in Dazod Website but not found in Ovra website as on ")};
    const int ovraListed = db().scalar(Sql("SELECT count(*) FROM dedaridiz.Ftoovracompare")).toInt();
    const int dazodListed = db().scalar(Sql("SELECT count(*) FROM dedaridiz.FTODazodCompare")).toInt();
    for (int part = 0; part < titles.size(); ++part) {
        const qsizetype from = comparison.indexOf(titles[part]);
        ASSERT_GE(from, 0) << titles[part].toStdString() << "\n" << comparison.toStdString();
        const qsizetype to = part + 1 < titles.size() ? comparison.indexOf(titles[part + 1]) : comparison.size();
        ASSERT_GT(to, from) << comparison.toStdString();
        const qsizetype lines = comparison.mid(from, to - from).count(QStringLiteral("KA2707003_"), Qt::CaseInsensitive);
        EXPECT_GT(lines, 0) << titles[part].toStdString();
        EXPECT_LT(lines, part == 0 ? ovraListed : dazodListed) << titles[part].toStdString();
    }
}

} // namespace
} // namespace corvalis
