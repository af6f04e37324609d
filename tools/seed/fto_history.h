#pragma once

#include "platform/sql_connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

// Histories of FTOs and credits as large as a measurement needs, drawn from
// their numbers alone: FTO i's serial, number, payments and accounts are
// functions of i (and of a payment's place j in its FTO), so that whoever
// looks one up later can name it without reading it back.
namespace corvalis::seed {

// FTO i's serial: a GUID in the stored form whose head is scattered over
// its whole width, as real ones are, and whose tail is i.
QString historySerial(int i);
// Ten digits: the worker account of a history's payment by default.
QString historyAccount(qint64 n);

// FTOs i = first .. first + ftos - 1, each with paymentsPerFto payments.
// The first ones are closed by the tool with real seals (the last
// `openFtos` wait untouched), payment `rejectedPayment` of each closed FTO
// refused for its account.
struct FtoHistory {
    int first = 1;
    int ftos = 0;
    int paymentsPerFto = 5;
    int openFtos = 0;       // the last FTOs, untouched
    int archivedFtos = 0;   // the first FTOs, in the archive tables instead
    bool backupTray = false; // in the backup tray's tables instead
    bool transmitted = false; // closed FTOs carry MsgSerial2
    int rejectedPayment = -1; // none

    // Received at ten on one of `days` days from firstDay, in order of i and
    // as many on each day (so that what goes by i is spread over every
    // day); closed closedAfterDays later.
    QDate firstDay;
    int days = 1;
    int closedAfterDays = 2;
    // Open FTOs already extracted, on this day (none when invalid).
    QDate extractedOn;

    std::function<QString(int i)> serial = historySerial;
    std::function<QString(int i)> ftoNumber;
    // A PFMS FTO carries the debit's columns.
    std::function<bool(int i)> pfms = [](int) { return false; };
    std::function<QString(int i, int j)> reference;
    // By default account n % accounts of the payments' running number n
    // (from 0), or n itself when accounts is 0.
    std::function<QString(int i, int j)> account;
    int accounts = 0;
    QStringList offices; // payment n at offices[n % size]
    std::function<qint64(int i, int j)> amount = [](int, int j) { return qint64(10000 + j); };

    // Every junkEvery-th FTO's first payment has an account that is none;
    // every regeneratedEvery-th FTO's second payment pays again one that
    // failed elsewhere; every doublePaidEvery-th FTO's first payment carries
    // the reference number of the FTO before it.
    int junkEvery = 0;
    int regeneratedEvery = 0;
    int doublePaidEvery = 0;

    // Each closed payment's credit in FinacleTransactions, in one of
    // creditFiles upload files of its day (0: no credits).
    int creditFiles = 0;

    // Each payment of an FTO extracted but not closed staged as a credit in
    // FinacleTrantemp, stagedPerFile to an upload file in the order of the
    // payments, at the SOL IDs in turn; one in stagedRefusedEvery refused.
    int stagedPerFile = 0;
    QStringList stagedSolIds;
    int stagedRefusedEvery = 1000;

    // FTOs whose stored header seal, or whose last payment's seal, no
    // longer matches: a value changed after sealing.
    QList<int> brokenFtoSeals;
    QList<int> brokenPaymentSeals;

    qint64 paymentNumber(int i, int j) const { return qint64(i - first) * paymentsPerFto + j; }
    bool closed(int i) const { return i - first < ftos - openFtos; }
};

struct HistoryCount {
    int ftos = 0;
    int payments = 0;
    int credits = 0;
    int staged = 0;
};

// Writes the FTOs into dedaridiz in one transaction, sealed with `sealSalt`
// as the tool seals a closed FTO and its payments.
HistoryCount writeFtoHistory(SqlConnection& c, const FtoHistory& history, const QString& sealSalt);

// Credits i = 1 .. credits of FinacleTransactions without their FTOs, of
// the payments of the `days` days up to lastDay in order of i, prepared on
// their day and processed at ten, in one of `files` upload files: one in
// fifty refused for its account, one in a thousand still waiting for
// Finacle.
struct CreditHistory {
    int credits = 0;
    QDate lastDay;
    int days = 365;
    int files = 1;
    std::function<QString(int i)> account = [](int i) { return historyAccount(i); };
    std::function<QString(int i)> finacleAccount = [](int i) { return historyAccount(qint64(i) * 7 % 1000000000); };
    std::function<QString(int i)> serial = [](int i) { return historySerial(i / 5); };
    std::function<QString(int i)> reference;
    std::function<QString(int i)> solId = [](int i) { return QStringLiteral("388%1").arg(i % 40, 5, 10, QLatin1Char('0')); };
    std::function<QString(int i)> ftoKey = [](int i) { return QStringLiteral("FTO_%1").arg(i / 5, 6, 10, QLatin1Char('0')); };
    std::function<qint64(int i)> amount = [](int) { return qint64(10000); };
};
int writeCreditHistory(SqlConnection& c, const CreditHistory& history);

// Finacle accounts mapped to the old accounts k = 0 .. accounts - 1 that
// `mapped` keeps: old account oldAccount(k), SOL ID solId(k).
struct AccountMappings {
    int accounts = 0;
    std::function<bool(int k)> mapped = [](int) { return true; };
    std::function<QString(int k)> oldAccount;
    std::function<QString(int k)> solId;
};
int writeAccountMappings(SqlConnection& c, const AccountMappings& mappings);

} // namespace corvalis::seed
