#include "reports/double_payments.h"

#include "compare_fixture.h"
#include "reports/report_support.h"
#include "support/plan_scans.h"

#include <QMap>
#include <QSet>

namespace corvalis {
namespace {

using test::at;
using test::stamp;

class DoublePayments : public test::CompareTest {
protected:
    void buildPayments()
    {
        const QString a = header(QStringLiteral("FTO-A"), at(2026, 12, 1), 3, 0);
        addPayment(a, QStringLiteral("REF1"), 10000, QStringLiteral("P"), payee("Ramu Kaka", "3880000011"));
        addPayment(a, QStringLiteral("REF2"), 10000, QStringLiteral("P"), payee("Once Paid", "3880000022"));
        addPayment(a, QStringLiteral("REF3"), 7525, QStringLiteral("P"), payee("Sita Devi", "3880000033", "SO2"));
        copyHeaderToArchive(a); // one header in both tables doubles nothing
        const QString b = header(QStringLiteral("FTO-B"), at(2026, 12, 1), 1, 0);
        auto again = payee("Ramu Kaka", "3880000011");
        again.processDate = stamp(2026, 12, 5);
        addPayment(b, QStringLiteral("REF1"), 10000, QStringLiteral("P"), again);
        archive(b); // paid once live and once archived: paid twice
        const QString c = header(QStringLiteral("FTO-C"), at(2026, 12, 1), 1, 0);
        addPayment(c, QStringLiteral("REF1"), 50, {}, payee("Ramu Kaka", "3880000001")); // unpaid copy: listed
        const QString orphan = header(QStringLiteral("FTO-D"), at(2026, 12, 1), 1, 0);
        addPayment(orphan, QStringLiteral("REF3"), 7525, QStringLiteral("P"), payee("Sita Devi", "3880000033"));
        removeHeader(orphan); // counts as a payment, has no FTO to print
    }
};

// The references are read in ranges side by side when there are several
// parts: the report is the same however many.
class DoublePaymentsInParts : public DoublePayments, public ::testing::WithParamInterface<int> {};

TEST_P(DoublePaymentsInParts, ListsEveryCopyOfAReferencePaidTwice)
{
    buildPayments();
    const struct {
        reports::DoublePaymentOrder order;
        const char* golden;
    } cases[] = {{reports::DoublePaymentOrder::Account, "DuplicatePayment_accountwise.txt"},
                 {reports::DoublePaymentOrder::FtoNumber, "DuplicatePayment_ftowise.txt"}};
    for (const auto& c : cases) {
        reports::runDoublePaymentReport(context(), c.order, QDate(2026, 12, 12), GetParam());
        test::expectMatchesGolden(file("DuplicatePayment.txt"), QString::fromLatin1(c.golden));
        expectShown("DuplicatePayment.txt");
    }
}

// Each way a reference counts as paid twice, beside references paid once
// with another copy left unpaid or returned: how many lines each has.
TEST_P(DoublePaymentsInParts, AReferencePaidTwiceInEitherTableOrOnceInEachIsListed)
{
    const QString live1 = header(QStringLiteral("FTO-L1"), at(2026, 11, 3), 5, 0);
    const QString live2 = header(QStringLiteral("FTO-L2"), at(2026, 11, 4), 2, 0);
    const QString old1 = header(QStringLiteral("FTO-R1"), at(2026, 10, 5), 4, 0);
    const QString old2 = header(QStringLiteral("FTO-R2"), at(2026, 10, 6), 1, 0);
    const QString paid = QStringLiteral("P");
    addPayment(live1, QStringLiteral("LIVE2"), 100, paid);
    addPayment(live2, QStringLiteral("LIVE2"), 100, paid);
    addPayment(old1, QStringLiteral("ARCH2"), 100, paid);
    addPayment(old2, QStringLiteral("ARCH2"), 100, paid);
    addPayment(live1, QStringLiteral("EACH"), 100, paid);
    addPayment(old1, QStringLiteral("EACH"), 100, paid);
    addPayment(live1, QStringLiteral("case9"), 100, paid);
    addPayment(old1, QStringLiteral("CASE9"), 100, paid);
    addPayment(live1, QStringLiteral("UNPAID"), 100, paid);
    addPayment(live2, QStringLiteral("UNPAID"), 100);
    addPayment(live1, QStringLiteral("RETURNED"), 100, paid);
    addPayment(old1, QStringLiteral("RETURNED"), 100, QStringLiteral("R"));
    // References come from outside the tool: trailing blanks aside, as the
    // server compared them; a tab or a leading blank makes another reference.
    addPayment(live1, QStringLiteral("BLANK1"), 100, paid);
    addPayment(old1, QStringLiteral("BLANK1 "), 100, paid);
    addPayment(live1, QStringLiteral("BLANK2"), 100, paid);
    addPayment(live2, QStringLiteral("blank2  "), 100, paid);
    addPayment(live1, QStringLiteral("TAB3"), 100, paid);
    addPayment(live2, QStringLiteral("TAB3\t"), 100, paid);
    addPayment(live1, QStringLiteral("LEAD4"), 100, paid);
    addPayment(old1, QStringLiteral(" LEAD4"), 100, paid);
    archive(old1);
    archive(old2);

    reports::runDoublePaymentReport(context(), reports::DoublePaymentOrder::Reference, QDate(2026, 12, 12), GetParam());
    QMap<QString, int> lines;
    const QStringList out = readTextFile(file("DuplicatePayment.txt"));
    for (qsizetype i = 7; i + 1 < out.size(); ++i)
        ++lines[out[i].left(32).trimmed().toUpper()];
    EXPECT_EQ(lines, (QMap<QString, int>{{QStringLiteral("ARCH2"), 2}, {QStringLiteral("BLANK1"), 2},
                                         {QStringLiteral("BLANK2"), 2}, {QStringLiteral("CASE9"), 2},
                                         {QStringLiteral("EACH"), 2}, {QStringLiteral("LIVE2"), 2}}));
}

// A reference's copies stand together in the order of the reference's key,
// even where a reference with a tab falls between its spellings in the
// order of the stored texts.
TEST_P(DoublePaymentsInParts, TheCopiesOfAReferenceStandTogether)
{
    const QString live = header(QStringLiteral("FTO-L1"), at(2026, 11, 3), 3, 0);
    const QString old = header(QStringLiteral("FTO-R1"), at(2026, 10, 5), 2, 0);
    const QString paid = QStringLiteral("P");
    addPayment(live, QStringLiteral("ORD5"), 100, paid);
    addPayment(live, QStringLiteral("ORD5\t"), 200, paid);
    addPayment(old, QStringLiteral("ORD5\t"), 300, paid);
    addPayment(old, QStringLiteral("ORD5 "), 400, paid);
    archive(old);

    reports::runDoublePaymentReport(context(), reports::DoublePaymentOrder::Account, QDate(2026, 12, 12), GetParam());
    QStringList references;
    const QStringList out = readTextFile(file("DuplicatePayment.txt"));
    for (qsizetype i = 7; i + 1 < out.size(); ++i)
        references << out[i].left(5);
    EXPECT_EQ(references, (QStringList{QStringLiteral("ORD5 "), QStringLiteral("ORD5 "), QStringLiteral("ORD5\t"),
                                       QStringLiteral("ORD5\t")}));
}

INSTANTIATE_TEST_SUITE_P(Parts, DoublePaymentsInParts, ::testing::Values(1, 3));

// The references of both tables are counted from their reference indexes
// alone, in their order: no sort groups them, and a payment row is read only
// through its reference.
TEST_F(DoublePayments, CountsReferencesFromTheReferenceIndexesWithoutASort)
{
    buildPayments();
    QStringList steps;
    for (const test::StatementPlan& plan : test::plansDuring(context().connection(), [&] {
             reports::runDoublePaymentReport(context(), reports::DoublePaymentOrder::Account, QDate(2026, 12, 12), 1);
         }))
        if (plan.statement.startsWith(QLatin1String("WITH twice")))
            steps << plan.steps;
    ASSERT_FALSE(steps.isEmpty());
    QStringList wrong;
    for (const QString& step : steps) {
        const QString read = step.section(QLatin1String(" USING"), 0, 0);
        const bool payments = read.contains(QLatin1String("WorkerRecords")) || read.endsWith(QLatin1String(" w"))
            || read.endsWith(QLatin1String(" p"));
        if ((payments && !step.contains(QLatin1String("_ReferenceNo"))) || step.contains(QLatin1String("FOR GROUP BY")))
            wrong << step;
    }
    EXPECT_TRUE(wrong.isEmpty()) << steps.join('\n').toStdString();
}

// The references are read in ranges cut at references of the payments:
// never between spellings of one reference that differ in trailing blanks,
// which would then be counted apart, one in each range. A reference with a
// tab, which sorts between them, is never a cut.
TEST_F(DoublePayments, TheRangesNeverPartTheSpellingsOfOneReference)
{
    const QString a = header(QStringLiteral("FTO-A"), at(2026, 12, 1), 37, 0);
    addPayment(a, QStringLiteral("A00"), 100, QStringLiteral("P"));
    for (int i = 1; i <= 12; ++i)
        for (const char* spelling : {"K%1", "K%1\tX", "K%1 "})
            addPayment(a, QString::fromLatin1(spelling).arg(i, 2, 10, QLatin1Char('0')), 100, QStringLiteral("P"));
    for (const int parts : {2, 3, 4, 5, 8}) {
        const KeyRanges ranges = reports::paymentKeyRanges(db(), QStringLiteral("ReferenceNo"), std::nullopt, parts);
        EXPECT_EQ(ranges.count(), parts);
        QMap<QString, QSet<int>> partsOfKey;
        for (int part = 0; part < ranges.count(); ++part)
            db().forEachRow(Sql(QStringLiteral("SELECT rtrim(ReferenceNo) FROM dedaridiz.WorkerRecords WHERE %1")
                                    .arg(ranges.condition(QStringLiteral("ReferenceNo"), part)),
                                ranges.binds(part)),
                            [&](const Row& r) { partsOfKey[r.value(0).toString()].insert(part); });
        EXPECT_EQ(partsOfKey.size(), 25) << parts;
        for (auto it = partsOfKey.cbegin(); it != partsOfKey.cend(); ++it)
            EXPECT_EQ(it.value().size(), 1) << parts << " parts: " << qPrintable(it.key());
    }
}

TEST_F(DoublePayments, NoReferencePaidTwiceGivesAnEmptyFile)
{
    const QString a = header(QStringLiteral("FTO-A"), at(2026, 12, 1), 2, 0);
    addPayment(a, QStringLiteral("REF1"), 10000, QStringLiteral("P"));
    addPayment(a, QStringLiteral("REF2"), 10000, QStringLiteral("P"));
    copyHeaderToArchive(a);
    reports::runDoublePaymentReport(context(), reports::DoublePaymentOrder::Reference, QDate(2026, 12, 12));
    EXPECT_EQ(readTextFile(file("DuplicatePayment.txt")), QStringList());
    expectShown("DuplicatePayment.txt");
}

} // namespace
} // namespace corvalis
