#pragma once

#include "platform/server_catalog.h"
#include "platform/sql_connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace corvalis::seed {

struct OfficeSpec {
    QString pocode;
    QString poname;
    QString pincode;
    QString category;   // "H" for the head office, else Meridal's category ("S")
    QString dbname;     // the office's ledger database; "POST" for the head office
};

struct PersonSpec {
    QString personName;
    QString password;   // in clear: stored through Meridal's transform
    QString userName;
    QString userClass;  // "counter", "REPORTS", or anything else
    bool disabled = false;
};

struct FtoSpec {
    QString msgSerial;  // empty: a new one
    QString ftoNumber;
    QString agencyName = QStringLiteral("Gram Panchayat");
    QDateTime tdate;
    QDateTime tdate2;
    std::optional<int> numberRecd;       // empty: the number of payments added
    std::optional<qint64> amountPaise;   // empty: their sum
    QVariant dateUpd, updChk, msgSerial2, flag, rejectionReason, cntrname, clerkname, formno;
};

// One account of the scheme's own data: its office, its head office.
struct NicAccountSpec {
    QVariant meridalCode;
    QVariant hoCode;
    QString account;
};

struct PaymentSpec {
    QString msgSerial;
    QString referenceNo;
    QString workerName;
    QString pocode;
    QString poname;
    QString workerAccount;
    qint64 amountPaise = 0;
    QString transDate;  // dd/MM/yyyy
    QVariant flag, processDate, rejectionReason, updateChk, formno, rcdChk;
    QString sopincode;
    QString oldFtoNumber, oldReferenceNo;
};

// Builds a server of the stand-in with Meridal's databases, the money-order
// side's tables and rows, for the demo, the tests and the benchmarks.
class ServerBuilder {
public:
    ServerBuilder(const QString& programFolder, const QString& serverName, const QString& saPassword,
                  HashCost cost = HashCost::Interactive);
    // Opens an existing server as its administrator.
    explicit ServerBuilder(const ServerFolder& server);

    SqlConnection& connection() { return *connection_; }
    const ServerFolder& server() const { return server_; }

    // Meridal: post (offices, day record, ledger, ...), bpro (users) and
    // Meridal's own server login DAV, which the tool's databases grant rights to.
    void createMeridal();
    static QString meridalLoginPassword() { return QStringLiteral("Meridal#DAV1"); }
    void addOffice(const OfficeSpec& office);
    void setOwnOffice(const QString& pocode);
    // The day record: working date, day begun or not, and the second date.
    void setWorkingDay(const QDateTime& workingDate, bool dayBegun = true,
                       std::optional<QDateTime> secondDate = std::nullopt);
    void clearWorkingDay();
    void addPerson(const PersonSpec& person);
    // Maps a person added before to one more user, adding the user when new.
    void addUserMapping(const QString& personName, const QString& userName, const QString& userClass);
    void addLedgerPosting(const QString& database, const QString& acctno, qint64 amountPaise,
                          const QDateTime& lotdate, const QString& remarks, const QString& transtype,
                          const QString& pocode);

    // The money-order side's database dedaridiz. Without the tool's columns
    // WorkerRecords has the money-order layout of 16 columns.
    void createMoneyOrderTables(bool withToolColumns = true);
    QString addFto(const FtoSpec& fto);
    void addPayment(const PaymentSpec& payment);
    // Sets NumberRecd and AmountRecd of an FTO from its payments.
    void totalFto(const QString& msgSerial);

    // Creates the tool's own tables as an up-to-date installation has them.
    void createToolTables();

    // The scheme's own data as an office restores it: the database dazod_nic
    // (made when missing) with a table of accounts of the given name.
    void addNicTable(const QString& table, const std::vector<NicAccountSpec>& accounts);

private:
    void attachAll();
    HashCost cost_ = HashCost::Interactive;
    ServerFolder server_;
    std::unique_ptr<SqlConnection> connection_;
};

} // namespace corvalis::seed
