/*
 * Tests for the junk-account report. It lists open payments of untransmitted FTOs whose account is
 * junk, replaces those accounts with 123456789 and re-seals the rows. A table checks the numeric
 * test and the junk rule directly. ViewerHost runs a step while the listing is on screen, to show
 * that the rows replaced are fixed when the list is made and re-checked against credit staging
 * before writing. Other tests cover credits still being posted, a clean run, and the index the
 * candidates are read through.
 */
#include "reports/junk_accounts.h"

#include "reports_fixture.h"
#include "support/plan_scans.h"
#include "support/seal_check.h"

namespace corvalis {
namespace {

using test::stamp;

// The cases show the rule. An account is junk when it is not numeric, holds no digit, or is longer
// than ten characters once trailing blanks are dropped. "38800000012" is numeric but 11 long,
// while " 123" keeps its leading blank in the count.
TEST(JunkAccountTest, KnownAccounts)
{
    struct Case {
        const char* account;
        bool numeric;
        bool junk;
    };
    const Case cases[] = {
        {"3880000001", true, false},   // ten digits
        {"38800000012", true, true},   // eleven: too long
        {"38800A0001", false, true},   // a letter among the digits
        {"----", false, true},         // no digit
        {"", false, true},
        {"   ", false, true},
        {"12,345", true, false},       // money with a thousands comma
        {"1e5", true, false},          // a float
        {"1d5", true, false},
        {"$120", true, false},
        {"-120", true, false},
        {"12.50", true, false},
        {" 123", true, false},         // a leading blank counts in the length only
        {"12-34", false, true},
        {"12 34", false, true},
        {"1e", false, true},
        {"-", true, true},             // numeric, but no digit
        {"123456789 ", true, false},   // trailing blanks do not count
    };
    for (const Case& c : cases) {
        // The account is quoted in the failure message so that leading and trailing blanks are
        // visible.
        EXPECT_EQ(reports::serverIsNumeric(QString::fromLatin1(c.account)), c.numeric) << '"' << c.account << '"';
        EXPECT_EQ(reports::isJunkAccount(QString::fromLatin1(c.account)), c.junk) << '"' << c.account << '"';
    }
}

// A window host that runs a step while the viewer is open.
class ViewerHost final : public WindowHost {
public:
    void showReport(const QString& reportFile) override
    {
        shown.append(reportFile);
        if (whileOpen)
            whileOpen();
    }
    void showServerSettings() override {}
    QStringList shown;
    std::function<void()> whileOpen;
};

class JunkAccounts : public test::ReportsTest {
protected:
    // Reads the account stored on the payment with this reference.
    QString account(const char* reference)
    {
        return db().scalar(Sql("SELECT WorkerAccount FROM dedaridiz.WorkerRecords WHERE ReferenceNo = ?",
                               {QString::fromLatin1(reference)}))
            .toString();
    }
    QVariant recordSeal(const char* reference)
    {
        return db().scalar(Sql("SELECT RcdChk FROM dedaridiz.WorkerRecords WHERE ReferenceNo = ?",
                               {QString::fromLatin1(reference)}));
    }
    // The seal the re-sealing must leave, computed from the row's values.
    qint32 expectedRecordSeal(const char* reference)
    {
        return test::sealcheck::expected(db(), test::sealcheck::record(QStringLiteral("RcdChk")),
                                         context().setting(setting::recordSalt), QStringLiteral("ReferenceNo = ?"),
                                         {QString::fromLatin1(reference)});
    }
    // Writes the account directly, leaving the row's seal as it was.
    void setAccount(const char* reference, const QString& value)
    {
        db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET WorkerAccount = ? WHERE ReferenceNo = ?",
                         {value, QString::fromLatin1(reference)}));
    }
};

TEST_F(JunkAccounts, ListsReplacesAndResealsExactlyTheJunkOpenPaymentsOfUntransmittedFtos)
{
    const QString open = addFto({.ftoNumber = QStringLiteral("GJ3806001_011226FTO_000555_EXTRA_LONG_NUMBER")});
    addPayment(open, QStringLiteral("JR03"), 100, {}, {.workerAccount = QStringLiteral("----")});
    addPayment(open, QStringLiteral("JR01"), 10000, {}, {.workerAccount = QStringLiteral("38800000012")});
    addPayment(open, QStringLiteral("JR02"), 2050, {},
               {.workerName = QStringLiteral("Hasmukhbhai Devjibhai"), .workerAccount = QStringLiteral("38800A0001")});
    addPayment(open, QStringLiteral("JR04"), 100, {}, {.workerAccount = QStringLiteral("3880000001")});
    addPayment(open, QStringLiteral("JR05"), 5, {},
               {.poname = QStringLiteral("Karamsad Sub Post"), .transDate = QStringLiteral("02/12/2026")});
    // The account is blanked after the payment is added, so an empty account is among the listed
    // junk.
    setAccount("JR05", QString());
    // A thousands comma still counts as numeric, so "12,345" stays.
    addPayment(open, QStringLiteral("JR06"), 100, {}, {.workerAccount = QStringLiteral("12,345")});
    // Flag P makes JR08 no longer open, so its junk account is kept.
    addPayment(open, QStringLiteral("JR08"), 100, QStringLiteral("P"), {.workerAccount = QStringLiteral("ABC")});
    const QString transmitted = addFto({.ftoNumber = QStringLiteral("GJ3806001_011226FTO_000556")});
    // The transmitted FTO's payment and the one sent to the backup tray are outside the
    // candidates, and both keep "ABC".
    addPayment(transmitted, QStringLiteral("JT01"), 100, {}, {.workerAccount = QStringLiteral("ABC")});
    transmit(transmitted);
    const QString parked = addFto({.ftoNumber = QStringLiteral("GJ3806001_011226FTO_000557")});
    addPayment(parked, QStringLiteral("JB01"), 100, {}, {.workerAccount = QStringLiteral("ABC")});
    sendToBackupTray(parked);
    // Replaced by an earlier run: sealed again.
    addPayment(open, QStringLiteral("JR09"), 700, {}, {.workerAccount = QStringLiteral("123456789")});

    ViewerHost host;
    AppContext ctx(env.folder(), env.clock(), env.prompter(), env.locale(), host, QString());
    ctx.serverName = context().serverName;
    ctx.saPassword = context().saPassword;
    // A junk payment the money-order side adds while the list is on screen.
    host.whileOpen = [&] { addPayment(open, QStringLiteral("JR10"), 100, {}, {.workerAccount = QStringLiteral("XYZ")}); };

    reports::runJunkAccountReport(ctx, QDate(2026, 12, 10));

    test::expectMatchesGolden(file("Junk_ac.txt"), QStringLiteral("Junk_ac.txt"));
    EXPECT_EQ(host.shown, QStringList{file("Junk_ac.txt")});
    ASSERT_EQ(env.prompter().messages().size(), 1u);
    EXPECT_EQ(messages()[0], QStringLiteral("Kindly take printout and ask the  State Government authority to correct "
                                            "with correct account number. For error handling this account numbers "
                                            "are changed to 123456789 "));
    EXPECT_EQ(env.prompter().messages()[0].title, titles::utility);
    EXPECT_EQ(env.prompter().messages()[0].icon, MessageIcon::Critical);

    // Each listed payment carries the placeholder and a seal matching its new values.
    for (const char* listed : {"JR01", "JR02", "JR03", "JR05", "JR09"}) {
        EXPECT_EQ(account(listed), QStringLiteral("123456789")) << listed;
        EXPECT_EQ(recordSeal(listed).toInt(), expectedRecordSeal(listed)) << listed;
    }
    EXPECT_EQ(account("JR04"), QStringLiteral("3880000001"));
    EXPECT_EQ(account("JR06"), QStringLiteral("12,345"));
    EXPECT_EQ(account("JR08"), QStringLiteral("ABC"));
    EXPECT_EQ(account("JT01"), QStringLiteral("ABC"));
    EXPECT_EQ(account("JR10"), QStringLiteral("XYZ"));
    // An untouched row keeps its zero seal, which shows that re-sealing reaches only the listed
    // rows.
    EXPECT_EQ(recordSeal("JR04").toInt(), 0);
    EXPECT_EQ(db().scalar(Sql("SELECT WorkerAccount FROM dedaridiz.WorkerRecordsback WHERE ReferenceNo = 'JB01'")),
              QVariant(QStringLiteral("ABC")));
}

// The posting writes a credit's outcome back on the payment whose account it
// was staged with: an FTO whose credits are still with Finacle keeps its
// payments' accounts, or the posting leaves them open and they are paid twice.
TEST_F(JunkAccounts, PaymentsOfFtosWithCreditsStillWithFinacleKeepTheirAccounts)
{
    struct Case {
        const char* what;
        const char* table; // nullptr: no credit
        const char* status;
        const char* processed;
        bool replaced;
    };
    // Only a history credit that is posted with a date releases the payment. Any staging-table
    // credit, a history status other than P, or a missing processed date keeps the account.
    const Case cases[] = {
        {"staged", "FinacleTrantemp", "E", nullptr, false},
        // Any credit of the staging table counts, posted or refused.
        {"posted, not yet moved to the history", "FinacleTrantemp", "P", "2026-12-11 16:00:00", false},
        // Only the status keeps this one, only the missing date the next.
        {"in the history, to be posted", "FinacleTransactions", "E", "2026-12-11 16:00:00", false},
        {"in the history, refused without a date", "FinacleTransactions", "I", nullptr, false},
        {"in the history, posted", "FinacleTransactions", "P", "2026-12-11 16:00:00", true},
        {"no credit", nullptr, nullptr, nullptr, true},
    };
    QStringList expectedListed;
    // n numbers both the reference JC1 to JC6 and the FTO number, so each case has its own FTO.
    int n = 0;
    for (const Case& c : cases) {
        const QString reference = QStringLiteral("JC%1").arg(++n);
        const QString serial = addFto({.ftoNumber = QStringLiteral("GJ3806001_011226FTO_00070%1").arg(n)});
        addPayment(serial, reference, 100, {}, {.workerAccount = QStringLiteral("000000004001201")});
        // A case with no table gets no credit row at all.
        if (c.table)
            db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.%1 (MeridalNo, FinacleNumber, Sol_ID, TransDate,"
                                            " Msgserial, ReferenceNo, pocode, Amount, FTONumber, PreparedDate, Status,"
                                            " ProcessedDate, filenumber) VALUES ('000000004001201', '3610001201',"
                                            " '38812000', '01/12/2026', ?, ?, 'SO1', 100, ?, '2026-12-11 00:00:00', ?, ?, 1)")
                                 .arg(QLatin1String(c.table)),
                             {serial, reference, QStringLiteral("FTO_00070%1").arg(n), QLatin1String(c.status),
                              c.processed ? QVariant(QLatin1String(c.processed)) : QVariant()}));
        if (c.replaced)
            expectedListed << reference;
    }

    reports::runJunkAccountReport(context(), QDate(2026, 12, 10));

    QFile report(file("Junk_ac.txt"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    QStringList listed;
    for (const QByteArray& line : report.readAll().split('\n'))
        if (const qsizetype at = line.indexOf("JC"); at > 0)
            listed << QString::fromLatin1(line.mid(at, 3));
    // Only JC5 and JC6 are expected, in the order the cases run.
    EXPECT_EQ(listed, expectedListed);
    n = 0;
    for (const Case& c : cases) {
        const QByteArray reference = QStringLiteral("JC%1").arg(++n).toLatin1();
        EXPECT_EQ(account(reference.constData()),
                  c.replaced ? QStringLiteral("123456789") : QStringLiteral("000000004001201"))
            << c.what;
    }
}

// Staged by another copy of the tool while the list is on screen: listed, but
// no longer replaced.
TEST_F(JunkAccounts, APaymentStagedWhileTheListIsShownKeepsItsAccount)
{
    const QString serial = addFto({.ftoNumber = QStringLiteral("GJ3806001_011226FTO_000801")});
    addPayment(serial, QStringLiteral("JS01"), 100, {}, {.workerAccount = QStringLiteral("000000004001201")});
    const QString other = addFto({.ftoNumber = QStringLiteral("GJ3806001_011226FTO_000802")});
    addPayment(other, QStringLiteral("JS02"), 100, {}, {.workerAccount = QStringLiteral("ABC")});

    ViewerHost host;
    AppContext ctx(env.folder(), env.clock(), env.prompter(), env.locale(), host, QString());
    ctx.serverName = context().serverName;
    ctx.saPassword = context().saPassword;
    // The server builder's connection stands for the other copy.
    host.whileOpen = [&] {
        db().execute(Sql("INSERT INTO dedaridiz.FinacleTrantemp (MeridalNo, FinacleNumber, Sol_ID, TransDate, Msgserial,"
                         " ReferenceNo, pocode, Amount, FTONumber, PreparedDate, Status) VALUES ('000000004001201',"
                         " '3610001201', '38812000', '01/12/2026', ?, 'JS01', 'SO1', 100, 'FTO_000801',"
                         " '2026-12-12 00:00:00', 'E')",
                         {serial}));
    };

    reports::runJunkAccountReport(ctx, QDate(2026, 12, 12));

    EXPECT_EQ(host.shown, QStringList{file("Junk_ac.txt")});
    EXPECT_EQ(account("JS01"), QStringLiteral("000000004001201"));
    EXPECT_EQ(account("JS02"), QStringLiteral("123456789"));
}

// The open payments lead to their FTOs, never every FTO not yet transmitted
// to its payments: those FTOs are many more on a site whose FTOs wait long
// for their transmission.
TEST_F(JunkAccounts, TheCandidatesAreReadFromTheOpenPayments)
{
    const QString open = addFto({.ftoNumber = QStringLiteral("GJ3806001_011226FTO_000555")});
    addPayment(open, QStringLiteral("JR01"), 10000, {}, {.workerAccount = QStringLiteral("38800000012")});
    // Candidates are reached by scanning the open-work index of payments first, not by starting
    // from the FTOs.
    EXPECT_EQ(test::firstStepsOf(context().connection(), QStringLiteral("SELECT w.rowid"),
                                 [&] { reports::runJunkAccountReport(context(), QDate(2026, 12, 12)); }),
              QStringList{QStringLiteral("SCAN w USING INDEX IX_WorkerRecords_OpenWork")});
}

TEST_F(JunkAccounts, NoJunkShowsAnEmptyListAndStillResealsThePlaceholders)
{
    const QString open = addFto({.ftoNumber = QStringLiteral("GJ3806001_011226FTO_000600")});
    addPayment(open, QStringLiteral("K01"), 100, {}, {.workerAccount = QStringLiteral("3880000001")});
    addPayment(open, QStringLiteral("K02"), 300, {}, {.workerAccount = QStringLiteral("123456789")});

    reports::runJunkAccountReport(context(), QDate(2026, 12, 12));

    // An empty listing is still shown, and no prompt appears.
    EXPECT_EQ(QFileInfo(file("Junk_ac.txt")).size(), 0);
    expectShown("Junk_ac.txt");
    EXPECT_TRUE(messages().isEmpty());
    // The placeholder row K02 is re-sealed even with no junk, while K01's seal stays zero.
    EXPECT_EQ(recordSeal("K02").toInt(), expectedRecordSeal("K02"));
    EXPECT_EQ(recordSeal("K01").toInt(), 0);
}

} // namespace
} // namespace corvalis
