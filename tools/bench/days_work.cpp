/*
 * Builds the open work of a large office's day on a seeded server. scatteredSerials makes
 * reproducible random-GUID serials for the day's FTOs. addTheDaysWork empties the staged rows,
 * closes and re-seals every FTO without a second serial, adds forty offices, writes the day's open
 * FTOs through seed::writeFtoHistory and then writes account mappings. The closing update matches
 * every row with no second serial, so it has to run before the new open FTOs are written.
 * seedTheDaysWork runs the head-office seeder and then adds this work with the seeder's salt;
 * seedTheDaysSite first creates the folder's local store.
 */
#include "bench/days_work.h"

#include "db/seals.h"
#include "platform/local_store.h"
#include "seed/demo_seeder.h"
#include "seed/fto_history.h"
#include "seed/server_builder.h"

#include <QUuid>
#include <random>

namespace corvalis::bench {

namespace {
// Two-digit office codes: k = 7 gives BSO07, and solId(7) gives 40000007.
QString officeCode(int k) { return QStringLiteral("BSO%1").arg(k, 2, 10, QLatin1Char('0')); }
QString solId(int k) { return QStringLiteral("4000%1").arg(k, 4, 10, QLatin1Char('0')); }
} // namespace

// Each serial is 16 drawn bytes turned into a GUID in braceless upper-case text, so the same count
// and seed always give the same list.
QStringList scatteredSerials(int count, quint32 seed)
{
    // A stream of its own: the seeder draws its GUIDs from mt19937(seed)
    // too, and the same bytes would give the same serials.
    std::seed_seq streams{seed, 0x62656e63u};
    // seed_seq mixes the caller's seed with a second fixed value, so this stream differs from a
    // plain mt19937(seed).
    std::mt19937 random(streams);
    std::uniform_int_distribution<int> byte(0, 255);
    QStringList serials;
    serials.reserve(count);
    QByteArray bytes(16, '\0');
    for (int i = 0; i < count; ++i) {
        for (char& b : bytes)
            b = char(byte(random));
        // Version 4, RFC 4122 variant: what a random GUID carries.
        bytes[6] = char((bytes[6] & 0x0F) | 0x40);
        // The top two bits of byte 8 are set to 10, which marks the variant.
        bytes[8] = char((bytes[8] & 0x3F) | 0x80);
        serials.append(QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper());
    }
    return serials;
}

void addTheDaysWork(SqlConnection& c, int payments, const QString& sealSalt)
{
    const int offices = daysWorkOffices;
    // Rows staged by an earlier run are dropped, so the extraction starts from an empty staging
    // table.
    c.execute(Sql("DELETE FROM dedaridiz.FinacleTrantemp"));
    // Closed as the tool closes an FTO: with the seal of what it now holds,
    // so that a seal check over the site finds nothing broken.
    c.execute(Sql("UPDATE dedaridiz.FilesReceived SET Flag = 'P' WHERE MsgSerial2 IS NULL"));
    // The seal is computed in SQL for each closed row, with sealSalt bound to the expression's
    // parameter.
    c.execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived SET UpdChk = %1 WHERE MsgSerial2 IS NULL")
                      .arg(seals::ftoSealExpression()),
                  {sealSalt}));
    // Forty offices, k = 0 to 39, each with its own SOL ID.
    for (int k = 0; k < offices; ++k)
        c.execute(Sql("INSERT INTO dedaridiz.Poinfo (Pocode, POName, DBName, POCategory, Sol_id, Status)"
                      " VALUES (?, ?, 'so', 'S', ?, 'Y')",
                      {officeCode(k), QStringLiteral("Bench SO %1").arg(k, 2, 10, QLatin1Char('0')), solId(k)}));
    seed::FtoHistory work;
    work.first = 0;
    // Integer division keeps whole FTOs only: 100,000 payments give 2,000 FTOs, while 120 give 2
    // and the last 20 are dropped, as daysPayments does.
    work.ftos = payments / daysWorkPaymentsPerFto;
    work.paymentsPerFto = daysWorkPaymentsPerFto;
    work.openFtos = work.ftos;
    work.firstDay = QDate(2026, 12, 1);
    // The serials are copied into the lambda. The lambdas below capture `work` by reference and
    // hold only while it lives, which covers writeFtoHistory.
    const QStringList serials = scatteredSerials(work.ftos);
    work.serial = [serials](int i) { return serials.at(i); };
    work.ftoNumber = [](int i) {
        return QStringLiteral("Sign_MP1726006_011226FTO_%1_p2w.xml").arg(i, 6, 10, QLatin1Char('0'));
    };
    work.reference = [&work](int i, int j) {
        return QStringLiteral("XREF%1").arg(work.paymentNumber(i, j), 7, 10, QLatin1Char('0'));
    };
    // A tenth by the old account with leading zeros.
    work.account = [&work](int i, int j) {
        const qint64 n = work.paymentNumber(i, j);
        const QString digits = QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0'));
        // Payment number 13 gives 000000013, and since 13 % 10 == 3 it becomes 00000000013.
        return n % 10 == 3 ? QStringLiteral("00") + digits : digits;
    };
    for (int k = 0; k < offices; ++k)
        work.offices.append(officeCode(k));
    // Amounts range from 10,000 to 10,996, since the remainder by 997 is at most 996.
    work.amount = [&work](int i, int j) { return qint64(10000 + work.paymentNumber(i, j) % 997); };
    seed::writeFtoHistory(c, work, sealSalt);

    seed::AccountMappings mappings;
    mappings.accounts = payments;
    // Every account whose number ends in 9 is left unmapped: nine in ten are mapped.
    mappings.mapped = [](int k) { return k % 10 != 9; };
    mappings.oldAccount = [](int k) { return QStringLiteral("%1").arg(k, 9, 10, QLatin1Char('0')); };
    // Accounts cycle over the forty offices: account 45 goes to office 5.
    mappings.solId = [](int k) { return solId(k % daysWorkOffices); };
    seed::writeAccountMappings(c, mappings);
}

void seedTheDaysWork(seed::ServerBuilder& server, const QDate& day, int payments)
{
    seed::SeedOptions options;
    options.date = day;
    options.payments = 2000;
    // With the default history ratio, 100,000 payments give a history of 1,000,000 credits.
    options.history = payments * historyPerPayment;
    seed::seedHeadOffice(server, options);
    addTheDaysWork(server.connection(), payments, options.sealSalt);
}

void seedTheDaysSite(const QString& folder, const QString& server, const QString& password, const QDate& day,
                     int payments)
{
    LocalStore::create(folder);
    seed::ServerBuilder builder(folder, server, password, HashCost::Minimum);
    seedTheDaysWork(builder, day, payments);
}

} // namespace corvalis::bench
