#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace corvalis {

struct AppContext;

namespace reports {

// Which outcome a transactions report lists: the letter both WorkerRecords
// and FinacleTransactions record, or either of them.
enum class TransactionKind { Processed, Rejected, Both };

// The file-number list's entry for every file of the day, and the one for
// the credits that carry no file number.
inline const QString allFileNumbers = QStringLiteral("All");
inline const QString noFileNumber = QStringLiteral("No Number");

inline const QString noTransactionsForDayMessage = QStringLiteral("No Transactions is avaialble for this date...");

// The file numbers of the credits of the kind posted on `day`, lowest first,
// then the entry for credits without a number when there are such, then
// "All". A day without such credits gives a message and an empty list.
QStringList transactionFileNumbers(AppContext& context, const QDate& day, TransactionKind kind);

// Writes the kind's report of the payments that both tables record as
// settled on `day`, for the chosen file-number entry, and shows it; without
// such a payment the file is emptied and shown empty, so no earlier report
// stands under its name. Changes no data; failures throw corvalis::Error.
void runDayTransactionsReport(AppContext& context, const QDate& day, TransactionKind kind,
                              const QString& fileNumberEntry);

// What the day and the period reports share: the payments of the kind
// settled in both tables within [from, until), written with the header and
// the reference-column width the caller gives into the kind's file, and
// shown. Without a row the file is empty: no header, no totals.
struct TransactionsFilter {
    QString from;        // inclusive, a stored datetime
    QString until;       // exclusive
    TransactionKind kind = TransactionKind::Processed;
    QString fileNumberEntry = allFileNumbers;
};
void writeTransactionsReport(AppContext& context, const TransactionsFilter& filter, const QStringList& header,
                             int referenceWidth);

} // namespace reports
} // namespace corvalis
