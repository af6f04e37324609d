#include "reports/nic_comparison.h"

#include "context/app_context.h"
#include "db/text_keys.h"
#include "platform/errors.h"
#include "platform/parallel_read.h"
#include "platform/sql_connection.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "report/report_writer.h"

namespace corvalis::reports {

using report::Column;
using report::Format;

namespace {

const QString exportNicData = QStringLiteral("Export NIC Data");

// The scheme's table is chosen from a list, so its name reaches the
// statement only after the catalog has confirmed it, quoted.
QString confirmedNicTable(SqlConnection& db, const QString& table)
{
    const QString actual = db.tableName(nicDatabase, table);
    if (actual.isEmpty())
        throw Error(QStringLiteral("%1 is not a table of %2.").arg(table, nicDatabase));
    for (const char* needed : {"meridal_code", "ho_code"})
        if (!db.column(nicDatabase, actual, QString::fromLatin1(needed)))
            throw Error(QStringLiteral("The table %1 of %2 has no column %3.")
                            .arg(actual, nicDatabase, QString::fromLatin1(needed)));
    return quoteIdentifier(nicDatabase) + QLatin1Char('.') + quoteIdentifier(actual);
}

// The financial year 2014-15 as whole days, so that no payment counts in two
// years; the local side reads the current tables only.
sqlvalue::DayRange comparedYear() { return financialYear(2014); }

// The local side of one range of offices: per office, the accounts paid in
// the year, counted distinct (a blank account being one account, as a group
// of its own would be). An office is its code without regard to case and
// trailing blanks, as the server grouped it. The year's payments are found
// by their date, the office range read from the same index: the unary +
// keeps the planner from taking every paid payment of all years instead.
// Each one's FTO is then found by its key.
Sql localAccountsQuery(const sqlvalue::DayRange& year, const KeyRanges& offices, int part)
{
    return Sql(QStringLiteral("SELECT %2, count(DISTINCT w.WorkerAccount) + max(w.WorkerAccount IS NULL)"
                              " FROM dedaridiz.WorkerRecords w"
                              " WHERE w.ProcessDate >= ? AND w.ProcessDate < ? AND %1 AND +w.Flag = 'P'"
                              "  AND EXISTS (SELECT 1 FROM dedaridiz.FilesReceived f"
                              "   WHERE f.MsgSerial = w.MsgSerial AND f.FTONumber LIKE 'sign%')"
                              " GROUP BY %3")
                   .arg(inOfficeRange(offices, part), textkey::spelling(QStringLiteral("w.pocode")),
                        textkey::key(QStringLiteral("w.pocode"))),
               QVariantList{year.from, year.until} + offices.binds(part));
}

// The scheme's side: per office of this head office, its accounts. The
// scheme's office codes may be numbers or padded text: they are compared as
// trimmed text without regard to case, after its rows are counted per
// stored code (the type keeps 5 and 5.0, whose texts differ, apart). Its
// head office codes are compared with the PIN code, an int, as numbers.
Sql schemeAccountsQuery(const QString& nicTable)
{
    return Sql(QStringLiteral(
                   "SELECT %2, sum(accounts)"
                   " FROM (SELECT n.meridal_code, count(*) AS accounts FROM %1 n"
                   "  WHERE n.meridal_code IS NOT NULL AND %3 IN"
                   "   (SELECT e.Pocode FROM dedaridiz.Environment e)"
                   "  GROUP BY n.meridal_code, typeof(n.meridal_code))"
                   " GROUP BY 1")
                   .arg(nicTable, textkey::key(QStringLiteral("CAST(meridal_code AS TEXT)")),
                        textkey::wholeNumber(QStringLiteral("n.ho_code"))));
}

// Both sides, each counted already, side by side: every office of either,
// in code order.
Sql comparisonQuery(const std::vector<Row>& local, const std::vector<Row>& scheme)
{
    return Sql(QStringLiteral(
                   "WITH a AS ("
                   " SELECT json_extract(value, '$[0]') COLLATE NOCASE AS pocode, json_extract(value, '$[1]') AS No_of_ac"
                   " FROM json_each(?)),"
                   " b AS ("
                   " SELECT json_extract(value, '$[0]') COLLATE NOCASE AS meridal_code,"
                   "  json_extract(value, '$[1]') AS no_of_nic FROM json_each(?)),"
                   " joined AS ("
                   " SELECT a.pocode AS p_pocode, a.No_of_ac AS po_acno, coalesce(b.no_of_nic, 0) AS nic_acno"
                   " FROM a LEFT JOIN b ON a.pocode = b.meridal_code COLLATE NOCASE"
                   " UNION ALL"
                   " SELECT b.meridal_code, 0, b.no_of_nic FROM b"
                   " WHERE NOT EXISTS (SELECT 1 FROM a WHERE a.pocode = b.meridal_code COLLATE NOCASE))"
                   " SELECT p_pocode, po_acno, nic_acno, po_acno - nic_acno FROM joined ORDER BY p_pocode COLLATE NOCASE"),
               {boundRows(local), boundRows(scheme)});
}

// The local side in office ranges and the scheme's side, all read at once:
// each side is hundreds of thousands of rows to sort.
std::pair<std::vector<Row>, std::vector<Row>> countBothSides(SqlConnection& db, const QString& nicTable,
                                                             int officeParts)
{
    // Worked out here, once: the parts' threads do not read the time zone.
    const sqlvalue::DayRange year = comparedYear();
    const KeyRanges offices = paymentKeyRanges(db, QStringLiteral("pocode"), year, officeParts);
    const int schemePart = offices.count();
    auto parts = readPartsInParallel(db, schemePart + 1, [&](SqlConnection& reader, int part) {
        return reader.rows(part == schemePart ? schemeAccountsQuery(nicTable) : localAccountsQuery(year, offices, part));
    });
    std::vector<Row> local;
    for (int part = 0; part < schemePart; ++part)
        local.insert(local.end(), parts[size_t(part)].begin(), parts[size_t(part)].end());
    return {std::move(local), std::move(parts.back())};
}

const report::LineLayout& comparisonLine()
{
    static const report::LineLayout layout{Column::left(16), Column::right(11, Format::Count),
                                           Column::right(12, Format::Count), Column::right(13, Format::Count)};
    return layout;
}

QStringList comparisonHeader(const QDate& reportDate)
{
    return report::headers::threeBlankLines(
        QStringLiteral("Dazod Account comparison list with Local database with NIC data  on ")
            + sqlvalue::displayDate(reportDate),
        report::rule(56),
        {QStringLiteral(" POCode        | No.of A/c | No.of A/c |  Diff in   "),
         QStringLiteral("               |  Local DB |  NIC DB   |   A/c      ")},
        report::rule(56));
}

} // namespace

NicTables nicTables(AppContext& context)
{
    SqlConnection& db = sharedConnection(context);
    if (!db.databaseExists(nicDatabase)) {
        context.prompter.info(
            QStringLiteral("Kindly restore the database shared by NIC in the name 'Dazod_NIC' and then retry..."),
            exportNicData);
        return {};
    }
    auto nic = db.attach(nicDatabase, Access::ReadOnly);
    NicTables found{NicTables::State::Listed, db.tableNames(nicDatabase)};
    nic.close();
    if (found.names.isEmpty()) {
        context.prompter.info(QStringLiteral("No tables found to extract..."), exportNicData);
        found.state = NicTables::State::NoTables;
    }
    return found;
}

NicComparison runNicComparison(AppContext& context, const QString& table, const QDate& reportDate, int officeParts)
{
    if (table.trimmed().isEmpty()) {
        context.prompter.info(QStringLiteral("BO Name should not be blank..."), titles::message);
        return NicComparison::NoTableChosen;
    }
    SqlConnection& db = sharedConnection(context);
    if (!db.databaseExists(nicDatabase))
        throw Error(QStringLiteral("The database %1 is not on the server.").arg(nicDatabase));
    auto nic = db.attach(nicDatabase, Access::ReadOnly);
    const QString nicTable = confirmedNicTable(db, table.trimmed());

    report::ReportFile file(context.programFolder, QStringLiteral("local_nic_compare.txt"));
    file.setHeader(comparisonHeader(reportDate));
    const auto [localAccounts, schemeAccounts] = countBothSides(db, nicTable, officeParts);
    qint64 local = 0, scheme = 0, difference = 0;
    db.forEachRow(comparisonQuery(localAccounts, schemeAccounts), [&](const Row& r) {
        local += r.value(1).toLongLong();
        scheme += r.value(2).toLongLong();
        difference += r.value(3).toLongLong();
        file.addRow(comparisonLine().line({r.value(0), r.value(1), r.value(2), r.value(3)}));
    });
    nic.close();
    // Nothing is written and nothing said: the window stays for another table.
    if (!file.hasRows())
        return NicComparison::NoRows;
    file.addTotals(report::betweenRules(report::rule(86),
                                        {comparisonLine().line({QStringLiteral("Total"), local, scheme, difference})}));
    report::showReport(context, file.commit());
    return NicComparison::Shown;
}

} // namespace corvalis::reports
