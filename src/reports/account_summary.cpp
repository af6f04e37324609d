#include "reports/account_summary.h"

#include "context/app_context.h"
#include "platform/parallel_read.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "report/report_writer.h"

#include <algorithm>

namespace corvalis::reports {

using report::AmountForm;
using report::Column;
using report::Format;

namespace {

// The paid payments of one office range of one half of the tables (current
// or archive) within the year: the payment itself and its FTO's processing
// both inside it.
// - Read whole, the year's FTOs are listed once and their payments found
//   through them.
// - Read in office ranges, each range would list every FTO again: its
//   payments are found by their date instead, the range read from the same
//   index (the unary + keeps the planner from taking every paid payment of
//   all years), and each one's FTO by its key.
QString paidInYear(const QString& payments, const QString& ftos, const KeyRanges& offices, int part)
{
    const QString ftoInYear = QStringLiteral("f.FTONumber LIKE 'Sign%' AND f.DateUpd >= ? AND f.DateUpd < ?");
    const QString paidOfFto = offices.count() == 1
        ? QStringLiteral("w.Flag = 'P' AND w.MsgSerial IN (SELECT f.MsgSerial FROM dedaridiz.%1 f WHERE %2)")
        : QStringLiteral("+w.Flag = 'P' AND EXISTS (SELECT 1 FROM dedaridiz.%1 f WHERE f.MsgSerial = w.MsgSerial AND %2)");
    return QStringLiteral("SELECT w.pocode AS pocode, w.WorkerAccount AS account, w.Amount AS amount"
                          " FROM dedaridiz.%1 w WHERE w.ProcessDate >= ? AND w.ProcessDate < ? AND %2 AND %3")
        .arg(payments, offices.condition(QStringLiteral("w.pocode"), part), paidOfFto.arg(ftos, ftoInYear));
}

Sql accountQuery(AccountReportKind kind, const sqlvalue::DayRange& inYear, const KeyRanges& offices, int part)
{
    const QString both = paidInYear(QStringLiteral("WorkerRecords"), QStringLiteral("FilesReceived"), offices, part)
        + QStringLiteral(" UNION ALL ")
        + paidInYear(QStringLiteral("WorkerRecords_archive"), QStringLiteral("FilesReceived_archive"), offices, part);
    // An account paid from both halves is still one account of its office.
    const QString grouping = kind == AccountReportKind::Summary
        ? QStringLiteral("SELECT pocode, count(DISTINCT account), sum(amount) FROM (%1)"
                         " GROUP BY pocode ORDER BY pocode")
        : QStringLiteral("SELECT pocode, account, count(*), sum(amount) FROM (%1)"
                         " GROUP BY pocode, account ORDER BY pocode, account");
    // Each half bounds the payment, keeps the office range, then bounds its FTO.
    QVariantList binds;
    for (int half = 0; half < 2; ++half)
        binds << inYear.from << inYear.until << offices.binds(part) << inYear.from << inYear.until;
    return Sql(grouping.arg(both), binds);
}

QString period(int year)
{
    return QStringLiteral(" for the period from 01/04/") + QString::number(year) + QStringLiteral(" to 31/03/")
        + QString::number(year + 1);
}

QStringList summaryHeader(int year)
{
    return report::headers::threeBlankLines(
        QStringLiteral("POCode wise Dazod Account Summary") + period(year), report::rule(56),
        {QStringLiteral(" POCode        | No.of A/c | Total Amount"),
         QStringLiteral("               |           |             ")},
        report::rule(56));
}

QStringList detailHeader(int year)
{
    return report::headers::threeBlankLines(
        QStringLiteral("Dazod Accountwise Transactions Details") + period(year), report::rule(70),
        {QStringLiteral(" POCode                 | Account     |   No. of      | Total Amount"),
         QStringLiteral("                        |  Number     | Transactions  |          ")},
        report::rule(69));
}

const report::LineLayout& summaryLine()
{
    static const report::LineLayout layout{Column::left(16), Column::right(11, Format::Count),
                                           Column::money(15, AmountForm::Plain)};
    return layout;
}

const report::LineLayout& detailLine()
{
    static const report::LineLayout layout{Column::left(16), Column::right(21), Column::right(15, Format::Count),
                                           Column::money(15, AmountForm::Plain)};
    return layout;
}

QString spaces(int n) { return QString(n, QLatin1Char(' ')); }

QString summaryTotal(qint64 accounts, Money total)
{
    return QStringLiteral("Total ") + spaces(10) + report::field(QString::number(accounts), 11, report::Align::Right)
        + report::field(total.plain(), 15, report::Align::Right);
}

QString detailTotal(qint64 lines, Money total)
{
    return QStringLiteral("Total ") + spaces(25) + report::field(QString::number(lines), 11) + spaces(10)
        + report::field(total.plain(), 15, report::Align::Right);
}

} // namespace

namespace {

// The lines of one office range, formatted where they were read.
struct AccountLines {
    QStringList lines;
    qint64 accounts = 0;
    Money total;
};

AccountLines readAccountLines(SqlConnection& db, AccountReportKind kind, const sqlvalue::DayRange& inYear,
                              const KeyRanges& offices, int part)
{
    const bool summary = kind == AccountReportKind::Summary;
    AccountLines range;
    db.forEachRow(accountQuery(kind, inYear, offices, part), [&](const Row& r) {
        const Money amount = sqlvalue::money(r.value(summary ? 2 : 3)).value_or(Money());
        if (summary) {
            range.lines.append(summaryLine().line({r.value(0), r.value(1), report::amount(amount)}));
            range.accounts += r.value(1).toLongLong();
        } else {
            range.lines.append(detailLine().line({r.value(0), r.value(1), r.value(2), report::amount(amount)}));
        }
        range.total += amount;
    });
    return range;
}

} // namespace

QStringList offeredFinancialYears(const QDate& today)
{
    const int current = today.month() >= 4 ? today.year() : today.year() - 1;
    QStringList years;
    for (int year = 2012; year <= std::max(2017, current); ++year)
        years << QString::number(year);
    return years;
}

AccountReport runAccountReport(AppContext& context, int year, AccountReportKind kind, int parts)
{
    const bool summary = kind == AccountReportKind::Summary;
    SqlConnection& db = sharedConnection(context);
    // A year is hundreds of thousands of payments to group and sort: the
    // offices are cut into ranges read side by side, each range's lines
    // following the one before it as the office order demands.
    const sqlvalue::DayRange inYear = financialYear(year);
    const KeyRanges offices = paymentKeyRanges(db, QStringLiteral("pocode"), inYear, parts);
    const std::vector<AccountLines> ranges = readPartsInParallel(
        db, offices.count(),
        [&](SqlConnection& reader, int part) { return readAccountLines(reader, kind, inYear, offices, part); });

    report::ReportFile file(context.programFolder,
                            summary ? QStringLiteral("accountsummary.txt") : QStringLiteral("accountdetailed.txt"));
    file.setHeader(summary ? summaryHeader(year) : detailHeader(year));
    qint64 accounts = 0;
    Money total;
    for (const AccountLines& range : ranges) {
        for (const QString& line : range.lines)
            file.addRow(line);
        accounts += range.accounts;
        total += range.total;
    }
    if (!file.hasRows()) {
        context.prompter.info(QStringLiteral("No data avaialble for this finacial year..."), titles::message);
        return AccountReport::NoRows;
    }
    file.addTotals(report::betweenRules(report::rule(86), {summary ? summaryTotal(accounts, total)
                                                                   : detailTotal(file.rowCount(), total)}));
    report::showReport(context, file.commit());
    return AccountReport::Shown;
}

} // namespace corvalis::reports
