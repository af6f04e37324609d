/*
 * Runs transfer::Extraction against the fixture's database, prompter and report window list, and
 * checks every stop the run can make in the order its guards run, then what a run that goes on
 * stages, marks and reports. Each test arranges FTOs, payments, mappings and staged or history
 * credits with fixture helpers, calls extract(), and compares the Outcome, the messages shown and
 * a snapshot of the database; every stop and every failure must leave that snapshot unchanged.
 * Other tests record the connection's statements, table scans and query plans, to show that the
 * work does not grow with the number of FTOs and that credits and payments are found by serial
 * through indexes. A parameterized suite rebuilds a table with another declared width and expects
 * a too wide value to be refused with nothing staged. A last plain test checks the declared widths
 * that let the copy run without its width checks.
 */
#include "transfer/extraction.h"

#include "db/states.h"
#include "platform/errors.h"
#include "platform/table_def.h"
#include "platform/text_file.h"
#include "report/report_writer.h"
#include "support/foreign_lock.h"
#include "support/golden.h"
#include "transfer/account_correction.h"
#include "daily_work_fixture.h"
#include "support/plan_scans.h"

#include <QFile>

namespace corvalis {
namespace {

using transfer::Extraction;
using Outcome = transfer::Extraction::Outcome;

// Message box titles: the informational stops use infoData, while the once-a-day stop, the redo
// follow-up and every failure use utility, as the expectations below check one by one.
const QString infoData = QStringLiteral("Info Data");
const QString utility = QStringLiteral("Meridal - Utility");
// Midnight of the day before the fixture's run day. Marks, staged credits and history rows dated
// with it stand for earlier work; TheMarkGoesToFtosWithACreditStagedOnTheDay shows such a date
// never marks an FTO.
const QString yesterday = test::midnightOf(2026, 12, 11);
// Shown both for a numbered batch still in progress and for a marked FTO whose earlier mark is
// kept by a numbered credit in the staging table.
const QString processGeneratedFirst = QStringLiteral("First process the File which is already Generated then Re-try...");

// Fixture for the run. extract() builds a new Extraction each time, so nothing of one run's object
// reaches the next; what carries over is the database, context(), the prompter and the two members
// at the end.
class ExtractionTest : public test::DailyWorkTest {
protected:
    // Runs one extraction. The progress callback first appends the serial to matched and only then
    // calls matchedHook, so a hook already sees its FTO listed. Tests that run several times clear
    // matched themselves.
    Outcome extract()
    {
        Extraction extraction(context());
        extraction.onMatchingFto = [this](const QString& serial) {
            matched << serial;
            if (matchedHook)
                matchedHook();
        };
        return extraction.run();
    }
    // Rows of the staging table with the given columns, ordered by reference so the expectations
    // do not depend on insertion order. As the comparisons below show, column() joins a row's
    // fields with '|' and writes NULL as <null>.
    QStringList staged(const QString& columns)
    {
        return column(QStringLiteral("SELECT %1 FROM dedaridiz.FinacleTrantemp ORDER BY ReferenceNo").arg(columns));
    }
    // The extraction's copy skips the width checks on the tool's own
    // connection; every other statement there keeps them.
    bool toolRefusesATooWideStagedValue()
    {
        // The Sol_ID has nine characters; the WiderOfficeSolId case below reports that the staging
        // Sol_ID holds eight, so a connection with its width checks on throws SqlError here.
        try {
            context().connection().execute(
                Sql("INSERT INTO dedaridiz.FinacleTrantemp (Sol_ID, TransDate, Msgserial, ReferenceNo, pocode, Amount)"
                    " VALUES ('123456789', '01/12/2026', '00000000-0000-0000-0000-000000000009', 'WIDE', 'SO1', 1)"));
        } catch (const SqlError&) {
            return true;
        }
        // Reached only when the insert went through, which means the checks were still off; the
        // tests that expect true then fail.
        return false;
    }
    // NULL while an FTO is unmarked; a run that marks an FTO writes the run's day here, which the
    // tests compare with today().
    QVariant dateUpd(const QString& serial)
    {
        return db().scalar(Sql("SELECT DateUpd FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {serial}));
    }
    // Exactly one message must have been shown; on failure every shown text is printed. ASSERT_EQ
    // ends only this helper, so the caller's later expectations still run.
    void expectOnlyMessage(const QString& text, const QString& title, MessageIcon icon)
    {
        ASSERT_EQ(prompter().messages().size(), 1u) << prompter().texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(prompter().messages()[0].text, text);
        EXPECT_EQ(prompter().messages()[0].title, title);
        EXPECT_EQ(prompter().messages()[0].icon, icon);
    }
    // Serials the run named through onMatchingFto, in the order named; the chunk and
    // statement-count tests compare it with the sorted serials to check that the copy goes in
    // serial order.
    QStringList matched;
    // Runs as the progress names each FTO, while the run copies.
    std::function<void()> matchedHook;
};

// ---- the guards, in the order they run ----

TEST_F(ExtractionTest, NoOpenFtoInTheMasterTray)
{
    // Neither FTO counts as open: this one already carries a mark and a nonzero UpdChk, the next
    // one a second serial.
    addFto({{QStringLiteral("3880000001")}}, {.dateUpd = yesterday, .updChk = 5});
    addFto({{QStringLiteral("3880000002")}}, {.msgSerial2 = sqlvalue::newGuid()});
    // snapshot() captures the database; an equal snapshot after the run shows the stop changed
    // nothing.
    const QStringList before = snapshot();

    EXPECT_EQ(extract(), Outcome::NoOpenFtos);

    expectOnlyMessage(QStringLiteral("No FTOs avaialble in the Master tray to extract..."), infoData,
                      MessageIcon::Information);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ExtractionTest, OnceADayAfterTheDayIsPosted)
{
    addFto({{QStringLiteral("3880000001")}});
    // A history credit posted (Status P) with today's processed date is what makes the day count
    // as posted, even though the FTO above is still open.
    stage(QStringLiteral("FinacleTransactions"), QStringLiteral("OLD1"),
          {{QStringLiteral("Status"), QStringLiteral("P")}, {QStringLiteral("ProcessedDate"), today()}});
    const QStringList before = snapshot();

    EXPECT_EQ(extract(), Outcome::AlreadyPostedToday);

    // The once-a-day stop is the only stop among these with a critical icon and the utility title.
    expectOnlyMessage(QStringLiteral("Already FTO extracted for today. As per process FTOs will be extracted only once "
                                     "in a day. Hence exits ...."),
                      utility, MessageIcon::Critical);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ExtractionTest, AnEarlierUnnumberedExtractionKeptWhenTheUserSaysNo)
{
    // An FTO marked today with an unnumbered staged credit stands for an earlier extraction of the
    // same day; the open second FTO gives the run something to extract, so the redo question is
    // reached.
    const QString serial = addFto({{QStringLiteral("3880000001")}}, {.dateUpd = today()});
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("REF00001"), {{QStringLiteral("Msgserial"), serial}});
    addFto({{QStringLiteral("3880000002")}});
    const QStringList before = snapshot();
    // No: the run stops with a second message sending the user to Generate, and the snapshot shows
    // the earlier staging and marks kept as they were.
    prompter().answer(MessageAnswer::No);

    EXPECT_EQ(extract(), Outcome::RedoRefused);

    // Two messages: the YesNo question first, then the follow-up under the utility title.
    ASSERT_EQ(prompter().messages().size(), 2u);
    EXPECT_EQ(prompter().messages()[0].text,
              QStringLiteral("Already FTOs extrated, are you want to redo the process once again "));
    EXPECT_EQ(prompter().messages()[0].title, QStringLiteral("Info"));
    EXPECT_EQ(prompter().messages()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(prompter().messages()[1].text,
              QStringLiteral("Already FTOs extracted . Use Generate option to generate TTUM File  ...."));
    EXPECT_EQ(prompter().messages()[1].title, utility);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ExtractionTest, RedoEmptiesTheStagingAndExtractsAgain)
{
    // With this mapping the copied payment is accepted with status E, where the old staged row had
    // I.
    addMapping(QStringLiteral("3880000001"), QStringLiteral("1000000001"), QString::fromLatin1(soSol));
    const QString serial = addFto({{QStringLiteral("3880000001")}}, {.dateUpd = yesterday});
    // The earlier day's credit staged with status I. Afterwards REF00001 appears once, with
    // today's PreparedDate and the mapped number, so the redo dropped the old row before copying
    // the payment again.
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("REF00001"),
          {{QStringLiteral("Msgserial"), serial}, {QStringLiteral("PreparedDate"), yesterday},
           {QStringLiteral("Status"), QStringLiteral("I")}});
    prompter().answer(MessageAnswer::Yes);

    EXPECT_EQ(extract(), Outcome::Extracted);

    EXPECT_EQ(staged(QStringLiteral("ReferenceNo, FinacleNumber, Status, PreparedDate")),
              QStringList{QStringLiteral("REF00001|1000000001|E|") + today()});
    // The mark moves from the earlier day to today.
    EXPECT_EQ(dateUpd(serial).toString(), today());
}

// Another copy of the tool can write while the question is on screen, as
// long as it stays there.
TEST_F(ExtractionTest, TheRedoQuestionIsAskedWithoutHoldingTheDatabase)
{
    // An FTO marked today with a staged credit, so each run below asks the redo question.
    const QString serial = addFto({{QStringLiteral("3880000001")}}, {.dateUpd = today()});
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("REF00001"), {{QStringLiteral("Msgserial"), serial}});
    QStringList writesWhileAsked;
    // Opens a write transaction only while the YesNo question is on screen. If the run still held
    // its write lock, the commit would throw and the error's description would be recorded instead
    // of 'written'.
    prompter().onShow = [&](const Message& m) {
        if (m.buttons != MessageButtons::YesNo)
            return;
        try {
            Transaction transaction(db());
            db().execute(Sql("UPDATE dedaridiz.Poinfo SET Status = Status"));
            transaction.commit();
            writesWhileAsked << QStringLiteral("written");
        } catch (const Error& e) {
            writesWhileAsked << e.description();
        }
    };
    // Run twice, refused and then accepted, so the question is shown without the lock on both
    // paths; the second run then extracts over the earlier staging.
    prompter().answer(MessageAnswer::No);
    EXPECT_EQ(extract(), Outcome::RedoRefused);
    prompter().answer(MessageAnswer::Yes);
    EXPECT_EQ(extract(), Outcome::Extracted);

    EXPECT_EQ(writesWhileAsked, (QStringList{QStringLiteral("written"), QStringLiteral("written")}));
    // The redo left the one credit, prepared today.
    EXPECT_EQ(staged(QStringLiteral("ReferenceNo, PreparedDate")), QStringList{QStringLiteral("REF00001|") + today()});
}

// A stop's message box may stay open as long as the redo question: it too
// is shown once the write lock is given back.
TEST_F(ExtractionTest, EveryStopIsToldWithoutHoldingTheDatabase)
{
    // Each case empties the four tables the arrangements fill, arranges one stop, and expects one
    // message shown while another writer could still commit.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {"no open FTO", [] {}, Outcome::NoOpenFtos},
        {"posted today",
         [&] {
             // An open FTO gets the run past its first guard, so the posted history credit is what
             // stops it.
             addFto({{QStringLiteral("3880000001")}});
             stage(QStringLiteral("FinacleTransactions"), QStringLiteral("OLD1"),
                   {{QStringLiteral("Status"), QStringLiteral("P")}, {QStringLiteral("ProcessedDate"), today()}});
         },
         Outcome::AlreadyPostedToday},
        {"a numbered batch in progress",
         [&] {
             addFto({{QStringLiteral("3880000001")}});
             // A staged credit with file number 1 stands for a numbered batch not yet posted.
             stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("N1"), {{QStringLiteral("filenumber"), 1}});
         },
         Outcome::BatchInProgress},
        {"the history holds an open payment",
         [&] {
             // The second payment carries reference TWICE1, which the history holds with status E,
             // so staging it would process it twice.
             addFto({{QStringLiteral("3880000001")}, {.account = QStringLiteral("3880000002"), .reference = QStringLiteral("TWICE1")}});
             stage(QStringLiteral("FinacleTransactions"), QStringLiteral("TWICE1"),
                   {{QStringLiteral("PreparedDate"), yesterday}, {QStringLiteral("Status"), QStringLiteral("E")}});
             // An unnumbered credit of the earlier day staged with it.
             stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("U1"), {{QStringLiteral("PreparedDate"), yesterday}});
         },
         Outcome::DoubleProcessing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only these four tables are emptied; Poinfo stays, as the hook updates it and the offices
        // are needed.
        for (const char* table : {"FilesReceived", "WorkerRecords", "FinacleTrantemp", "FinacleTransactions"})
            db().execute(Sql(QStringLiteral("DELETE FROM dedaridiz.%1").arg(QString::fromLatin1(table))));
        c.arrange();
        prompter().clear();
        QStringList writesWhileTold;
        // Writes on every message, not only on a question, so each entry in writesWhileTold stands
        // for one message shown: exactly one entry means one message, told without the lock.
        prompter().onShow = [&](const Message&) {
            try {
                Transaction transaction(db());
                db().execute(Sql("UPDATE dedaridiz.Poinfo SET Status = Status"));
                transaction.commit();
                writesWhileTold << QStringLiteral("written");
            } catch (const Error& e) {
                writesWhileTold << e.description();
            }
        };
        EXPECT_EQ(extract(), c.outcome);
        EXPECT_EQ(writesWhileTold, QStringList{QStringLiteral("written")});
    }
}

// The run looked, found nothing to ask about, and then another copy
// extracted before the run took the lock: the user was never asked about
// that extraction, so nothing is done and the user is told.
TEST_F(ExtractionTest, AnExtractionByAnotherCopyMeanwhileStopsTheRunAndSaysSo)
{
    // The foreign writer's SQL marks the FTO with today and stages its payment with FTO number
    // ELSEWHERE, status E and no mapped number, and is under way while this run looks.
    const QString serial = addFto({{QStringLiteral("3880000001")}});
    // %1 stands twice for today and %2 twice for the serial; arg with two strings fills every
    // occurrence of each.
    const QString extractedElsewhere =
        QStringLiteral("UPDATE FilesReceived SET DateUpd = '%1' WHERE MsgSerial = '%2';"
                       " INSERT INTO FinacleTrantemp (MeridalNo, Sol_ID, TransDate, Msgserial, ReferenceNo, pocode,"
                       " Amount, FTONumber, PreparedDate, Status) SELECT WorkerAccount, '38812000', TransDate,"
                       " MsgSerial, ReferenceNo, pocode, Amount, 'ELSEWHERE', '%1', 'E' FROM WorkerRecords"
                       " WHERE MsgSerial = '%2'")
            .arg(today(), serial);
    // The write goes to the database file itself, outside the fixture's connection.
    test::ForeignWriteUnderWay other(env.server().server().databaseFile(QStringLiteral("dedaridiz")),
                                     extractedElsewhere.toUtf8());

    const Outcome outcome = extract();
    // finish() is called only after extract() has returned.
    other.finish();

    EXPECT_EQ(outcome, Outcome::ExtractedMeanwhile);
    expectOnlyMessage(QStringLiteral("Meanwhile FTOs were extracted by another user of this server, hence nothing is "
                                     "done now. Extract again to redo or keep that extraction..."),
                      infoData, MessageIcon::Information);
    // The other copy's extraction stands as it wrote it.
    EXPECT_EQ(staged(QStringLiteral("ReferenceNo, FTONumber, Status, FinacleNumber")),
              QStringList{QStringLiteral("REF00001|ELSEWHERE|E|<null>")});
    // The other writer's mark and row stand as it wrote them.
    EXPECT_EQ(dateUpd(serial).toString(), today());
    // No FTO was named by the progress, so the run stopped before its copy began.
    EXPECT_TRUE(matched.isEmpty());
}

// The look for traces reads neither the history nor the payments whole.
TEST_F(ExtractionTest, StaleMarksWithoutAnyTraceAreReleased)
{
    // A mark from an earlier day with no credit, history row or payment outcome anywhere is
    // released, and the FTO is extracted again.
    const QString serial = addFto({{QStringLiteral("3880000001")}}, {.dateUpd = yesterday});

    // Records the scans of the two named tables made on the tool's connection while the lambda
    // runs; an empty list means the run never read either table whole.
    const QStringList scans = test::scansDuring(context().connection(),
                                                {QStringLiteral("FinacleTransactions"), QStringLiteral("WorkerRecords")},
                                                [&] { EXPECT_EQ(extract(), Outcome::Extracted); });

    EXPECT_TRUE(scans.isEmpty()) << scans.join(QLatin1Char('\n')).toStdString();

    // The one staged credit belongs to the released FTO, whose mark now carries today.
    EXPECT_EQ(staged(QStringLiteral("Msgserial")), QStringList{serial});
    EXPECT_EQ(dateUpd(serial).toString(), today());
}

// Marks kept by work of their FTOs elsewhere stop the run. Credits still in
// the staging table belong to a file not yet posted: the user is told to
// finish it. Any other trace leaves the FTO held up: it is listed.
TEST_F(ExtractionTest, MarksWithTracesElsewhereStopTheRunAndSayWhy)
{
    // Each case starts from a marked FTO of two payments, with an FTO number the held-up report
    // shows, and an open FTO, then leaves one trace of the marked FTO.
    struct Case {
        const char* name;
        std::function<void(const QString&)> trace;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {"a credit in the history",
         [&](const QString& serial) {
             stage(QStringLiteral("FinacleTransactions"), QStringLiteral("H1"), {{QStringLiteral("Msgserial"), serial}});
         },
         Outcome::HeldUp},
        {"a payment with an outcome",
         [&](const QString& serial) {
             // Flags only the lowest reference among the marked FTO's payments as P; the serial is
             // bound twice, once for each placeholder.
             db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET Flag = 'P' WHERE MsgSerial = ? AND ReferenceNo ="
                              " (SELECT min(ReferenceNo) FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?)",
                              {serial, serial}));
         },
         Outcome::HeldUp},
        {"a numbered credit in the staging table",
         [&](const QString& serial) {
             // A staged credit of the marked FTO with file number 1 belongs to a file not yet
             // posted.
             stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("S1"),
                   {{QStringLiteral("Msgserial"), serial}, {QStringLiteral("filenumber"), 1}});
         },
         Outcome::EarlierWorkPending},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The four tables are emptied in each case so that no case sees another's traces; prompter
        // and reports are cleared so each case is judged on its own messages and report.
        db().execute(Sql("DELETE FROM dedaridiz.FinacleTransactions"));
        db().execute(Sql("DELETE FROM dedaridiz.FinacleTrantemp"));
        db().execute(Sql("DELETE FROM dedaridiz.WorkerRecords"));
        db().execute(Sql("DELETE FROM dedaridiz.FilesReceived"));
        prompter().clear();
        env.windows().reports.clear();
        const QString serial = addFto({{QStringLiteral("3880000001")}, {QStringLiteral("3880000002")}},
                                      {.ftoNumber = QStringLiteral("GJ3806001_0112261FTO000002"), .dateUpd = yesterday});
        addFto({{QStringLiteral("3880000003")}});
        c.trace(serial);
        const QStringList before = snapshot();

        EXPECT_EQ(extract(), c.outcome);

        // A held-up run shows no message box; it only opens the report, compared with the same
        // golden file as HeldUpFtosAreListedAndNothingIsExtracted.
        if (c.outcome == Outcome::HeldUp) {
            EXPECT_TRUE(prompter().messages().empty()) << prompter().texts().join(QLatin1Char('\n')).toStdString();
            ASSERT_EQ(env.windows().reports.size(), 1);
            test::expectMatchesGolden(env.windows().reports[0], QStringLiteral("heldup_FTOs_extraction.txt"));
        } else {
            expectOnlyMessage(processGeneratedFirst, infoData, MessageIcon::Information);
            EXPECT_TRUE(env.windows().reports.isEmpty());
        }
        EXPECT_EQ(snapshot(), before);
    }
}

// A credit in the history keeps an FTO's earlier mark wherever the credit's
// payment now is, or in no payments table at all; only a credit of the
// FTO's own serial counts. A mark released leaves the run to the next guard: here the open payment whose
// reference the history holds.
TEST_F(ExtractionTest, AHistoryCreditOfTheFtoKeepsItsMarkWhereverTheCreditsPaymentIs)
{
    // credit(set) makes a change that applies an SQL SET clause to the history row of a reference;
    // move(table) makes one that moves the payment of that reference to another table through the
    // fixture's builder.
    const auto credit = [&](const QString& set) {
        return [this, set](const QString& reference) {
            db().execute(Sql(QStringLiteral("UPDATE dedaridiz.FinacleTransactions SET %1 WHERE ReferenceNo = ?").arg(set),
                             {reference}));
        };
    };
    const auto move = [&](const QString& table) {
        return [this, table](const QString& reference) { builder.movePayment(reference, table); };
    };
    struct Case {
        const char* name;
        std::function<void(const QString& reference)> change;
        Outcome outcome;
    };
    // Only the serial decides. Whatever table the payment is in, or a credit not posted, the mark
    // is kept and the run is HeldUp. A serial passed through lower() no longer matches, so the
    // serial is compared with its letter case; another FTO's serial does not count either. The
    // mark is then released and the history's copy of the open payment's reference trips the
    // double-processing guard. Without any credit the run extracts.
    const std::vector<Case> cases = {
        {"the credit's payment open", {}, Outcome::HeldUp},
        {"the credit's payment archived", move(QStringLiteral("WorkerRecords_archive")), Outcome::HeldUp},
        {"the credit's payment in the backup tray", move(QStringLiteral("WorkerRecordsback")), Outcome::HeldUp},
        {"the credit's payment gone", move({}), Outcome::HeldUp},
        {"the credit not posted", credit(QStringLiteral("Status = 'E', ProcessedDate = NULL")), Outcome::HeldUp},
        {"the credit's serial in small letters", credit(QStringLiteral("Msgserial = lower(Msgserial)")),
         Outcome::DoubleProcessing},
        {"the credit of another FTO", credit(QStringLiteral("Msgserial = 'BBBBBBBB-0000-0000-0000-000000000009'")),
         Outcome::DoubleProcessing},
        {"no credit", [this](const QString&) { db().execute(Sql("DELETE FROM dedaridiz.FinacleTransactions")); },
         Outcome::Extracted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Six tables are emptied, the archive and the backup tray too, because some cases move the
        // payment into them.
        for (const char* table : {"FinacleTransactions", "FinacleTrantemp", "WorkerRecords", "WorkerRecords_archive",
                                  "WorkerRecordsback", "FilesReceived"})
            db().execute(Sql(QStringLiteral("DELETE FROM dedaridiz.%1").arg(QLatin1String(table))));
        prompter().clear();
        env.windows().reports.clear();
        const QString serial =
            addFto({{QStringLiteral("3880000001")}, {QStringLiteral("3880000002")}}, {.dateUpd = yesterday});
        // The lower of the FTO's two references; the history credit and every change are keyed on
        // it.
        const QString reference =
            db().scalar(Sql("SELECT min(ReferenceNo) FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?", {serial}))
                .toString();
        // A posted history credit of the FTO's own serial for that payment, prepared and processed
        // on the earlier day.
        stage(QStringLiteral("FinacleTransactions"), reference,
              {{QStringLiteral("Msgserial"), serial}, {QStringLiteral("Status"), QStringLiteral("P")},
               {QStringLiteral("PreparedDate"), yesterday}, {QStringLiteral("ProcessedDate"), yesterday}});
        // The first case has no change: its empty std::function is skipped.
        if (c.change)
            c.change(reference);

        EXPECT_EQ(extract(), c.outcome);
    }
}

// The guard for leftover marks looks at every marked FTO, every FTO of a day
// when a day's credits went missing: each one's credits and payments are
// found through indexes by serial, the credits without reading one.
TEST_F(ExtractionTest, TheGuardForLeftoverMarksFindsEachFtosCreditsAndPaymentsByItsSerial)
{
    // A marked FTO with two payments and no traces; the guard is called directly with the day of
    // the mark and finds none.
    addFto({{QStringLiteral("3880000001")}, {QStringLiteral("3880000002")}}, {.dateUpd = yesterday});
    QStringList steps;
    // Pools the steps of every query plan taken during the call. The two expected steps show the
    // history searched by serial through a covering index, so no credit row is read, and the
    // payments searched by serial through their serial-and-reference index.
    for (const test::StatementPlan& plan : test::plansDuring(context().connection(), [&] {
             EXPECT_FALSE(transfer::markedFtosLeftTraces(context().connection(), yesterday));
         }))
        steps << plan.steps;
    EXPECT_TRUE(steps.contains(QStringLiteral("SEARCH t USING COVERING INDEX IX_FinacleTransactions_Msgserial (Msgserial=?)")))
        << steps.join('\n').toStdString();
    EXPECT_TRUE(steps.contains(
        QStringLiteral("SEARCH w USING INDEX IX_WorkerRecords_MsgSerialReference (MsgSerial=?)")))
        << steps.join('\n').toStdString();
}

TEST_F(ExtractionTest, HeldUpFtosAreListedAndNothingIsExtracted)
{
    // The redo releases the FTO of the unnumbered credits; the other marked
    // FTO left nothing staged: it is held up, and the redo is undone too.
    const QString redone = addFto({{QStringLiteral("3880000001")}}, {.dateUpd = today()});
    // Marked today with an unnumbered staged credit: this is the FTO the redo releases.
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("REF00001"), {{QStringLiteral("Msgserial"), redone}});
    // Marked on the earlier day with nothing staged or posted.
    addFto({{QStringLiteral("3880000002")}}, {.dateUpd = yesterday});
    addFto({{QStringLiteral("3880000003")}});
    const QStringList before = snapshot();
    // Yes reaches the redo; the held-up stop then follows it.
    prompter().answer(MessageAnswer::Yes);

    EXPECT_EQ(extract(), Outcome::HeldUp);

    ASSERT_EQ(env.windows().reports.size(), 1);
    // The report's name ends with the fixture's run time, and the same path is left in
    // context().reportFilePath.
    EXPECT_TRUE(env.windows().reports[0].endsWith(QStringLiteral("heldup_FTOs121220261030.txt")));
    EXPECT_EQ(context().reportFilePath, env.windows().reports[0]);
    test::expectMatchesGolden(env.windows().reports[0], QStringLiteral("heldup_FTOs_extraction.txt"));
    // The one message is the redo question; the held-up stop adds none.
    EXPECT_EQ(prompter().messages().size(), 1u);
    // The redo's emptying of the staging and its release of the mark are undone with the stop.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ExtractionTest, ASealedFtoWithTheHeldUpDateBlocksTheRun)
{
    addFto({{QStringLiteral("3880000001")}});
    // The second FTO carries the date the test name calls the held-up date and a nonzero UpdChk;
    // with it present the run stops and reports even though the first FTO is open.
    addFto({{QStringLiteral("3880000002")}}, {.dateUpd = QStringLiteral("1900-01-01 00:00:00"), .updChk = 77});
    const QStringList before = snapshot();

    EXPECT_EQ(extract(), Outcome::HeldUp);

    EXPECT_EQ(env.windows().reports.size(), 1);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ExtractionTest, ANumberedBatchStillInProgress)
{
    addFto({{QStringLiteral("3880000001")}});
    // A staged credit with file number 1 and no posted status: the earlier batch is still in
    // progress.
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("N1"), {{QStringLiteral("filenumber"), 1}});
    // Unnumbered credits of an earlier day are dropped by a run that goes on;
    // this one stops, so they stay.
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("U1"), {{QStringLiteral("PreparedDate"), yesterday}});
    const QStringList before = snapshot();

    EXPECT_EQ(extract(), Outcome::BatchInProgress);

    expectOnlyMessage(processGeneratedFirst, infoData, MessageIcon::Information);
    // The earlier day's unnumbered credit U1 is still in the snapshot.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ExtractionTest, ADayWhoseNumberedCreditsAreAllPosted)
{
    addFto({{QStringLiteral("3880000001")}});
    // A numbered credit already posted: the day's batch is finished, so the run refuses a second
    // extraction for the day.
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("N1"),
          {{QStringLiteral("filenumber"), 1}, {QStringLiteral("Status"), QStringLiteral("P")}});
    const QStringList before = snapshot();

    EXPECT_EQ(extract(), Outcome::DayAlreadyDone);

    expectOnlyMessage(QStringLiteral("Already FTO's are processed for this Day. SO you are not allowed to extract..."),
                      infoData, MessageIcon::Information);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ExtractionTest, OpenPaymentsThatTheHistoryHoldsAlready)
{
    addFto({{QStringLiteral("3880000001")}, {QStringLiteral("3880000002")}});
    // The FTO's second payment REF00002 stands in the history with status E, so copying it would
    // process it twice.
    stage(QStringLiteral("FinacleTransactions"), QStringLiteral("REF00002"),
          {{QStringLiteral("PreparedDate"), yesterday}, {QStringLiteral("Status"), QStringLiteral("E")}});
    // An earlier day's unnumbered credit, left in place by the stop.
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("U1"), {{QStringLiteral("PreparedDate"), yesterday}});
    const QStringList before = snapshot();

    EXPECT_EQ(extract(), Outcome::DoubleProcessing);

    expectOnlyMessage(QStringLiteral("Trying to process duplicate transactions for the FTOs received. Use Improper "
                                     "processing under tools option and then retry.."),
                      infoData, MessageIcon::Information);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ExtractionTest, PaymentsThatWouldBeStagedTwiceAreListedAndNothingIsCopied)
{
    // REF-SAME stands in both FTOs, REF-STAGED is already in the staging table, and the third
    // payment is clean. The whole copy is refused; the message names only REF-SAME and its two
    // FTOs, and the report holds the list.
    addFto({{QStringLiteral("3880000001"), QStringLiteral("SO1"), 10000, {}, QStringLiteral("REF-SAME")},
            {QStringLiteral("3880000002"), QStringLiteral("SO1"), 10000, {}, QStringLiteral("REF-STAGED")},
            {QStringLiteral("3880000003")}});
    addFto({{QStringLiteral("3880000004"), QStringLiteral("SO1"), 10000, {}, QStringLiteral("REF-SAME")}});
    // A rejected credit a broken run left behind.
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("REF-STAGED"), {{QStringLiteral("Status"), QStringLiteral("I")}});
    const QStringList before = snapshot();

    EXPECT_EQ(extract(), Outcome::DuplicateReferences);

    expectOnlyMessage(QStringLiteral("Nothing is extracted: the payment reference REF-SAME stands in FTO "
                                     "GJ3806001_0112261FTO000001 and in FTO GJ3806001_0112261FTO000002, and would be "
                                     "paid twice. Keep the FTO to pay in the master tray, send the other one to the "
                                     "backup tray (Tools - Backup-Restore), then extract again. The list of such "
                                     "payments follows.."),
                      infoData, MessageIcon::Information);
    ASSERT_EQ(env.windows().reports.size(), 1);
    test::expectMatchesGolden(env.windows().reports[0], QStringLiteral("duplicate_ref_extraction.txt"));
    EXPECT_EQ(snapshot(), before);
}

// The refusal names the FTOs that share the first reference listed and says
// what lets the day go on; Improper Processing cannot, as nothing is paid.
TEST_F(ExtractionTest, ARefusedCopyNamesTheFtosThatShareAReference)
{
    // Each case arranges one way a reference could be staged twice and checks the advice the
    // refusal gives for it; every case ends in DuplicateReferences with one report.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString advice;
    };
    const QString backupTray = QStringLiteral("the backup tray (Tools - Backup-Restore)");
    const std::vector<Case> cases = {
        {"twice in one FTO",
         [&] {
             // Both payments of one FTO carry REF-TWICE.
             addFto({{QStringLiteral("3880000001"), QStringLiteral("SO1"), 10000, {}, QStringLiteral("REF-TWICE")},
                     {QStringLiteral("3880000002"), QStringLiteral("SO1"), 10000, {}, QStringLiteral("REF-TWICE")}},
                    {.ftoNumber = QStringLiteral("GJ3806001_0512261FTO000031")});
         },
         QStringLiteral("Nothing is extracted: the payment reference REF-TWICE stands twice in FTO "
                        "GJ3806001_0512261FTO000031. Send that FTO to ")
             + backupTray
             + QStringLiteral(" so that the other FTOs can be extracted, and contact Tarnel, Brenmoor about it. The "
                              "list of such payments follows..")},
        {"one FTO received twice",
         [&] {
             // Two FTO rows with the same FTO number and the same reference, as one file received
             // twice.
             for (int copy = 0; copy < 2; ++copy)
                 addFto({{QStringLiteral("3880000001"), QStringLiteral("SO1"), 10000, {}, QStringLiteral("REF-AGAIN")}},
                        {.ftoNumber = QStringLiteral("GJ3806001_0612261FTO000035")});
         },
         QStringLiteral("Nothing is extracted: the payment reference REF-AGAIN stands in FTO "
                        "GJ3806001_0612261FTO000035, received twice, and would be paid twice. Send one of the two to ")
             + backupTray + QStringLiteral(", then extract again. The list of such payments follows..")},
        {"already staged for another FTO",
         [&] {
             // Marked on the earlier day with UpdChk 1 and a staged credit REF-KEPT; the second
             // FTO below is open and carries the same reference, so only it is named as the one to
             // send away.
             const QString staged = addFto({{QStringLiteral("3880000001")}},
                                           {.ftoNumber = QStringLiteral("GJ3806001_0312261FTO000032"), .dateUpd = yesterday});
             db().execute(Sql("UPDATE dedaridiz.FilesReceived SET UpdChk = 1 WHERE MsgSerial = ?", {staged}));
             stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("REF-KEPT"),
                   {{QStringLiteral("Msgserial"), staged}, {QStringLiteral("Status"), QStringLiteral("I")}});
             addFto({{QStringLiteral("3880000002"), QStringLiteral("SO1"), 10000, {}, QStringLiteral("REF-KEPT")}},
                    {.ftoNumber = QStringLiteral("GJ3806001_0412261FTO000033")});
         },
         QStringLiteral("Nothing is extracted: the payment reference REF-KEPT of FTO GJ3806001_0412261FTO000033 is "
                        "already extracted with FTO GJ3806001_0312261FTO000032. Send FTO GJ3806001_0412261FTO000033 to ")
             + backupTray + QStringLiteral(", then extract again. The list of such payments follows..")},
        {"two references apart by the case of an accented letter, which the server told apart, each staged",
         [&] {
             // Adds a new FTO with the given reference and stages that reference under its serial,
             // so each reference is already extracted for its own FTO.
             const auto stagedAgain = [&](const QString& reference, const QString& number) {
                 const QString fto = addFto({{QStringLiteral("3880000002"), QStringLiteral("SO1"), 10000, {}, reference}},
                                            {.ftoNumber = number});
                 stage(QStringLiteral("FinacleTrantemp"), reference,
                       {{QStringLiteral("Msgserial"), fto}, {QStringLiteral("Status"), QStringLiteral("I")}});
             };
             // Upper- and lower-case E with acute accent. They are told apart, so each is refused
             // as already extracted for its own FTO, and the message names the first listed.
             stagedAgain(QStringLiteral("REF-\u00c9"), QStringLiteral("GJ3806001_0412261FTO000041"));
             stagedAgain(QStringLiteral("REF-\u00e9"), QStringLiteral("GJ3806001_0412261FTO000042"));
         },
         QStringLiteral("Nothing is extracted: the payment reference REF-\u00c9 of FTO GJ3806001_0412261FTO000041 is "
                        "already extracted. Send FTO GJ3806001_0412261FTO000041 to ")
             + backupTray + QStringLiteral(", then extract again. The list of such payments follows..")},
        {"already staged for the same FTO",
         [&] {
             const QString fto = addFto({{QStringLiteral("3880000002"), QStringLiteral("SO1"), 10000, {},
                                          QStringLiteral("REF-LEFT")}},
                                        {.ftoNumber = QStringLiteral("GJ3806001_0412261FTO000034")});
             stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("REF-LEFT"),
                   {{QStringLiteral("Msgserial"), fto}, {QStringLiteral("Status"), QStringLiteral("I")}});
         },
         QStringLiteral("Nothing is extracted: the payment reference REF-LEFT of FTO GJ3806001_0412261FTO000034 is "
                        "already extracted. Send FTO GJ3806001_0412261FTO000034 to ")
             + backupTray + QStringLiteral(", then extract again. The list of such payments follows..")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only staging, payments and FTOs are emptied; these cases put nothing in the history.
        for (const char* table : {"FinacleTrantemp", "WorkerRecords", "FilesReceived"})
            db().execute(Sql(QStringLiteral("DELETE FROM dedaridiz.%1").arg(QString::fromLatin1(table))));
        prompter().clear();
        env.windows().reports.clear();
        c.arrange();

        EXPECT_EQ(extract(), Outcome::DuplicateReferences);

        expectOnlyMessage(c.advice, infoData, MessageIcon::Information);
        EXPECT_EQ(env.windows().reports.size(), 1);
    }
}

TEST_F(ExtractionTest, AFailingStatementUndoesTheWholeRun)
{
    // The mapping makes the first FTO's payment acceptable, so a copy would stage it with status
    // E.
    addMapping(QStringLiteral("3880000001"), QStringLiteral("1000000001"), QString::fromLatin1(soSol));
    // Marked on the earlier day with no trace, so the run releases it before the copy.
    addFto({{QStringLiteral("3880000001")}}, {.dateUpd = yesterday});
    addFto({{QStringLiteral("3880000002")}});
    // A payment without its date cannot be staged.
    db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET TransDate = NULL WHERE WorkerAccount = '3880000002'"));
    const QStringList before = snapshot();

    // The NULL date makes the insert into the staging table fail, and the run reports Failed.
    EXPECT_EQ(extract(), Outcome::Failed);

    // Two messages: the advice naming Improper Processing, then the failing statement with the
    // server's NOT NULL error under a critical icon.
    ASSERT_EQ(prompter().messages().size(), 2u);
    EXPECT_EQ(prompter().messages()[0].text,
              QStringLiteral("Use ImproperProcessing Option under Tools main menu to resolve this issue"));
    EXPECT_EQ(prompter().messages()[0].title, utility);
    EXPECT_TRUE(prompter().messages()[1].text.startsWith(QStringLiteral("INSERT INTO dedaridiz.FinacleTrantemp")));
    EXPECT_TRUE(prompter().messages()[1].text.contains(QStringLiteral("NOT NULL")));
    EXPECT_EQ(prompter().messages()[1].icon, MessageIcon::Critical);
    // The snapshot is unchanged, so the release of the first FTO's mark and every staged row went
    // back with the failure.
    EXPECT_EQ(snapshot(), before);
    // The copy ran without the width checks; after its failure they hold again.
    EXPECT_TRUE(toolRefusesATooWideStagedValue());
}

// A lock held by another program and a full disk are nothing Improper
// Processing repairs: the clerk is told what happened, and that the run
// changed nothing. A refused account would have been reported.
TEST_F(ExtractionTest, ALockHeldByAnotherProgramSaysSoAndChangesNothing)
{
    // A marked FTO and an open one, so a run that goes through changes both marks and stages
    // credits.
    addFto({{QStringLiteral("3880000001")}}, {.dateUpd = yesterday});
    addFto({{QStringLiteral("3880000002")}});
    // The database file, held from outside the fixture's connection by the lock or the read.
    const QString file = env.server().server().databaseFile(QStringLiteral("dedaridiz"));
    struct Case {
        const char* what;
        std::function<void(std::optional<test::ForeignLock>&, std::optional<test::ForeignRead>&)> hold;
    };
    const std::vector<Case> cases = {
        {"a lock held from before the run",
         [&](std::optional<test::ForeignLock>& lock, std::optional<test::ForeignRead>&) { lock.emplace(file); }},
        // A read that began while the run copied holds it back from its commit.
        {"a read held past the run's commit",
         [&](std::optional<test::ForeignLock>&, std::optional<test::ForeignRead>& read) {
             // Begins the read on the first FTO the progress names, and only once, so it is open
             // while the run goes on to its commit; file is captured by value.
             matchedHook = [&, file] {
                 if (!read)
                     read.emplace(file);
             };
         }},
    };
    // Taken once for both cases, so the second case is also checked against the state before the
    // first: the first failure left nothing behind.
    const QStringList before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter().clear();
        std::optional<test::ForeignLock> lock;
        std::optional<test::ForeignRead> read;
        c.hold(lock, read);

        EXPECT_EQ(extract(), Outcome::Failed);

        // Both holds are dropped and the hook cleared before the checks, so the next case and the
        // final run start free.
        lock.reset();
        read.reset();
        matchedHook = nullptr;
        expectOnlyMessage(test::inUseMessage, utility, MessageIcon::Critical);
        EXPECT_EQ(snapshot(), before);
        // No report of refused accounts is written and none is shown.
        EXPECT_TRUE(reportFiles(QStringLiteral("invalid_ac_no_")).isEmpty());
        EXPECT_TRUE(env.windows().reports.isEmpty());
    }
    // With no other program holding the file, the same data extracts, so neither failure left
    // anything in the way.
    EXPECT_EQ(extract(), Outcome::Extracted);
}

// A report the run cannot write undoes the run as a lock does: the clerk is
// told which file and why, and that nothing was extracted, with neither a
// statement nor the advice to repair what was never left half done.
TEST_F(ExtractionTest, AReportThatCannotBeWrittenIsNamedAndNothingIsExtracted)
{
    addFto({{QStringLiteral("3880000001")}});
    // A directory at the path of the run's report of refused accounts: the run cannot open it as a
    // file.
    const QString name = env.path(QStringLiteral("invalid_ac_no_121220261030.txt"));
    ASSERT_TRUE(QDir().mkdir(name));
    const QStringList before = snapshot();

    EXPECT_EQ(extract(), Outcome::Failed);

    ASSERT_EQ(prompter().messages().size(), 1u) << prompter().texts().join(QLatin1Char('\n')).toStdString();
    const Message& m = prompter().messages()[0];
    // The path is expected in native separators, as the clerk sees it.
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("The file %1 cannot be written: ").arg(QDir::toNativeSeparators(name))))
        << m.text.toStdString();
    EXPECT_TRUE(m.text.endsWith(QStringLiteral(". Nothing is extracted and nothing was changed.")))
        << m.text.toStdString();
    // No SQL text in the message, unlike the failing statement case, and no Improper Processing
    // advice, as there is a single message.
    EXPECT_FALSE(m.text.contains(QStringLiteral("SELECT"))) << m.text.toStdString();
    EXPECT_EQ(m.title, utility);
    EXPECT_EQ(m.icon, MessageIcon::Critical);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(env.windows().reports.isEmpty());
}

// An earlier run of the same minute left its report of refused accounts:
// the new one, which takes the same name, replaces it only once the run's
// credits are staged. A commit held back by another program's read leaves
// the earlier report as it was; a run that commits replaces it.
TEST_F(ExtractionTest, TheEarlierReportOfTheMinuteStaysUntilTheRunCommits)
{
    addFto({{QStringLiteral("3880000001")}});
    const QString name = QStringLiteral("invalid_ac_no_121220261030.txt");
    // The report's bytes, or an empty array when it cannot be opened.
    const auto contentOf = [&] {
        QFile f(env.path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    {
        // Written and closed before the run, at the name this minute's run takes.
        QFile earlier(env.path(name));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the earlier run's report\r\n");
    }
    const QString file = env.server().server().databaseFile(QStringLiteral("dedaridiz"));
    std::optional<test::ForeignRead> read;
    // The foreign read begins during the copy, so it is still open when the run tries to commit.
    matchedHook = [&] {
        if (!read)
            read.emplace(file);
    };
    // Busy timeout of 50 ms, so the held-back commit gives up fast instead of waiting on the read.
    context().connection().execute(Sql("PRAGMA busy_timeout = 50"));

    EXPECT_EQ(extract(), Outcome::Failed);

    read.reset();
    matchedHook = nullptr;
    // Still one report, holding the earlier bytes, and none shown: nothing was written before the
    // commit failed.
    EXPECT_EQ(reportFiles(QStringLiteral("invalid_ac_no_")), QStringList{name});
    EXPECT_EQ(contentOf(), "the earlier run's report\r\n");
    EXPECT_TRUE(env.windows().reports.isEmpty());

    // With the read gone the run commits, and the same file now holds the new report, which is
    // also shown.
    EXPECT_EQ(extract(), Outcome::Extracted);
    EXPECT_EQ(reportFiles(QStringLiteral("invalid_ac_no_")), QStringList{name});
    EXPECT_TRUE(contentOf().contains("FTOs received with invalid account numbers for 12/12/2026"));
    EXPECT_EQ(env.windows().reports, QStringList{env.path(name)});
}

TEST_F(ExtractionTest, AFullDiskSaysSoAndChangesNothing)
{
    std::vector<test::Payment> payments;
    // i padded to seven digits gives accounts 3880000001 to 3880000060, all in one FTO.
    for (int i = 1; i <= 60; ++i)
        payments.push_back({QStringLiteral("388%1").arg(i, 7, 10, QLatin1Char('0'))});
    addFto(payments);
    const QStringList before = snapshot();
    // The database may take no page more: SQLite answers as on a full disk.
    context().connection().execute(Sql("PRAGMA dedaridiz.max_page_count = 1"));

    EXPECT_EQ(extract(), Outcome::Failed);

    ASSERT_EQ(prompter().messages().size(), 1u) << prompter().texts().join(QLatin1Char('\n')).toStdString();
    const Message& told = prompter().messages()[0];
    EXPECT_TRUE(told.text.startsWith(QStringLiteral("There is no space left on the disk. Nothing is extracted and "
                                                    "nothing was changed: free some space on the disk, then try "
                                                    "again. (")))
        << told.text.toStdString();
    // The server's own error text follows the advice, in parentheses.
    EXPECT_TRUE(told.text.contains(QStringLiteral("database or disk is full"))) << told.text.toStdString();
    EXPECT_EQ(told.title, utility);
    EXPECT_EQ(told.icon, MessageIcon::Critical);
    EXPECT_EQ(snapshot(), before);
    // No report of refused accounts is left behind.
    EXPECT_TRUE(reportFiles(QStringLiteral("invalid_ac_no_")).isEmpty());
}

// A site whose tables are declared otherwise than the tool declares them
// (an older staging table, which the upgrade never alters; a column of the
// money-order side or of the office list declared wider) gets the checked
// copy: a value too wide for its staging column is refused, and the credits
// already copied go with it. Nothing Improper Processing repairs: the clerk
// is told the column, its width and the first payment that does not fit,
// and that nothing was done.
struct DeclaredOtherwise {
    // The test name suffix and what PrintTo prints.
    const char* what;
    const TableDef& table;
    const char* column;
    // The column type the site's table gets instead of the tool's.
    const char* declared;
    const char* arrange; // a statement run first, if any
    // Makes the one payment of the FTO bound to it too wide for its staging column.
    const char* widen;
    const char* staging; // the staging column that refuses it, its width and the value's length
    int width;
    int length;
};

// Lets GoogleTest print a parameter by its name rather than as raw bytes.
void PrintTo(const DeclaredOtherwise& site, std::ostream* out) { *out << site.what; }

// The same fixture as ExtractionTest, run once for each site below.
class ExtractionDeclaredOtherwise : public ExtractionTest, public ::testing::WithParamInterface<DeclaredOtherwise> {};

TEST_P(ExtractionDeclaredOtherwise, ATooWideValueIsRefusedAndNothingIsStaged)
{
    const DeclaredOtherwise& site = GetParam();
    // Replaces the table with one whose column has the site's declared type, keeping the tool's
    // indexes.
    rebuildTable(db(), tables::database, site.table.withColumnType(QString::fromLatin1(site.column),
                                                                   QString::fromLatin1(site.declared)),
                 tables::indexes());
    QStringList serials;
    // One payment per FTO; sorting the serials makes serials.last() the FTO the copy reaches last.
    for (int i = 1; i <= 101; ++i)
        serials << addFto({{QStringLiteral("388%1").arg(i, 7, 10, QLatin1Char('0'))}});
    serials.sort();
    // The last FTO of the copy: the first hundred are copied when it is refused.
    if (site.arrange)
        db().execute(Sql(site.arrange));
    // widen binds the last serial; the reference and FTO number read afterwards are the ones the
    // message must name.
    db().execute(Sql(site.widen, {serials.last()}));
    const QString reference =
        db().scalar(Sql("SELECT ReferenceNo FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?", {serials.last()})).toString();
    const QString fto =
        db().scalar(Sql("SELECT FTONumber FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {serials.last()})).toString();
    const QStringList before = snapshot();

    EXPECT_EQ(extract(), Outcome::Failed);

    expectOnlyMessage(QStringLiteral("The column %1 of the staging table FinacleTrantemp holds at most %2 characters on"
                                     " this server, and the value of the payment reference %3 of FTO %4 for it has"
                                     " %5. Nothing is extracted and nothing was changed: have the column widened"
                                     " (contact Tarnel, Brenmoor), then extract again.")
                          .arg(QString::fromLatin1(site.staging))
                          .arg(site.width)
                          .arg(reference, fto)
                          .arg(site.length),
                      utility, MessageIcon::Critical);
    // The first hundred FTOs' staged credits and marks were undone too.
    EXPECT_EQ(snapshot(), before);
    // After the checked copy fails, the tool's connection keeps its width checks.
    EXPECT_TRUE(toolRefusesATooWideStagedValue());
}

// Each length is traced from the widened value: the 16-digit account against varchar(15); the FTO
// number's part from its 18th character, FTO000101_AGAIN, 15 characters, against varchar(12); a
// 21-digit account, allowed by char(25) on the payments side, against the staging's 20; and the
// new office's 10-character Sol_id against the staging's 8.
INSTANTIATE_TEST_SUITE_P(
    Sites, ExtractionDeclaredOtherwise,
    ::testing::Values(
        DeclaredOtherwise{"OlderStagingAccount", tables::finacleTrantemp(), "MeridalNo", "varchar(15)", nullptr,
                          "UPDATE dedaridiz.WorkerRecords SET WorkerAccount = '3880000000000001' WHERE MsgSerial = ?",
                          "MeridalNo", 15, 16},
        DeclaredOtherwise{"OlderStagingFtoNumber", tables::finacleTrantemp(), "FTONumber", "varchar(12)", nullptr,
                          "UPDATE dedaridiz.FilesReceived SET FTONumber = 'GJ3806001_0112261FTO000101_AGAIN'"
                          " WHERE MsgSerial = ?",
                          "FTONumber", 12, 15},
        DeclaredOtherwise{"WiderPaymentAccount", tables::workerRecords(), "WorkerAccount", "char(25)", nullptr,
                          "UPDATE dedaridiz.WorkerRecords SET WorkerAccount = '388000000000000000001'"
                          " WHERE MsgSerial = ?",
                          "MeridalNo", 20, 21},
        DeclaredOtherwise{"WiderOfficeSolId", tables::poinfo(), "Sol_id", "varchar(10)",
                          "INSERT INTO dedaridiz.Poinfo (Pocode, POName, DBName, POCategory, Sol_id, Status)"
                          " VALUES ('SO3', 'Bakrol SO', 'so3', 'S', '3881200099', 'Y')",
                          "UPDATE dedaridiz.WorkerRecords SET pocode = 'SO3' WHERE MsgSerial = ?",
                          "Sol_ID", 8, 10}),
    [](const ::testing::TestParamInfo<DeclaredOtherwise>& p) { return std::string(p.param.what); });

// The checked copy stages what fits, as the copy without the checks does.
TEST_F(ExtractionTest, ASiteDeclaredOtherwiseStagesWhatFits)
{
    // The staging's account column narrowed to 15 characters.
    rebuildTable(db(), tables::database,
                 tables::finacleTrantemp().withColumnType(QStringLiteral("MeridalNo"), QStringLiteral("varchar(15)")),
                 tables::indexes());
    // CIF1 is carried into the staged row's CIF_ID.
    addMapping(QStringLiteral("3880000001"), QStringLiteral("1000000001"), QString::fromLatin1(soSol),
               QStringLiteral("CIF1"));
    const QString serial = addFto({{QStringLiteral("3880000001")}, {QStringLiteral("388000000000015")}},
                                  {.ftoNumber = QStringLiteral("GJ3806001_0112261ABCDEFGHIJKLMNOPQRSTUVWXYZ")});

    EXPECT_EQ(extract(), Outcome::Extracted);

    EXPECT_EQ(staged(QStringLiteral("MeridalNo, FinacleNumber, CIF_ID, Msgserial, FTONumber, Status, Remarks")),
              (QStringList{QStringLiteral("3880000001|1000000001|CIF1|") + serial
                               + QStringLiteral("|ABCDEFGHIJKLMNOPQRSTU|E|<null>"),
                           QStringLiteral("388000000000015|<null>|<null>|") + serial
                               + QStringLiteral("|ABCDEFGHIJKLMNOPQRSTU|I|Invalid AC Number")}));
}

// ---- a run that extracts ----

TEST_F(ExtractionTest, StagesOpenPaymentsOfMappedOfficesAndMarksTheirFtos)
{
    addMapping(QStringLiteral("3880000001"), QStringLiteral("1000000001"), QString::fromLatin1(soSol),
               QStringLiteral("CIF1"));
    addMapping(QStringLiteral("3880000005"), QStringLiteral("1000000005"), QString::fromLatin1(hoSol),
               QStringLiteral("CIF5"));
    // Of the first FTO only the SO1 payment is staged: the SO2 payment is at an office the run
    // does not stage (see NothingForFinacleOffices), and the third already has flag P.
    const QString first = addFto({{QStringLiteral("3880000001"), QStringLiteral("SO1"), 123456},
                                  {QStringLiteral("3880000002"), QStringLiteral("SO2")},
                                  {QStringLiteral("3880000003"), QStringLiteral("SO1"), 100, {}, {}, QStringLiteral("P")}});
    // Its one payment is at SO2, so nothing is staged and it stays unmarked.
    const QString onlyUnmapped = addFto({{QStringLiteral("3880000004"), QStringLiteral("SO2")}});
    // A head-office payment mapped to the head-office SOL.
    const QString head = addFto({{QStringLiteral("3880000005"), QStringLiteral("HO1"), 500}});
    // A nonzero UpdChk keeps this FTO out of the run although it is unmarked.
    const QString sealed = addFto({{QStringLiteral("3880000006")}}, {.updChk = 9});
    // An unnumbered credit of an earlier day goes before the copy.
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("OLD-E"), {{QStringLiteral("PreparedDate"), yesterday}});

    EXPECT_EQ(extract(), Outcome::Extracted);

    // Each row carries the office's SOL ID, the payment's date, serial, reference, office and
    // amount, the FTO number's cut part and today's prepared date; the FTOs are numbered in the
    // order added, so head is FTO000003. OLD-E is gone: the earlier day's unnumbered credit was
    // dropped.
    EXPECT_EQ(staged(QStringLiteral("*")),
              (QStringList{QStringLiteral("3880000001|1000000001|CIF1|38812000|01/12/2026|") + first
                               + QStringLiteral("|REF00001|SO1|123456|FTO000001|") + today() + QStringLiteral("|E|<null>|<null>|<null>"),
                           QStringLiteral("3880000005|1000000005|CIF5|38800100|01/12/2026|") + head
                               + QStringLiteral("|REF00005|HO1|500|FTO000003|") + today() + QStringLiteral("|E|<null>|<null>|<null>")}));
    EXPECT_EQ(dateUpd(first).toString(), today());
    EXPECT_EQ(dateUpd(head).toString(), today());
    EXPECT_TRUE(dateUpd(onlyUnmapped).isNull());
    EXPECT_TRUE(dateUpd(sealed).isNull());
    // The progress named only the two FTOs with something staged.
    EXPECT_EQ(matched.size(), 2);
    EXPECT_TRUE(matched.contains(first) && matched.contains(head));
    expectOnlyMessage(QStringLiteral("Use Generate TTUM option to generate finacle upload file ...."), infoData,
                      MessageIcon::Information);
    EXPECT_TRUE(env.windows().reports.isEmpty());
    EXPECT_TRUE(reportFiles(QStringLiteral("invalid_ac_no_")).isEmpty());
    // The copy ran without the width checks; they hold again.
    EXPECT_TRUE(toolRefusesATooWideStagedValue());
}

// Meridal's office code and the money-order side's are one office whatever
// their letter case and trailing blanks, as the server compared them; a
// leading blank makes another code.
TEST_F(ExtractionTest, AnOfficeCodeMatchesWithoutRegardToCaseOrTrailingBlanks)
{
    // The office code is stored with a trailing blank.
    addOffice(QStringLiteral("SO3 "), QStringLiteral("Bakrol SO"), QStringLiteral("so3"), QStringLiteral("S"),
              QStringLiteral("38812003"));
    addMapping(QStringLiteral("3880000031"), QStringLiteral("1000000031"), QStringLiteral("38812003"));
    addMapping(QStringLiteral("3880000032"), QStringLiteral("1000000032"), QString::fromLatin1(soSol));
    // so3 matches SO3 without regard to case or the blank, SO1 with two trailing blanks matches
    // SO1, and ' SO1' with a leading blank matches no office and is not staged.
    addFto({{QStringLiteral("3880000031"), QStringLiteral("so3")},
            {QStringLiteral("3880000032"), QStringLiteral("SO1  ")},
            {QStringLiteral("3880000033"), QStringLiteral(" SO1")}});

    EXPECT_EQ(extract(), Outcome::Extracted);

    EXPECT_EQ(staged(QStringLiteral("MeridalNo, FinacleNumber, Sol_ID, Status")),
              (QStringList{QStringLiteral("3880000031|1000000031|38812003|E"),
                           QStringLiteral("3880000032|1000000032|38812000|E")}));
}

// The mark goes by the day of the FTO's staged credits, whatever left them
// there: one of the day marks it, one of the day before or of the next
// midnight does not. None of these FTOs has a payment left to copy.
TEST_F(ExtractionTest, TheMarkGoesToFtosWithACreditStagedOnTheDay)
{
    // An open FTO, so the run has something to copy.
    addFto({{QStringLiteral("3880000001")}});
    // Adds an FTO whose one payment already has flag P, and a staged status-I credit of its serial
    // with the given prepared date.
    const auto closedFto = [&](const QString& account, const QString& reference, const QString& prepared) {
        const QString serial = addFto({{account, QStringLiteral("SO1"), 100, {}, {}, QStringLiteral("P")}});
        stage(QStringLiteral("FinacleTrantemp"), reference,
              {{QStringLiteral("Msgserial"), serial}, {QStringLiteral("Status"), QStringLiteral("I")},
               {QStringLiteral("PreparedDate"), prepared}});
        return serial;
    };
    const QString ofTheDay = closedFto(QStringLiteral("3880000011"), QStringLiteral("I-DAY"), today());
    const QString dayBefore = closedFto(QStringLiteral("3880000012"), QStringLiteral("I-BEFORE"), yesterday);
    const QString nextMidnight =
        closedFto(QStringLiteral("3880000013"), QStringLiteral("I-NEXT"), test::midnightOf(2026, 12, 13));

    EXPECT_EQ(extract(), Outcome::Extracted);

    // Only the credit prepared on the day marks its FTO; one at the next midnight falls after the
    // day.
    EXPECT_EQ(dateUpd(ofTheDay).toString(), today());
    EXPECT_TRUE(dateUpd(dayBefore).isNull());
    EXPECT_TRUE(dateUpd(nextMidnight).isNull());
}

TEST_F(ExtractionTest, UnmatchedAccountsAreRejectedAndReported)
{
    addMapping(QStringLiteral("3880000001"), QStringLiteral("1000000001"), QString::fromLatin1(soSol));
    // Account 3880000077 listed as closed, with its remark.
    db().execute(Sql("INSERT INTO dedaridiz.Finacle_delete VALUES ('3880000077', 'X', '1000000077', 'C', 'SB', 'SB',"
                     " '38812000', 'Holder', 'Account Closed')"));
    addFto({{QStringLiteral("3880000001")},
            {QStringLiteral("3880000077"), QStringLiteral("SO1"), 20049, QStringLiteral("Sita Devi")}});
    addFto({{QStringLiteral("3880000099"), QStringLiteral("SO1"), 150050,
             QStringLiteral("Ramesh Chhaganbhai Patel Vasudevbh Kumar")}});

    EXPECT_EQ(extract(), Outcome::Extracted);

    EXPECT_EQ(staged(QStringLiteral("MeridalNo, Status, Remarks")),
              (QStringList{QStringLiteral("3880000001|E|<null>"), QStringLiteral("3880000077|I|Invalid AC Number"),
                           QStringLiteral("3880000099|I|Invalid AC Number")}));
    expectOnlyMessage(
        QStringLiteral("Some Transactions are rejected.Check the rejection is correct otherwise upload the Finacle account "
                       "details in the required format using Import Finacle Accounts option and then use Update Correct "
                       "Account Status ..."),
        infoData, MessageIcon::Information);
    ASSERT_EQ(env.windows().reports.size(), 1);
    // The report's name ends with the fixture's run time.
    EXPECT_TRUE(env.windows().reports[0].endsWith(QStringLiteral("invalid_ac_no_121220261030.txt")));
    test::expectMatchesGolden(env.windows().reports[0], QStringLiteral("invalid_ac_no_extraction.txt"));
}

// The closed accounts come from outside the tool: an old or Finacle number
// stored with trailing blanks is still the credit's, as the server compared
// them; a leading blank makes another number.
TEST_F(ExtractionTest, ClosedAccountsStoredWithTrailingBlanksAreReported)
{
    // Adds a closed account: old number, new number, SOL and remark.
    const auto closed = [&](const char* old, const char* finacle, const char* sol, const char* remarks) {
        db().execute(Sql("INSERT INTO dedaridiz.Finacle_delete VALUES (?, 'X', ?, 'C', 'SB', 'SB', ?, 'Holder', ?)",
                         {QString::fromLatin1(old), QString::fromLatin1(finacle), QString::fromLatin1(sol),
                          QString::fromLatin1(remarks)}));
    };
    // Old number with a trailing blank; new number with a trailing blank; old number with a
    // leading blank.
    closed("3880000071 ", "1000000071", "38812000", "Account Closed");
    closed("X", "388000072 ", "38812000", "Account Trf Out");
    closed(" 3880000073", "1000000073", "38812000", "Silent AC");
    addFto({{QStringLiteral("3880000071")}, {QStringLiteral("388000072")}, {QStringLiteral("3880000073")}});

    EXPECT_EQ(extract(), Outcome::Extracted);

    ASSERT_EQ(env.windows().reports.size(), 1);
    const QStringList lines = readTextFile(env.windows().reports[0]);
    ASSERT_GE(lines.size(), 9);
    // The three lines from index 6: the two matched closed accounts with their remarks, numbers
    // shown without blanks, then the rule 94 wide; the leading-blank account is not among them.
    EXPECT_EQ(lines.mid(6, 3),
              (QStringList{QStringLiteral("3880000071  1000000071  38812000  FTO000001                     100  Account Closed"),
                           QStringLiteral("388000072   388000072   38812000  FTO000001                     100  Account Trf Out"),
                           report::rule(94)}));
}

// Mappings come from outside the tool: one stored with trailing blanks is
// the account's, as the server compared them, and the credit carries its
// Finacle number without them.
TEST_F(ExtractionTest, AMappingStoredWithTrailingBlanksGivesItsNumberWithoutThem)
{
    // Both the old account and the new number are stored with trailing blanks.
    addMapping(QStringLiteral("3880000031  "), QStringLiteral("100000031 "), QString::fromLatin1(soSol));
    addFto({{QStringLiteral("3880000031")}});

    EXPECT_EQ(extract(), Outcome::Extracted);

    EXPECT_EQ(staged(QStringLiteral("MeridalNo, FinacleNumber, Status")),
              QStringList{QStringLiteral("3880000031|100000031|E")});
}

// The short form of an old account stands in only where the account as
// written has no mapping at all at its office: one mapped twice there is
// refused, whatever its short form maps to. A mapping at another office
// does not count.
TEST_F(ExtractionTest, TheShortFormOfAnAccountMappedTwiceIsNotTried)
{
    const QString sol = QString::fromLatin1(soSol);
    // 0004999996 is mapped twice at the office, so it is refused although its short form 4999996
    // has one mapping there.
    addMapping(QStringLiteral("0004999996"), QStringLiteral("3619999991"), sol);
    addMapping(QStringLiteral("0004999996"), QStringLiteral("3619999992"), sol);
    addMapping(QStringLiteral("4999996"), QStringLiteral("3619999998"), sol);
    // 0004999997 is mapped only at another SOL, so its short form's mapping at the payment's
    // office gives 3619999978.
    addMapping(QStringLiteral("0004999997"), QStringLiteral("3619999971"), QStringLiteral("38800100"));
    addMapping(QStringLiteral("4999997"), QStringLiteral("3619999978"), sol);
    addFto({{QStringLiteral("0004999996")}, {QStringLiteral("0004999997")}});

    EXPECT_EQ(extract(), Outcome::Extracted);

    EXPECT_EQ(staged(QStringLiteral("MeridalNo, FinacleNumber, Status, Remarks")),
              (QStringList{QStringLiteral("0004999996|<null>|I|Invalid AC Number"),
                           QStringLiteral("0004999997|3619999978|E|<null>")}));
}

// The refused credits are listed by old account, letters folded, then by
// reference: two spellings of one account keep to their references' order.
TEST_F(ExtractionTest, RefusedCreditsAreListedByOldAccountThenReference)
{
    // Twenty accounts without mappings in three FTOs, mixed in case and order; A01 and a01 differ
    // only in case and carry references R-1 and R-2.
    addFto({{QStringLiteral("k07")}, {QStringLiteral("B03")}, {QStringLiteral("a01"), QStringLiteral("SO1"), 10000,
                                                                 QString(), QStringLiteral("R-2")},
            {QStringLiteral("J06")}, {QStringLiteral("c04")}, {QStringLiteral("F05")}});
    addFto({{QStringLiteral("e02")}, {QStringLiteral("H08")}, {QStringLiteral("g09")}, {QStringLiteral("D10")},
            {QStringLiteral("i11")}, {QStringLiteral("A01"), QStringLiteral("SO1"), 10000, QString(), QStringLiteral("R-1")}});
    addFto({{QStringLiteral("L12")}, {QStringLiteral("m13")}, {QStringLiteral("N14")}, {QStringLiteral("o15")},
            {QStringLiteral("P16")}, {QStringLiteral("q17")}, {QStringLiteral("R18")}, {QStringLiteral("s19")}});

    EXPECT_EQ(extract(), Outcome::Extracted);

    ASSERT_EQ(env.windows().reports.size(), 1);
    QFile report(env.windows().reports[0]);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(report.readAll()).split(QStringLiteral("\r\n"));
    QStringList listed;
    bool invalidSection = false;
    // After the section heading, each listed line gives the account in its first 18 characters and
    // the FTO number 23 wide from character 72 (18 + 37 + 17).
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("FTOs received with invalid account numbers")))
            invalidSection = true;
        else if (invalidSection && !line.isEmpty() && line.at(0).isLetterOrNumber())
            listed << line.left(18).trimmed() + QLatin1Char('|') + line.mid(18 + 37 + 17, 23).trimmed();
    }
    // A01 (FTO000002, R-1) comes before a01 (FTO000001, R-2): with letters folded the accounts tie
    // and the references decide.
    const QStringList expected = {"A01|FTO000002", "a01|FTO000001", "B03|FTO000001", "c04|FTO000001",
                                  "D10|FTO000002", "e02|FTO000002", "F05|FTO000001", "g09|FTO000002",
                                  "H08|FTO000002", "i11|FTO000002", "J06|FTO000001", "k07|FTO000001",
                                  "L12|FTO000003", "m13|FTO000003", "N14|FTO000003", "o15|FTO000003",
                                  "P16|FTO000003", "q17|FTO000003", "R18|FTO000003", "s19|FTO000003"};
    EXPECT_EQ(listed, expected);
}

TEST_F(ExtractionTest, EveryCreditRejected)
{
    // The text starts with 'All' where UnmatchedAccountsAreRejectedAndReported has 'Some'.
    const QString allRejected = QStringLiteral(
        "All Transactions are rejected.Check the rejection is correct otherwise upload the Finacle account details in "
        "the required format using Import Finacle Accounts option and then use Update Correct Account Status ...");
    // Its one payment has no mapping, so every credit is refused.
    addFto({{QStringLiteral("3880000001")}});
    EXPECT_EQ(extract(), Outcome::Extracted);
    expectOnlyMessage(allRejected, infoData, MessageIcon::Information);
    EXPECT_EQ(env.windows().reports.size(), 1);
}

TEST_F(ExtractionTest, NothingForFinacleOffices)
{
    // The payment's office is SO2; the outcome is still Extracted, with nothing staged.
    addFto({{QStringLiteral("3880000001"), QStringLiteral("SO2")}});
    EXPECT_EQ(extract(), Outcome::Extracted);
    expectOnlyMessage(QStringLiteral("No FTO's  received  for finacle offices . Hence process the FTO through meridal "
                                     "for non finacle offices ...."),
                      infoData, MessageIcon::Information);
    EXPECT_TRUE(column("SELECT * FROM dedaridiz.FinacleTrantemp").isEmpty());
}

TEST_F(ExtractionTest, HistoryAccountsThatAreFinacleNumbersGetPlaceholders)
{
    // Unmatched in the history as bare 10-digit numbers.
    stage(QStringLiteral("FinacleTransactions"), QStringLiteral("H1"),
          {{QStringLiteral("MeridalNo"), QStringLiteral("1000000001")}, {QStringLiteral("PreparedDate"), yesterday},
           {QStringLiteral("Status"), QStringLiteral("P")}, {QStringLiteral("ProcessedDate"), yesterday}});
    stage(QStringLiteral("FinacleTransactions"), QStringLiteral("H2"),
          {{QStringLiteral("MeridalNo"), QStringLiteral("100000002")}, {QStringLiteral("PreparedDate"), yesterday},
           {QStringLiteral("Status"), QStringLiteral("P")}, {QStringLiteral("ProcessedDate"), yesterday}});
    stage(QStringLiteral("FinacleTransactions"), QStringLiteral("H3"),
          {{QStringLiteral("MeridalNo"), QStringLiteral("A100000003")}, {QStringLiteral("PreparedDate"), yesterday},
           {QStringLiteral("Status"), QStringLiteral("P")}, {QStringLiteral("ProcessedDate"), yesterday}});
    // Matched in the history: no placeholder.
    stage(QStringLiteral("FinacleTransactions"), QStringLiteral("H4"),
          {{QStringLiteral("MeridalNo"), QStringLiteral("1000000004")}, {QStringLiteral("FinacleNumber"), QStringLiteral("2000000004")},
           {QStringLiteral("PreparedDate"), yesterday}, {QStringLiteral("Status"), QStringLiteral("P")},
           {QStringLiteral("ProcessedDate"), yesterday}});
    // Already an old-account key of a mapping: no placeholder.
    stage(QStringLiteral("FinacleTransactions"), QStringLiteral("H5"),
          {{QStringLiteral("MeridalNo"), QStringLiteral("1000000005")}, {QStringLiteral("PreparedDate"), yesterday},
           {QStringLiteral("Status"), QStringLiteral("P")}, {QStringLiteral("ProcessedDate"), yesterday}});
    addMapping(QStringLiteral("5"), QStringLiteral("3000000005"), QString::fromLatin1(soSol), QStringLiteral("C5"),
               QStringLiteral("1000000005"));
    // A mapping without its composite key no longer hides every placeholder.
    addMapping(QStringLiteral("6"), QStringLiteral("3000000006"), QString::fromLatin1(soSol), QStringLiteral("C6"),
               QVariant());
    addFto({{QStringLiteral("1000000001")}, {QStringLiteral("1000000004")}});

    EXPECT_EQ(extract(), Outcome::Extracted);

    // Only H1's bare ten-digit number gets a placeholder: H2 has nine digits, H3 a letter, H4 is
    // matched and H5 is the old-account key of mapping 5. The mapping with a NULL composite key
    // does not stop H1's placeholder.
    EXPECT_EQ(column("SELECT * FROM dedaridiz.Finaclemaster WHERE CIF_ID = '123456789'"),
              QStringList{QStringLiteral("1000000001|38812000SB1000000001|1000000001|123456789|SBGEN|SB|38812000|AAAA")});
    // Through the placeholder the payment 1000000001 is accepted with that same number; 1000000004
    // has no mapping and is refused.
    EXPECT_EQ(staged(QStringLiteral("MeridalNo, FinacleNumber, Status")),
              (QStringList{QStringLiteral("1000000001|1000000001|E"), QStringLiteral("1000000004|<null>|I")}));
}

// ---- at the size of a large office's day ----

// Whatever the number of FTOs, the run takes the same statements: the
// matching goes with the copy, many FTOs at a time, and the progress still
// names each FTO, in serial order.
TEST_F(ExtractionTest, TheStatementsDoNotGrowWithTheFtos)
{
    // Statement counts of a 1-FTO and a 12-FTO run; equal counts mean nothing is issued per FTO.
    std::vector<qsizetype> counts;
    for (const int ftos : {1, 12}) {
        SCOPED_TRACE(ftos);
        for (const char* table : {"FinacleTrantemp", "WorkerRecords", "FilesReceived"})
            db().execute(Sql(QStringLiteral("DELETE FROM dedaridiz.%1").arg(QString::fromLatin1(table))));
        matched.clear();
        QStringList serials;
        for (int i = 0; i < ftos; ++i)
            serials << addFto({{QStringLiteral("388000%1").arg(i, 4, 10, QLatin1Char('0'))}});
        // The progress names FTOs in serial order without regard to case.
        serials.sort(Qt::CaseInsensitive);
        Outcome outcome{};
        counts.push_back(test::statementsDuring(context().connection(), [&] { outcome = extract(); }).size());
        EXPECT_EQ(outcome, Outcome::Extracted);
        EXPECT_EQ(matched, serials);
        // No mappings, so every credit is staged as I.
        EXPECT_EQ(staged(QStringLiteral("Status")), QStringList(ftos, QStringLiteral("I")));
    }
    EXPECT_EQ(counts[0], counts[1]);
}

// The copy takes a hundred FTOs a statement. A day of exactly that many,
// one more, and two hundred and one: every payment staged once, every FTO
// marked and named by the progress, in serial order.
TEST_F(ExtractionTest, EveryFtoIsCopiedWhateverTheNumberOfChunks)
{
    // 100 fills one statement exactly, 101 needs a second with one FTO, 201 a third with one.
    for (const int ftos : {100, 101, 201}) {
        SCOPED_TRACE(ftos);
        for (const char* table : {"FinacleTrantemp", "WorkerRecords", "FilesReceived"})
            db().execute(Sql(QStringLiteral("DELETE FROM dedaridiz.%1").arg(QString::fromLatin1(table))));
        matched.clear();
        QStringList serials;
        QStringList credits;
        for (int i = 1; i <= ftos; ++i) {
            // References carry the day's count and the FTO's index padded to three digits, so they
            // sort in index order up to 201.
            const QString first = QStringLiteral("R%1-%2-A").arg(ftos).arg(i, 3, 10, QLatin1Char('0'));
            const QString second = QStringLiteral("R%1-%2-B").arg(ftos).arg(i, 3, 10, QLatin1Char('0'));
            const QString serial = addFto({{QStringLiteral("3880000001"), QStringLiteral("SO1"), 10000, {}, first},
                                           {QStringLiteral("3880000002"), QStringLiteral("HO1"), 20000, {}, second}});
            serials << serial;
            // Each credit is written reference|serial, so sorting gives the staged order by
            // reference.
            credits << first + QLatin1Char('|') + serial << second + QLatin1Char('|') + serial;
        }
        serials.sort();
        credits.sort();

        EXPECT_EQ(extract(), Outcome::Extracted);

        EXPECT_EQ(staged(QStringLiteral("ReferenceNo, Msgserial")), credits);
        // Every FTO is marked with today, once.
        EXPECT_EQ(column("SELECT MsgSerial FROM dedaridiz.FilesReceived WHERE DateUpd = ? ORDER BY MsgSerial", {today()}),
                  serials);
        EXPECT_EQ(matched, serials);
    }
}

// The staging keeps the 21 characters of the FTO number from its 18th: the
// rest of a shorter number, exactly 21 of a longer one.
TEST_F(ExtractionTest, TheFtoNumberIsCutToItsTwentyOneCharacters)
{
    // The kept part starts at the 18th character: the 26-character number keeps FTO000001; the
    // 38-character one keeps its 21 letters; the 39-character one drops V; in the fourth the 18th
    // character is the first 1 of 301126, so 1126FTO_000006_p2w.xm is kept.
    const std::vector<std::pair<QString, QString>> numbers = {
        {QStringLiteral("GJ3806001_0112261FTO000001"), QStringLiteral("FTO000001")},
        {QStringLiteral("GJ3806001_0112261ABCDEFGHIJKLMNOPQRSTU"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTU")},
        {QStringLiteral("GJ3806001_0112261ABCDEFGHIJKLMNOPQRSTUV"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTU")},
        {QStringLiteral("Sign_GJ3806001_301126FTO_000006_p2w.xml"), QStringLiteral("1126FTO_000006_p2w.xm")},
    };
    QStringList kept;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const QString reference = QStringLiteral("REF-%1").arg(i);
        // Account 388000000 followed by i, and reference REF-i, for each number.
        addFto({{QStringLiteral("388000000%1").arg(i), QStringLiteral("SO1"), 10000, {}, reference}},
               {.ftoNumber = numbers[i].first});
        kept << reference + QLatin1Char('|') + numbers[i].second;
    }

    EXPECT_EQ(extract(), Outcome::Extracted);

    EXPECT_EQ(staged(QStringLiteral("ReferenceNo, FTONumber")), kept);
}

// A value on its way to the TTUM file that the file cannot hold is refused
// where it enters: nothing is staged, and the clerk learns which payment
// and where the value comes from. A line break in the part of an FTO
// number the staging leaves behind never reaches the file.
TEST_F(ExtractionTest, AValueTheTtumFileCannotHoldIsRefusedAndNothingIsStaged)
{
    const QString nothing = QStringLiteral("which the TTUM file cannot hold. Nothing is extracted and nothing was "
                                           "changed: ");
    const QString fto = QStringLiteral("GJ3806001_0112261FTO000001");
    const struct {
        const char* what;
        QString account;
        QString solId;
        QString ftoNumber;
        QString message; // empty: extracted
    } cases[] = {
        {"account with a line break", QStringLiteral("12345\r\n678"), QString::fromLatin1(soSol), fto,
         QStringLiteral("The Finacle account number \"12345<CR><LF>678\" mapped to the payment reference REF-1 of FTO "
                        "%1 holds a carriage return (CR) at position 6, ")
                 .arg(fto)
             + nothing
             + QStringLiteral("delete that mapping (Tools - Delete Account No.), import the account again as it should "
                              "be, then extract again.")},
        {"account outside the code page", QStringLiteral("10000\u0950001"), QString::fromLatin1(soSol), fto,
         QStringLiteral("The Finacle account number \"10000\u0950001\" mapped to the payment reference REF-1 of FTO %1 "
                        "holds the character \"\u0950\" (U+0950) at position 6, ")
                 .arg(fto)
             + nothing
             + QStringLiteral("delete that mapping (Tools - Delete Account No.), import the account again as it should "
                              "be, then extract again.")},
        {"office SOL ID with a line break", QStringLiteral("1000000001"), QStringLiteral("3881\n200"), fto,
         QStringLiteral("The SOL ID \"3881<LF>200\" of the office SO3, of the payment reference REF-1 of FTO %1, holds a "
                        "line feed (LF) at position 5, ")
                 .arg(fto)
             + nothing + QStringLiteral("have the office's SOL ID corrected (contact Tarnel, Brenmoor), then extract again.")},
        {"FTO number with a line break where the staging keeps it", QStringLiteral("1000000001"),
         QString::fromLatin1(soSol), QStringLiteral("GJ3806001_0112261FTO\r000001"),
         QStringLiteral("The FTO number \"GJ3806001_0112261FTO<CR>000001\" of the payment reference REF-1 holds a "
                        "carriage return (CR) at position 21, ")
             + nothing
             + QStringLiteral("send that FTO to the backup tray (Tools - Backup-Restore) so that the other FTOs can be "
                              "extracted, and contact Tarnel, Brenmoor about it.")},
        {"FTO number with a line break where the staging cuts it", QStringLiteral("1000000001"),
         QString::fromLatin1(soSol), QStringLiteral("GJ38\r6001_0112261FTO000001"), QString()},
    };
    // Positions count from 1: the CR of 12345\r\n678 is the 6th character, the LF of 3881\n200 the
    // 5th, the FTO number's CR the 21st, inside the kept part. In the last case the CR is the 5th
    // character, before that part, so the run extracts and stages FTO000001.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db().execute(Sql("DELETE FROM dedaridiz.FinacleTrantemp"));
        db().execute(Sql("DELETE FROM dedaridiz.WorkerRecords"));
        db().execute(Sql("DELETE FROM dedaridiz.FilesReceived"));
        db().execute(Sql("DELETE FROM dedaridiz.Finaclemaster"));
        // SO3 is added again in each case with the case's SOL ID.
        db().execute(Sql("DELETE FROM dedaridiz.Poinfo WHERE Pocode = 'SO3'"));
        prompter().clear();
        addOffice(QStringLiteral("SO3"), QStringLiteral("Bakrol SO"), QStringLiteral("so3"), QStringLiteral("S"), c.solId);
        // The mapping carries the case's SOL ID too, so the account matches at the office.
        addMapping(QStringLiteral("3880000001"), c.account, c.solId);
        addFto({{QStringLiteral("3880000001"), QStringLiteral("SO3"), 10000, {}, QStringLiteral("REF-1")}},
               {.ftoNumber = c.ftoNumber});
        const QStringList before = snapshot();

        if (c.message.isEmpty()) {
            EXPECT_EQ(extract(), Outcome::Extracted);
            EXPECT_EQ(staged(QStringLiteral("ReferenceNo, FTONumber")), QStringList{QStringLiteral("REF-1|FTO000001")});
            continue;
        }
        EXPECT_EQ(extract(), Outcome::Failed);
        expectOnlyMessage(c.message, utility, MessageIcon::Critical);
        // A refused value leaves the database as it was.
        EXPECT_EQ(snapshot(), before);
    }
}

// The day's payments are read by their FTO or their reference; only the
// guard against double processing reads every open payment, as it must.
TEST_F(ExtractionTest, OnlyTheDoubleProcessingGuardReadsEveryOpenPayment)
{
    addMapping(QStringLiteral("3880000001"), QStringLiteral("1000000001"), QString::fromLatin1(soSol));
    addFto({{QStringLiteral("3880000001")}, {QStringLiteral("3880000002")}});
    addFto({{QStringLiteral("3880000003")}, {QStringLiteral("3880000004"), QStringLiteral("SO2")}});
    // Plans taken during an extraction and then an account correction run after mapping the second
    // account; the correction stages that account's credit as E.
    const auto plans = test::plansDuring(context().connection(), [&] {
        EXPECT_EQ(extract(), Outcome::Extracted);
        addMapping(QStringLiteral("3880000002"), QStringLiteral("1000000002"), QString::fromLatin1(soSol));
        EXPECT_EQ(transfer::AccountCorrection(context()).run(), transfer::AccountCorrection::Outcome::Completed);
    });
    QStringList everyOpenPayment;
    for (const test::StatementPlan& plan : plans) {
        // The double-processing guard's statement, which joins the history to every open payment,
        // is skipped.
        if (plan.statement.contains(QStringLiteral("ON t.ReferenceNo = w.ReferenceNo WHERE ")
                                    + states::paymentOpen(QStringLiteral("w"))))
            continue;
        // Any other plan may neither scan the payments table w whole nor scan through its
        // open-work index.
        for (const QString& step : plan.steps)
            if (step.startsWith(QLatin1String("SCAN w"))
                || (step.startsWith(QLatin1String("SCAN")) && step.contains(QLatin1String("IX_WorkerRecords_OpenWork"))))
                everyOpenPayment << step + QStringLiteral(" in: ") + plan.statement.left(160);
    }
    EXPECT_TRUE(everyOpenPayment.isEmpty()) << everyOpenPayment.join('\n').toStdString();
    // 3880000004 is at SO2 and is not staged.
    EXPECT_EQ(staged(QStringLiteral("MeridalNo, FinacleNumber, Status")),
              (QStringList{QStringLiteral("3880000001|1000000001|E"), QStringLiteral("3880000002|1000000002|E"),
                           QStringLiteral("3880000003|<null>|I")}));
}

// The copy into the staging table skips its width checks, so each staged
// value must come from a column declared no wider than the one it fills, or
// be cut or written to fit: the FTO number's last 21 characters, the status
// letter, the rejection remark.
TEST(ExtractionWidths, EachStagedValueFitsTheColumnItFills)
{
    // A column's declared width in the tool's table definitions, 0 when the column is missing or
    // declares none; a missing column also fails the test here.
    const auto width = [](const TableDef& table, const char* column) {
        const ColumnDef* found = table.findColumn(QString::fromLatin1(column));
        EXPECT_NE(found, nullptr) << table.name.toStdString() << "." << column;
        return found ? declaredWidth(found->type).value_or(0) : 0;
    };
    struct Source {
        const char* staged;
        const TableDef& from;
        const char* column;
    };
    // Each staged column and the column it is copied from.
    const Source sources[] = {
        {"MeridalNo", tables::workerRecords(), "WorkerAccount"},
        {"FinacleNumber", tables::finacleMaster(), "Finacle_Account_Number"},
        {"CIF_ID", tables::finacleMaster(), "CIF_ID"},
        {"Sol_ID", tables::poinfo(), "Sol_id"},
        {"TransDate", tables::workerRecords(), "TransDate"},
        {"ReferenceNo", tables::workerRecords(), "ReferenceNo"},
        {"pocode", tables::workerRecords(), "pocode"},
    };
    const TableDef& staging = tables::finacleTrantemp();
    for (const Source& s : sources) {
        // Each source column must declare a width.
        EXPECT_GT(width(s.from, s.column), 0) << s.column;
        // The staging column must be at least as wide as its source.
        EXPECT_GE(width(staging, s.staged), width(s.from, s.column)) << s.staged;
    }
    // The kept part of the FTO number has 21 characters, the status one letter, and 'Invalid AC
    // Number' 17 characters.
    EXPECT_GE(width(staging, "FTONumber"), 21);
    EXPECT_GE(width(staging, "Status"), 1);
    EXPECT_GE(width(staging, "Remarks"), int(QStringLiteral("Invalid AC Number").size()));
}

} // namespace
} // namespace corvalis
