/*
 * Shared setup for the transfer tests. TransferTest creates the money order and tool tables,
 * inserts a head office and a sub office with their SOL IDs, connects, and sets the logged-in
 * user. Staged holds one staging row with a default in every field, and stage() inserts it into
 * FinacleTrantemp or another table with the same columns. stamp and touch prepare processed dates
 * and earlier files, and folderFiles and ttumFilesInFolder list what a run leaves in the program
 * folder.
 */
#pragma once

#include "db/tables.h"
#include "platform/sql_values.h"
#include "support/fixtures.h"
#include "support/fto_builders.h"
#include "support/ttum_reader.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <ostream>

namespace corvalis::test {

inline QString stamp(const QDate& day, int hh = 0, int mm = 0)
{
    // Formats a date and time as sqlvalue::dateTime stores it, for the processed-date column.
    return sqlvalue::dateTime(QDateTime(day, QTime(hh, mm)));
}

// Writes a file of the program folder.
inline void touch(const QString& path, const QByteArray& bytes = "earlier\r\n")
{
    QFile file(path);
    // A failed open returns from this helper only. The calling test keeps running with the failure
    // recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// One staging row; what a test does not name takes a plain value.
struct Staged {
    QString referenceNo;
    QString finacleNumber = QStringLiteral("1000000001");
    QString solId = QStringLiteral("12345678");
    qint64 paise = 10000;
    QString ftoNumber = QStringLiteral("MP1726006_260713FTO_1");
    // A QVariant, so a test can stage a row with a null batch number.
    QVariant filenumber = 1;
    QString status = QStringLiteral("E");
    QDate prepared = QDate(2026, 12, 12);
    // Null unless a test gives a processed stamp.
    QVariant processed;
    QString meridalNo = QStringLiteral("OLD1");
    QString msgSerial = QStringLiteral("11111111-1111-1111-1111-111111111111");
    QString transDate = QStringLiteral("10/12/2026");
    QVariant remarks;
};

// A head office mapped to SOL ID 12345678, the tool's tables, the shared
// connection open; the clock reads 12/12/2026 10:30.
class TransferTest : public ::testing::Test {
public:
    TransferTest()
    {
        auto& s = env.server();
        s.createMoneyOrderTables();
        s.createToolTables();
        db().execute(Sql("INSERT INTO dedaridiz.Poinfo (Pocode, POName, DBName, POCategory, Sol_id, Status)"
                         " VALUES ('HO1', 'Anand HO', 'POST', 'H', '12345678', 'Y'),"
                         " ('SO1', 'Vidyanagar SO', 'so1', 'S', '12345679', 'Y')"));
        env.connect();
        context().loggedInUser = QStringLiteral(" Ravi Kumar ");
    }

    AppContext& context() { return env.context(); }
    SqlConnection& db() { return env.server().connection(); }
    ScriptedPrompter& prompter() { return env.prompter(); }

    void stage(const Staged& r, const QString& table = QStringLiteral("FinacleTrantemp"))
    {
        // The table name goes into the text through arg; every value is bound to a ?. CIF_ID and
        // pocode are the same for every row.
        db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.%1 (MeridalNo, FinacleNumber, CIF_ID, Sol_ID, TransDate,"
                                        " Msgserial, ReferenceNo, pocode, Amount, FTONumber, PreparedDate, Status,"
                                        " ProcessedDate, Remarks, filenumber)"
                                        " VALUES (?, ?, 'CIF1', ?, ?, ?, ?, 'SO1', ?, ?, ?, ?, ?, ?, ?)")
                             .arg(table),
                         {r.meridalNo, r.finacleNumber, r.solId, r.transDate, r.msgSerial, r.referenceNo, r.paise,
                          r.ftoNumber, sqlvalue::dateTime(r.prepared), r.status, r.processed, r.remarks,
                          r.filenumber}));
    }

    // The names of the program folder's files, sorted.
    QStringList folderFiles() const
    {
        // QDir::Name makes the order fixed, so whole lists can be compared.
        return QDir(env.folder()).entryList(QDir::Files, QDir::Name);
    }
    QStringList ttumFilesInFolder() const
    {
        // Only names ending "_dazod_" plus ".txt" are listed. Other files in the folder are left
        // out.
        return QDir(env.folder()).entryList({QStringLiteral("*_dazod_*.txt")}, QDir::Files, QDir::Name);
    }

    ProgramFolderFixture env;
};

} // namespace corvalis::test
