/*
 * Tests the pending-FTO report. The fixture seeds FTO headers in the main and backup trays in
 * open, closed, transmitted and extracted states. The report is then run in each order, and its
 * file is compared with a golden copy and checked to be the report shown last. A second test shows
 * that when only closed FTOs exist, the file is still written and shown, but empty.
 */
#include "reports/pending_ftos.h"

#include "db/tables.h"
#include "reports_fixture.h"

namespace corvalis {
namespace {

using test::at;
using test::stamp;

class PendingFtos : public test::ReportsTest {
protected:
    // Fills the number, date, count and amount into a copy of spec and returns the new serial from
    // addFto, so callers can preset flag, dates or second serial first.
    QString header(const char* number, QDateTime tdate, int count, qint64 paise, seed::FtoSpec spec = {})
    {
        spec.ftoNumber = QString::fromLatin1(number);
        spec.tdate = tdate;
        spec.numberRecd = count;
        spec.amountPaise = paise;
        return addFto(spec);
    }

    // Every state the report must tell apart.
    void buildTrays()
    {
        header("GPO-200-" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", at(2026, 12, 1), 2,
               20000);
        header("GPO-100", at(2026, 12, 2), 1, 15050);
        header("GPO-100", at(2026, 12, 2), 1, 15050); // delivered twice: two pending FTOs
        // The P flag with an update date marks a closed FTO; the empty-file test below relies on a
        // P-flagged FTO not being pending.
        seed::FtoSpec closed;
        closed.flag = QStringLiteral("P");
        closed.dateUpd = stamp(2026, 12, 3);
        header("GPO-300", at(2026, 12, 1), 1, 100, closed);
        seed::FtoSpec transmitted;
        // A second message serial marks the FTO as transmitted, as the fixture's transmit() also
        // does.
        transmitted.msgSerial2 = sqlvalue::newGuid();
        header("GPO-400", at(2026, 12, 1), 1, 100, transmitted);
        // Parked in the backup tray, it still counts, since the report reads both trays.
        sendToBackupTray(header("GPO-050", at(2026, 11, 30), 1, 1000));
        seed::FtoSpec extracted;
        extracted.dateUpd = stamp(2026, 12, 11);
        header("GPO-060", at(2026, 11, 29), 3, 5, extracted);
        // One FTO found in both trays is one pending FTO.
        const QString both = header("GPO-070", at(2026, 11, 28), 1, 100);
        // Copying through the FilesReceived column list keeps the backup row column for column
        // with the original and under the same MsgSerial, so the report must merge the two into
        // one line.
        const QString columns = tables::filesReceived().columnNames().join(QStringLiteral(", "));
        db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.FilesReceivedback (%1) SELECT %1 FROM"
                                        " dedaridiz.FilesReceived WHERE MsgSerial = ?")
                             .arg(columns),
                         {both}));
    }
};

TEST_F(PendingFtos, ListsOpenFtosOfBothTraysInEitherOrder)
{
    buildTrays();
    const struct {
        reports::PendingOrder order;
        const char* golden;
    } cases[] = {{reports::PendingOrder::FtoNumber, "Unprocessed_ftowise.txt"},
                 {reports::PendingOrder::ReceivedDate, "Unprocessed_datewise.txt"}};
    for (const auto& c : cases) {
        // Each pass rewrites Unprocessed.txt before its golden comparison, so the two orders do
        // not mix.
        reports::runPendingFtoReport(context(), c.order, QDate(2026, 12, 12));
        test::expectMatchesGolden(file("Unprocessed.txt"), QString::fromLatin1(c.golden));
        expectShown("Unprocessed.txt");
    }
}

TEST_F(PendingFtos, NoPendingFtoGivesAnEmptyFileShown)
{
    seed::FtoSpec closed;
    closed.flag = QStringLiteral("P");
    closed.ftoNumber = QStringLiteral("GPO-1");
    addFto(closed);
    reports::runPendingFtoReport(context(), reports::PendingOrder::FtoNumber, QDate(2026, 12, 12));
    // An empty line list means not even a heading is written.
    EXPECT_EQ(readTextFile(file("Unprocessed.txt")), QStringList());
    expectShown("Unprocessed.txt");
}

} // namespace
} // namespace corvalis
