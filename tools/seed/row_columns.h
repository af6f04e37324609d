#pragma once

#include <QString>

// The columns the seeding tools write, in the order they give the values:
// the seeder and the histories of the benchmarks fill the same tables.
namespace corvalis::seed::rowcolumns {

// An FTO's header; the live tray's and the archive's carry PFMS columns
// that the backup tray's lack.
inline QString header(bool withPfms)
{
    QString columns = QStringLiteral(
        "Tdate, MsgSerial, NumberRecd, AmountRecd, RcdChk, DateUpd, UpdChk, Tdate2, MsgSerial2, Flag, RejectionReason,"
        " cntrname, clerkname, Formno, AgencyName, FTONumber");
    if (withPfms)
        columns += QStringLiteral(", DrName, DrBBan, DrBICFI, DrBranchId");
    return columns;
}

// A payment; the columns of a payment made again are the tool's own, which
// a money-order site's payments lack.
inline QString payment(bool withPaidAgain)
{
    QString columns = QStringLiteral(
        "MsgSerial, TransDate, ReferenceNo, WorkerName, pocode, Poname, Address, Amount, RcdChk, Flag, ProcessDate,"
        " RejectionReason, UpdateChk, WorkerAccount, sopincode, Formno");
    if (withPaidAgain)
        columns += QStringLiteral(", OldFTONumber, OldReferenceNo");
    return columns;
}

// A credit, staged (FinacleTrantemp) or posted (FinacleTransactions).
inline QString credit()
{
    return QStringLiteral("MeridalNo, FinacleNumber, CIF_ID, Sol_ID, TransDate, Msgserial, ReferenceNo, pocode, Amount,"
                          " FTONumber, PreparedDate, Status, ProcessedDate, Remarks, filenumber");
}

} // namespace corvalis::seed::rowcolumns
