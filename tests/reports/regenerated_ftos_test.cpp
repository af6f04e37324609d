/*
 * Tests the regenerated-FTO reports. A payment is made "regenerated" by the fixture's
 * regenerated(), which stores an old FTO number and old reference; plain addPayment leaves them
 * out. Tracking lists candidate FTOs with regeneratedFtosToTrack, and runRegeneratedFtoStatus
 * prints every payment of the one chosen. The summary counts open regenerated payments per FTO and
 * old FTO. Query-plan checks pin the table and index the summary starts from.
 */
#include "reports/regenerated_ftos.h"

#include "reports_fixture.h"
#include "support/plan_scans.h"

namespace corvalis {
namespace {

using test::at;
using test::stamp;

class RegeneratedFtos : public test::ReportsTest {
protected:
    void regenerated(const QString& serial, const char* reference, qint64 paise, const char* oldFto,
                     const char* oldReference, const QVariant& flag = {})
    {
        addPayment(serial, QString::fromLatin1(reference), paise, flag,
                   {.oldFtoNumber = QString::fromLatin1(oldFto), .oldReferenceNo = QString::fromLatin1(oldReference)});
    }
    // Keeps the returned order, so the comparisons below also check sorting.
    QStringList labels(const std::vector<reports::RegeneratedFto>& ftos)
    {
        QStringList out;
        for (const auto& f : ftos)
            out << f.label;
        return out;
    }
};

TEST_F(RegeneratedFtos, TrackingListsEveryPaymentOfTheChosenFtoWithItsOldNumbers)
{
    const QString fto = addFto({.ftoNumber = QStringLiteral("FTO_G1")});
    regenerated(fto, "GR03", 50, "OLD_FTO_2", "OLDREF03");
    // A payment with no old numbers, listed all the same, because tracking prints every payment of
    // the chosen FTO.
    addPayment(fto, QStringLiteral("GR02"), 2000);
    regenerated(fto, "GR01", 150050, "OLD_FTO_1", "OLDREF01");
    // The changed office name of GR03 must show in the golden file, so the report reads Poname
    // from the payment row.
    db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET Poname = 'Vidyanagar Sub Post' WHERE ReferenceNo = 'GR03'"));

    // The serial is passed in lower case and the run must still find the FTO.
    EXPECT_TRUE(reports::runRegeneratedFtoStatus(context(), fto.toLower()));

    test::expectMatchesGolden(file("Regeneratedftostatus.txt"), QStringLiteral("Regeneratedftostatus.txt"));
    expectShown("Regeneratedftostatus.txt");
}

TEST_F(RegeneratedFtos, OffersUnextractedRegeneratedFtosOfBothTraysWithSerialsWhereNumbersRepeat)
{
    const QString master = addFto({.ftoNumber = QStringLiteral("FTO_B")});
    regenerated(master, "T1", 100, "OLD1", "R1");
    const QString twinA = addFto({.ftoNumber = QStringLiteral("FTO_A")});
    regenerated(twinA, "T2", 100, "OLD2", "R2");
    // A second header with the same number; such twins get their serial appended to the label.
    const QString twinB = addFto({.ftoNumber = QStringLiteral("FTO_A")});
    regenerated(twinB, "T3", 100, "OLD3", "R3");
    const QString parked = addFto({.ftoNumber = QStringLiteral("FTO_C")});
    regenerated(parked, "T4", 100, "OLD4", "R4");
    sendToBackupTray(parked);
    const QString extracted = addFto({.ftoNumber = QStringLiteral("FTO_D"), .dateUpd = stamp(2026, 12, 2)});
    regenerated(extracted, "T5", 100, "OLD5", "R5");
    const QString plain = addFto({.ftoNumber = QStringLiteral("FTO_E")});
    addPayment(plain, QStringLiteral("T6"), 100);

    const auto ftos = reports::regeneratedFtosToTrack(context());

    // Serials are compared as strings to know which twin comes first; FTO_B and FTO_C, whose
    // numbers occur once, get no serial.
    const QString first = twinA < twinB ? twinA : twinB;
    const QString second = twinA < twinB ? twinB : twinA;
    EXPECT_EQ(labels(ftos), (QStringList{QStringLiteral("FTO_A  (") + first + QStringLiteral(")"),
                                         QStringLiteral("FTO_A  (") + second + QStringLiteral(")"),
                                         QStringLiteral("FTO_B"), QStringLiteral("FTO_C")}));
    // The backup tray's FTO is offered with its own serial, at the fourth place.
    EXPECT_EQ(ftos[3].msgSerial, parked);
    EXPECT_TRUE(messages().isEmpty());

    // The backup tray's FTO is reported from the backup tray's payments.
    EXPECT_TRUE(reports::runRegeneratedFtoStatus(context(), parked));
    // OLD4 appears on exactly one line.
    EXPECT_EQ(readTextFile(file("Regeneratedftostatus.txt")).filter(QStringLiteral("OLD4")).size(), 1);
}

TEST_F(RegeneratedFtos, NothingToTrackGivesAMessage)
{
    EXPECT_TRUE(reports::regeneratedFtosToTrack(context()).empty());
    // The trailing blanks are part of the expected message text.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("No Re-generated FTOs received for processing ...       ")});
    EXPECT_EQ(env.prompter().messages()[0].title, titles::dataTransfer);
}

// An FTO found in neither tray, or without payments, writes nothing and
// says nothing.
TEST_F(RegeneratedFtos, AnFtoNotFoundOrWithoutPaymentsWritesNothingAndSaysNothing)
{
    writeTextFile(file("Regeneratedftostatus.txt"), {QStringLiteral("earlier")});
    const QString empty = addFto({.ftoNumber = QStringLiteral("FTO_X")});
    // An unknown GUID, text that is not a serial, and an FTO without payments each give false.
    for (const QString& serial : {sqlvalue::newGuid(), QStringLiteral("not a serial"), empty}) {
        SCOPED_TRACE(serial.toStdString());
        EXPECT_FALSE(reports::runRegeneratedFtoStatus(context(), serial));
    }
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(env.windows().reports.isEmpty());
    // The earlier file is left untouched, not emptied.
    EXPECT_EQ(readTextFile(file("Regeneratedftostatus.txt")), QStringList{QStringLiteral("earlier")});
}

TEST_F(RegeneratedFtos, SummaryCountsOpenRegeneratedPaymentsPerFtoAndOldFto)
{
    const QString g1 = addFto({.ftoNumber = QStringLiteral("FTO_G1"), .tdate = at(2026, 12, 1)});
    regenerated(g1, "S3", 5050, "OLD_FTO_2", "R3");
    regenerated(g1, "S1", 10000, "OLD_FTO_1", "R1");
    regenerated(g1, "S2", 20000, "OLD_FTO_1", "R2");
    // Flagged P, so no longer open: it is left out of the count.
    regenerated(g1, "S4", 99900, "OLD_FTO_1", "R4", QStringLiteral("P"));
    addPayment(g1, QStringLiteral("S5"), 100);
    // Extracted but not closed: still listed.
    const QString g2 = addFto({.ftoNumber = QStringLiteral("FTO_G2"), .tdate = at(2026, 12, 2),
                               .dateUpd = stamp(2026, 12, 3)});
    regenerated(g2, "S6", 1000, "OLD_FTO_LONG_NUMBER_0123456789_ABCDEFG", "R6");
    // Closed: left out.
    const QString g3 = addFto({.ftoNumber = QStringLiteral("FTO_G3"), .tdate = at(2026, 12, 2)});
    regenerated(g3, "S7", 1000, "OLD_FTO_3", "R7");
    // Closed as the processing does, with flag, date and seals.
    close(g3);
    // Backup tray: not counted.
    const QString g4 = addFto({.ftoNumber = QStringLiteral("FTO_G0"), .tdate = at(2026, 12, 2)});
    regenerated(g4, "S8", 1000, "OLD_FTO_4", "R8");
    sendToBackupTray(g4);

    reports::runRegeneratedFtoSummary(context(), QDate(2026, 12, 12));

    test::expectMatchesGolden(file("RegeneratedFTOs.txt"), QStringLiteral("RegeneratedFTOs.txt"));
    expectShown("RegeneratedFTOs.txt");
    // The summary must leave no refto table behind in the schema.
    EXPECT_FALSE(db().tableExists(QStringLiteral("dedaridiz"), QStringLiteral("refto")));
}

// The open payments lead to their FTOs, never every FTO not yet closed to
// its payments: those FTOs are many more on a site whose FTOs wait long
// for their transmission.
TEST_F(RegeneratedFtos, SummaryStartsFromTheOpenPayments)
{
    const QString g1 = addFto({.ftoNumber = QStringLiteral("FTO_G1"), .tdate = at(2026, 12, 1)});
    regenerated(g1, "S1", 10000, "OLD_FTO_1", "R1");
    // Takes the first plan steps of the statement beginning "SELECT f.Tdate"; its first step must
    // be WorkerRecords read through its open-work index.
    EXPECT_EQ(test::firstStepsOf(context().connection(), QStringLiteral("SELECT f.Tdate"),
                                 [&] { reports::runRegeneratedFtoSummary(context(), QDate(2026, 12, 12)); }),
              QStringList{QStringLiteral("SCAN w USING INDEX IX_WorkerRecords_OpenWork")});
}

// Old FTO numbers group without regard to case and trailing blanks; one
// of blanks alone names no old FTO.
TEST_F(RegeneratedFtos, SummaryGroupsOldNumbersWithoutCaseOrTrailingBlanks)
{
    const QString g = addFto({.ftoNumber = QStringLiteral("FTO_G1"), .tdate = at(2026, 12, 1)});
    regenerated(g, "S1", 100, "old_fto_1", "R1");
    regenerated(g, "S2", 200, "OLD_FTO_1  ", "R2"); // case and blanks
    regenerated(g, "S3", 400, "Old_Fto_1", "R3");   // case
    regenerated(g, "S4", 800, "old_fto_1 ", "R4");  // blanks
    regenerated(g, "S5", 1600, "OLD_FTO_12", "R5"); // another number
    regenerated(g, "S6", 3200, "   ", "R6");        // none
    reports::runRegeneratedFtoSummary(context(), QDate(2026, 12, 12));
    const QStringList lines = readTextFile(file("RegeneratedFTOs.txt"));
    // Each summary line starts with the date, 13 wide, then the FTO number, 72 wide; the lines
    // from the eighth on are the data rows.
    const QString fto = QStringLiteral("01/12/2026").leftJustified(13) + QStringLiteral("FTO_G1").leftJustified(72);
    // The four spellings of OLD_FTO_1 make one group: 100+200+400+800 = 1500 paise, printed as 15
    // with count 4. OLD_FTO_12 has 1600 paise, printed as 16 with count 1. S6, whose old number is
    // all blanks, gives no line.
    EXPECT_EQ(lines.mid(7), (QStringList{fto + QStringLiteral("OLD_FTO_1").leftJustified(37)
                                             + QStringLiteral("4").rightJustified(5) + QStringLiteral("15").rightJustified(13),
                                         fto + QStringLiteral("OLD_FTO_12").leftJustified(37)
                                             + QStringLiteral("1").rightJustified(5) + QStringLiteral("16").rightJustified(13)}));
}

TEST_F(RegeneratedFtos, SummaryWithoutRegeneratedPaymentsIsEmpty)
{
    addPayment(addFto({.ftoNumber = QStringLiteral("FTO_N")}), QStringLiteral("N1"), 100);
    reports::runRegeneratedFtoSummary(context(), QDate(2026, 12, 12));
    // A size of zero means no heading is written when nothing is regenerated, yet the file is
    // still shown.
    EXPECT_EQ(QFileInfo(file("RegeneratedFTOs.txt")).size(), 0);
    expectShown("RegeneratedFTOs.txt");
}

} // namespace
} // namespace corvalis
