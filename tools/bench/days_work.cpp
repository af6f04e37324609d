#include "bench/days_work.h"

#include "db/seals.h"
#include "platform/local_store.h"
#include "seed/demo_seeder.h"
#include "seed/server_builder.h"

#include <QUuid>
#include <random>

namespace corvalis::bench {

namespace {
QString range(int last)
{
    return QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < %1) ").arg(last);
}
} // namespace

QStringList scatteredSerials(int count, quint32 seed)
{
    // A stream of its own: the seeder draws its GUIDs from mt19937(seed)
    // too, and the same bytes would give the same serials.
    std::seed_seq streams{seed, 0x62656e63u};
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
        bytes[8] = char((bytes[8] & 0x3F) | 0x80);
        serials.append(QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper());
    }
    return serials;
}

void addTheDaysWork(SqlConnection& c, int payments, const QString& sealSalt)
{
    const int offices = daysWorkOffices;
    const int ftos = payments / daysWorkPaymentsPerFto;
    const int mappings = payments;
    const QString perFto = QString::number(daysWorkPaymentsPerFto);
    c.execute(Sql("DELETE FROM dedaridiz.FinacleTrantemp"));
    // Closed as the tool closes an FTO: with the seal of what it now holds,
    // so that a seal check over the site finds nothing broken.
    c.execute(Sql("UPDATE dedaridiz.FilesReceived SET Flag = 'P' WHERE MsgSerial2 IS NULL"));
    c.execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived SET UpdChk = %1 WHERE MsgSerial2 IS NULL")
                      .arg(seals::ftoSealExpression()),
                  {sealSalt}));
    c.execute(Sql(range(offices - 1)
                  + QStringLiteral("INSERT INTO dedaridiz.Poinfo (Pocode, POName, DBName, POCategory, Sol_id, Status)"
                                   " SELECT printf('BSO%02d', k), printf('Bench SO %02d', k), 'so', 'S',"
                                   " printf('4000%04d', k), 'Y' FROM n")));
    // The serials go through a keyed table: the payments find their FTO's by
    // its number, not by a search of a list.
    c.execute(Sql("CREATE TEMP TABLE bench_serial (k INTEGER PRIMARY KEY, serial TEXT NOT NULL)"));
    c.execute(Sql("INSERT INTO temp.bench_serial (k, serial) SELECT CAST(key AS INTEGER), value FROM json_each(?)",
                  {boundList(scatteredSerials(ftos))}));
    c.execute(Sql(QStringLiteral("INSERT INTO dedaridiz.FilesReceived (Tdate, MsgSerial, NumberRecd, AmountRecd, RcdChk,"
                                 " AgencyName, FTONumber) SELECT '2026-12-01 00:00:00', s.serial, ")
                  + perFto
                  + QStringLiteral(", 0, 0, 'Bench', printf('Sign_MP1726006_011226FTO_%06d_p2w.xml', s.k)"
                                   " FROM temp.bench_serial s ORDER BY s.k")));
    c.execute(Sql(range(payments - 1)
                  + QStringLiteral("INSERT INTO dedaridiz.WorkerRecords (MsgSerial, TransDate, ReferenceNo, WorkerName,"
                                   " pocode, Poname, Address, Amount, RcdChk, WorkerAccount, sopincode) SELECT"
                                   " s.serial, '10/12/2026', printf('XREF%07d', n.k), 'Worker', printf('BSO%02d', n.k % 40),"
                                   " 'Bench SO', '', 10000 + n.k % 997, 0,"
                                   " CASE WHEN n.k % 10 = 3 THEN printf('00%09d', n.k) ELSE printf('%09d', n.k) END,"
                                   " '388120' FROM n JOIN temp.bench_serial s ON s.k = n.k / ")
                  + perFto + QStringLiteral(" ORDER BY n.k")));
    c.execute(Sql("DROP TABLE temp.bench_serial"));
    c.execute(Sql(range(mappings - 1)
                  + QStringLiteral("INSERT INTO dedaridiz.Finaclemaster (Meridal_Account_Number, F_Meridal_Account_Number,"
                                   " Finacle_Account_Number, CIF_ID, Product_Name, Product_Type, SOL_ID, HolderName)"
                                   " SELECT printf('%09d', k), printf('4000%04dSB%09d', k % 40, k),"
                                   " printf('7%09d', k), 'C1', 'SB', 'SBGEN', printf('4000%04d', k % 40), 'Holder'"
                                   " FROM n WHERE k % 10 <> 9")));
}

void seedTheDaysSite(const QString& folder, const QString& server, const QString& password, const QDate& day,
                     int payments)
{
    LocalStore::create(folder);
    seed::ServerBuilder builder(folder, server, password, HashCost::Minimum);
    seed::SeedOptions options;
    options.date = day;
    options.payments = 2000;
    options.history = payments * historyPerPayment;
    seed::seedHeadOffice(builder, options);
    addTheDaysWork(builder.connection(), payments, options.sealSalt);
}

} // namespace corvalis::bench
