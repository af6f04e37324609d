#include "reports/double_payments.h"

#include "compare_fixture.h"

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

INSTANTIATE_TEST_SUITE_P(Parts, DoublePaymentsInParts, ::testing::Values(1, 3));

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
