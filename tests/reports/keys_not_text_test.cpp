// Reports that read the payments in key ranges side by side, over payments
// whose keys are not all text (blobs, as a damaged table can hold): every
// payment is read once, so eight parts give what one part gives.

#include "reports/account_summary.h"
#include "reports/double_payments.h"

#include "reports_fixture.h"

#include <algorithm>

namespace corvalis {
namespace {

using reports::AccountReport;
using reports::AccountReportKind;
using test::stamp;

class KeysNotAllText : public test::ReportsTest {
protected:
    // Makes the key of the payments whose reference starts with 'B' a blob
    // of the same bytes. Its text sorts before the texts that sort before
    // the blob: as a cut, it would fall out of order with them.
    void blobKeys(const char* column, int payments)
    {
        db().execute(Sql(QStringLiteral("UPDATE dedaridiz.WorkerRecords SET %1 = CAST(%1 AS BLOB)"
                                        " WHERE ReferenceNo LIKE 'B%'")
                             .arg(QLatin1String(column))));
        ASSERT_EQ(db().scalar(Sql(QStringLiteral("SELECT count(*) FROM dedaridiz.WorkerRecords"
                                                 " WHERE typeof(%1) = 'blob'")
                                      .arg(QLatin1String(column))))
                      .toInt(),
                  payments);
    }

    QStringList reportLines(const char* name) { return readTextFile(file(name)); }
};

// Offices SO1 to SO4 as text and SA1 to SA4 as blobs, an account and an
// amount of their own each: 8 accounts, 255.00 in all.
TEST_F(KeysNotAllText, TheAccountSummaryTotalsTheSameOnEightPartsAsOnOne)
{
    const QString serial = addFto({.ftoNumber = QStringLiteral("Sign_AP1_010525FTO_1"), .tdate = test::at(2025, 3, 1),
                                   .dateUpd = stamp(2025, 5, 1)});
    qint64 paise = 100;
    for (int i = 1; i <= 4; ++i) {
        for (const char* kind : {"A", "B"}) {
            seed::PaymentSpec p;
            p.pocode = (*kind == 'A' ? QStringLiteral("SO%1") : QStringLiteral("SA%1")).arg(i);
            p.workerAccount = QStringLiteral("38800000%1%2").arg(QLatin1String(kind)).arg(i);
            p.processDate = stamp(2025, 5, 2);
            addPayment(serial, QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(i), paise, QStringLiteral("P"), p);
            paise *= 2;
        }
    }
    blobKeys("pocode", 4);

    const struct {
        AccountReportKind kind;
        const char* name;
        QString total;
    } cases[] = {
        {AccountReportKind::Summary, "accountsummary.txt",
         QStringLiteral("Total%1 8%2 255").arg(QString(20, ' '), QString(11, ' '))},
        {AccountReportKind::Detailed, "accountdetailed.txt",
         QStringLiteral("Total%1 8%2 255").arg(QString(25, ' '), QString(31, ' '))},
    };
    for (const auto& [kind, name, total] : cases) {
        SCOPED_TRACE(name);
        std::vector<QStringList> byParts;
        for (const int parts : {1, 8}) {
            ASSERT_EQ(reports::runAccountReport(context(), 2025, kind, parts), AccountReport::Shown);
            QStringList lines = reportLines(name);
            std::sort(lines.begin(), lines.end()); // the blobs' offices come last on several parts
            byParts.push_back(lines);
        }
        EXPECT_EQ(byParts[1], byParts[0]);
        EXPECT_TRUE(byParts[0].contains(total)) << byParts[0].join('\n').toStdString();
    }
}

// References R1 to R4 as text and B1 to B4 as blobs, each paid twice: two
// lines each, in the same order on any number of parts.
TEST_F(KeysNotAllText, TheDoublePaymentsListEachPaymentOnceOnEightParts)
{
    for (const char* fto : {"FTO-A", "FTO-B"}) {
        const QString serial = addFto({.ftoNumber = QString::fromLatin1(fto), .tdate = test::at(2026, 12, 1)});
        for (int i = 1; i <= 4; ++i)
            for (const char* kind : {"R", "B"})
                addPayment(serial, QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(i), 100, QStringLiteral("P"));
    }
    blobKeys("ReferenceNo", 8);

    std::vector<QStringList> byParts;
    for (const int parts : {1, 8}) {
        reports::runDoublePaymentReport(context(), reports::DoublePaymentOrder::Reference, QDate(2026, 12, 12), parts);
        byParts.push_back(reportLines("DuplicatePayment.txt"));
    }
    EXPECT_EQ(byParts[1], byParts[0]);
    // A title of seven lines and a closing rule around them.
    ASSERT_EQ(byParts[0].size(), 7 + 16 + 1) << byParts[0].join('\n').toStdString();
}

} // namespace
} // namespace corvalis
