/*
 * Tests the fto change functions on money-order tables: which FTOs may be closed, how closing and
 * sealing write header and payment columns, how FTO numbers match, how tray moves copy rows
 * between master and backup tables, and that every change needs an open transaction. FtoBuilder
 * adds an FTO header with payments and returns its serial. Each payment is given as flag, date, a
 * third value and a form number, and an empty brace stands for an open payment. Changes run inside
 * a committed Transaction before the helpers read columns back as text. Seals are checked with the
 * builder's salt.
 */
#include "db/fto_changes.h"

#include "context/settings.h"
#include "db/states.h"
#include "platform/errors.h"
#include "support/fixtures.h"
#include "support/fto_builders.h"

#include <functional>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

using test::Pay;
using test::stamp;

// Flag value used for decided payments and for closed headers.
const QString P = QStringLiteral("P");
// Timestamp used as the decision date of most payments.
const QString yesterday = QStringLiteral("2026-12-11 00:00:00");

class FtoChanges : public ::testing::Test {
protected:
    FtoChanges()
    {
        env.server().createMoneyOrderTables();
        env.server().createToolTables();
    }

    // Every query goes through the builder's connection, the same one the changes write to.
    SqlConnection& db() { return ftos.db(); }
    QStringList header(const QString& serial, const QString& columns) { return test::texts(ftos.fto(serial, columns)); }
    // Returns the named column's first value for each payment of one FTO, as text; a null reads as
    // "<null>".
    QStringList column(const QString& serial, const QString& name)
    {
        QStringList values;
        for (const Row& row : ftos.payments(serial, name))
            values << test::texts(row).value(0);
        return values;
    }
    // Counts via a scalar query; the bound values fill its placeholders in order.
    int count(const QString& query, const QVariantList& binds = {}) { return db().scalar(Sql(query, binds)).toInt(); }

    test::ProgramFolderFixture env;
    // The builder seals with the fallback salt setting, so freshness checks use the salt the
    // changes are given.
    test::FtoBuilder ftos{env.server(), QString::fromLatin1(setting::sealSalt.fallback)};
};

TEST_F(FtoChanges, ClosableFtosAreUntransmittedWithEveryPaymentDecidedAndUnnumbered)
{
    // Only these two may be closed: every payment carries a flag, none has a form number, the FTO
    // is untransmitted and its received count matches its payments. "E" counts as decided here.
    const QString allDecided = ftos.addFto({}, {{P, yesterday}, {QStringLiteral("I"), yesterday}});
    const QString notYetProcessed = ftos.addFto({}, {{QStringLiteral("E"), yesterday}});
    const QString oneOpen = ftos.addFto({}, {{P, yesterday}, {}});
    const QString oneNumbered = ftos.addFto({}, {{P, yesterday, QVariant(), 1}, {P, yesterday}});
    const QString transmitted = ftos.addFto({.msgSerial2 = sqlvalue::newGuid()}, {{P, yesterday}});
    const QString moreReceived = ftos.addFto({.numberRecd = 3}, {{P, yesterday}, {P, yesterday}});
    // An FTO with no payments and a received count of zero is not closable.
    const QString noPayments = ftos.addFto({.numberRecd = 0}, {});

    QStringList expected{allDecided, notYetProcessed};
    expected.sort();
    // The result is compared sorted, as the expected list is sorted before the check.
    EXPECT_EQ(fto::closableFtos(db()), expected);
    for (const QString& s : {oneOpen, oneNumbered, transmitted, moreReceived, noPayments})
        EXPECT_FALSE(fto::closableFtos(db()).contains(s));
}

TEST_F(FtoChanges, ClosingWritesTheProcessedStateWithItsSeals)
{
    struct Case {
        const char* name;
        fto::Closing closing;
        QStringList expectedHeader; // Flag, RejectionReason, DateUpd, cntrname, clerkname, Formno
    };
    const std::vector<Case> cases = {
        {"date from the payments",
         {states::counterKestal, QStringLiteral("  Ravi Kumar "), std::nullopt},
         {"P", "", "2026-12-10 16:00:00", "Kestal", "Ravi Kumar", "1"}},
        {"date of the run",
         {states::counterManual, QStringLiteral("Anita"), test::at(2026, 12, 12, 10, 30)},
         {"P", "", "2026-12-12 10:30:00", "Counter", "Anita", "1"}},
    };
    for (const Case& c : cases) {
        // The FTO starts with a rejection reason, and closing must clear it. With no closing date,
        // DateUpd is taken from the payments; here the expected value is the "I" payment's
        // timestamp. The clerk name is trimmed.
        const QString closing = ftos.addFto({.rejectionReason = QStringLiteral("Held")},
                                            {{P, stamp(2026, 12, 11, 15, 0)}, {QStringLiteral("I"), stamp(2026, 12, 10, 16, 0)}});
        const QString other = ftos.addFto({}, {{P, yesterday}});
        // A second FTO is captured whole so that closing one serial can be shown to leave the
        // other unchanged.
        const Row otherBefore = ftos.fto(other, QStringLiteral("*"));

        Transaction transaction(db());
        fto::closeFtos(db(), {closing}, c.closing, ftos.salt());
        transaction.commit();

        EXPECT_EQ(header(closing, QStringLiteral("Flag, RejectionReason, DateUpd, cntrname, clerkname, Formno")),
                  c.expectedHeader)
            << c.name;
        // Closing numbers the header and every payment with form number 1.
        EXPECT_EQ(column(closing, QStringLiteral("Formno")), (QStringList{"1", "1"})) << c.name;
        EXPECT_TRUE(ftos.ftoSealFresh(closing)) << c.name;
        EXPECT_EQ(ftos.fto(other, QStringLiteral("*")), otherBefore) << c.name;
        EXPECT_EQ(column(other, QStringLiteral("Formno")), QStringList{"<null>"}) << c.name;
    }
}

TEST_F(FtoChanges, SettlingByHandKeepsWhatTheFtoAlreadyHolds)
{
    const fto::Closing byHand{states::counterManual, QStringLiteral(" Anita "), test::at(2026, 12, 12)};
    const QString bare = ftos.addFto({}, {{P, yesterday}, {QStringLiteral("R"), yesterday, QVariant(), 4}});
    // This FTO already holds every header value, and closing by hand must keep all of them.
    const QString kept = ftos.addFto({.dateUpd = stamp(2026, 12, 9), .updChk = 5, .flag = QStringLiteral("X"),
                                      .rejectionReason = QStringLiteral("old"), .cntrname = QStringLiteral("Kestal"),
                                      .clerkname = QStringLiteral("Ravi"), .formno = 7},
                                     {{P, yesterday}});

    Transaction transaction(db());
    fto::closeFtoKeepingValues(db(), bare, byHand, ftos.salt());
    fto::closeFtoKeepingValues(db(), kept, byHand, ftos.salt());
    transaction.commit();

    const QString columns = QStringLiteral("Flag, RejectionReason, DateUpd, cntrname, clerkname, Formno");
    EXPECT_EQ(header(bare, columns), (QStringList{"P", "", "2026-12-12 00:00:00", "Counter", "Anita", "1"}));
    EXPECT_EQ(header(kept, columns), (QStringList{"X", "old", "2026-12-09 00:00:00", "Kestal", "Ravi", "7"}));
    // An unnumbered payment gets 1, while the payment already numbered 4 keeps its number.
    EXPECT_EQ(column(bare, QStringLiteral("Formno")), (QStringList{"1", "4"}));
    for (const QString& s : {bare, kept}) {
        EXPECT_TRUE(ftos.ftoSealFresh(s));
        // Selecting the constant 1 yields one row per payment, so every payment must carry a fresh
        // seal.
        EXPECT_EQ(ftos.freshPaymentSeals(s), int(ftos.payments(s, QStringLiteral("1")).size()));
    }
}

TEST_F(FtoChanges, PaymentSealsCoverTheChosenPayments)
{
    const auto build = [&] { return ftos.addFto({}, {{P, yesterday}, {}, {QStringLiteral("I"), yesterday}}); };
    const QString all = build();
    const QString withOutcome = build();
    const QString untouched = build();

    Transaction transaction(db());
    // Without a choice every payment is sealed; WithOutcome skips the open middle payment, whose
    // UpdateChk stays null.
    fto::sealPayments(db(), {all}, ftos.salt());
    fto::sealPayments(db(), {withOutcome}, ftos.salt(), fto::Payments::WithOutcome);
    fto::sealFtos(db(), {all}, ftos.salt());
    transaction.commit();

    EXPECT_EQ(ftos.freshPaymentSeals(all), 3);
    EXPECT_EQ(ftos.freshPaymentSeals(withOutcome), 2);
    EXPECT_EQ(column(withOutcome, QStringLiteral("UpdateChk IS NULL")), (QStringList{"0", "1", "0"}));
    EXPECT_EQ(ftos.freshPaymentSeals(untouched), 0);
    EXPECT_TRUE(ftos.ftoSealFresh(all));
    // Sealing payments leaves the header seal unset; only sealFtos writes it.
    EXPECT_TRUE(header(withOutcome, QStringLiteral("UpdChk")) == QStringList{"<null>"});
}

TEST_F(FtoChanges, FtoNumbersMatchIgnoringTrailingBlanksAndCase)
{
    const QString number = QStringLiteral("GJ3806001_011226FTO_777777");
    // Trailing blanks and letter case in the stored number are ignored, but a leading blank is
    // not. A transmitted FTO is never matched.
    const QString stored = ftos.addFto({.ftoNumber = number + QStringLiteral("  ")}, {{P, yesterday}});
    const QString otherCase = ftos.addFto({.ftoNumber = number.toLower()}, {{P, yesterday}});
    const QString leadingBlank = ftos.addFto({.ftoNumber = QStringLiteral(" ") + number}, {{P, yesterday}});
    const QString transmitted = ftos.addFto({.ftoNumber = number, .msgSerial2 = sqlvalue::newGuid()}, {{P, yesterday}});
    const QString otherNumber = ftos.addFto({.ftoNumber = number + QStringLiteral("8")}, {{P, yesterday}});

    Transaction transaction(db());
    // The number passed in may carry trailing blanks too and still matches.
    fto::sealFtosNumbered(db(), {number + QStringLiteral(" ")}, ftos.salt());
    fto::sealPaymentsOfFtosNumbered(db(), {number}, ftos.salt());
    transaction.commit();

    for (const QString& s : {stored, otherCase}) {
        EXPECT_TRUE(ftos.ftoSealFresh(s));
        EXPECT_EQ(ftos.freshPaymentSeals(s), 1);
    }
    for (const QString& s : {leadingBlank, transmitted, otherNumber}) {
        EXPECT_FALSE(ftos.ftoSealFresh(s));
        EXPECT_EQ(ftos.freshPaymentSeals(s), 0);
    }
}

TEST_F(FtoChanges, TrayMovesCarryEveryColumnBothWays)
{
    const QString moving = ftos.addFto({.dateUpd = yesterday, .rejectionReason = QStringLiteral("r")},
                                       {{P, yesterday, 5, 1}, {}, {QStringLiteral("I"), yesterday}});
    // Extra columns, including non-ASCII text, are filled so the round trip can show that every
    // column is carried over.
    db().execute(Sql("UPDATE dedaridiz.FilesReceived SET DrName = 'Block Officer', DrBBan = '123456789012',"
                     " DrBICFI = 'SBIN00001', DrBranchId = 'BR0001' WHERE MsgSerial = ?",
                     {moving}));
    db().execute(Sql("UPDATE dedaridiz.WorkerRecords SET sopincode = '388120', OldFTONumber = 'OLD1',"
                     " OldReferenceNo = 'OLDREF', Address = 'Village ऋ' WHERE MsgSerial = ?",
                     {moving}));
    const QString staying = ftos.addFto({}, {{}, {}});
    const Row header = ftos.fto(moving, QStringLiteral("*"));
    const auto payments = ftos.payments(moving, QStringLiteral("*"));

    {
        Transaction transaction(db());
        // moveFtos returns 1 here, for the one FTO moved, and the master rows must be gone
        // afterwards.
        EXPECT_EQ(fto::moveFtos(db(), {moving}, fto::Tray::Backup), 1);
        transaction.commit();
    }
    EXPECT_TRUE(ftos.fto(moving, QStringLiteral("*")).isEmpty());
    EXPECT_TRUE(ftos.payments(moving, QStringLiteral("*")).empty());
    EXPECT_EQ(db().firstRow(Sql("SELECT * FROM dedaridiz.FilesReceivedback WHERE MsgSerial = ?", {moving})).value_or(Row{}),
              header);
    EXPECT_EQ(db().rows(Sql("SELECT * FROM dedaridiz.WorkerRecordsback WHERE MsgSerial = ? ORDER BY rowid", {moving})),
              payments);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?", {staying}), 2);

    {
        Transaction transaction(db());
        // Moving back restores equal rows and leaves both backup tables empty, while the other FTO
        // stays put.
        EXPECT_EQ(fto::moveFtos(db(), {moving}, fto::Tray::Master), 1);
        transaction.commit();
    }
    EXPECT_EQ(ftos.fto(moving, QStringLiteral("*")), header);
    EXPECT_EQ(ftos.payments(moving, QStringLiteral("*")), payments);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.FilesReceivedback"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dedaridiz.WorkerRecordsback"), 0);
    EXPECT_EQ(ftos.fto(staying, QStringLiteral("MsgSerial")).size(), 1);
}

TEST_F(FtoChanges, AMoveIntoATrayThatHoldsTheFtoChangesNothing)
{
    const QString both = ftos.addFto({}, {{}, {}});
    ftos.sendToBackupTray(both);
    // This FTO now sits in both the master and backup header tables, so moving it to master
    // collides.
    db().execute(Sql("INSERT INTO dedaridiz.FilesReceived SELECT * FROM dedaridiz.FilesReceivedback WHERE MsgSerial = ?",
                     {both}));
    const QString other = ftos.addFto({}, {{}});
    ftos.sendToBackupTray(other);
    const QStringList before = ftos.snapshot();

    {
        Transaction transaction(db());
        // The collision throws SqlError and the transaction is never committed, so the move of the
        // other FTO is rolled back too.
        EXPECT_THROW(fto::moveFtos(db(), {other, both}, fto::Tray::Master), SqlError);
    }

    EXPECT_EQ(ftos.snapshot(), before);
}

TEST_F(FtoChanges, EveryChangeRefusesToRunOutsideATransaction)
{
    const QString serial = ftos.addFto({}, {{P, yesterday}});
    const QStringList before = ftos.snapshot();
    // One closing with a date, so the changes that need a date can use it.
    const fto::Closing closing{states::counterKestal, QStringLiteral("Ravi"), test::at(2026, 12, 12)};
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"close", [&] { fto::closeFtos(db(), {serial}, closing, ftos.salt()); }},
        {"close by hand", [&] { fto::closeFtoKeepingValues(db(), serial, closing, ftos.salt()); }},
        {"date from payments", [&] { fto::dateFromPayments(db(), {serial}); }},
        {"seal headers", [&] { fto::sealFtos(db(), {serial}, ftos.salt()); }},
        {"seal payments", [&] { fto::sealPayments(db(), {serial}, ftos.salt()); }},
        {"seal numbered", [&] { fto::sealFtosNumbered(db(), {QStringLiteral("X")}, ftos.salt()); }},
        {"seal numbered payments", [&] { fto::sealPaymentsOfFtosNumbered(db(), {QStringLiteral("X")}, ftos.salt()); }},
        {"move", [&] { fto::moveFtos(db(), {serial}, fto::Tray::Backup); }},
        {"close as numbered",
         [&] { fto::closeFtosAsNumbered(db(), {serial}, {closing.counter, closing.clerk, std::nullopt}, ftos.salt()); }},
        {"close filling what is missing", [&] { fto::closeFtoFillingMissing(db(), serial, closing, ftos.salt()); }},
        {"flag", [&] { fto::flagProcessed(db(), {serial}); }},
        {"reopen transmitted", [&] { fto::reopenTransmittedWithoutFlag(db()); }},
        {"reseal headers", [&] { fto::resealFtos(db(), {serial}, ftos.salt()); }},
        {"seal closed headers", [&] { fto::sealClosedFtosDatedBefore(db(), *closing.date, ftos.salt()); }},
        {"seal new outcomes", [&] { fto::sealNewOutcomesOfSealedFtos(db(), ftos.salt()); }},
        {"record seal", [&] { fto::recordSealOpenPaymentsTo(db(), QStringLiteral("123456789"), ftos.salt()); }},
    };
    // Each change, called with no Transaction open, must throw Error. The snapshot then shows that
    // none of them wrote anything.
    for (const auto& [name, change] : changes)
        EXPECT_THROW(change(), Error) << name;
    EXPECT_EQ(ftos.snapshot(), before);
}

} // namespace
} // namespace corvalis
