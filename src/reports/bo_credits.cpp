#include "reports/bo_credits.h"

#include "context/app_context.h"
#include "db/text_keys.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "report/report_writer.h"

namespace corvalis::reports {

using report::AmountForm;
using report::Column;

namespace {

// A posted credit of the day to a BO's savings account; accounts and names
// are compared as the server compares text, case and trailing blanks aside.
// The day's few thousand credits are found by their date alone: the unary +
// keeps the planner from walking every posted credit by status instead.
const QString boCreditsOfDay =
    QStringLiteral(" FROM dedaridiz.FinacleTransactions a JOIN bo b ON b.acctno = %1"
                   " WHERE +a.Status = 'P' AND a.ProcessedDate >= ? AND a.ProcessedDate < ?")
        .arg(textkey::key(QStringLiteral("a.MeridalNo")));

// One line per BO however its name is spelt in its accounts' rows.
const QString boSpelling = textkey::spelling(QStringLiteral("b.branch_name"));
const QString boGroups = QStringLiteral(" GROUP BY %1 ORDER BY %1").arg(textkey::key(QStringLiteral("b.branch_name")));
const QString ofBo = QStringLiteral(" AND %1 = rtrim(?, ' ')").arg(textkey::key(QStringLiteral("b.branch_name")));

QVariantList dayBounds(const QDate& day)
{
    const auto range = sqlvalue::dayRange(day);
    return {range.from, range.until};
}

// Below ten the number stands one place further right; from 100 on the
// line grows by one character.
QString detailRowText(qint64 row)
{
    return QString(row < 10 ? 6 : 5, QLatin1Char(' ')) + QString::number(row);
}

const report::LineLayout& detailLine()
{
    static const report::LineLayout layout{Column::blanks(2), Column::left(14), Column::left(13),
                                           Column::money(12, AmountForm::Fixed2), Column::blanks(2),
                                           Column::unpadded()};
    return layout;
}

QString totalLine(int indent, const MoneyTotal& total)
{
    return QString(indent, QLatin1Char(' ')) + report::field(total.fixed2(), 15, report::Align::Right);
}

} // namespace

QString withBoSavingsAccounts()
{
    return QStringLiteral("WITH bo AS MATERIALIZED (SELECT %1 AS acctno, branch_name FROM post.bo_details"
                          " WHERE %2 = 'SB') ")
        .arg(textkey::keyColumn(QStringLiteral("acctno")), textkey::key(QStringLiteral("scheme")));
}

void tellNoBoTransactions(AppContext& context)
{
    context.prompter.info(QStringLiteral("No Transactions is avaialble for this date..."),
                          QStringLiteral("Export NIC Data"));
}

void finishBoReport(AppContext& context, report::ReportFile& file, const QStringList& totals)
{
    file.addTotals(totals);
    report::showReport(context, file.commit());
}

QString boDetailTitle(const QString& boName, const QDate& day)
{
    return QStringLiteral("DAZOD List for ") + boName.trimmed() + QStringLiteral("  BO for ")
        + sqlvalue::displayDate(day);
}

QStringList boSummaryHeader(const QDate& day)
{
    return report::headers::threeBlankLines(
        QStringLiteral("DAZOD BOwise consolidation List for ") + sqlvalue::displayDate(day), report::rule(78),
        {QStringLiteral(" Sl.No.|Office Name                              |  Amount Rs.   ")}, report::rule(78));
}

QStringList boSummaryTotals(const MoneyTotal& total)
{
    return report::betweenRules(report::rule(79), {totalLine(46, total)});
}

QString boSummaryLine(const QString& rowText, const QVariant& name, const QVariant& amount)
{
    // The row number goes in front as it is: the layout trims its values.
    static const report::LineLayout layout{Column::blanks(2), Column::left(37).cutBeforeTrim(35),
                                           Column::money(15, AmountForm::Plain)};
    return rowText + layout.line({name, amount});
}

QStringList finacleCreditBos(AppContext& context, const QDate& day)
{
    QStringList names;
    sharedConnection(context).forEachRow(
        Sql(withBoSavingsAccounts() + QStringLiteral("SELECT ") + boSpelling + boCreditsOfDay + boGroups,
            dayBounds(day)),
        [&](const Row& r) { names << r.value(0).toString().trimmed(); });
    return names;
}

void runFinacleBoDetail(AppContext& context, const QDate& day, const QString& boName)
{
    report::ReportFile file(context.programFolder, QStringLiteral("bodetailed.txt"));
    file.setHeader(report::headers::threeBlankLines(
        boDetailTitle(boName, day), report::rule(91),
        {QStringLiteral(" Sl.No.|  Fianacle   |  CIF ID   |   Amount     |          Remarks     "),
         QStringLiteral("       |   Number    |           |              | FTO Number and Meridal A/c No.")},
        report::rule(88)));
    MoneyTotal total;
    QVariantList binds = dayBounds(day);
    binds << boName;
    // The day's rows are sorted, not read in key order from the whole
    // history: hence the unary + on the key (it keeps the column's collation).
    sharedConnection(context).forEachRow(
        Sql(withBoSavingsAccounts()
                + QStringLiteral("SELECT a.FinacleNumber, a.CIF_ID, a.Amount, rtrim(a.FTONumber) || '-' || a.MeridalNo")
                + boCreditsOfDay
                + ofBo + QStringLiteral(" ORDER BY +a.ReferenceNo, a.rowid"),
            binds),
        [&](const Row& r) {
            const Money amount = sqlvalue::money(r.value(2)).value_or(Money());
            file.addRow(detailRowText(file.nextRowNumber())
                        + detailLine().line({r.value(0), r.value(1), report::amount(amount), r.value(3)}));
            total += amount;
        });
    finishBoReport(context, file, report::betweenRules(report::rule(86), {totalLine(32, total)}));
}

void runFinacleBoSummary(AppContext& context, const QDate& day)
{
    report::ReportFile file(context.programFolder, QStringLiteral("bosummary.txt"));
    file.setHeader(boSummaryHeader(day));
    MoneyTotal total;
    sharedConnection(context).forEachRow(
        Sql(withBoSavingsAccounts() + QStringLiteral("SELECT ") + boSpelling + QStringLiteral(", exact_sum(a.Amount)")
                + boCreditsOfDay + boGroups,
            dayBounds(day)),
        [&](const Row& r) {
            const MoneyTotal amount = sqlvalue::moneyTotal(r.value(1)).value_or(MoneyTotal());
            file.addRow(boSummaryLine(QStringLiteral("     ") + QString::number(file.nextRowNumber()), r.value(0),
                                      report::amount(amount)));
            total += amount;
        });
    finishBoReport(context, file, boSummaryTotals(total));
}

} // namespace corvalis::reports
