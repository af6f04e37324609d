/*
 * Seeds payments and their matching FinacleTransactions credits for the transaction report tests,
 * then reads a report's reference column back. The fixture makes one FTO numbered FTO_T1 before
 * each test body runs. settle() adds a payment under that FTO through addPayment and then inserts
 * the credit row by hand, so both tables share the reference, amount and FTO.
 * settleAroundMarchEnd() lays out a fixed table of thirteen settlements, and the tests' golden
 * files, reference lists and file-number lists follow from it. references() pulls the reference
 * numbers out of a written report by fixed column position.
 */
#pragma once

#include "reports_fixture.h"

namespace corvalis::test {

// A moment of 2026, to the second.
inline QDateTime in2026(int m, int d, int hh, int mm = 0, int ss = 0)
{
    // Minutes and seconds default to zero, so in2026(3, 31, 0) is midnight at the very start of 31
    // March.
    return QDateTime(QDate(2026, m, d), QTime(hh, mm, ss));
}

// A payment settled in WorkerRecords and its credit in FinacleTransactions.
struct Settlement {
    // Written to both tables, so a report line can be traced back to the settlement that made it.
    const char* reference;
    const char* account;
    QDateTime paid;
    // The payment's outcome flag. Only R08, where this flag and the credit status are both "I", is
    // expected in a rejected list; R11 and R12 mix "P" and "I" between the two tables.
    const char* flag = "P";
    const char* sol = "38812000";
    QVariant finacle = QStringLiteral("1234567890");
    // The credit's filenumber, which the file-number list and its filter read. R03 passes an empty
    // QVariant and becomes the one credit the tests pick with "No Number".
    QVariant fileNumber = 1;
    // The amount is written unchanged to both tables. The default 10000 is 100.00, which is why 67
    // default rows total 6700.00 in the paging test.
    qint64 paise = 10000;
    const char* name = nullptr;
    const char* status = nullptr;  // the flag unless given
    // An invalid QDateTime means the credit takes the payment's time. R06 and R13 set it so that
    // the two tables fall on different days.
    QDateTime credited = {};       // when paid unless given
    const char* creditedAccount = nullptr; // the account unless given
};

class TransactionsTest : public ReportsTest {
protected:
    // The literal FTONumber in settle()'s insert is 'FTO_T1', so this number must match it.
    TransactionsTest() { fto = addFto({.ftoNumber = QStringLiteral("FTO_T1")}); }

    // Adds the payment first and then its credit, binding values in placeholder order. Each null
    // or invalid field falls back to the payment's value, so a settlement can differ from its
    // payment only in status, time or account.
    void settle(const Settlement& s)
    {
        const QString reference = QString::fromLatin1(s.reference);
        seed::PaymentSpec p;
        p.workerAccount = QString::fromLatin1(s.account);
        if (s.name)
            p.workerName = QString::fromLatin1(s.name);
        p.processDate = sqlvalue::dateTime(s.paid);
        addPayment(fto, reference, s.paise, QString::fromLatin1(s.flag), p);
        // MeridalNo takes the credited account and Msgserial the fto value. TransDate,
        // PreparedDate, pocode and CIF_ID are the same fixed text for every row.
        db().execute(Sql("INSERT INTO dedaridiz.FinacleTransactions (MeridalNo, FinacleNumber, CIF_ID, Sol_ID,"
                         " TransDate, Msgserial, ReferenceNo, pocode, Amount, FTONumber, PreparedDate, Status,"
                         " ProcessedDate, Remarks, filenumber) VALUES (?, ?, 'C1', ?, '01/03/2026', ?, ?, 'SO1', ?,"
                         " 'FTO_T1', '2026-03-30 00:00:00', ?, ?, NULL, ?)",
                         {QString::fromLatin1(s.creditedAccount ? s.creditedAccount : s.account), s.finacle,
                          QString::fromLatin1(s.sol), fto, reference, s.paise,
                          QString::fromLatin1(s.status ? s.status : s.flag),
                          sqlvalue::dateTime(s.credited.isValid() ? s.credited : s.paid), s.fileNumber}));
    }

    // Payments around 31 March 2026: its first and last moments, the days
    // either side, each table's date (at the next midnight) and outcome on
    // its own, a credit of another account, and credits with and without a
    // file number.
    void settleAroundMarchEnd()
    {
        // Only R01 to R03 are expected in the 31 March day report for "All". The period from 31
        // March to 1 April also takes R04 and R09, which were paid on 1 April. R05 (one second
        // before the day), R07 (credited to another account) and R10 (2 April) are outside every
        // expected list.
        const Settlement rows[] = {
            {"R01", "3880000002", in2026(3, 31, 0), "P", "38812001", QStringLiteral("1000000001"), 2, 150000, "Lakshmi Devi"},
            {"R02", "3880000001", in2026(3, 31, 23, 59, 30), "P", "38812001", QStringLiteral("1000000002"), 1, 5050,
             "  Venkata Subramanya Narasimha Rao"},
            {"R03", "3880000005", in2026(3, 31, 12), "P", "38812000", QStringLiteral("1000000003"), QVariant(), 99999, "Ravi"},
            {"R04", "3880000006", in2026(4, 1, 0), "P", "38812000", QStringLiteral("1000000004")},
            {"R05", "3880000007", in2026(3, 30, 23, 59, 59)},
            {"R06", "3880000008", in2026(3, 31, 10), "P", "38812000", QStringLiteral("1000000006"), 1, 10000, nullptr,
             nullptr, in2026(4, 1, 0)},
            {"R07", "3880000009", in2026(3, 31, 11), "P", "38812000", QStringLiteral("1000000007"), 1, 10000, nullptr,
             nullptr, {}, "3880000010"},
            {"R08", "3880000003", in2026(3, 31, 9), "I", "38812000", QVariant(), 3, 20000, "Meena"},
            {"R09", "3880000004", in2026(4, 1, 23, 59, 30), "P", "38812002", QStringLiteral("1000000009")},
            {"R10", "3880000011", in2026(4, 2, 0)},
            {"R11", "3880000012", in2026(3, 31, 15), "P", "38812000", QStringLiteral("1000000011"), 3, 10000, nullptr, "I"},
            {"R12", "3880000013", in2026(3, 31, 16), "I", "38812000", QStringLiteral("1000000012"), 3, 10000, nullptr, "P"},
            {"R13", "3880000014", in2026(4, 1, 0), "P", "38812000", QStringLiteral("1000000013"), 1, 10000, nullptr,
             nullptr, in2026(3, 31, 10)},
        };
        for (const Settlement& s : rows)
            settle(s);
    }

    // The reference numbers of a report's data lines, after its heading block.
    QStringList references(const char* name, int referenceWidth)
    {
        const QStringList lines = readTextFile(file(name));
        QStringList out;
        for (qsizetype i = 8; i < lines.size() && !lines[i].startsWith(QLatin1Char('-')); ++i)
            out << lines[i].mid(67, referenceWidth).trimmed();
        return out;
    }

    QString fto;
    // Every test reports on this day, and it is the From date of the period runs.
    const QDate marchEnd{2026, 3, 31};
};

} // namespace corvalis::test
