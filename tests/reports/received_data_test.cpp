#include "reports/received_data.h"

#include "reports_fixture.h"
#include "support/plan_scans.h"

namespace corvalis {
namespace {

using test::stamp;

class ReceivedData : public test::ReportsTest {
protected:
    ReceivedData()
    {
        for (const auto& [pocode, solId] : {std::pair<const char*, QVariant>{"SO1", QStringLiteral("38812000")},
                                            {"SO2", QVariant()},
                                            {"SO3", QStringLiteral("38813000")}})
            db().execute(Sql("INSERT INTO dedaridiz.Poinfo (Pocode, POName, DBName, POCategory, Sol_id, Status)"
                             " VALUES (?, ?, 'so', 'S', ?, 'Y')",
                             {QString::fromLatin1(pocode), QString::fromLatin1(pocode), solId}));
    }
    void pay(const QString& fto, const char* reference, const char* pocode, const char* account, qint64 paise,
             const QVariant& flag = {})
    {
        addPayment(fto, QString::fromLatin1(reference), paise, flag,
                   {.pocode = QString::fromLatin1(pocode), .workerAccount = QString::fromLatin1(account)});
    }
};

TEST_F(ReceivedData, OneBlockPerFtoWithAnOpenPaymentOfAMappedOffice)
{
    const QString r2 = addFto({.ftoNumber = QStringLiteral("FTO_R2")});
    pay(r2, "R2A", "SO1", "3880000005", 1000);
    const QString r1 = addFto({.ftoNumber = QStringLiteral("FTO_R1")});
    pay(r1, "R1A", "SO1", "3880000002", 10050);
    pay(r1, "R1B", "SO1", "3880000001", 20000, QStringLiteral("P"));
    pay(r1, "R1C", "SO2", "3880000009", 5000);
    pay(r1, "R1D", "SO3", "12", 700);
    // Open only in an office without a SOL ID, extracted, or without an open payment.
    pay(addFto({.ftoNumber = QStringLiteral("FTO_R3")}), "R3A", "SO2", "3880000010", 100);
    pay(addFto({.ftoNumber = QStringLiteral("FTO_R4"), .dateUpd = stamp(2026, 12, 11)}), "R4A", "SO1", "3880000011",
        100);
    pay(addFto({.ftoNumber = QStringLiteral("FTO_R5")}), "R5A", "SO1", "3880000012", 100, QStringLiteral("P"));

    EXPECT_TRUE(reports::runReceivedDataReport(context()));

    test::expectMatchesGolden(file("dazodupdate.txt"), QStringLiteral("dazodupdate.txt"));
    expectShown("dazodupdate.txt");
    EXPECT_TRUE(messages().isEmpty());
}

// A payment's office code finds its office whatever its case and trailing
// blanks, and the payments of one office stand together by account.
TEST_F(ReceivedData, AnOfficeCodeWithTrailingBlanksIsTheMappedOffice)
{
    const QString r1 = addFto({.ftoNumber = QStringLiteral("FTO_R1")});
    pay(r1, "R1A", "SO1", "3880000003", 300);
    pay(r1, "R1B", "SO1 ", "3880000001", 100);
    pay(r1, "R1C", "so1", "3880000002", 200);
    // Open only under the padded code.
    const QString r2 = addFto({.ftoNumber = QStringLiteral("FTO_R2")});
    pay(r2, "R2A", "SO3  ", "3880000004", 400);

    EXPECT_TRUE(reports::runReceivedDataReport(context()));

    const auto line = [](const char* office, const char* account, const char* amount) {
        return QString::fromLatin1(office).leftJustified(16) + QString::fromLatin1(account).rightJustified(14)
            + QString::fromLatin1(amount).rightJustified(15);
    };
    const QStringList lines = readTextFile(file("dazodupdate.txt"));
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines.mid(6, 3), (QStringList{line("SO1", "3880000001", "1"), line("so1", "3880000002", "2"),
                                            line("SO1", "3880000003", "3")}));
    EXPECT_EQ(lines.at(10), line("", "3", "6"));
    EXPECT_EQ(lines.at(18), line("SO3", "3880000004", "4"));
}

// The open FTOs lead to their payments, and each payment to its office by
// the office list's key, however the code is compared: never a scan, nor
// an index built for the run, of the payments or the FTOs.
TEST_F(ReceivedData, FindsThePaymentsThroughTheirFtosAndTheirOfficesByTheOfficeKey)
{
    pay(addFto({.ftoNumber = QStringLiteral("FTO_R1")}), "R1A", "SO1 ", "3880000001", 100);
    QStringList steps;
    for (const test::StatementPlan& plan :
         test::plansDuring(context().connection(), [&] { reports::runReceivedDataReport(context()); }))
        if (plan.statement.contains(QLatin1String("dedaridiz.Poinfo")))
            steps << plan.steps;
    ASSERT_FALSE(steps.isEmpty());
    for (const QString& step : steps)
        EXPECT_FALSE(step.startsWith(QLatin1String("SCAN")) || step.contains(QLatin1String("AUTOMATIC")))
            << step.toStdString();
    EXPECT_EQ(steps.filter(QStringLiteral("SEARCH p USING INDEX sqlite_autoindex_Poinfo_1")).size(), 2)
        << steps.join('\n').toStdString();
}

// Amounts and a total wider than their columns are printed whole, one
// blank after the account or the count before them.
TEST_F(ReceivedData, AmountsWiderThanTheirColumnKeepOneBlankAfterTheFieldBefore)
{
    constexpr qint64 nearTheTop = 9223372036854775000; // 92233720368547750 rupees
    const QString r1 = addFto({.ftoNumber = QStringLiteral("FTO_R1")});
    pay(r1, "R1A", "SO1", "38800000000001", nearTheTop);
    pay(r1, "R1B", "SO1", "3880000002", nearTheTop);
    ASSERT_TRUE(reports::runReceivedDataReport(context()));
    const QStringList lines = readTextFile(file("dazodupdate.txt"));
    ASSERT_EQ(lines.size(), 11);
    const QString rule(47, QLatin1Char('-'));
    EXPECT_EQ(lines.mid(6), (QStringList{QStringLiteral("SO1             38800000000001 92233720368547750"),
                                         QStringLiteral("SO1                 3880000002 92233720368547750"), rule,
                                         QStringLiteral("                             2 184467440737095500"), rule}));
}

TEST_F(ReceivedData, NothingReceivedSaysSoAndShowsNoEarlierFile)
{
    writeTextFile(file("dazodupdate.txt"), {QStringLiteral("earlier")});
    pay(addFto({.ftoNumber = QStringLiteral("FTO_R6")}), "R6A", "SO2", "3880000010", 100);
    EXPECT_FALSE(reports::runReceivedDataReport(context()));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("No Data received for CBS offices for processing...")});
    EXPECT_TRUE(env.windows().reports.isEmpty());
}

} // namespace
} // namespace corvalis
