/*
 * Writes reports of the payments that WorkerRecords and FinacleTransactions both record as
 * settled: for one day here and, through writeTransactionsReport, for a period as well.
 * transactionFileNumbers fills the file-number choice for a day. The chosen entry (a number,
 * noFileNumber or allFileNumbers) comes back in TransactionsFilter and shapes transactionsQuery.
 * The kind picks the file name, the outcome filter, the amount width and whether a status column
 * is added.
 */
#include "reports/transactions_day.h"

#include "context/app_context.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "report/report_writer.h"

namespace corvalis::reports {

using report::AmountForm;
using report::Column;

namespace {

// Title of the message given when a day has no credits of the kind.
const QString noDataTitle = QStringLiteral("Export NIC Data");

// The heading block comes back every 66 data rows, as a printed page of the
// report holds.
constexpr int rowsPerPage = 66;

// Only called for Processed and Rejected, behind a Both check; Rejected gives "I".
QString kindLetter(TransactionKind kind)
{
    return kind == TransactionKind::Processed ? QStringLiteral("P") : QStringLiteral("I");
}

// Processed and Rejected have their own files; Both, like any value the switch does not return
// for, gets the combined file.
QString reportFileName(TransactionKind kind)
{
    switch (kind) {
    case TransactionKind::Processed:
        return QStringLiteral("Processed_tran_day.txt");
    case TransactionKind::Rejected:
        return QStringLiteral("Rejected_tran_day.txt");
    case TransactionKind::Both:
        break;
    }
    return QStringLiteral("Process_reject_tran_day.txt");
}

Sql fileNumbersQuery(const QDate& day, TransactionKind kind)
{
    // dayRange gives the day as [from, until) in stored datetimes, bound as the query's two
    // parameters.
    const sqlvalue::DayRange range = sqlvalue::dayRange(day);
    QString text = QStringLiteral("SELECT filenumber FROM dedaridiz.FinacleTransactions"
                                  " WHERE ProcessedDate >= ? AND ProcessedDate < ?");
    QVariantList binds{range.from, range.until};
    // The outcome letter is not used to pick an index: nearly every credit
    // has one of the two, while the date range is narrow.
    if (kind != TransactionKind::Both) {
        text += QStringLiteral(" AND +Status = ?");
        binds << kindLetter(kind);
    }
    // GROUP BY gives each number once; credits without a number form one NULL group, which sorts
    // first.
    return Sql(text + QStringLiteral(" GROUP BY filenumber ORDER BY filenumber"), binds);
}

// A payment is listed only when both tables record it as settled in the
// range with the kind's outcome; the file number is the credit's. Ties of
// SOL ID and account go by reference number, the credit's key. The date
// ranges, not the outcome letters, choose the indexes.
Sql transactionsQuery(const TransactionsFilter& filter)
{
    QString text = QStringLiteral("SELECT b.Sol_ID, b.FinacleNumber, a.WorkerAccount, a.WorkerName, a.ReferenceNo,"
                                  " a.pocode, a.Amount, a.Flag"
                                  " FROM dedaridiz.FinacleTransactions b"
                                  " JOIN dedaridiz.WorkerRecords a ON a.MsgSerial = b.Msgserial"
                                  " AND a.ReferenceNo = b.ReferenceNo AND a.WorkerAccount = b.MeridalNo"
                                  " WHERE b.ProcessedDate >= ? AND b.ProcessedDate < ?"
                                  " AND a.ProcessDate >= ? AND a.ProcessDate < ?");
    // The same bounds are bound twice: once for the credit's date and once for the payment's.
    QVariantList binds{filter.from, filter.until, filter.from, filter.until};
    if (filter.kind != TransactionKind::Both) {
        // Both the credit's status and the payment's flag must carry the kind's letter.
        text += QStringLiteral(" AND +b.Status = ? AND +a.Flag = ?");
        binds << kindLetter(filter.kind) << kindLetter(filter.kind);
    }
    // The entry is compared trimmed: " 1234 " filters on "1234", "No Number" keeps credits whose
    // file number is NULL, and "All" adds no condition.
    const QString entry = filter.fileNumberEntry.trimmed();
    if (entry == noFileNumber) {
        text += QStringLiteral(" AND b.filenumber IS NULL");
    } else if (entry != allFileNumbers) {
        text += QStringLiteral(" AND b.filenumber = ?");
        binds << entry;
    }
    return Sql(text + QStringLiteral(" ORDER BY b.Sol_ID, a.WorkerAccount, a.ReferenceNo"), binds);
}

report::LineLayout transactionLine(TransactionKind kind, int referenceWidth)
{
    // The amount is 10 wide for Processed and 12 for the other kinds; the reference column takes
    // the caller's width, 30 for the day report.
    std::vector<Column> columns{Column::left(10),
                                Column::left(12),
                                Column::left(20),
                                Column::left(25).cutBeforeTrim(25),
                                Column::left(referenceWidth),
                                Column::left(20),
                                Column::money(kind == TransactionKind::Processed ? 10 : 12, AmountForm::Fixed2)};
    // Only the combined report adds two blanks and then the payment's flag as an unpadded status
    // column.
    if (kind == TransactionKind::Both) {
        columns.push_back(Column::blanks(2));
        columns.push_back(Column::unpadded());
    }
    return report::LineLayout(std::move(columns));
}

QStringList totals(const MoneyTotal& total)
{
    // The total line is 90 blanks followed by the total right-aligned in 15 characters, so the
    // total ends at column 105; report::betweenRules sets it between 86-wide rules.
    return report::betweenRules(report::rule(86), {QString(90, QLatin1Char(' '))
                                                   + report::field(total.fixed2(), 15, report::Align::Right)});
}

QStringList dayHeader(const QDate& day, TransactionKind kind)
{
    const QString date = sqlvalue::displayDate(day);
    // The combined heading has a Status column and rules 147 and 148 wide; the single-kind
    // headings use 120 for both rules.
    if (kind == TransactionKind::Both)
        return report::headers::threeBlankLines(
            QStringLiteral("Report on details transactions Processed / Rejected on ") + date, report::rule(147),
            {QStringLiteral(" Sol ID  |  Finacle  |Meridal            | Worker Name            | Reference No                |  POcode       |    Amount    |   Status                 "),
             QStringLiteral("         |  A/c No.  | A/c No            |                        |                             |               |              |                 ")},
            report::rule(148));
    const QString title = kind == TransactionKind::Processed
        ? QStringLiteral("Report on details transactions processed on ")
        : QStringLiteral("Report on details transactions rejected on ");
    return report::headers::threeBlankLines(
        title + date, report::rule(120),
        {QStringLiteral(" Sol ID  |  Finacle  |Meridal            | Worker Name            | Reference No                |  POcode       |    Amount "),
         QStringLiteral("         |  A/c No.  | A/c No            |                        |                             |               |           ")},
        report::rule(120));
}

} // namespace

// Example: credits with file numbers NULL, "0012 " and "0015" give "0012", "0015", "No Number",
// "All". Credits that all lack a number give only "No Number" and "All", with no message.
QStringList transactionFileNumbers(AppContext& context, const QDate& day, TransactionKind kind)
{
    QStringList entries;
    bool withoutNumber = false;
    sharedConnection(context).forEachRow(fileNumbersQuery(day, kind), [&](const Row& r) {
        if (r.value(0).isNull())
            withoutNumber = true;
        else
            entries << r.value(0).toString().trimmed();
    });
    // Only a day with no credits of the kind at all gets the message and an empty list.
    if (entries.isEmpty() && !withoutNumber) {
        context.prompter.info(noTransactionsForDayMessage, noDataTitle);
        return {};
    }
    if (withoutNumber)
        entries << noFileNumber;
    return entries << allFileNumbers;
}

void writeTransactionsReport(AppContext& context, const TransactionsFilter& filter, const QStringList& header,
                             int referenceWidth)
{
    report::ReportFile file(context.programFolder, reportFileName(filter.kind));
    file.setHeader(header);
    file.repeatHeaderEvery(rowsPerPage);
    const report::LineLayout line = transactionLine(filter.kind, referenceWidth);
    MoneyTotal total;
    // Each row's amount goes both into the line and into the running total; an amount that
    // sqlvalue::money gives no value for adds nothing to the total.
    sharedConnection(context).forEachRow(transactionsQuery(filter), [&](const Row& r) {
        const std::optional<Money> amount = sqlvalue::money(r.value(6));
        QVariantList values{r.value(0), r.value(1), r.value(2), r.value(3), r.value(4), r.value(5),
                            report::amount(amount)};
        // The combined report's status column takes the eighth selected value, the payment's flag.
        if (filter.kind == TransactionKind::Both)
            values << r.value(7);
        file.addRow(line.line(values));
        total += amount.value_or(Money());
    });
    file.addTotals(totals(total));
    report::showReport(context, file.commit());
}

void runDayTransactionsReport(AppContext& context, const QDate& day, TransactionKind kind,
                              const QString& fileNumberEntry)
{
    const sqlvalue::DayRange range = sqlvalue::dayRange(day);
    // The day report uses the day's own range, the chosen file-number entry and a 30-wide
    // reference column.
    writeTransactionsReport(context, {range.from, range.until, kind, fileNumberEntry}, dayHeader(day, kind), 30);
}

} // namespace corvalis::reports
