/*
 * Tests for the incomplete-FTO report and its scrambled discrepancy file. A fixture builds closed
 * FTOs with payments, reads the discrepancy file back by taking 3 off every byte, and pairs each
 * stored seal with one recomputed from the row. One parameterised suite runs each report check
 * under both payment reads, which must give the same output. Other tests check the query plans for
 * index use and full scans, the clean-run behaviour, and the three sort orders.
 */
#include "reports/incomplete_ftos.h"

#include "platform/windows1252.h"
#include "reports_fixture.h"
#include "support/plan_scans.h"
#include "support/seal_check.h"

#include <QFile>
#include <map>

namespace corvalis {
namespace {

using reports::IncompleteOrder;
using test::at;
using test::stamp;

// Each value is trimmed, with tabs and line ends turned to blanks first. The values are joined
// with commas, and every byte is raised by 3 modulo 256. The comma becomes '/', so {a, b, c} gives
// "a,b,c" and then "d/e/f". {"x\ty", "\r\n"} gives "x y,", which becomes "{#|/" with length 4,
// because the second value trims to empty.
TEST(DiscrepancyLine, JoinsTrimsBlanksControlsAndScramblesOverItsLength)
{
    struct Case {
        QStringList values;
        QString scrambled;
        int length;
    };
    const Case cases[] = {
        {{QStringLiteral("a"), QStringLiteral(" b "), QStringLiteral("c")}, QStringLiteral("d/e/f"), 5},
        // A tab inside a value and a line end alone: blanks, so the line never splits.
        {{QStringLiteral("x\ty"), QStringLiteral("\r\n")}, QStringLiteral("{#|/"), 4},
        {{QStringLiteral(" "), QStringLiteral("a")}, QStringLiteral("/d"), 2},
        // 0xFF raised by 3 comes round to 0x02.
        {{QStringLiteral("\u00ff")}, QString(QChar(2)), 1},
        {{}, QString(), 0},
    };
    for (const Case& c : cases) {
        // The -1 start makes a call that never writes the length fail the check.
        int length = -1;
        // The joined values are streamed only to name the failing case.
        EXPECT_EQ(reports::discrepancyLine(c.values, length), c.scrambled) << c.values.join(u'|').toStdString();
        EXPECT_EQ(length, c.length);
    }
}

TEST(IncompleteOrderWords, NameTheOrderInTheTitle)
{
    EXPECT_EQ(reports::ftoOrderWords(IncompleteOrder::ReceivedDate), QStringLiteral("Received Datewise"));
    EXPECT_EQ(reports::ftoOrderWords(IncompleteOrder::FtoNumber), QStringLiteral("FTO Numberwise"));
    EXPECT_EQ(reports::ftoOrderWords(IncompleteOrder::ProcessedDate),
              QStringLiteral("FTO Processed Datewise"));
}

// Builds FTOs and payments through the shared reports fixture, then reads back what the report
// wrote.
class IncompleteReport : public test::ReportsTest {
protected:
    // Gives the FTO the same first and second transaction date, adds one payment per reference,
    // totals on the server unless a count is given, then closes it.
    QString closedFto(const char* number, const QDateTime& received, const QString& closedOn,
                      std::initializer_list<std::pair<const char*, QVariant>> payments, std::optional<int> numberRecd = {})
    {
        const QString serial = addFto({.ftoNumber = QString::fromLatin1(number), .tdate = received,
                                       .tdate2 = received, .numberRecd = numberRecd});
        qint64 paise = 100;
        // paise++ == 100 is true only on the first pass, so the first payment carries 100 paise
        // and every later one carries 200.
        for (const auto& [reference, flag] : payments)
            addPayment(serial, QString::fromLatin1(reference), paise++ == 100 ? 100 : 200, flag);
        // With an explicit count the server totals are skipped, so the stored count can differ
        // from the payments actually added.
        if (!numberRecd)
            env.server().totalFto(serial);
        close(serial, closedOn);
        return serial;
    }

    // The lines of the discrepancy file with the shift taken off every byte.
    QStringList unscrambledDiscrepancies()
    {
        QFile f(file("Nottransmite.txt"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        // An empty file is accepted; otherwise the last line must end in CRLF, like every line
        // checked below.
        EXPECT_TRUE(all.isEmpty() || all.endsWith("\r\n"));
        QStringList out;
        for (const QByteArray& scrambled : all.split('\n')) {
            if (scrambled.isEmpty())
                continue;
            EXPECT_TRUE(scrambled.endsWith('\r'));
            QByteArray plain = scrambled.chopped(1);
            for (char& b : plain)
                b = char((static_cast<unsigned char>(b) + 256 - 3) & 0xFF);
            out.append(cp1252::decode(plain));
        }
        return out;
    }

    // The stored seal and the one recomputed apart from the product.
    QString ftoSeals(const QString& serial)
    {
        // Returns "stored,*,recomputed" so the test can split the pair on ",*," when it builds the
        // expected header line.
        const QString where = QStringLiteral("MsgSerial = ?");
        return db().scalar(Sql(QStringLiteral("SELECT UpdChk FROM dedaridiz.FilesReceived WHERE ") + where, {serial}))
                   .toString()
               + QStringLiteral(",*,")
               + QString::number(test::sealcheck::expected(db(), test::sealcheck::fto(), salt(), where, {serial}));
    }
    // Returns the stored payment seal and the recomputed one as a pair, in that order.
    std::pair<QString, QString> paymentSeals(const char* reference)
    {
        const QString where = QStringLiteral("ReferenceNo = ?");
        const QVariantList binds{QString::fromLatin1(reference)};
        return {db().scalar(Sql(QStringLiteral("SELECT UpdateChk FROM dedaridiz.WorkerRecords WHERE ") + where, binds))
                    .toString(),
                QString::number(test::sealcheck::expected(db(), test::sealcheck::payment(), salt(), where, binds))};
    }
};

// The payments of the FTOs to check are read either way, to the same report.
class IncompleteReportEitherRead : public IncompleteReport,
                                   public ::testing::WithParamInterface<reports::PaymentRead> {};
// Runs every TEST_P below once per payment read, so both reads must produce identical files.
INSTANTIATE_TEST_SUITE_P(Reads, IncompleteReportEitherRead,
                         ::testing::Values(reports::PaymentRead::EveryPayment, reports::PaymentRead::ByFto));

TEST_P(IncompleteReportEitherRead, ListsIncompleteFtosAndWritesEverySealMismatchForTheSupportCell)
{
    const QString P = QStringLiteral("P");
    // FTO_I1 is declared with 3 received, and its three payments are then added directly.
    // AmountRecd is set to their sum, 10000 + 5000 + 2500 = 17500.
    closedFto("FTO_I1", at(2026, 12, 1), stamp(2026, 12, 3), {}, 3);
    const QString i1 = db().scalar(Sql("SELECT MsgSerial FROM dedaridiz.FilesReceived WHERE FTONumber = 'FTO_I1'")).toString();
    addPayment(i1, QStringLiteral("I1A"), 10000, P);
    addPayment(i1, QStringLiteral("I1B"), 5000, QStringLiteral("I"));
    addPayment(i1, QStringLiteral("I1C"), 2500);
    db().execute(Sql("UPDATE dedaridiz.FilesReceived SET AmountRecd = 17500 WHERE MsgSerial = ?", {i1}));
    // Received two payments, holds none.
    const QString i2 = addFto({.ftoNumber = QStringLiteral("FTO_I2"), .tdate = at(2026, 12, 2), .numberRecd = 2,
                               .amountPaise = 5000});
    close(i2, stamp(2026, 12, 4));
    // A changed header, and one of its payments changed too.
    const QString i3 = closedFto("FTO_I3", at(2026, 12, 1), stamp(2026, 12, 3), {{"I3A", P}, {"I3B", P}});
    // Changing a sealed header column after closing makes the stored seal disagree with the
    // recomputed one.
    db().execute(Sql("UPDATE dedaridiz.FilesReceived SET cntrname = 'Counter' WHERE MsgSerial = ?", {i3}));
    db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET RejectionReason = 'changed' WHERE ReferenceNo = 'I3B'"));
    // An intact header over a changed payment.
    const QString i4 = closedFto("FTO_I4", at(2026, 12, 1), stamp(2026, 12, 3), {{"I4A", P}, {"I4B", P}});
    db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET ProcessDate = ? WHERE ReferenceNo = 'I4A'",
                     {stamp(2026, 12, 5)}));
    closedFto("FTO_I5", at(2026, 12, 1), stamp(2026, 12, 3), {{"I5A", P}});
    // Transmitted, and still open: neither is looked at.
    const QString i6 = closedFto("FTO_I6", at(2026, 12, 1), stamp(2026, 12, 3), {{"I6A", P}}, 2);
    // The header change after transmission must not reach the discrepancy file, because
    // transmitted FTOs are skipped.
    transmit(i6);
    db().execute(Sql("UPDATE dedaridiz.FilesReceived SET cntrname = 'x' WHERE MsgSerial = ?", {i6}));
    // FTO_I7 is never closed, so its payment is not examined.
    const QString i7 = addFto({.ftoNumber = QStringLiteral("FTO_I7"), .numberRecd = 4});
    addPayment(i7, QStringLiteral("I7A"), 100);
    // Closed with no payments to have, and a changed header without a seal.
    closedFto("FTO_I8", at(2026, 12, 1), stamp(2026, 12, 3), {}, 0);
    const QString i9 = closedFto("FTO_I9", at(2026, 12, 1), stamp(2026, 12, 3), {{"I9A", P}});
    // With the stored seal set to NULL, this changed header gets no line in the expected list
    // below.
    db().execute(Sql("UPDATE dedaridiz.FilesReceived SET UpdChk = NULL, cntrname = 'y' WHERE MsgSerial = ?", {i9}));

    reports::runIncompleteFtoReport(context(), IncompleteOrder::FtoNumber, QDate(2026, 12, 12), GetParam());

    test::expectMatchesGolden(file("Incomplete.txt"), QStringLiteral("Incomplete_ftowise.txt"));
    expectShown("Incomplete.txt");

    const auto i3b = paymentSeals("I3B");
    const auto i4a = paymentSeals("I4A");
    const QString i3Seals = ftoSeals(i3);
    const QString i4Seals = ftoSeals(i4);
    // Builds an expected header line. The stored seal goes after the serial and the recomputed
    // seal goes last, around the counter and the FTO number.
    const auto fto = [](const QString& serial, const char* number, const QString& sealPair, const char* counter) {
        const QStringList seal = sealPair.split(QStringLiteral(",*,"));
        return QStringLiteral("2026-12-01 00:00:00,%1,2,3,2026-12-03 00:00:00,%2,%3,ANITA,1,%4,%5")
            .arg(serial, seal[0], QString::fromLatin1(counter), QString::fromLatin1(number), seal[1]);
    };
    // Each changed header is followed by its changed payment, and FTO_I4's intact header is still
    // listed ahead of its changed payment I4A.
    const QStringList expected = {
        fto(i3, "FTO_I3", i3Seals, "Counter"),
        QStringLiteral("I3B,Worker I3B,SO1,2,P,2026-12-03 00:00:00,changed,%1,3880000001,1,%2").arg(i3b.first, i3b.second),
        fto(i4, "FTO_I4", i4Seals, "Kestal"),
        QStringLiteral("I4A,Worker I4A,SO1,1,P,2026-12-05 00:00:00,,%1,3880000001,1,%2").arg(i4a.first, i4a.second),
    };
    EXPECT_EQ(unscrambledDiscrepancies(), expected);
    // Shows that FTO_I4's header line carries a real stored seal even though only its payment
    // changed.
    EXPECT_NE(i4Seals.split(QStringLiteral(",*,"))[0], QString());
    // cryptLength must equal the plain length of the last line written, the I4A payment line.
    EXPECT_EQ(context().cryptLength, expected.last().size());

    // Exactly two information prompts with no title: where to send the file, then the diagnostic
    // advice.
    ASSERT_EQ(env.prompter().messages().size(), 2u);
    EXPECT_EQ(messages()[0], QStringLiteral("There are some Critical Discrpancies. Send this ")
                                 + QDir::toNativeSeparators(file("Nottransmite.txt"))
                                 + QStringLiteral(" file to dazodsupport@tarnel.brenmoor.in for solution....."));
    EXPECT_EQ(messages()[1], QStringLiteral("Kindly run the Diagnostic Option under Tool menu to clear this issue....."));
    for (const Message& m : env.prompter().messages()) {
        EXPECT_EQ(m.title, QString());
        EXPECT_EQ(m.icon, MessageIcon::Information);
    }
}

TEST_F(IncompleteReport, ACleanRunReplacesBothFilesWithEmptyOnesAndSaysNothing)
{
    // Both files start with content, so zero sizes afterwards prove each was rewritten rather than
    // left alone.
    writeTextFile(file("Nottransmite.txt"), {QStringLiteral("earlier")});
    writeTextFile(file("Incomplete.txt"), {QStringLiteral("earlier")});
    // FTO_C1's counts come from the server totals, so it is complete and unchanged.
    closedFto("FTO_C1", at(2026, 12, 1), stamp(2026, 12, 3), {{"C1A", QStringLiteral("P")}, {"C1B", QStringLiteral("R")}});

    reports::runIncompleteFtoReport(context(), IncompleteOrder::ReceivedDate, QDate(2026, 12, 12));

    EXPECT_EQ(QFileInfo(file("Incomplete.txt")).size(), 0);
    EXPECT_EQ(QFileInfo(file("Nottransmite.txt")).size(), 0);
    EXPECT_TRUE(messages().isEmpty());
    expectShown("Incomplete.txt");
}

// The closed FTOs not yet transmitted are found through their own index;
// every payment is read once in the order it is stored rather than looked up
// FTO by FTO; only the few reported are read back through the indexes.
TEST_F(IncompleteReport, ReadsTheUntransmittedFtosThroughTheirIndexAndEveryPaymentOnceInStoredOrder)
{
    closedFto("FTO_C1", at(2026, 12, 1), stamp(2026, 12, 3), {{"C1A", QStringLiteral("P")}, {"C1B", QStringLiteral("R")}});
    // Plan steps are collected per statement, keyed by the three statement prefixes the report
    // uses.
    std::map<QString, QStringList> steps;
    for (const test::StatementPlan& plan : test::plansDuring(context().connection(), [&] {
             reports::runIncompleteFtoReport(context(), IncompleteOrder::FtoNumber, QDate(2026, 12, 12));
         }))
        for (const char* start : {"SELECT f.rowid", "SELECT w.MsgSerial", "WITH reported"})
            if (plan.statement.startsWith(QLatin1String(start)))
                steps[QString::fromLatin1(start)] << plan.steps;
    // Only one step is allowed: the untransmitted closed FTOs come straight from the MsgSerial2
    // index.
    EXPECT_EQ(steps[QStringLiteral("SELECT f.rowid")],
              QStringList{QStringLiteral("SEARCH f USING INDEX IX_FilesReceived_MsgSerial2 (MsgSerial2=?)")});
    // A lone "SCAN w" means payments are read in one pass in stored order, with no per-FTO lookup.
    EXPECT_EQ(steps[QStringLiteral("SELECT w.MsgSerial")], QStringList{QStringLiteral("SCAN w")});
    // The reported rows are read back by rowid and through the MsgSerial reference index, never by
    // a second scan.
    const QStringList reported = steps[QStringLiteral("WITH reported")];
    EXPECT_TRUE(reported.contains(QStringLiteral("SEARCH f USING INTEGER PRIMARY KEY (rowid=?)")))
        << reported.join('\n').toStdString();
    EXPECT_TRUE(reported.contains(
        QStringLiteral("SEARCH w USING INDEX IX_WorkerRecords_MsgSerialReference (MsgSerial=?) LEFT-JOIN")))
        << reported.join('\n').toStdString();
}

// Where the FTOs to check hold few of the payments, as on a site whose FTOs
// mostly went out, each one's payments are looked up through the index and
// no payment is read otherwise.
TEST_F(IncompleteReport, LooksUpEachFtosPaymentsWhenTheyAreFewOfAllPayments)
{
    closedFto("FTO_C1", at(2026, 12, 1), stamp(2026, 12, 3), {{"C1A", QStringLiteral("P")}, {"C1B", QStringLiteral("R")}});
    // The five transmitted payments outnumber FTO_C1's two, so the report switches to looking
    // payments up FTO by FTO.
    const QString gone = closedFto("FTO_G1", at(2026, 11, 1), stamp(2026, 11, 3),
                                   {{"G1A", QStringLiteral("P")}, {"G1B", QStringLiteral("P")}, {"G1C", QStringLiteral("P")},
                                    {"G1D", QStringLiteral("P")}, {"G1E", QStringLiteral("P")}},
                                   5);
    transmit(gone);
    QStringList steps;
    for (const test::StatementPlan& plan : test::plansDuring(context().connection(), [&] {
             reports::runIncompleteFtoReport(context(), IncompleteOrder::FtoNumber, QDate(2026, 12, 12));
         }))
        if (plan.statement.startsWith(QLatin1String("SELECT f.rowid, count(")))
            steps << plan.steps;
        else
            EXPECT_FALSE(plan.steps.contains(QStringLiteral("SCAN w"))) << plan.statement.toStdString();
    EXPECT_TRUE(steps.contains(QStringLiteral("SEARCH w USING INDEX IX_WorkerRecords_MsgSerialReference (MsgSerial=?)")))
        << steps.join('\n').toStdString();
}

// Payments of one FTO stored apart, with another FTO's and an open one's in
// between, are each counted to their own FTO: both are complete, and only
// the changed payment stored last is written out.
TEST_P(IncompleteReportEitherRead, CountsEachPaymentToItsOwnFtoWhereverItIsStored)
{
    const QString P = QStringLiteral("P");
    // The payments are stored as A1, B1, O1, A2, so FTO_A's two payments sit on either side of
    // other FTOs' rows.
    const QString a = addFto({.ftoNumber = QStringLiteral("FTO_A"), .tdate = at(2026, 12, 1), .numberRecd = 2});
    const QString b = addFto({.ftoNumber = QStringLiteral("FTO_B"), .tdate = at(2026, 12, 1), .numberRecd = 1});
    const QString open = addFto({.ftoNumber = QStringLiteral("FTO_O"), .numberRecd = 1});
    addPayment(a, QStringLiteral("A1"), 100, P);
    addPayment(b, QStringLiteral("B1"), 100, QStringLiteral("R"));
    addPayment(open, QStringLiteral("O1"), 100);
    addPayment(a, QStringLiteral("A2"), 100, P);
    close(a, stamp(2026, 12, 3));
    close(b, stamp(2026, 12, 3));
    db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET RejectionReason = 'changed' WHERE ReferenceNo = 'A2'"));

    reports::runIncompleteFtoReport(context(), IncompleteOrder::FtoNumber, QDate(2026, 12, 12), GetParam());

    // An empty report shows that both FTO_A (2 of 2) and FTO_B (1 of 1) counted as complete.
    EXPECT_EQ(QFileInfo(file("Incomplete.txt")).size(), 0);
    const QStringList lines = unscrambledDiscrepancies();
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    // The first line is FTO_A's header and the second is its changed payment A2.
    EXPECT_TRUE(lines[0].contains(a)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("A2,"))) << lines[1].toStdString();
}

TEST_F(IncompleteReport, TheChosenOrderSortsTheLines)
{
    // Received first, numbered last, processed in between.
    closedFto("FTO_B", at(2026, 11, 1), stamp(2026, 12, 5), {}, 1);
    closedFto("FTO_A", at(2026, 11, 3), stamp(2026, 12, 4), {}, 1);
    closedFto("FTO_C", at(2026, 11, 2), stamp(2026, 12, 6), {}, 1);
    struct Case {
        IncompleteOrder order;
        QStringList numbers;
    };
    const Case cases[] = {
        {IncompleteOrder::ReceivedDate, {QStringLiteral("FTO_B"), QStringLiteral("FTO_C"), QStringLiteral("FTO_A")}},
        {IncompleteOrder::FtoNumber, {QStringLiteral("FTO_A"), QStringLiteral("FTO_B"), QStringLiteral("FTO_C")}},
        {IncompleteOrder::ProcessedDate, {QStringLiteral("FTO_A"), QStringLiteral("FTO_B"), QStringLiteral("FTO_C")}},
    };
    for (const Case& c : cases) {
        reports::runIncompleteFtoReport(context(), c.order, QDate(2026, 12, 12));
        const QStringList out = readTextFile(file("Incomplete.txt"));
        // The listing has 11 lines, with the three FTO lines at indexes 8 to 10 after the title
        // and heading lines.
        ASSERT_EQ(out.size(), 11);
        EXPECT_EQ(out[2], QStringLiteral("Incomplete Processed FTO's held up as on 12/12/2026 Order By ")
                              + reports::ftoOrderWords(c.order));
        QStringList numbers;
        for (int i = 8; i < 11; ++i)
            numbers << out[i].mid(13, 72).trimmed();
        EXPECT_EQ(numbers, c.numbers);
    }
}

} // namespace
} // namespace corvalis
