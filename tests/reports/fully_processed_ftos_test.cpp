/*
 * Tests runFullyProcessedReport, which writes to Processed.txt the transmitted FTOs processed
 * within a From–To range of whole days. The fixture's transmittedFto adds an FTO and marks it
 * processed with a DateUpd and a second serial. FTOs that are only closed through close stay out.
 * The tests check the lines against a golden file, sums beyond the 64-bit range, the empty file
 * shown for empty or reversed ranges, and the sort chosen by IncompleteOrder.
 */
#include "reports/fully_processed_ftos.h"

#include "reports_fixture.h"

namespace corvalis {
namespace {

using reports::IncompleteOrder;
using test::at;

class FullyProcessed : public test::ReportsTest {
protected:
    QString transmittedFto(const char* number, const QDateTime& received, const QDateTime& processed,
                           std::optional<int> numberRecd = {}, std::optional<qint64> amount = {})
    {
        const QString serial = addFto({.ftoNumber = QString::fromLatin1(number), .tdate = received,
                                       .numberRecd = numberRecd, .amountPaise = amount});
        // Flag P, the processed moment in DateUpd and a fresh MsgSerial2 together make an FTO
        // count as processed and transmitted. numberRecd and amount stay unset unless given.
        db().execute(Sql("UPDATE dedaridiz.FilesReceived SET Flag = 'P', DateUpd = ?, MsgSerial2 = ? WHERE MsgSerial = ?",
                         {sqlvalue::dateTime(processed), sqlvalue::newGuid(), serial}));
        return serial;
    }
};

TEST_F(FullyProcessed, ListsTransmittedFtosOfWholeDaysWithTheirCounts)
{
    // Processed at the first moment of From, and in the last minute of To.
    const QString p1 = transmittedFto("FTO_P1", at(2026, 12, 1), at(2026, 12, 10), 3, 17500);
    // P1's payments are one accounted (P), one returned (I) and one with no flag, so its counts
    // need not match numberRecd.
    addPayment(p1, QStringLiteral("P1A"), 10000, QStringLiteral("P"));
    addPayment(p1, QStringLiteral("P1B"), 5000, QStringLiteral("I"));
    addPayment(p1, QStringLiteral("P1C"), 2500);
    // FTO_P2, processed thirty seconds before the end of To, must be included, as must FTO_P5 at
    // 10:00 the same day.
    transmittedFto("FTO_P2", at(2026, 11, 30), QDateTime(QDate(2026, 12, 11), QTime(23, 59, 30)), 2, 5000);
    const QString p5 = transmittedFto("FTO_P5", at(2026, 12, 2), at(2026, 12, 11, 10), 2, 3050);
    // P5's payments carry the R and D flags, whose columns the golden file fixes.
    addPayment(p5, QStringLiteral("P5A"), 1000, QStringLiteral("R"));
    addPayment(p5, QStringLiteral("P5B"), 2050, QStringLiteral("D"));
    // The day after To, and processed but not transmitted.
    transmittedFto("FTO_P3", at(2026, 12, 1), at(2026, 12, 12), 0, 0);
    const QString p4 = addFto({.ftoNumber = QStringLiteral("FTO_P4"), .tdate = at(2026, 12, 1)});
    close(p4, test::stamp(2026, 12, 10));

    reports::runFullyProcessedReport(context(), QDate(2026, 12, 10), QDate(2026, 12, 11), IncompleteOrder::ReceivedDate);

    test::expectMatchesGolden(file("Processed.txt"), QStringLiteral("Processed_received_datewise.txt"));
    expectShown("Processed.txt");
    EXPECT_TRUE(messages().isEmpty());
}

// An FTO's accounted and returned sums past the range of an amount are
// printed whole, where the server's sum() would fail the report. Wider
// than its column, an amount keeps one blank after the count before it.
TEST_F(FullyProcessed, SumsPastTheRangeOfAnAmountArePrintedWhole)
{
    constexpr qint64 nearTheTop = 9223372036854775000; // 92233720368547750 rupees
    const QString w = transmittedFto("FTO_W", at(2026, 12, 1), at(2026, 12, 10), 4, 0);
    addPayment(w, QStringLiteral("W1"), nearTheTop, QStringLiteral("P"));
    addPayment(w, QStringLiteral("W2"), nearTheTop, QStringLiteral("P"));
    addPayment(w, QStringLiteral("W3"), nearTheTop, QStringLiteral("I"));
    addPayment(w, QStringLiteral("W4"), nearTheTop + 1, QStringLiteral("I"));

    reports::runFullyProcessedReport(context(), QDate(2026, 12, 10), QDate(2026, 12, 10), IncompleteOrder::ReceivedDate);
    QStringList lines;
    // simplified() collapses the column padding, so the expected line is written with single
    // blanks.
    for (const QString& line : readTextFile(file("Processed.txt")))
        lines << line.simplified();
    // W1 + W2 = 18446744073709550000 paise, past the qint64 maximum, printed as
    // 184467440737095500. W3 + W4 is one paisa more, giving 184467440737095500.01.
    EXPECT_TRUE(lines.contains("01/12/2026 FTO_W 4 0 2 184467440737095500 2 184467440737095500.01 10/12/2026"))
        << lines.join('\n').toStdString();
}

// A period without a transmitted FTO processed in it, From after To among
// them, leaves "Processed.txt" empty (no heading) in place of the earlier
// report and shows it, without a message.
TEST_F(FullyProcessed, FromAfterToOrAnEmptyPeriodEmptiesTheFileAndShowsIt)
{
    // FTO_Q1 is processed and transmitted on 05/12; FTO_Q2, only closed, is processed on 07/12,
    // inside the third period.
    transmittedFto("FTO_Q1", at(2026, 12, 1), at(2026, 12, 5), 0, 0);
    // Processed but not transmitted, on a day of the period.
    close(addFto({.ftoNumber = QStringLiteral("FTO_Q2"), .tdate = at(2026, 12, 1)}), test::stamp(2026, 12, 7));
    struct Case {
        const char* what;
        QDate from, to;
    };
    const Case cases[] = {
        {"From after To, the FTO's day between them", QDate(2026, 12, 6), QDate(2026, 12, 4)},
        {"From after To by one day, the FTO on To", QDate(2026, 12, 6), QDate(2026, 12, 5)},
        {"a period after the FTO's day", QDate(2026, 12, 6), QDate(2026, 12, 12)},
        {"a period before it", QDate(2026, 11, 1), QDate(2026, 12, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rewrites the stale file and clears messages and windows, so expectShownEmpty
        // sees only this run.
        writeTextFile(file("Processed.txt"), {QStringLiteral("earlier")});
        env.prompter().clear();
        env.windows().reports.clear();
        reports::runFullyProcessedReport(context(), c.from, c.to, IncompleteOrder::FtoNumber);
        EXPECT_TRUE(messages().isEmpty());
        expectShownEmpty("Processed.txt");
    }
}

TEST_F(FullyProcessed, TheChosenOrderSortsTheLines)
{
    // Received order is B, C, A; number order A, B, C; processed order A (04/12), B (05/12), C
    // (06/12).
    transmittedFto("FTO_B", at(2026, 11, 1), at(2026, 12, 5), 0, 0);
    transmittedFto("FTO_A", at(2026, 11, 3), at(2026, 12, 4), 0, 0);
    transmittedFto("FTO_C", at(2026, 11, 2), at(2026, 12, 6), 0, 0);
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
        reports::runFullyProcessedReport(context(), QDate(2026, 12, 1), QDate(2026, 12, 12), c.order);
        const QStringList out = readTextFile(file("Processed.txt"));
        ASSERT_EQ(out.size(), 11);
        EXPECT_TRUE(out[2].endsWith(QStringLiteral(" Order by ") + reports::ftoOrderWords(c.order)));
        QStringList numbers;
        for (int i = 8; i < 11; ++i)
            numbers << out[i].mid(13, 80).trimmed();
        EXPECT_EQ(numbers, c.numbers);
    }
}

} // namespace
} // namespace corvalis
