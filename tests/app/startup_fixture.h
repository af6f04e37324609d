/*
 * Seeds a server database with a head office, one sub office, today's working day, the money-order
 * and tool tables, an Environment row and two logins, then points the application context at that
 * server. Helpers pass straight through to one FtoBuilder, so tests add FTOs, seal them, stage
 * credit rows, park them in the backup tray and read back headers, payments, seals and a
 * whole-database snapshot. seedConsistentData builds one FTO in each steady state, for tests that
 * expect a report or repair to find nothing. The builder is a member built from env, so env must
 * stay declared before it.
 */
#pragma once

#include "context/menu_state.h"
#include "db/seals.h"
#include "context/settings.h"
#include "db/tables.h"
#include "platform/server_catalog.h"
#include "platform/sql_values.h"
#include "support/fixtures.h"
#include "support/fto_builders.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <vector>

namespace corvalis::test {

// A head office with one sub office, Meridal's day begun today, dedaridiz
// with the money-order tables and the tool's tables up to date (flag 3),
// and Meridal's login DAV on the server. The clock reads 12/12/2026 10:30.
class StartupTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so ftos already holds the seal-salt setting read
    // from the context before the context fields below are filled in.
    StartupTest()
    {
        auto& s = env.server();
        s.createMeridal();
        s.addOffice({QStringLiteral("HO1"), QStringLiteral("Anand HO"), QStringLiteral("388001"), QStringLiteral("H"),
                     QStringLiteral("POST")});
        s.addOffice({QStringLiteral("SO1"), QStringLiteral("Vidyanagar SO"), QStringLiteral("388120"),
                     QStringLiteral("S"), QStringLiteral("so1")});
        s.setOwnOffice(QStringLiteral("HO1"));
        s.setWorkingDay(at(2026, 12, 12));
        s.createMoneyOrderTables();
        s.createToolTables();
        // Flag 3 is the value the class comment treats as "tool tables up to date"; pocode1 ties
        // the row to the office made our own above.
        db().execute(Sql("INSERT INTO dedaridiz.Environment (Poname, Pocode, Computername, ovrapath, pocode1, flag)"
                         " VALUES ('Anand HO', 388001, '', '', 'HO1', 3)"));
        // Both logins use the lowest hash cost the catalog offers.
        ServerCatalog(db()).createLogin(QStringLiteral("DAV"), QStringLiteral("dav pass"), HashCost::Minimum);
        ServerCatalog(db()).createLogin(QStringLiteral("dazod"), QStringLiteral("T@58kvd93"), HashCost::Minimum);
        AppContext& c = env.context();
        c.serverName = QString::fromLatin1(ProgramFolderFixture::serverName);
        c.saPassword = QString::fromLatin1(ProgramFolderFixture::saPassword);
        // The typed password is set equal to the stored one.
        c.typedSaPassword = c.saPassword;
        // The blanks around the name let tests check that closing an FTO stores the clerk name
        // trimmed.
        c.loggedInUser = QStringLiteral(" Ravi Kumar ");
    }

    AppContext& context() { return env.context(); }
    // The seeder's own connection: what the tests look at and set up.
    SqlConnection& db() { return env.server().connection(); }

    // The salt the builder seals with; tests calling fto::sealPayments directly need the same one.
    QString salt() { return ftos.salt(); }

    // The shared FTO builders, under the names these tests use.
    QString addFto(seed::FtoSpec spec, const std::vector<Pay>& payments) { return ftos.addFto(std::move(spec), payments); }
    void seal(const QString& serial) { ftos.seal(serial); }
    void sendToBackupTray(const QString& serial) { ftos.sendToBackupTray(serial); }
    void stageCredits(const QString& serial, const QString& preparedDate, const QString& status,
                      const QVariant& processedDate)
    {
        ftos.stageCredits(serial, preparedDate, status, processedDate);
    }
    void addMapping(const QVariant& oldAccount, const QString& finacle, const QString& solId)
    {
        ftos.addMapping(oldAccount, finacle, solId);
    }
    Row fto(const QString& serial, const QString& columns) { return ftos.fto(serial, columns); }
    std::vector<Row> payments(const QString& serial, const QString& columns) { return ftos.payments(serial, columns); }
    bool ftoSealFresh(const QString& serial) { return ftos.ftoSealFresh(serial); }
    int freshPaymentSeals(const QString& serial) { return ftos.freshPaymentSeals(serial); }
    QStringList snapshot() { return ftos.snapshot(); }

    // FTOs in every state a working site holds between two days' work.
    struct Consistent {
        QString pending, extracted, partly, processed, transmitted, parked;
    };
    // Returns the serials so callers can name each FTO, but the repair and report tests only need
    // them to exist.
    Consistent seedConsistentData()
    {
        Consistent s;
        const QString today = stamp(2026, 12, 12);
        const QString yesterday = stamp(2026, 12, 11);
        // Two open payments and no date: nothing has touched this FTO yet.
        s.pending = addFto({}, {{}, {}});
        s.extracted = addFto({.dateUpd = today}, {{}, {}});
        stageCredits(s.extracted, today, QStringLiteral("E"), QVariant());
        // Posted from Finacle; the payment of the office without a SOL ID is
        // still open for Meridal.
        s.partly = addFto({.dateUpd = yesterday}, {{QStringLiteral("P"), yesterday}, {}});
        seal(s.partly);
        // seal writes header and payment seals; clearing only UpdChk leaves the payments sealed
        // and the header not.
        db().execute(Sql("UPDATE dedaridiz.FilesReceived SET UpdChk = NULL WHERE MsgSerial = ?", {s.partly}));
        stageCredits(s.partly, yesterday, QStringLiteral("P"), yesterday);
        // Each closed FTO has both payments settled (outcomes P and I) and numbered 1, header flag
        // P with empty rejection reason, sealed, and its credits posted.
        const auto closed = [&](const QVariant& msgSerial2) {
            const QString serial = addFto({.dateUpd = yesterday, .msgSerial2 = msgSerial2, .flag = QStringLiteral("P"),
                                           .rejectionReason = QStringLiteral(""), .cntrname = QStringLiteral("Kestal"),
                                           .clerkname = QStringLiteral("Ravi Kumar"), .formno = 1},
                                          {{QStringLiteral("P"), yesterday, QVariant(), 1},
                                           {QStringLiteral("I"), yesterday, QVariant(), 1}});
            seal(serial);
            stageCredits(serial, yesterday, QStringLiteral("P"), yesterday);
            return serial;
        };
        // The two closed FTOs differ only in MsgSerial2: null means processed here, a GUID means
        // transmitted.
        s.processed = closed(QVariant());
        s.transmitted = closed(sqlvalue::newGuid());
        s.parked = addFto({}, {{}, {}});
        sendToBackupTray(s.parked);
        // The old account is non-blank and differs from the SOL ID, so neither mapping repair
        // deletes this row.
        addMapping(QStringLiteral("3880000001"), QStringLiteral("1000000001"), QStringLiteral("38812000"));
        return s;
    }

    // A file that can't be opened reads as an empty string, the same as an empty report.
    QString reportText(const QString& fileName)
    {
        QFile file(env.path(fileName));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }
    bool reportExists(const QString& fileName) { return QFile::exists(env.path(fileName)); }

    // Declared before ftos because ftos is initialised from env's server and context.
    ProgramFolderFixture env;
    FtoBuilder ftos{env.server(), env.context().setting(setting::sealSalt)};
    // Starts with its default state; report functions enable or disable entries in it.
    MenuState menu;
};

} // namespace corvalis::test
