#include "reports/account_summary.h"

#include "db/app_context.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "ui/report_writer.h"

namespace corvalis::reports {

using report::AmountForm;
using report::Column;
using report::Format;

namespace {

// The paid payments of one half of the tables (current or archive) within
// the year: the payment itself and its FTO's processing both inside it.
QString paidInYear(const QString& payments, const QString& ftos)
{
    return QStringLiteral("SELECT w.pocode AS pocode, w.WorkerAccount AS account, w.Amount AS amount"
                          " FROM dedaridiz.%1 w WHERE w.Flag = 'P' AND w.ProcessDate >= ? AND w.ProcessDate < ?"
                          " AND w.MsgSerial IN (SELECT f.MsgSerial FROM dedaridiz.%2 f WHERE f.FTONumber LIKE 'Sign%'"
                          " AND f.DateUpd >= ? AND f.DateUpd < ?)")
        .arg(payments, ftos);
}

Sql accountQuery(AccountReportKind kind, int year)
{
    const QString both = paidInYear(QStringLiteral("WorkerRecords"), QStringLiteral("FilesReceived"))
        + QStringLiteral(" UNION ALL ")
        + paidInYear(QStringLiteral("WorkerRecords_archive"), QStringLiteral("FilesReceived_archive"));
    // An account paid from both halves is still one account of its office.
    const QString grouping = kind == AccountReportKind::Summary
        ? QStringLiteral("SELECT pocode, count(DISTINCT account), sum(amount) FROM (%1)"
                         " GROUP BY pocode ORDER BY pocode")
        : QStringLiteral("SELECT pocode, account, count(*), sum(amount) FROM (%1)"
                         " GROUP BY pocode, account ORDER BY pocode, account");
    const sqlvalue::DayRange range = financialYear(year);
    // Each half bounds the payment, then its FTO.
    return Sql(grouping.arg(both), {range.from, range.until, range.from, range.until, range.from, range.until,
                                    range.from, range.until});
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

AccountReport runAccountReport(AppContext& context, int year, AccountReportKind kind)
{
    const bool summary = kind == AccountReportKind::Summary;
    report::ReportFile file(context.programFolder,
                            summary ? QStringLiteral("accountsummary.txt") : QStringLiteral("accountdetailed.txt"));
    file.setHeader(summary ? summaryHeader(year) : detailHeader(year));
    qint64 accounts = 0;
    Money total;
    sharedConnection(context).forEachRow(accountQuery(kind, year), [&](const Row& r) {
        const Money amount = sqlvalue::money(r.value(summary ? 2 : 3)).value_or(Money());
        if (summary) {
            file.addRow(summaryLine().line({r.value(0), r.value(1), report::amount(amount)}));
            accounts += r.value(1).toLongLong();
        } else {
            file.addRow(detailLine().line({r.value(0), r.value(1), r.value(2), report::amount(amount)}));
        }
        total += amount;
    });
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
