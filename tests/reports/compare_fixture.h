#pragma once

#include "db/tables.h"
#include "reports_fixture.h"

namespace corvalis::test {

// Headers and payments in the master tray, the backup tray and the archive,
// for the exception and comparison reports.
class CompareTest : public ReportsTest {
protected:
    QString header(const QString& number, const QDateTime& tdate, int count, qint64 paise, seed::FtoSpec spec = {})
    {
        spec.ftoNumber = number;
        spec.tdate = tdate;
        spec.numberRecd = count;
        spec.amountPaise = paise;
        return addFto(spec);
    }
    QString closedHeader(const QString& number, const QString& day)
    {
        seed::FtoSpec spec;
        spec.flag = QStringLiteral("P");
        spec.dateUpd = day;
        return header(number, at(2026, 12, 1), 1, 100, spec);
    }

    // Moves an FTO, header and payments, into the archive.
    void archive(const QString& serial)
    {
        copyRows(tables::filesReceived(), QStringLiteral("FilesReceived_archive"), serial);
        copyRows(tables::workerRecords(), QStringLiteral("WorkerRecords_archive"), serial);
        db().execute(Sql("DELETE FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?", {serial}));
        db().execute(Sql("DELETE FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {serial}));
    }
    // Copies a header alone into the archive, leaving it live.
    void copyHeaderToArchive(const QString& serial)
    {
        copyRows(tables::filesReceived(), QStringLiteral("FilesReceived_archive"), serial);
    }
    // Copies a header into the backup tray, leaving it live.
    void copyToBackupTray(const QString& serial)
    {
        copyRows(tables::filesReceived(), QStringLiteral("FilesReceivedback"), serial);
    }
    void removeHeader(const QString& serial)
    {
        db().execute(Sql("DELETE FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {serial}));
    }

    seed::PaymentSpec payee(const char* name, const char* account, const QString& pocode = QStringLiteral("SO1"))
    {
        seed::PaymentSpec p;
        p.workerName = QString::fromLatin1(name);
        p.workerAccount = QString::fromLatin1(account);
        p.pocode = pocode;
        return p;
    }

private:
    void copyRows(const TableDef& from, const QString& to, const QString& serial)
    {
        const QString columns = from.columnNames().join(QStringLiteral(", "));
        db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.%1 (%2) SELECT %2 FROM dedaridiz.%3 WHERE MsgSerial = ?")
                             .arg(to, columns, from.name),
                         {serial}));
    }
};

} // namespace corvalis::test
