/*
 * Builds the day's report of rejected staging credits that were never processed, in two groups of
 * one ReportFile. The first group lists credits whose account and SOL ID match a row of
 * Finacle_delete, by its old or its new account number. The second lists each such credit that has
 * a payment in WorkerRecords with no UpdateChk. prepareInvalidAccountsReport fills and finishes
 * the file but leaves the commit to its caller, while writeInvalidAccountsReport commits it at
 * once and returns the resulting path.
 */
#include "transfer/invalid_accounts_report.h"

#include "context/app_context.h"
#include "db/text_keys.h"
#include "platform/sql_values.h"
#include "transfer/staging_day.h"
#include "report/report_writer.h"

namespace corvalis::transfer {

namespace {

using report::Column;

// One rule of 94 characters serves both headings and also the separator placed before the second
// heading.
const QString sectionRule = report::rule(94);

QStringList closedHeading(const QString& date)
{
    return report::headers::oneBlankLine(
        QStringLiteral("FTOs received with closed account numbers for ") + date, sectionRule,
        {QStringLiteral(" Meridal   | Finacle   |  SOLID  | FTO Number           | Amount    | Remarks       "),
         QStringLiteral(" A/c. No.  |  A/c No.  |         |                      |  Rs.      |           ")});
}

QStringList invalidHeading(const QString& date)
{
    return report::headers::oneBlankLine(
        QStringLiteral("FTOs received with invalid account numbers for ") + date, sectionRule,
        {QStringLiteral(" Meridal         | Holder Name                       |  POCode        | FTO Number  | Amount      "),
         QStringLiteral(" A/c. No.        |                                   |                |             |  Rs.   ")});
}

// Old account, Finacle account, SOL ID, FTO number, amount, remarks.
const report::LineLayout closedLine{Column::left(12),
                                    Column::left(12),
                                    Column::left(10),
                                    Column::left(23),
                                    Column::money(10, report::AmountForm::Whole),
                                    Column::blanks(2),
                                    Column::unpadded()};

// Old account, holder name, office code, FTO number, amount.
const report::LineLayout invalidLine{Column::left(18), Column::left(37).cutBeforeTrim(35), Column::left(17),
                                     Column::left(23), Column::money(10, report::AmountForm::Whole)};

// The stored value is read as Money first, so the amount column gets its report form whatever type
// the driver returned.
QVariant storedAmount(const QVariant& stored) { return report::amount(sqlvalue::money(stored)); }

// A NULL column stays a null cell rather than an empty text, so the layout can render it as such.
report::Cell textCell(const RawRow& row, int column)
{
    return row.isNull(column) ? report::Cell::null() : report::Cell::text(row.utf8(column));
}

// An amount the raw row cannot read as Money also becomes a null cell.
report::Cell amountCell(const RawRow& row, int column)
{
    const std::optional<Money> amount = row.amount(column);
    return amount ? report::Cell::amount(*amount) : report::Cell::null();
}

// Rejected ('I') and not yet processed, within the day; the day's condition uses alias t, and
// day.binds() are passed with both queries that use it.
QString unpostedRejections(const StagingDay& day)
{
    return QStringLiteral("t.Status = 'I' AND t.ProcessedDate IS NULL AND ") + day.condition(QStringLiteral("t"));
}

} // namespace

std::optional<QString> writeInvalidAccountsReport(AppContext& context, const StagingDay& day)
{
    // A null pointer means neither group had a row, so no file is named and no path is returned.
    const std::unique_ptr<report::ReportFile> file = prepareInvalidAccountsReport(context, day);
    if (!file)
        return std::nullopt;
    return file->commit();
}

std::unique_ptr<report::ReportFile> prepareInvalidAccountsReport(AppContext& context, const StagingDay& day)
{
    SqlConnection& db = context.connection();
    const QString date = sqlvalue::displayDate(day.day());
    // The name comes from the prefix and the clock's current time, inside the program folder.
    auto prepared = std::make_unique<report::ReportFile>(
        context.programFolder, report::timestampedName(QStringLiteral("invalid_ac_no_"), context.clock.now()));
    report::ReportFile& file = *prepared;

    // A credit matching several Finacle_delete rows is printed once per match, and the ORDER BY
    // puts those lines next to each other, ordered by the new account.
    file.startGroup(closedHeading(date));
    // The closed accounts come from outside the tool, some with trailing
    // blanks and in any letter case: they are keyed once, as the server
    // compared them.
    db.forEachRow(
        Sql(QStringLiteral("WITH d AS MATERIALIZED (SELECT %1 AS old, %2 AS new, %3 AS sol,"
                           " Finacle_Account_Number, SOL_ID, remarks FROM dedaridiz.Finacle_delete)"
                           " SELECT t.MeridalNo, d.Finacle_Account_Number, d.SOL_ID, t.FTONumber, t.Amount, d.remarks"
                           " FROM dedaridiz.FinacleTrantemp t JOIN d"
                           " ON (d.old = %4 OR d.new = %4) AND d.sol = %5 WHERE ")
                    .arg(textkey::keyColumn(QStringLiteral("Meridal_Account_Number")),
                         textkey::keyColumn(QStringLiteral("Finacle_Account_Number")),
                         textkey::keyColumn(QStringLiteral("SOL_ID")), textkey::key(QStringLiteral("t.MeridalNo")),
                         textkey::key(QStringLiteral("t.Sol_ID")))
                + unpostedRejections(day)
                + QStringLiteral(" ORDER BY t.MeridalNo, t.ReferenceNo, d.new"),
            day.binds()),
        [&](const Row& row) {
            file.addRow(closedLine.line({row.value(0), row.value(1), row.value(2), row.value(3), storedAmount(row.value(4)),
                                         row.value(5)}));
        });
    // The count belongs to the open group, so it is read before endGroup closes it.
    const bool closedRows = file.groupRowCount() > 0;
    file.endGroup();

    // From the day's rejected credits to their payments: the open payments
    // of every FTO are many more than the rejections.
    QStringList heading = invalidHeading(date);
    // With, say, 3 closed-account lines written, the second heading becomes rule, blank, blank,
    // then its title block; with 0 it starts the file directly.
    if (closedRows)
        heading = QStringList{sectionRule, QString(), QString()} + heading;
    file.startGroup(heading);
    // One line per rejected credit, a tenth of a day's or more: the values
    // go from SQLite's bytes to the line without a QVariant each.
    db.forEachRawRow(
        Sql(QStringLiteral("SELECT t.MeridalNo, w.WorkerName, t.pocode, t.FTONumber, t.Amount"
                           " FROM dedaridiz.FinacleTrantemp t CROSS JOIN dedaridiz.WorkerRecords w"
                           " ON w.MsgSerial = t.Msgserial AND w.ReferenceNo = t.ReferenceNo"
                           " AND w.WorkerAccount = t.MeridalNo AND w.UpdateChk IS NULL WHERE ")
                + unpostedRejections(day) + QStringLiteral(" ORDER BY t.MeridalNo, t.ReferenceNo"),
            day.binds()),
        [&](const RawRow& row) {
            // lineOf takes cells built straight from the raw row, while the first group passes
            // QVariants to line().
            file.addRow(invalidLine.lineOf(
                {textCell(row, 0), textCell(row, 1), textCell(row, 2), textCell(row, 3), amountCell(row, 4)}));
        });
    file.endGroup();

    // finish() runs only on a file that will be kept; with both groups empty the prepared file is
    // dropped.
    if (!file.hasRows())
        return nullptr;
    file.finish();
    return prepared;
}

} // namespace corvalis::transfer
