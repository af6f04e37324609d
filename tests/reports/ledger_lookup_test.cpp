/*
 * Tests reports::runLedgerLookup, which finds an account's or a beneficiary's payments, writes
 * them to Ledger_beneficiary.txt and shows that file. The fixture's constructor makes one FTO, and
 * every pay() and credit() call writes against that FTO. pay() adds a payment with an optional
 * flag, process date and rejection reason. credit() adds the matching bank transaction.
 * references() reads the reference numbers back out of the written file. Each test seeds payments,
 * runs a lookup as on 12/12/2026, and checks the file, the messages or the windows shown.
 */
#include "reports/ledger_lookup.h"

#include "reports_fixture.h"

namespace corvalis {
namespace {

using reports::LedgerKey;
using test::stamp;

class LedgerLookup : public test::ReportsTest {
protected:
    // The serial kept in fto is set here, before any test body runs, so every pay() and credit()
    // call has an FTO to attach to.
    LedgerLookup() { fto = addFto({.ftoNumber = QStringLiteral("FTO_L1")}); }
    void pay(const char* reference, const char* account, qint64 paise, const QVariant& flag = {},
             const QVariant& processed = {}, const QVariant& reason = {})
    {
        addPayment(fto, QString::fromLatin1(reference), paise, flag,
                   {.workerAccount = QString::fromLatin1(account), .processDate = processed,
                    .rejectionReason = reason});
    }
    void credit(const char* reference, const char* account)
    {
        // The three bound values fill the three placeholders in order: account as MeridalNo, the
        // fixture's serial as Msgserial, then the reference. FTONumber 'FTO_L1' matches the number
        // the constructor gave the FTO.
        db().execute(Sql("INSERT INTO dedaridiz.FinacleTransactions (MeridalNo, FinacleNumber, CIF_ID, Sol_ID,"
                         " TransDate, Msgserial, ReferenceNo, pocode, Amount, FTONumber, PreparedDate, Status,"
                         " ProcessedDate, Remarks, filenumber) VALUES (?, '1234567890', 'C1', '38812000',"
                         " '01/12/2026', ?, ?, 'SO1', 150000, 'FTO_L1', '2026-12-02 00:00:00', 'P',"
                         " '2026-12-03 00:00:00', NULL, 1)",
                         {QString::fromLatin1(account), fto, QString::fromLatin1(reference)}));
    }
    QStringList references()
    {
        QStringList out;
        const QStringList lines = readTextFile(file("Ledger_beneficiary.txt"));
        // The first six lines are skipped as the heading. Each reference is cut from columns 49 to
        // 78 and trimmed.
        for (qsizetype i = 6; i < lines.size(); ++i)
            out << lines[i].mid(49, 30).trimmed();
        return out;
    }
    QString fto;
};

TEST_F(LedgerLookup, AnAccountsPaymentsWithTheirCreditsUnprocessedFirst)
{
    // Three payments to 3880000001 are seeded. One is processed and has its credit, one is
    // unprocessed, and one is rejected with a reason. The payment to 3880000009 must stay out of
    // the file.
    pay("B100_01", "3880000001", 150000, QStringLiteral("P"), stamp(2026, 12, 3), QString());
    credit("B100_01", "3880000001");
    pay("B100_02", "3880000001", 50);
    pay("B200_01", "3880000001", 1000, QStringLiteral("I"), stamp(2026, 12, 2), QStringLiteral("Invalid AC Number"));
    pay("B300_01", "3880000009", 1000);

    // The key has blanks on both sides. The lookup must still succeed and give the golden file.
    EXPECT_TRUE(reports::runLedgerLookup(context(), LedgerKey::MeridalAccount, QStringLiteral(" 3880000001 "),
                                         QDate(2026, 12, 12)));

    test::expectMatchesGolden(file("Ledger_beneficiary.txt"), QStringLiteral("Ledger_beneficiary_account.txt"));
    expectShown("Ledger_beneficiary.txt");
}

TEST_F(LedgerLookup, ABeneficiaryIdMatchesTheBeginningOfReferencesTakingItsWildcardsLiterally)
{
    // These references hold '_' and '%' literally. B1X0B would match "B1_0" if '_' were a
    // wildcard. XB1_0D holds the key but does not begin with it. O'NEIL1 carries a quote.
    pay("B1_0A", "1", 100);
    pay("B1X0B", "2", 100);
    pay("B1%0C", "3", 100);
    pay("XB1_0D", "4", 100);
    pay("O'NEIL1", "5", 100);
    struct Case {
        const char* key;
        QStringList found;
    };
    // "b1%" finds B1%0C, so the case of letters does not matter. "B1" finds all three references
    // that begin with it.
    const Case cases[] = {
        {"B1_0", {QStringLiteral("B1_0A")}},
        {"b1%", {QStringLiteral("B1%0C")}},
        {"B1", {QStringLiteral("B1%0C"), QStringLiteral("B1_0A"), QStringLiteral("B1X0B")}},
        {"O'NEIL", {QStringLiteral("O'NEIL1")}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(reports::runLedgerLookup(context(), LedgerKey::BeneficiaryId, QString::fromLatin1(c.key),
                                             QDate(2026, 12, 12)))
            << c.key;
        EXPECT_EQ(references(), c.found) << c.key;
        EXPECT_TRUE(readTextFile(file("Ledger_beneficiary.txt"))[1].startsWith(
            QStringLiteral("Ledger details according to Beneficiary ID  as on   ")));
    }
}

// Nothing found: the file is emptied, so no earlier worker's payments stand
// under its name, and the message stands in for the viewer.
TEST_F(LedgerLookup, NothingFoundEmptiesTheFileAndGivesTheMessageInsteadOfTheViewer)
{
    pay("B100_01", "3880000001", 100);
    for (const LedgerKey kind : {LedgerKey::MeridalAccount, LedgerKey::BeneficiaryId}) {
        // The file is refilled before each kind of key. A size of zero afterwards then shows that
        // the lookup emptied it, not merely left it unwritten.
        writeTextFile(file("Ledger_beneficiary.txt"), {QStringLiteral("earlier")});
        // Cleared so that messages()[0] is this run's message.
        env.prompter().clear();
        EXPECT_FALSE(reports::runLedgerLookup(context(), kind, QStringLiteral("99"), QDate(2026, 12, 12)));
        EXPECT_EQ(messages(), QStringList{QStringLiteral("No Account Number / Beneficiary found")});
        EXPECT_EQ(env.prompter().messages()[0].title, QString());
        QFile written(file("Ledger_beneficiary.txt"));
        ASSERT_TRUE(written.exists());
        EXPECT_EQ(written.size(), 0);
    }
    EXPECT_TRUE(env.windows().reports.isEmpty());
}

// A blank key is looked up like any other: as a beneficiary ID it begins
// every reference number; as a Meridal number it is the blank account, not
// a missing one.
TEST_F(LedgerLookup, ABlankKeyFindsEveryPaymentOrThoseWithABlankAccount)
{
    pay("B100_01", "3880000001", 100);
    pay("B200_01", "3880000002", 100);
    pay("B300_01", "3880000003", 100);
    // B200_01 gets a blank account and B300_01 a null one. This separates the two for the Meridal
    // key.
    db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET WorkerAccount = '' WHERE ReferenceNo = 'B200_01'"));
    db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET WorkerAccount = NULL WHERE ReferenceNo = 'B300_01'"));
    struct Case {
        LedgerKey kind;
        const char* key;
        QStringList found;
    };
    // A blank or all-blank beneficiary ID finds all three payments. A blank or all-blank Meridal
    // key finds only the blank account, never the null one.
    const Case cases[] = {
        {LedgerKey::BeneficiaryId, "", {"B100_01", "B200_01", "B300_01"}},
        {LedgerKey::BeneficiaryId, "   ", {"B100_01", "B200_01", "B300_01"}},
        {LedgerKey::MeridalAccount, "", {"B200_01"}},
        {LedgerKey::MeridalAccount, "  ", {"B200_01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(reports::runLedgerLookup(context(), c.kind, QString::fromLatin1(c.key), QDate(2026, 12, 12)));
        EXPECT_EQ(references(), c.found);
        expectShown("Ledger_beneficiary.txt");
    }
    EXPECT_TRUE(messages().isEmpty());
}

} // namespace
} // namespace corvalis
