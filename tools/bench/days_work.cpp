#include "bench/days_work.h"

namespace corvalis::bench {

namespace {
QString range(int last)
{
    return QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < %1) ").arg(last);
}
} // namespace

void addTheDaysWork(SqlConnection& c, int payments)
{
    const int offices = daysWorkOffices;
    const int ftos = payments / daysWorkPaymentsPerFto;
    const int mappings = payments;
    const QString perFto = QString::number(daysWorkPaymentsPerFto);
    c.execute(Sql("DELETE FROM dedaridiz.FinacleTrantemp"));
    c.execute(Sql("UPDATE dedaridiz.FilesReceived SET UpdChk = 1, Flag = 'P' WHERE MsgSerial2 IS NULL"));
    c.execute(Sql(range(offices - 1)
                  + QStringLiteral("INSERT INTO dedaridiz.Poinfo (Pocode, POName, DBName, POCategory, Sol_id, Status)"
                                   " SELECT printf('BSO%02d', k), printf('Bench SO %02d', k), 'so', 'S',"
                                   " printf('4000%04d', k), 'Y' FROM n")));
    const QString serial = QStringLiteral("printf('BE000000-0000-0000-0000-%012d', ");
    c.execute(Sql(range(ftos - 1)
                  + QStringLiteral("INSERT INTO dedaridiz.FilesReceived (Tdate, MsgSerial, NumberRecd, AmountRecd, RcdChk,"
                                   " AgencyName, FTONumber) SELECT '2026-12-01 00:00:00', ")
                  + serial + QStringLiteral("k), ") + perFto
                  + QStringLiteral(", 0, 0, 'Bench', printf('Sign_MP1726006_011226FTO_%06d_p2w.xml', k) FROM n")));
    c.execute(Sql(range(payments - 1)
                  + QStringLiteral("INSERT INTO dedaridiz.WorkerRecords (MsgSerial, TransDate, ReferenceNo, WorkerName,"
                                   " pocode, Poname, Address, Amount, RcdChk, WorkerAccount, sopincode) SELECT ")
                  + serial + QStringLiteral("k / ") + perFto
                  + QStringLiteral("), '10/12/2026', printf('XREF%07d', k), 'Worker', printf('BSO%02d', k % 40),"
                                   " 'Bench SO', '', 10000 + k % 997, 0,"
                                   " CASE WHEN k % 10 = 3 THEN printf('00%09d', k) ELSE printf('%09d', k) END, '388120'"
                                   " FROM n")));
    c.execute(Sql(range(mappings - 1)
                  + QStringLiteral("INSERT INTO dedaridiz.Finaclemaster (Meridal_Account_Number, F_Meridal_Account_Number,"
                                   " Finacle_Account_Number, CIF_ID, Product_Name, Product_Type, SOL_ID, HolderName)"
                                   " SELECT printf('%09d', k), printf('4000%04dSB%09d', k % 40, k),"
                                   " printf('7%09d', k), 'C1', 'SB', 'SBGEN', printf('4000%04d', k % 40), 'Holder'"
                                   " FROM n WHERE k % 10 <> 9")));
}

} // namespace corvalis::bench
