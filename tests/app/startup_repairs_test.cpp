/*
 * Tests each startup repair on its own against a seeded database. Each test adds FTOs, credit rows
 * or account mappings that the repair must change, next to others that differ in one condition,
 * and checks that only the first kind change. The repairs return parked FTOs, restore extraction
 * dates, delete bad mappings, number, seal, reopen and close FTOs, and the closing path is checked
 * to roll back as a whole. The last test runs all eleven repairs over consistent data and expects
 * the database snapshot unchanged after each.
 */
#include "app/startup_repairs.h"

#include "db/fto_changes.h"
#include "platform/errors.h"
#include "support/golden.h"
#include "startup_fixture.h"

#include <functional>

namespace corvalis {
namespace {

using test::Pay;
using test::stamp;

const QString P = QStringLiteral("P");
const QString yesterday = QStringLiteral("2026-12-11 00:00:00");

class StartupRepairs : public test::StartupTest {
protected:
    StartupRepairs() { env.connect(); }

    // One column of the FTO's payments, in stored order.
    QStringList column(const QString& serial, const QString& name)
    {
        QStringList values;
        for (const Row& row : payments(serial, name))
            values << test::texts(row).value(0);
        return values;
    }
    QStringList header(const QString& serial, const QString& columns) { return test::texts(fto(serial, columns)); }
    std::vector<Row> everything(const QString& serial) { return payments(serial, QStringLiteral("*")); }
    // The first column of the first row, read as an int.
    int count(const QString& query, const QVariantList& binds = {}) { return db().scalar(Sql(query, binds)).toInt(); }
};

TEST_F(StartupRepairs, BackTrayFtoWithOutcomesReturnsWholeToTheMasterTray)
{
    // One payment settled and sealed, one open: at least one outcome is enough to bring the FTO
    // back.
    const QString settled = addFto({}, {{P, yesterday, 5}, {}});
    // Non-default values in these columns make the whole-row comparison fail if any column is
    // dropped on the way back.
    db().execute(Sql("UPDATE dedaridiz.FilesReceived SET DrName = 'Block Officer', DrBBan = '123456789012',"
                     " DrBICFI = 'SBIN00001', DrBranchId = 'BR0001' WHERE MsgSerial = ?",
                     {settled}));
    // Captured before parking, so the comparison covers the round trip through the backup tables.
    const Row header = fto(settled, QStringLiteral("*"));
    const auto paymentRows = everything(settled);
    sendToBackupTray(settled);
    const QString open = addFto({}, {{}, {}});
    sendToBackupTray(open);

    startup::returnSettledFtosFromBackupTray(context());

    // All twenty header columns, the PFMS ones too, and every payment.
    EXPECT_EQ(fto(settled, QStringLiteral("*")), header);
    EXPECT_EQ(everything(settled), paymentRows);
    // Returning moves rather than copies: no row of the FTO is left in either backup table.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FilesReceivedback WHERE MsgSerial = ?", {settled}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.WorkerRecordsback WHERE MsgSerial = ?", {settled}), 0);
    // An FTO whose payments are all open stays parked.
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FilesReceivedback WHERE MsgSerial = ?", {open}), 1);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.WorkerRecordsback WHERE MsgSerial = ?", {open}), 2);
    // The parked FTO has no row in the main header table.
    EXPECT_TRUE(fto(open, QStringLiteral("MsgSerial")).isEmpty());
}

TEST_F(StartupRepairs, UnpostedCreditsPutTheExtractionMarkBack)
{
    const QString twoDays = addFto({}, {{}, {}});
    // Status E credits with no processed date: staged but not posted.
    stageCredits(twoDays, stamp(2026, 12, 10), QStringLiteral("E"), QVariant());
    // Moves only the newest credit row to the 11th at 09:45, so the two rows carry different
    // prepared days.
    db().execute(Sql("UPDATE dedaridiz.FinacleTransactions SET PreparedDate = ? WHERE ReferenceNo ="
                     " (SELECT max(ReferenceNo) FROM dedaridiz.FinacleTransactions WHERE Msgserial = ?)",
                     {stamp(2026, 12, 11, 9, 45), twoDays}));
    const QString posted = addFto({}, {{P, yesterday}});
    stageCredits(posted, yesterday, P, yesterday);
    const QString transmitted = addFto({.msgSerial2 = sqlvalue::newGuid()}, {{}});
    stageCredits(transmitted, yesterday, QStringLiteral("E"), QVariant());
    // Already dated on the 9th: an existing DateUpd is kept even though its credits were prepared
    // later.
    const QString marked = addFto({.dateUpd = stamp(2026, 12, 9)}, {{}});
    stageCredits(marked, yesterday, QStringLiteral("E"), QVariant());

    startup::restoreExtractionMarks(context());

    // The latest prepared day, at midnight.
    EXPECT_EQ(fto(twoDays, QStringLiteral("DateUpd")).value(0).toString(), stamp(2026, 12, 11));
    // Posted credits (status P) and transmitted FTOs get no date back.
    EXPECT_TRUE(fto(posted, QStringLiteral("DateUpd")).value(0).isNull());
    EXPECT_TRUE(fto(transmitted, QStringLiteral("DateUpd")).value(0).isNull());
    EXPECT_EQ(fto(marked, QStringLiteral("DateUpd")).value(0).toString(), stamp(2026, 12, 9));
}

TEST_F(StartupRepairs, MappingsWithoutOldAccountAreDeletedSilently)
{
    addMapping(QVariant(), QStringLiteral("1000000001"), QStringLiteral("38812000"));
    addMapping(QStringLiteral(""), QStringLiteral("1000000002"), QStringLiteral("38812000"));
    // Blanks only count as no old account, like null and the empty string.
    addMapping(QStringLiteral("   "), QStringLiteral("1000000003"), QStringLiteral("38812000"));
    addMapping(QStringLiteral("3880000004"), QStringLiteral("1000000004"), QStringLiteral("38812000"));

    startup::deleteMappingsWithoutOldAccount(context());

    EXPECT_EQ(db().rows(Sql("SELECT Finacle_Account_Number FROM dedaridiz.Finaclemaster")),
              (std::vector<Row>{{QStringLiteral("1000000004")}}));
    // These rows go without a message or report.
    EXPECT_TRUE(env.prompter().texts().isEmpty());
    EXPECT_TRUE(env.windows().reports.isEmpty());
}

TEST_F(StartupRepairs, SwappedMappingsAreReportedThenDeleted)
{
    // Three rows store the SOL ID as the old account; the fourth has a distinct old account and
    // survives.
    addMapping(QStringLiteral("38812000"), QStringLiteral("1000000001"), QStringLiteral("38812000"));
    addMapping(QStringLiteral("38800100"), QStringLiteral("1000000002"), QStringLiteral("38800100"));
    addMapping(QStringLiteral("38800100"), QStringLiteral("1000000003"), QStringLiteral("38800100"));
    addMapping(QStringLiteral("3880000004"), QStringLiteral("1000000004"), QStringLiteral("38812000"));

    startup::dropSwappedMappings(context());

    ASSERT_EQ(env.prompter().messages().size(), 1u);
    const Message& m = env.prompter().messages().front();
    // The text is compared exactly, double space included.
    EXPECT_EQ(m.text, QStringLiteral("Kindly redo the importing of  old account new account mapping process once again "
                                     "for this SOL ID..."));
    EXPECT_EQ(m.title, QStringLiteral("Info Done"));
    EXPECT_EQ(m.icon, MessageIcon::Information);
    const QString file = env.path(QStringLiteral("wrong_import_of_Old_ac_mapping.txt"));
    EXPECT_EQ(env.windows().reports, QStringList{file});
    // The repair records the report path in the context and opens the report once.
    EXPECT_EQ(context().reportFilePath, file);
    test::expectMatchesGolden(file, QStringLiteral("wrong_import_of_Old_ac_mapping_startup.txt"));
    EXPECT_EQ(db().rows(Sql("SELECT Finacle_Account_Number FROM dedaridiz.Finaclemaster")),
              (std::vector<Row>{{QStringLiteral("1000000004")}}));
}

TEST_F(StartupRepairs, ClosedFtoPartlyNumberedHasTheRestNumberedAndResealed)
{
    // Every FTO here is dated and not transmitted; flag and MsgSerial2 are varied per FTO.
    const auto closedFto = [&](const std::vector<Pay>& pays, const QVariant& msgSerial2 = QVariant(),
                               const QVariant& flag = P) {
        return addFto({.dateUpd = yesterday, .msgSerial2 = msgSerial2, .flag = flag}, pays);
    };
    // Form numbers 1, 1 and none: the gap takes 1 and all three payments are sealed again.
    const QString partly = closedFto({{P, yesterday, 0, 1}, {P, yesterday, 0, 1}, {P, yesterday, 0}});
    // Numbers 3, 2 and none: existing numbers stay and the gap gets 2.
    const QString mixed = closedFto({{P, yesterday, 0, 3}, {P, yesterday, 0, 2}, {P, yesterday, 0}});
    const QString noneNumbered = closedFto({{P, yesterday, 0}, {P, yesterday, 0}});
    const QString transmitted = closedFto({{P, yesterday, 0, 1}, {P, yesterday, 0}}, sqlvalue::newGuid());
    // A header without flag is not closed, so its payments stay as they are.
    const QString openHeader = closedFto({{P, yesterday, 0, 1}, {P, yesterday, 0}}, QVariant(), QVariant());
    // An initializer list, iterated twice in the same order so each FTO lines up with its captured
    // rows; on failure i shows the 1-based position.
    const auto untouched = {noneNumbered, transmitted, openHeader};
    std::vector<std::vector<Row>> before;
    for (const QString& s : untouched)
        before.push_back(everything(s));

    startup::numberRestOfClosedFtos(context());

    EXPECT_EQ(column(partly, QStringLiteral("Formno")), (QStringList{"1", "1", "1"}));
    EXPECT_EQ(freshPaymentSeals(partly), 3);
    // Numbers that differ: the lowest is taken.
    EXPECT_EQ(column(mixed, QStringLiteral("Formno")), (QStringList{"3", "2", "2"}));
    EXPECT_EQ(freshPaymentSeals(mixed), 3);
    std::size_t i = 0;
    for (const QString& s : untouched)
        EXPECT_EQ(everything(s), before[i++]) << i;
}

TEST_F(StartupRepairs, SealedPaymentsOfTransmittedFtosAreNumbered)
{
    const QString transmitted =
        addFto({.dateUpd = yesterday, .updChk = 77, .msgSerial2 = sqlvalue::newGuid(), .flag = P},
               {{P, yesterday, 5}, {QStringLiteral("E"), yesterday, 5}, {P, yesterday}, {QVariant(), QVariant(), 5}});
    // Header without a seal: nothing is numbered.
    const QString unsealedHeader =
        addFto({.dateUpd = yesterday, .msgSerial2 = sqlvalue::newGuid(), .flag = P}, {{P, yesterday, 5}});
    // Sealed but not transmitted: nothing is numbered.
    const QString untransmitted = addFto({.dateUpd = yesterday, .updChk = 77, .flag = P}, {{P, yesterday, 5}});

    startup::numberSealedPaymentsOfTransmittedFtos(context());

    EXPECT_EQ(column(transmitted, QStringLiteral("Formno")), (QStringList{"1", "<null>", "<null>", "<null>"}));
    EXPECT_EQ(column(unsealedHeader, QStringLiteral("Formno")), (QStringList{"<null>"}));
    EXPECT_EQ(column(untransmitted, QStringLiteral("Formno")), (QStringList{"<null>"}));
}

TEST_F(StartupRepairs, TransmittedFtoWithoutOutcomeIsTakenBackToProcessed)
{
    // Closed and dated the 11th with a zero header seal; it is sealed again only once a
    // transmitted FTO without outcome is found.
    const QString stale = addFto({.dateUpd = yesterday, .updChk = 0, .flag = P, .rejectionReason = QStringLiteral(""),
                                  .cntrname = QStringLiteral("Kestal"), .clerkname = QStringLiteral("Ravi Kumar"),
                                  .formno = 1},
                                 {{P, yesterday, 0, 1}});
    // Dated 11:00 today, after the fixture clock's 10:30, so later than now and never resealed.
    const QString later = addFto({.dateUpd = stamp(2026, 12, 12, 11, 0), .updChk = 0, .flag = P}, {{P, yesterday}});

    // Nothing transmitted without an outcome: no seal is touched.
    startup::reopenTransmittedFtosWithoutOutcome(context());
    EXPECT_EQ(fto(stale, QStringLiteral("UpdChk")).value(0).toInt(), 0);

    // Transmitted with no header flag and a rejection reason set.
    const QString noOutcome = addFto({.dateUpd = yesterday, .msgSerial2 = sqlvalue::newGuid(),
                                      .rejectionReason = QStringLiteral("Held")},
                                     {{P, yesterday}});
    startup::reopenTransmittedFtosWithoutOutcome(context());

    // Reopening clears MsgSerial2, sets flag P and empties the rejection reason, then seals the
    // header.
    EXPECT_EQ(header(noOutcome, QStringLiteral("MsgSerial2, Flag, RejectionReason")),
              (QStringList{"<null>", "P", ""}));
    EXPECT_TRUE(ftoSealFresh(noOutcome));
    // Every closed FTO processed before now is sealed again.
    EXPECT_TRUE(ftoSealFresh(stale));
    EXPECT_EQ(fto(later, QStringLiteral("UpdChk")).value(0).toInt(), 0);
}

TEST_F(StartupRepairs, FtoWithEveryPaymentSettledIsClosed)
{
    const QString complete = addFto({}, {{P, stamp(2026, 12, 11, 15, 0)}, {QStringLiteral("I"), stamp(2026, 12, 10, 16, 0)}});
    const QString oneOpen = addFto({}, {{P, yesterday}, {}});
    const QString transmitted = addFto({.msgSerial2 = sqlvalue::newGuid()}, {{P, yesterday}});
    // No payments at all: not closed, though none is open.
    const QString empty = addFto({.numberRecd = 0}, {});
    const auto untouched = {oneOpen, transmitted, empty};
    std::vector<Row> before;
    for (const QString& s : untouched)
        before.push_back(fto(s, QStringLiteral("*")));

    startup::closeCompleteFtos(context());

    EXPECT_EQ(column(complete, QStringLiteral("Formno")), (QStringList{"1", "1"}));
    // Counter name, trimmed clerk name and form number 1 are written along with flag and date.
    EXPECT_EQ(header(complete, QStringLiteral("Flag, RejectionReason, DateUpd, cntrname, clerkname, Formno")),
              (QStringList{"P", "", "2026-12-10 16:00:00", "Kestal", "Ravi Kumar", "1"}));
    EXPECT_TRUE(ftoSealFresh(complete));
    std::size_t i = 0;
    for (const QString& s : untouched)
        EXPECT_EQ(fto(s, QStringLiteral("*")), before[i++]) << i;
    // The settled payment of an FTO with an open payment gets no number either.
    EXPECT_EQ(column(oneOpen, QStringLiteral("Formno")), (QStringList{"<null>", "<null>"}));
}

TEST_F(StartupRepairs, ClosingIsWholeOrNotAtAll)
{
    const QString complete = addFto({}, {{P, yesterday}, {P, yesterday}});
    // The header is closed after its payments: refusing it shows that the
    // payments' numbering is undone with it.
    db().execute(Sql("CREATE TRIGGER dedaridiz.refuse_closing BEFORE UPDATE OF Flag ON FilesReceived"
                     " BEGIN SELECT RAISE(ABORT, 'closing refused'); END"));

    // The SQL error reaches the caller rather than being caught inside the repair.
    EXPECT_THROW(startup::closeCompleteFtos(context()), SqlError);

    EXPECT_EQ(column(complete, QStringLiteral("Formno")), (QStringList{"<null>", "<null>"}));
    EXPECT_TRUE(fto(complete, QStringLiteral("Flag")).value(0).isNull());
}

TEST_F(StartupRepairs, ALongPersonNameIsCutToTheClerkColumn)
{
    const QString complete = addFto({}, {{P, yesterday}, {P, yesterday}});
    // 32 characters; the column keeps the first 20.
    context().loggedInUser = QStringLiteral("A person name longer than twenty");

    startup::closeCompleteFtos(context());

    EXPECT_EQ(fto(complete, QStringLiteral("clerkname")).value(0).toString(), QStringLiteral("A person name longer"));
    EXPECT_EQ(column(complete, QStringLiteral("Formno")), (QStringList{"1", "1"}));
}

TEST_F(StartupRepairs, SettledClosedFtoGetsDateAndSealsWhereMissing)
{
    // Closed and numbered, payments sealed, header seal and date missing; outcomes P on the 11th
    // at 14:00 and R on the 10th at 09:00 give DateUpd of the 10th at 09:00.
    const QString undated = addFto({.flag = P, .formno = 1},
                                   {{P, stamp(2026, 12, 11, 14, 0), QVariant(), 1},
                                    {QStringLiteral("R"), stamp(2026, 12, 10, 9, 0), QVariant(), 1}});
    seal(undated);
    db().execute(Sql("UPDATE dedaridiz.FilesReceived SET UpdChk = NULL WHERE MsgSerial = ?", {undated}));
    // A seal written before the date: sealed again over the date.
    const QString sealedUndated = addFto({.updChk = 0, .flag = P, .formno = 1}, {{P, yesterday, QVariant(), 1}});
    // Header fully dated and sealed; zeroing the payment seals makes only the payments need
    // sealing again.
    const QString staleSeals = addFto({.dateUpd = yesterday, .flag = P, .formno = 1}, {{P, yesterday, QVariant(), 1}});
    seal(staleSeals);
    db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET UpdateChk = 0 WHERE MsgSerial = ?", {staleSeals}));
    const Row staleHeader = fto(staleSeals, QStringLiteral("*"));
    // Another FTO of the same number: its payments are sealed again with it.
    QString ftoNumber = fto(staleSeals, QStringLiteral("FTONumber")).value(0).toString();
    const QString sameNumber = addFto({.ftoNumber = ftoNumber, .numberRecd = 2}, {{P, yesterday, 0, 1}});
    // Outcome E counts as not settled, so this FTO is left without date or seals.
    const QString notSettled = addFto({.flag = P}, {{P, yesterday, 0}, {QStringLiteral("E"), yesterday, 0}});
    const QString transmitted = addFto({.msgSerial2 = sqlvalue::newGuid(), .flag = P}, {{P, yesterday, 0}});

    startup::completeSettledFtos(context());

    EXPECT_EQ(fto(undated, QStringLiteral("DateUpd")).value(0).toString(), stamp(2026, 12, 10, 9, 0));
    EXPECT_TRUE(ftoSealFresh(undated));
    EXPECT_EQ(freshPaymentSeals(undated), 2);
    // The only payment is dated the 11th at midnight, so that becomes the date.
    EXPECT_EQ(fto(sealedUndated, QStringLiteral("DateUpd")).value(0).toString(), yesterday);
    EXPECT_TRUE(ftoSealFresh(sealedUndated));
    EXPECT_EQ(fto(staleSeals, QStringLiteral("*")), staleHeader);
    EXPECT_EQ(freshPaymentSeals(staleSeals), 1);
    EXPECT_EQ(freshPaymentSeals(sameNumber), 1);
    for (const QString& s : {notSettled, transmitted}) {
        EXPECT_TRUE(fto(s, QStringLiteral("DateUpd")).value(0).isNull());
        EXPECT_TRUE(fto(s, QStringLiteral("UpdChk")).value(0).isNull());
        EXPECT_EQ(freshPaymentSeals(s), 0);
    }
}

TEST_F(StartupRepairs, NumberedFtosWithoutSealsAreSealed)
{
    // Payments numbered and flagged, no seal anywhere.
    const QString unsealedPayments = addFto({.dateUpd = yesterday, .flag = P, .formno = 1},
                                            {{P, yesterday, QVariant(), 1}, {P, yesterday, QVariant(), 1}});
    // Payments sealed, the header closed but its seal missing.
    const QString unsealedHeader = addFto({.dateUpd = yesterday, .flag = P, .formno = 1}, {{P, yesterday, QVariant(), 1}});
    seal(unsealedHeader);
    db().execute(Sql("UPDATE dedaridiz.FilesReceived SET UpdChk = NULL WHERE MsgSerial = ?", {unsealedHeader}));
    // One payment unnumbered: no seals are written.
    const QString notAllNumbered = addFto({.dateUpd = yesterday, .flag = P},
                                          {{P, yesterday, QVariant(), 1}, {P, yesterday}});
    // Transmitted FTOs are skipped even when fully numbered.
    const QString transmitted = addFto({.dateUpd = yesterday, .msgSerial2 = sqlvalue::newGuid(), .flag = P},
                                       {{P, yesterday, QVariant(), 1}});

    startup::sealNumberedFtos(context());

    EXPECT_TRUE(ftoSealFresh(unsealedPayments));
    EXPECT_EQ(freshPaymentSeals(unsealedPayments), 2);
    EXPECT_TRUE(ftoSealFresh(unsealedHeader));
    for (const QString& s : {notAllNumbered, transmitted}) {
        EXPECT_TRUE(fto(s, QStringLiteral("UpdChk")).value(0).isNull());
        EXPECT_EQ(freshPaymentSeals(s), 0);
    }
}

TEST_F(StartupRepairs, SealedHeaderWithoutClosingIsClosed)
{
    // Header seal 99 and seals on payments that have an outcome, committed in one transaction
    // before the repair runs.
    const auto sealedHeader = [&](const std::vector<Pay>& pays) {
        const QString serial = addFto({.updChk = 99}, pays);
        Transaction transaction(db());
        fto::sealPayments(db(), {serial}, salt(), fto::Payments::WithOutcome);
        transaction.commit();
        return serial;
    };
    // One payment numbered 2 at 14:20, the other unnumbered at 09:00; both are sealed since both
    // have an outcome.
    const QString ready = sealedHeader({{P, stamp(2026, 12, 11, 14, 20), QVariant(), 2},
                                        {QStringLiteral("I"), stamp(2026, 12, 11, 9, 0)}});
    const QString oneUnsealed = sealedHeader({{P, yesterday, QVariant(), 2}, {P, yesterday}});
    // Clears the seal of the unnumbered payment only, so this FTO has a payment left unsealed.
    db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET UpdateChk = NULL WHERE MsgSerial = ? AND Formno IS NULL",
                     {oneUnsealed}));
    // No payment numbered, so there is no number to close with.
    const QString noneNumbered = sealedHeader({{P, yesterday}, {P, yesterday}});
    const auto untouched = {oneUnsealed, noneNumbered};
    std::vector<Row> before;
    for (const QString& s : untouched)
        before.push_back(fto(s, QStringLiteral("*")));

    startup::closeSealedHeaders(context());

    // The header takes form number 2 and the payments' day at midnight, not the earlier 09:00
    // time.
    EXPECT_EQ(header(ready, QStringLiteral("cntrname, clerkname, Flag, RejectionReason, Formno, DateUpd")),
              (QStringList{"Kestal", "Ravi Kumar", "P", "", "2", "2026-12-11 00:00:00"}));
    EXPECT_TRUE(ftoSealFresh(ready));
    // The unnumbered payment takes the same number 2.
    EXPECT_EQ(column(ready, QStringLiteral("Formno")), (QStringList{"2", "2"}));
    std::size_t i = 0;
    for (const QString& s : untouched)
        EXPECT_EQ(fto(s, QStringLiteral("*")), before[i++]) << i;
}

TEST_F(StartupRepairs, FtoNumbersMatchIgnoringTrailingBlanks)
{
    const QString number = QStringLiteral("GJ3806001_011226FTO_424242");
    // Step 9: a settled FTO whose number was stored with trailing blanks,
    // and another FTO of that number; both have stale payment seals.
    const QString settled = addFto({.ftoNumber = number + QStringLiteral("   "), .dateUpd = yesterday, .flag = P,
                                    .formno = 1},
                                   {{P, yesterday, 0, 1}});
    seal(settled);
    db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET UpdateChk = 0 WHERE MsgSerial = ?", {settled}));
    const QString sameNumber = addFto({.ftoNumber = number, .numberRecd = 2}, {{P, yesterday, 0, 1}});
    // The builder keeps the blanks, so any match has to come from the repair.
    ASSERT_EQ(header(settled, QStringLiteral("FTONumber")), QStringList{number + QStringLiteral("   ")});

    startup::completeSettledFtos(context());

    // Both the padded and the unpadded FTO get fresh payment seals.
    EXPECT_EQ(freshPaymentSeals(settled), 1);
    EXPECT_EQ(freshPaymentSeals(sameNumber), 1);

    // Step 10: numbered payments and a header without seals, the number
    // stored with a trailing blank.
    const QString numbered = addFto({.ftoNumber = QStringLiteral("GJ3806001_011226FTO_515151 "), .dateUpd = yesterday,
                                     .flag = P, .formno = 1},
                                    {{P, yesterday, QVariant(), 1}});

    startup::sealNumberedFtos(context());

    EXPECT_TRUE(ftoSealFresh(numbered));
    EXPECT_EQ(freshPaymentSeals(numbered), 1);
}

TEST_F(StartupRepairs, ConsistentDataIsLeftAsItIs)
{
    seedConsistentData();
    const QStringList before = snapshot();
    // Run in this order, each repair sees the database left by the ones before it.
    const std::vector<std::pair<const char*, std::function<void(AppContext&)>>> repairs = {
        {"back tray", startup::returnSettledFtosFromBackupTray},
        {"extraction marks", startup::restoreExtractionMarks},
        {"mappings without old account", startup::deleteMappingsWithoutOldAccount},
        {"swapped mappings", startup::dropSwappedMappings},
        {"rest of closed FTOs numbered", startup::numberRestOfClosedFtos},
        {"transmitted payments numbered", startup::numberSealedPaymentsOfTransmittedFtos},
        {"transmitted without outcome", startup::reopenTransmittedFtosWithoutOutcome},
        {"complete FTOs closed", startup::closeCompleteFtos},
        {"settled FTOs completed", startup::completeSettledFtos},
        {"numbered FTOs sealed", startup::sealNumberedFtos},
        {"sealed headers closed", startup::closeSealedHeaders},
    };
    for (const auto& [name, repair] : repairs) {
        repair(context());
        // The snapshot must stay the same after every repair; the name points to the first repair
        // that changed it.
        EXPECT_EQ(snapshot(), before) << name;
    }
    // No message and no report from any repair.
    EXPECT_TRUE(env.prompter().texts().isEmpty());
    EXPECT_TRUE(env.windows().reports.isEmpty());
}

} // namespace
} // namespace corvalis
