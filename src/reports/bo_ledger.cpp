#include "reports/bo_ledger.h"

#include "context/app_context.h"
#include "db/meridal_tables.h"
#include "db/text_keys.h"
#include "platform/errors.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "report/report_writer.h"

namespace corvalis::reports {

using report::AmountForm;
using report::Column;

namespace {

enum class Office { Head, Other };

// Meridal's own office row; its third column is the office category.
Office ownOffice(SqlConnection& connection)
{
    const auto row = connection.firstRow(Sql("SELECT * FROM post.default_po_name ORDER BY rowid LIMIT 1"));
    if (!row || row->size() < 3)
        throw Error(QStringLiteral("Meridal's own office is missing from post.default_po_name: the BO-wise report"
                                   " cannot tell which ledger postings are credits."));
    // Compared as the head-office check at start-up compares it on the server.
    return textkey::same(row->value(2).toString(), QStringLiteral("H")) ? Office::Head : Office::Other;
}

// Ledger rows `l` whose remarks (or what `remarks` makes of them) and kind
// are the ones given, as the server compared Meridal's texts: without regard
// to case or trailing blanks.
QString postingIs(const QString& remarks, const QString& text, const QString& kind)
{
    return QStringLiteral("%1 = '%2' AND %3 = '%4'")
        .arg(textkey::key(remarks), text, textkey::key(QStringLiteral("l.transtype")), kind);
}

// The remarks without the office's code, which the server's replace() found
// whatever its case: both are lowered, as the result is compared without
// regard to case anyway.
const QString remarksWithoutCode = QStringLiteral("replace(lower(l.remarks), lower(rtrim(l.pocode)), '')");

// Which ledger rows `l` are the credits: a head office's own postings; any
// other office's second-part postings, which may carry its code inside the
// remarks. The one test for the list, the detail and the summary alike.
QString creditOf(Office office)
{
    return office == Office::Head
        ? postingIs(QStringLiteral("l.remarks"), QStringLiteral("DAZOD - Credit"), QStringLiteral("DP"))
        : postingIs(remarksWithoutCode, QStringLiteral("DAZOD - Credit Part2"), QStringLiteral("DN"));
}

// The ledger rows of the day that pass `credit`; binds the day's bounds.
Sql creditsOfDay(const QString& credit, const QDate& day, const QString& before, const QString& after = {},
                 QVariantList moreBinds = {})
{
    const auto range = sqlvalue::dayRange(day);
    QVariantList binds{range.from, range.until};
    binds += moreBinds;
    return Sql(before + QStringLiteral(" WHERE l.lotdate >= ? AND l.lotdate < ? AND ") + credit + after, binds);
}

const QString ofBoAccount = QStringLiteral(" bo b ON b.acctno = ") + textkey::key(QStringLiteral("l.acctno"));
const QString toBoAccounts = QStringLiteral(" FROM post.ledger l JOIN") + ofBoAccount;

// One line per BO however its name is spelt in its accounts' rows.
const QString boSpelling = textkey::spelling(QStringLiteral("b.branch_name"));
const QString boGroups = QStringLiteral(" GROUP BY %1 ORDER BY %1").arg(textkey::key(QStringLiteral("b.branch_name")));

const report::LineLayout& detailLine()
{
    static const report::LineLayout layout{Column::rowNumber(7), Column::right(16), Column::blanks(2),
                                           Column::left(37).cutBeforeTrim(35), Column::money(16, AmountForm::Plain)};
    return layout;
}

QString rowNumberText(qint64 row) { return report::field(QString::number(row), 7, report::Align::Right); }

} // namespace

QStringList ledgerCreditBos(AppContext& context, const QDate& day)
{
    SqlConnection& connection = sharedConnection(context);
    QStringList names;
    connection.forEachRow(creditsOfDay(creditOf(ownOffice(connection)), day,
                                       withBoSavingsAccounts() + QStringLiteral("SELECT ") + boSpelling
                                           + toBoAccounts,
                                       boGroups),
                          [&](const Row& r) { names << r.value(0).toString().trimmed(); });
    return names;
}

void runLedgerBoDetail(AppContext& context, const QDate& day, const QString& boName)
{
    SqlConnection& connection = sharedConnection(context);
    const Office office = ownOffice(connection);
    report::ReportFile file(context.programFolder, QStringLiteral("bodetailed.txt"));
    file.setHeader(report::headers::threeBlankLines(
        boDetailTitle(boName, day), report::rule(88),
        {QStringLiteral(" Sl.No.|  Account      |  Depositors Name                         |      Amount     "),
         QStringLiteral("       |   Number      |                                          |       Rs.   ")},
        report::rule(88)));
    MoneyTotal total;
    // An account without its depositor's row still counts, with no name;
    // one with two such rows counts once, under the first. Meridal's register
    // has no index here: it is read once for the BO's accounts, not once per
    // credit.
    connection.forEachRow(
        creditsOfDay(creditOf(office), day,
                     withBoSavingsAccounts()
                         + QStringLiteral(", credits AS MATERIALIZED (SELECT l.rowid AS entry, l.acctno, b.acctno AS"
                                          " account, l.Amount")
                         + toBoAccounts,
                     QStringLiteral(" AND %1 = rtrim(?, ' ')),").arg(textkey::key(QStringLiteral("b.branch_name")))
                         + QStringLiteral(
                                    " depositors AS (SELECT %1 AS account, i.name1, min(i.rowid) FROM post.indexreg i"
                                    "  WHERE %1 IN (SELECT account FROM credits) GROUP BY %1)"
                                    " SELECT c.acctno, c.Amount, d.name1 FROM credits c"
                                    " LEFT JOIN depositors d ON d.account = c.account ORDER BY c.account, c.entry")
                               .arg(textkey::keyColumn(QStringLiteral("i.acctno"))),
                     {boName}),
        [&](const Row& r) {
            const Money amount = sqlvalue::money(r.value(1)).value_or(Money());
            file.addRow(detailLine().line({r.value(0), r.value(2), report::amount(amount)}, file.nextRowNumber()));
            total += amount;
        });
    if (!file.hasRows())
        return;
    finishBoReport(context, file, report::betweenRules(
        report::rule(86), {QString(24, QLatin1Char(' ')) + report::field(total.fixed2(), 15, report::Align::Right)}));
}

void runLedgerBoSummary(AppContext& context, const QDate& day)
{
    SqlConnection& connection = sharedConnection(context);
    const Office office = ownOffice(connection);
    report::ReportFile file(context.programFolder, QStringLiteral("bosummary.txt"));
    file.setHeader(boSummaryHeader(day));
    MoneyTotal total;
    const auto addLine = [&](const QVariant& name, const QVariant& stored) {
        const MoneyTotal amount = sqlvalue::moneyTotal(stored).value_or(MoneyTotal());
        file.addRow(boSummaryLine(rowNumberText(file.nextRowNumber()), name, report::amount(amount)));
        total += amount;
    };
    connection.forEachRow(creditsOfDay(creditOf(office), day,
                                       withBoSavingsAccounts() + QStringLiteral("SELECT ") + boSpelling
                                           + QStringLiteral(", exact_sum(l.Amount)") + toBoAccounts,
                                       boGroups),
                          [&](const Row& r) { addLine(r.value(0), r.value(1)); });
    // The office's own share: the second-part credits to accounts of no BO,
    // whatever kind of office this is. A head office takes their remarks as
    // stored, any other office without its code, as for its BOs. An outer
    // join, so that the BO list is indexed once for the query rather than
    // read through for every credit.
    const QString secondPart = office == Office::Head
        ? postingIs(QStringLiteral("l.remarks"), QStringLiteral("DAZOD - Credit Part2"), QStringLiteral("DN"))
        : creditOf(Office::Other);
    const auto own = connection.firstRow(
        creditsOfDay(secondPart, day,
                     withBoSavingsAccounts() + QStringLiteral("SELECT exact_sum(l.Amount) FROM post.ledger l LEFT JOIN")
                         + ofBoAccount,
                     QStringLiteral(" AND b.acctno IS NULL")));
    if (own && !own->value(0).isNull())
        addLine(QStringLiteral("SO"), own->value(0));
    if (!file.hasRows())
        return;
    finishBoReport(context, file, boSummaryTotals(total));
}

} // namespace corvalis::reports
