#include "db/tables.h"

#include "db/states.h"

namespace corvalis::tables {

namespace {
ColumnDef col(const char* name, const char* type, bool notNull = false)
{
    return {QString::fromLatin1(name), QString::fromLatin1(type), notNull};
}

ColumnDef col(const char* name, const QString& type, bool notNull = false)
{
    return {QString::fromLatin1(name), type, notNull};
}
} // namespace

const TableDef& filesReceived()
{
    static const TableDef def{
        QStringLiteral("FilesReceived"),
        {col("Tdate", dateTimeType), col("MsgSerial", guidType, true), col("NumberRecd", "int"),
         col("AmountRecd", "money"), col("RcdChk", "int"), col("DateUpd", dateTimeType), col("UpdChk", "int"),
         col("Tdate2", dateTimeType), col("MsgSerial2", guidType), col("Flag", "char(1)"),
         col("RejectionReason", "char(200)"), col("cntrname", "varchar(12)"), col("clerkname", "varchar(20)"),
         col("Formno", "int"), col("AgencyName", "varchar(100)", true), col("FTONumber", "varchar(100)", true),
         col("DrName", "varchar(50)"), col("DrBBan", "varchar(35)"), col("DrBICFI", "varchar(9)"),
         col("DrBranchId", "varchar(11)")},
        QStringLiteral("PK_FilesReceived"),
        {QStringLiteral("MsgSerial")}};
    return def;
}

const TableDef& workerRecords()
{
    static const TableDef def{
        QStringLiteral("WorkerRecords"),
        {col("MsgSerial", guidType), col("TransDate", "char(10)"), col("ReferenceNo", "char(50)"),
         col("WorkerName", "char(50)"), col("pocode", "varchar(15)"), col("Poname", "char(20)"),
         col("Address", "nvarchar(120)"), col("Amount", "money"), col("RcdChk", "int"), col("Flag", "char(1)"),
         col("ProcessDate", dateTimeType), col("RejectionReason", "char(200)"), col("UpdateChk", "int"),
         col("WorkerAccount", "char(20)"), col("sopincode", "varchar(6)"), col("Formno", "int"),
         col("OldFTONumber", "varchar(100)"), col("OldReferenceNo", "varchar(50)")},
        {},
        {}};
    return def;
}

const TableDef& filesReceivedArchive()
{
    static const TableDef def = filesReceived().renamed(QStringLiteral("FilesReceived_archive"), {}).withKey({});
    return def;
}

const TableDef& workerRecordsArchive()
{
    static const TableDef def = workerRecords().renamed(QStringLiteral("WorkerRecords_archive"), {});
    return def;
}

const TableDef& pos()
{
    static const TableDef def{QStringLiteral("pos"),
                              {col("pocode", "varchar(15)"), col("poname", "varchar(50)"), col("dbname", "varchar(20)"),
                               col("ob", "int")},
                              {},
                              {}};
    return def;
}

const TableDef& filesReceivedBack()
{
    static const TableDef def = filesReceived().renamed(QStringLiteral("FilesReceivedback"),
                                                        QStringLiteral("PK_FilesReceivedback"));
    return def;
}

const TableDef& workerRecordsBack()
{
    static const TableDef def = workerRecords().renamed(QStringLiteral("WorkerRecordsback"), {}).allNullable();
    return def;
}

const TableDef& environment()
{
    static const TableDef def{QStringLiteral("Environment"),
                              {col("Poname", "varchar(35)"), col("Pocode", "int"), col("Computername", "varchar(35)"),
                               col("ovrapath", "varchar(60)"), col("pocode1", "varchar(15)"), col("flag", "int")},
                              {},
                              {}};
    return def;
}

const TableDef& poinfo()
{
    static const TableDef def{QStringLiteral("Poinfo"),
                              {col("Pocode", "varchar(15)", true), col("POName", "varchar(20)"),
                               col("DBName", "varchar(20)"), col("POCategory", "varchar(1)"), col("Sol_id", "varchar(8)"),
                               col("Status", "varchar(1)")},
                              QStringLiteral("PK_Poinfo"),
                              {QStringLiteral("Pocode")}};
    return def;
}

const TableDef& finacleMaster()
{
    static const TableDef def{QStringLiteral("Finaclemaster"),
                              {col("Meridal_Account_Number", "varchar(15)"), col("F_Meridal_Account_Number", "varchar(25)"),
                               col("Finacle_Account_Number", "varchar(10)", true), col("CIF_ID", "varchar(9)"),
                               col("Product_Name", "varchar(5)"), col("Product_Type", "varchar(5)"),
                               col("SOL_ID", "varchar(8)"), col("HolderName", "varchar(100)")},
                              QStringLiteral("PK_Finaclemaster"),
                              {QStringLiteral("Finacle_Account_Number")}};
    return def;
}

const TableDef& finacleDelete()
{
    static const TableDef def = [] {
        TableDef d = finacleMaster().renamed(QStringLiteral("Finacle_delete"), QStringLiteral("PK_Finacledelete"));
        d.columns.push_back(col("remarks", "varchar(30)"));
        return d;
    }();
    return def;
}

namespace {
TableDef staging(const char* name, const char* keyName)
{
    return TableDef{QString::fromLatin1(name),
                    {col("MeridalNo", "varchar(20)"), col("FinacleNumber", "varchar(10)"), col("CIF_ID", "varchar(9)"),
                     col("Sol_ID", "varchar(8)"), col("TransDate", "char(10)", true),
                     col("Msgserial", guidType, true), col("ReferenceNo", "char(50)", true),
                     col("pocode", "varchar(15)", true), col("Amount", "decimal(17,2)", true),
                     col("FTONumber", "varchar(21)"), col("PreparedDate", dateTimeType), col("Status", "varchar(1)"),
                     col("ProcessedDate", dateTimeType), col("Remarks", "varchar(30)"), col("filenumber", "int")},
                    QString::fromLatin1(keyName),
                    {QStringLiteral("ReferenceNo")}};
}
} // namespace

const TableDef& finacleTrantemp()
{
    static const TableDef def = staging("FinacleTrantemp", "PK_FinacleTrantemp");
    return def;
}

const TableDef& finacleTransactions()
{
    static const TableDef def = staging("FinacleTransactions", "PK_FinacleTransactions");
    return def;
}

const TableDef& manualPay()
{
    static const TableDef def{QStringLiteral("manual_pay"),
                              {col("REF_NO", "varchar(50)", true), col("FLAG", "varchar(1)"), col("DT_TRAN", dateTimeType),
                               col("Acctno", "varchar(20)", true), col("AMOUNT", "int", true),
                               col("Remarks", "varchar(80)", true), col("Pro_TRAN", dateTimeType),
                               col("xml_date", dateTimeType), col("muser", "varchar(15)")},
                              QStringLiteral("PK_manual_pay"),
                              {QStringLiteral("REF_NO")}};
    return def;
}

const TableDef& teXmlfile()
{
    static const TableDef def = [] {
        TableDef d = filesReceived().renamed(QStringLiteral("te_xmlfile"), {}).withKey({});
        d.columns.push_back(col("process", "varchar(12)"));
        return d;
    }();
    return def;
}

const std::vector<const TableDef*>& all()
{
    static const std::vector<const TableDef*> list = {
        &filesReceived(),     &workerRecords(),     &filesReceivedArchive(), &workerRecordsArchive(),
        &pos(),               &filesReceivedBack(), &workerRecordsBack(),    &environment(),
        &poinfo(),            &finacleMaster(),     &finacleDelete(),        &finacleTrantemp(),
        &finacleTransactions(), &manualPay(),       &teXmlfile()};
    return list;
}

int workerRecordsMoneyOrderColumns() { return 16; }
int trayHeaderColumns() { return 16; }

const std::vector<IndexDef>& indexes()
{
    static const std::vector<IndexDef> list = {
        {QStringLiteral("IX_FilesReceived_DateUpd"), QStringLiteral("FilesReceived"), {QStringLiteral("DateUpd")}},
        {QStringLiteral("IX_FilesReceived_FTONumber"), QStringLiteral("FilesReceived"), {QStringLiteral("FTONumber")}},
        {QStringLiteral("IX_FilesReceived_MsgSerial2"), QStringLiteral("FilesReceived"), {QStringLiteral("MsgSerial2")}},
        // An FTO's payments, with their references: neither ever changes, so
        // writing an outcome, a number or a seal leaves this index alone. (With
        // the outcome beside the serial instead, a posting moved an entry per
        // payment, in the payments' order rather than the index's.)
        {QStringLiteral("IX_WorkerRecords_MsgSerialReference"), QStringLiteral("WorkerRecords"),
         {QStringLiteral("MsgSerial"), QStringLiteral("ReferenceNo")}},
        // The open work, which stays small while the history grows: payments
        // whose outcome is missing, or without a form number or a seal, by FTO
        // (a payment leaves it once its last one closes), with what tells an
        // outcome missing without reading the payment; headers without a
        // flag, credits not yet posted.
        {QStringLiteral("IX_WorkerRecords_OpenWork"), QStringLiteral("WorkerRecords"),
         {QStringLiteral("MsgSerial"), QStringLiteral("Flag"), QStringLiteral("ProcessDate")}, states::paymentOpenWork()},
        // Headers without a flag, whatever their MsgSerial2.
        {QStringLiteral("IX_FilesReceived_FlagOpen"), QStringLiteral("FilesReceived"), {QStringLiteral("Flag")},
         states::ftoUnflagged()},
        {QStringLiteral("IX_WorkerRecords_ReferenceNo"), QStringLiteral("WorkerRecords"), {QStringLiteral("ReferenceNo")}},
        // Payments by the day they were processed; the office beside the day
        // lets a year's report keep one range of offices without reading
        // each payment of the year. Only dated payments: every report asks
        // for a range of days, and a posting then adds each entry at the
        // index's end without first taking out one of the open payments.
        {QStringLiteral("IX_WorkerRecords_Processed"), QStringLiteral("WorkerRecords"),
         {QStringLiteral("ProcessDate"), QStringLiteral("pocode")}, states::paymentDated()},
        {QStringLiteral("IX_WorkerRecords_archive_ProcessedOffice"), QStringLiteral("WorkerRecords_archive"),
         {QStringLiteral("ProcessDate"), QStringLiteral("pocode")}},
        {QStringLiteral("IX_WorkerRecordsback_MsgSerial"), QStringLiteral("WorkerRecordsback"), {QStringLiteral("MsgSerial")}},
        {QStringLiteral("IX_FilesReceived_archive_MsgSerial"), QStringLiteral("FilesReceived_archive"), {QStringLiteral("MsgSerial")}},
        {QStringLiteral("IX_WorkerRecords_archive_MsgSerial"), QStringLiteral("WorkerRecords_archive"), {QStringLiteral("MsgSerial")}},
        {QStringLiteral("IX_FinacleTransactions_Prepared"), QStringLiteral("FinacleTransactions"),
         {QStringLiteral("PreparedDate"), QStringLiteral("Status")}},
        {QStringLiteral("IX_FinacleTransactions_Processed"), QStringLiteral("FinacleTransactions"), {QStringLiteral("ProcessedDate")}},
        // Credits by a status the statement binds, which no partial index
        // can serve: the staged ('E') or refused credits among the history.
        // Posted credits enter it in rowid order at its end.
        {QStringLiteral("IX_FinacleTransactions_Status"), QStringLiteral("FinacleTransactions"), {QStringLiteral("Status")}},
        // Every credit's serial, which each posting extends at a place of its
        // own per FTO: Improper Processing and the extraction must find an
        // FTO's credits even where the money-order side removed a payment.
        {QStringLiteral("IX_FinacleTransactions_Msgserial"), QStringLiteral("FinacleTransactions"), {QStringLiteral("Msgserial")}},
        {QStringLiteral("IX_FinacleTrantemp_Msgserial"), QStringLiteral("FinacleTrantemp"), {QStringLiteral("Msgserial")}},
        {QStringLiteral("IX_FinacleTransactions_Unposted"), QStringLiteral("FinacleTransactions"),
         {QStringLiteral("Msgserial"), QStringLiteral("PreparedDate")}, states::creditUnposted()},
        {QStringLiteral("IX_Finaclemaster_Meridal"), QStringLiteral("Finaclemaster"), {QStringLiteral("Meridal_Account_Number")}},
        {QStringLiteral("IX_Finaclemaster_NoOldAccount"), QStringLiteral("Finaclemaster"),
         {QStringLiteral("Finacle_Account_Number")}, states::mappingWithoutOldAccount()},
        {QStringLiteral("IX_Finaclemaster_Swapped"), QStringLiteral("Finaclemaster"),
         {QStringLiteral("Meridal_Account_Number")}, states::mappingSwapped()},
        {QStringLiteral("IX_Finaclemaster_FMeridal"), QStringLiteral("Finaclemaster"), {QStringLiteral("F_Meridal_Account_Number")}},
        // History credits that never found a Finacle account, the few that
        // the extraction gives a placeholder mapping; a key on every credit's
        // Finacle account cost the posting a random insert per credit.
        {QStringLiteral("IX_FinacleTransactions_Unmatched"), QStringLiteral("FinacleTransactions"),
         {QStringLiteral("MeridalNo")}, states::creditUnmatched()},
        // Archived payments by reference, as the live ones: the references
        // found more than once are counted from the two indexes alone, in
        // their order.
        {QStringLiteral("IX_WorkerRecords_archive_ReferenceNo"), QStringLiteral("WorkerRecords_archive"),
         {QStringLiteral("ReferenceNo")}},
    };
    return list;
}

const QStringList& retiredIndexes()
{
    static const QStringList list = {
        QStringLiteral("IX_WorkerRecords_UpdateChk"), QStringLiteral("IX_WorkerRecords_ProcessDate"),
        // The open payments have a partial index of their own, keyed by the
        // flag as this key on every payment was; the key of every payment
        // only cost the posting.
        QStringLiteral("IX_WorkerRecords_Flag"), QStringLiteral("IX_WorkerRecords_Open"),
        // The headers without a flag keyed by MsgSerial2: the planner always
        // took the same headers keyed by the flag.
        QStringLiteral("IX_FilesReceived_Unflagged"),
        // No statement finds a credit by its Meridal account; the one by a
        // missing Finacle account reads the partial index of those credits.
        QStringLiteral("IX_FinacleTransactions_MeridalNo"), QStringLiteral("IX_FinacleTransactions_FinacleNumber"),
        // The processing date and office of every payment, the open ones'
        // null dates included.
        QStringLiteral("IX_WorkerRecords_ProcessedOffice"),
        // The payments by FTO with their outcome, number and seal, which
        // each posting rewrote at a place of its own per FTO; and the three
        // indexes of the open work apart, each rewritten as its state closed.
        QStringLiteral("IX_WorkerRecords_MsgSerialState"), QStringLiteral("IX_WorkerRecords_OpenFlag"),
        QStringLiteral("IX_WorkerRecords_Unnumbered"), QStringLiteral("IX_WorkerRecords_Unsealed")};
    return list;
}

} // namespace corvalis::tables
