/*
 * Imports an Excel sheet of old-to-new account mappings into the mapping table and refuses the
 * whole import when any check fails. AccountImport::run checks the path, then ImportRun::go links
 * Sheet1 and checks its columns, finds the chosen office's SOL ID and confirms the sheet belongs
 * to it, copies the sheet into a local temp table, and refuses invalid rows and in-sheet
 * duplicates with a written report. If asked, it confirms replacing every mapping, collects the
 * rows whose product name starts with SB, and writes them in batches in one transaction, refusing
 * with a report when any of their accounts is already mapped. Checks read the local store; office
 * lookups and writes use the main connection.
 */
#include "transfer/account_import.h"

#include "context/actions.h"
#include "context/app_context.h"
#include "db/text_keys.h"
#include "platform/errors.h"
#include "platform/sheet_link.h"
#include "platform/windows1252.h"
#include "report/report_writer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace corvalis::transfer {

namespace {

using report::Column;

// The seven columns Sheet1 must have; go throws an Error naming the first one absent.
const QStringList sheetColumns = {QStringLiteral("meridal_account_number"), QStringLiteral("Finacle_Account_number"),
                                  QStringLiteral("Cif_id"),                 QStringLiteral("Product_name"),
                                  QStringLiteral("product_type"),           QStringLiteral("sol_id"),
                                  QStringLiteral("name")};
// Case-insensitive test for a product name starting with SB; only these rows become mappings.
const QString savingsRows = QStringLiteral("substr(Product_name, 1, 2) = 'SB' COLLATE NOCASE");
// Rows per INSERT, each batch being one JSON array parameter: 12,000 rows take three statements of
// 5000, 5000 and 2000.
constexpr int mappingsPerInsert = 5000;

const QString importRule = report::rule(154);

QString text(const QVariant& cell) { return cellText(cell).toString(); }

// Drops trailing whitespace only, as QChar::isSpace judges it; leading blanks stay, so "  ab  "
// becomes "  ab".
QString rightTrimmed(const QString& value)
{
    qsizetype n = value.size();
    while (n > 0 && value.at(n - 1).isSpace())
        --n;
    return value.left(n);
}

// A null cell stays null, so its column is stored as NULL rather than as an empty string.
QVariant rightTrimmedOrNull(const QVariant& cell)
{
    const QVariant t = cellText(cell);
    return t.isNull() ? QVariant() : QVariant(rightTrimmed(t.toString()));
}

// The old account inside the composite key: what follows the branch's SOL
// ID and scheme code.
QVariant oldAccountOf(const QVariant& composite)
{
    if (composite.isNull())
        return QVariant();
    // Trims, drops the first 10 characters, and trims again: "  1234567890ABC 99 " gives "ABC 99";
    // a trimmed value of 10 characters or fewer gives an empty string, not null.
    return text(composite).trimmed().mid(10).trimmed();
}

// One "SB" row of the sheet, cells as read.
struct SheetRow {
    // Cells are kept as read, so nulls survive until mapping() decides what each column gets.
    QVariant composite, finacle, cif, productName, productType, solId, name;

    // The Finaclemaster row it becomes, columns in table order.
    QJsonArray mapping() const
    {
        // A null becomes JSON null, which json_extract returns as SQL NULL in the insert.
        const auto json = [](const QVariant& v) { return v.isNull() ? QJsonValue() : QJsonValue(v.toString()); };
        // Eight values in the insert's column order: the old account, the trimmed composite, the
        // trimmed new account, four right-trimmed cells, and the name unchanged.
        return {json(oldAccountOf(composite)),
                json(composite.isNull() ? QVariant() : QVariant(text(composite).trimmed())),
                json(finacle.isNull() ? QVariant() : QVariant(text(finacle).trimmed())),
                json(rightTrimmedOrNull(cif)),
                json(rightTrimmedOrNull(productName)),
                json(rightTrimmedOrNull(productType)),
                json(rightTrimmedOrNull(solId)),
                json(cellText(name))};
    }
};

// One import attempt; it holds the request by reference, so it must not outlive the caller's
// Request, and store_ is the local store's connection where the sheet's copies are kept.
class ImportRun {
public:
    ImportRun(AppContext& context, const AccountImport::Request& request)
        : context_(context), request_(request), store_(context.localStore().connection())
    {
    }
    AccountImport::Outcome go();

private:
    void say(const QString& message) { context_.prompter.info(message); }
    AccountImport::Outcome refuseWithReport(report::ReportFile& file, const QString& message);
    std::optional<QString> officeSolId();
    bool sheetBelongsToOffice(const QString& solId);
    std::optional<AccountImport::Outcome> refuseInvalidRows();
    std::optional<AccountImport::Outcome> refuseSheetDuplicates();
    std::vector<SheetRow> savingsAccounts();
    bool confirmReplacingAll();
    QHash<QString, Row> mappedAccounts(const std::vector<SheetRow>& rows);
    AccountImport::Outcome refuseMappedAccounts(const std::vector<SheetRow>& rows, const QHash<QString, Row>& mapped);
    QHash<QString, Row> write(const std::vector<SheetRow>& rows, bool replaceAll);

    AppContext& context_;
    const AccountImport::Request& request_;
    SqlConnection& store_;
};

// Commits the report file to get its path, tells the user, then shows the report; each refusal
// that writes a report ends the run here with ReportShown.
AccountImport::Outcome ImportRun::refuseWithReport(report::ReportFile& file, const QString& message)
{
    const QString path = file.commit();
    say(message);
    report::showReport(context_, path);
    return AccountImport::Outcome::ReportShown;
}

std::optional<QString> ImportRun::officeSolId()
{
    // Matches the office code through textkey; if several rows match, the lowest Pocode wins, and
    // a null or blank SOL ID counts as none.
    const QVariant solId = context_.connection().scalar(
        Sql(QStringLiteral("SELECT Sol_id FROM dedaridiz.Poinfo WHERE %1 ORDER BY Pocode")
                .arg(textkey::matches(QStringLiteral("Pocode"), QStringLiteral("?"))),
            textkey::matchBinds(request_.pocode.trimmed())));
    if (solId.isNull() || solId.toString().trimmed().isEmpty())
        return std::nullopt;
    return solId.toString().trimmed();
}

// The sheet's sol_id is compared as a number with the office's SOL ID.
bool ImportRun::sheetBelongsToOffice(const QString& solId)
{
    // An office SOL ID that does not parse as a whole number never matches: "0123" parses to 123,
    // while "12A" fails.
    bool isNumber = false;
    const qint64 number = solId.toLongLong(&isNumber);
    if (!isNumber)
        return false;
    // One row of temp.Temp is enough: either a numeric cell equal to the number, or a text cell of
    // digits only whose integer value equals it, so "00123" matches 123; blank text is left out by
    // its own test.
    return store_.hasRow(Sql("SELECT 1 FROM temp.Temp WHERE (typeof(sol_id) IN ('integer', 'real') AND sol_id = ?)"
                             " OR (typeof(sol_id) = 'text' AND trim(sol_id) <> '' AND trim(sol_id) NOT GLOB '*[^0-9]*'"
                             " AND CAST(trim(sol_id) AS INTEGER) = ?) LIMIT 1",
                             {number, number}));
}

// The sheet columns a mapping keeps, the widths the tool's table holds,
// and how the reason for a refusal names them. The holder name never
// leaves the tool.
struct KeptColumn {
    const char* column;
    int width; // 0: the import's own rule for the column applies, or none
    const char* name;
};
// Order matters: reasonBeyondTheSheetsRules reads the refusal query's columns by position, so
// entry i must match the query's column i, and refuseInvalidRows builds its fault tests from these
// entries, leaving out name.
const KeptColumn keptColumns[] = {
    {"meridal_account_number", 25, "Meridal account number"}, {"Finacle_Account_number", 0, "Finacle account number"},
    {"Cif_id", 0, "CIF ID"},                                   {"sol_id", 0, "SOL ID"},
    {"Product_name", 5, "product name"},                       {"product_type", 5, "product type"},
    {"name", 100, "name"},
};

// Why an "SB" row cannot become a mapping where the workbook's own rules
// do not say: a value too long for the tool's table, or a character the
// bank's files cannot hold. Empty when neither.
QString reasonBeyondTheSheetsRules(const Row& row)
{
    for (int i = 0; i < int(std::size(keptColumns)); ++i) {
        const KeptColumn& kept = keptColumns[i];
        const QString value = text(row.value(i));
        // Lengths are measured as the refusal query measures them: the first column fully trimmed,
        // the name as read, and the rest right-trimmed.
        const qsizetype length = i == 0 ? value.trimmed().size() : i == 6 ? value.size() : rightTrimmed(value).size();
        // A width of 0 skips the length test; for example, a product type 7 characters long after
        // right-trimming gives "the product type is 7 characters long, more than 5".
        if (kept.width > 0 && length > kept.width)
            return QStringLiteral("the %1 is %2 characters long, more than %3")
                .arg(QLatin1String(kept.name))
                .arg(length)
                .arg(kept.width);
        // The name is checked only for length.
        if (i == 6)
            continue;
        // The first column in table order that holds a fault decides the message.
        if (const QString fault = cp1252::fileTextFault(value); !fault.isEmpty())
            return QStringLiteral("the %1 holds %2, which the bank's files cannot hold").arg(QLatin1String(kept.name), fault);
    }
    // Empty means the row was refused only by the sheet's own rules, and its report line gets no
    // suffix.
    return {};
}

// A cell as the report shows it: a control character by its name, so that
// the row stays on its line.
QVariant shown(const QVariant& cell)
{
    // A null cell stays null, so the report line prints its null text for it.
    const QVariant t = cellText(cell);
    return t.isNull() ? t : QVariant(cp1252::visibleControls(t.toString()));
}

// Rows that cannot become a mapping: an "SB" row without a 10-character
// Finacle account or an old account key, or with a value too long for its
// column or holding a character the bank's files cannot hold; and any row
// whose CIF or SOL ID is too long. A row refused for a reason of the tool's
// own says it after the SOL ID.
std::optional<AccountImport::Outcome> ImportRun::refuseInvalidRows()
{
    // Each refusal report is written into the program folder under a name stamped with the current
    // time.
    report::ReportFile file(context_.programFolder,
                            report::timestampedName(QStringLiteral("Blank_acno_"), context_.clock.now()));
    file.setHeader(report::headers::threeBlankLines(
        QStringLiteral("Blank / Invalid data found in Finacle or Meridal account Number,CIF or SOLID in the Dazod Old "
                       "account New account mapping XLS Sheet"),
        importRule,
        {QStringLiteral("                Details in Excel Sheet"), importRule,
         QStringLiteral(" Meridal Account          |Fianacle     |  CIF ID    |   SolID          "),
         QStringLiteral(" No. in Fiancle           | Number      |            |              ")},
        importRule));
    // Old key, account, CIF and SOL ID, with a null cell printed as NULL; the last column is
    // unpadded so that a reason appended after three blanks follows it.
    const report::LineLayout line{Column::left(26).nullAs(QStringLiteral("NULL")),
                                  Column::left(15).nullAs(QStringLiteral("NULL")),
                                  Column::left(15).nullAs(QStringLiteral("NULL")),
                                  Column::unpadded().nullAs(QStringLiteral("NULL"))};
    // One file_text_fault test per kept column except name, joined with OR into the query's second
    // placeholder.
    QStringList faults;
    for (const KeptColumn& kept : keptColumns)
        if (QLatin1String(kept.column) != QLatin1String("name"))
            faults << QStringLiteral("file_text_fault(%1) IS NOT NULL").arg(QLatin1String(kept.column));
    // Column 7 is the SB test. An SB row is refused for a null or non-10-character new account, an
    // old key that is null, empty or under 11 characters, an over-long value, or a fault; any row
    // at all is refused for a CIF over 9 or a SOL ID over 8 characters after right-trimming.
    store_.forEachRow(
        Sql(QStringLiteral("SELECT meridal_account_number, Finacle_Account_number, Cif_id, sol_id, Product_name,"
                           " product_type, name, %1 FROM temp.tempdata"
                           " WHERE (%1 AND (Finacle_Account_number IS NULL OR length(Finacle_Account_number) <> 10"
                           " OR meridal_account_number IS NULL OR meridal_account_number = ''"
                           " OR length(meridal_account_number) < 11 OR length(trim(meridal_account_number)) > 25"
                           " OR length(rtrim(Product_name)) > 5 OR length(rtrim(product_type)) > 5"
                           " OR length(name) > 100 OR %2))"
                           " OR length(rtrim(Cif_id)) > 9 OR length(rtrim(sol_id)) > 8 ORDER BY rowid")
                .arg(savingsRows, faults.join(QStringLiteral(" OR ")))),
        [&](const Row& row) {
            // Only SB rows get a reason of the tool's own; a row without SB was caught only by its
            // CIF or SOL ID length.
            const QString reason = row.value(7).toBool() ? reasonBeyondTheSheetsRules(row) : QString();
            file.addRow(line.line({shown(row.value(0)), shown(row.value(1)), shown(row.value(2)), shown(row.value(3))})
                        + (reason.isEmpty() ? QString() : QStringLiteral("   ") + reason));
        });
    // No report rows means the check passes and go moves on.
    if (!file.hasRows())
        return std::nullopt;
    return refuseWithReport(
        file, QStringLiteral("Blank / Invalid data found in Meridal and Finacle account Number, CIF ID or SOLID hence exits"));
}

std::optional<AccountImport::Outcome> ImportRun::refuseSheetDuplicates()
{
    report::ReportFile file(context_.programFolder,
                            report::timestampedName(QStringLiteral("duplicate_xls_"), context_.clock.now()));
    const QString rule = report::rule(39);
    file.setHeader({QString(), QString(),
                    QStringLiteral("Duplicate data found within the Dazod Old account New account mapping list"), rule,
                    QStringLiteral("  Finacle Number    |  Count           "), rule});
    // The account left-aligned, then its count right-aligned in three characters.
    const report::LineLayout line{Column::left(16), Column::right(3, report::Format::Count)};
    // Rows are grouped on the trimmed account, whatever their product; a null account is left out,
    // so several null accounts do not count as duplicates.
    store_.forEachRow(Sql("SELECT trim(Finacle_Account_number), count(*) FROM temp.tempdata"
                          " WHERE Finacle_Account_number IS NOT NULL GROUP BY trim(Finacle_Account_number)"
                          " HAVING count(*) > 1 ORDER BY 1"),
                      [&](const Row& row) { file.addRow(line.line(row)); });
    if (!file.hasRows())
        return std::nullopt;
    return refuseWithReport(
        file, QStringLiteral("Duplicate data found in the Dazod Old account New account mapping list itself hence not posted"));
}

std::vector<SheetRow> ImportRun::savingsAccounts()
{
    std::vector<SheetRow> rows;
    // Read in sheet order by rowid, the order both the insert and the already-mapped report
    // follow.
    store_.forEachRow(Sql(QStringLiteral("SELECT meridal_account_number, Finacle_Account_number, Cif_id, Product_name,"
                                         " product_type, sol_id, name FROM temp.tempdata WHERE %1 ORDER BY rowid")
                              .arg(savingsRows)),
                      [&](const Row& r) {
                          rows.push_back({r.value(0), r.value(1), r.value(2), r.value(3), r.value(4), r.value(5),
                                          r.value(6)});
                      });
    return rows;
}

// "New" replaces every office's mappings, but only when the sheet's branch
// has mappings already, and only after two Yes answers.
bool ImportRun::confirmReplacingAll()
{
    // The lowest SOL ID among SB rows stands for the sheet's branch; with no SB rows there is
    // nothing to replace.
    const QVariant firstSolId = store_.scalar(Sql(QStringLiteral("SELECT trim(sol_id) FROM temp.tempdata WHERE %1"
                                                                 " GROUP BY sol_id ORDER BY sol_id LIMIT 1")
                                                      .arg(savingsRows)));
    if (firstSolId.isNull())
        return false;
    // Replacing is offered only when that branch already has mappings, compared by exact SOL_ID
    // equality with the trimmed value; otherwise the import adds to the table.
    if (!context_.connection().hasRow(Sql("SELECT 1 FROM dedaridiz.Finaclemaster WHERE SOL_ID = ? LIMIT 1",
                                          {text(firstSolId).trimmed()})))
        return false;
    return true;
}

// The stored mappings of the sheet's Finacle accounts, by account.
QHash<QString, Row> ImportRun::mappedAccounts(const std::vector<SheetRow>& rows)
{
    // The trimmed accounts go in as one JSON array, so a sheet of any size needs one statement
    // with one parameter.
    QJsonArray accounts;
    for (const SheetRow& row : rows)
        accounts.append(text(row.finacle).trimmed());
    QHash<QString, Row> mapped;
    // Keyed by textkey::keyOf, the same key refuseMappedAccounts builds for each sheet row; if two
    // stored rows share a key, QHash keeps the later one.
    context_.connection().forEachRow(
        Sql("SELECT Meridal_Account_Number, F_Meridal_Account_Number, Finacle_Account_Number, CIF_ID, SOL_ID"
            " FROM dedaridiz.Finaclemaster WHERE Finacle_Account_Number IN (SELECT value FROM json_each(?))",
            {QString::fromUtf8(QJsonDocument(accounts).toJson(QJsonDocument::Compact))}),
        [&](const Row& row) { mapped.insert(textkey::keyOf(row.value(2).toString()), row); });
    return mapped;
}

AccountImport::Outcome ImportRun::refuseMappedAccounts(const std::vector<SheetRow>& rows,
                                                       const QHash<QString, Row>& mapped)
{
    report::ReportFile file(context_.programFolder,
                            report::timestampedName(QStringLiteral("duplicate_"), context_.clock.now()));
    file.setHeader(report::headers::threeBlankLines(
        QStringLiteral("Duplicate data found in the Dazod Old account New account mapping list"), importRule,
        {QStringLiteral("                 Details in Database                                      |                Details in Excel Sheet"),
         importRule,
         QStringLiteral(" Meridal       |Meridal Account          |Fianacle  |  CIF ID |   SolID   | Meridal       |Meridal Account          |Fianacle  |  CIF ID |   SolID          "),
         QStringLiteral(" Account No.   |No. in Fiancle           | Number   |         |           | Account No.   |No. in Fiancle           | Number   |         |              ")},
        importRule));
    const QString null = QStringLiteral("null");
    // The stored mapping's five columns first, three blanks, then the sheet's side, where an empty
    // cell prints as null.
    const report::LineLayout line{Column::left(16),  Column::left(26), Column::left(11),
                                  Column::left(10),  Column::left(9),  Column::blanks(3),
                                  Column::left(16).nullAs(null), Column::left(26).nullAs(null),
                                  Column::left(11).nullAs(null), Column::left(10).nullAs(null),
                                  Column::unpadded().nullAs(null)};
    // Only sheet rows whose account is already mapped get a line, in sheet order.
    for (const SheetRow& row : rows) {
        const auto found = mapped.constFind(textkey::keyOf(text(row.finacle).trimmed()));
        if (found == mapped.constEnd())
            continue;
        const Row& stored = *found;
        file.addRow(line.line({stored.value(0), stored.value(1), stored.value(2), stored.value(3), stored.value(4),
                               oldAccountOf(row.composite), cellText(row.composite), cellText(row.finacle),
                               cellText(row.cif), cellText(row.solId)}));
    }
    return refuseWithReport(
        file, QStringLiteral("Duplicate data found in the Dazod Old account New account mapping list hence not posted"));
}

// Writes the mappings, unless some of the sheet's accounts are mapped
// already: those are returned and nothing is written. They are looked up in
// the write's own transaction, so that another copy of the tool importing at
// the same time cannot map one of them in between.
QHash<QString, Row> ImportRun::write(const std::vector<SheetRow>& rows, bool replaceAll)
{
    SqlConnection& db = context_.connection();
    // Everything from the blank-row cleanup to the last batch commits together, and an early
    // return leaves before commit.
    Transaction transaction(db);
    // Blanks alone are empty, as the server compared texts.
    db.execute(Sql("DELETE FROM dedaridiz.Finaclemaster WHERE Meridal_Account_Number IS NULL"
                   " OR rtrim(Meridal_Account_Number, ' ') = '' OR rtrim(F_Meridal_Account_Number, ' ') = ''"
                   " OR Finacle_Account_Number IS NULL OR rtrim(Finacle_Account_Number, ' ') = ''"));
    // Replacing deletes every row of every office, not only the sheet's branch, so the
    // already-mapped check is skipped.
    if (replaceAll) {
        db.execute(Sql("DELETE FROM dedaridiz.Finaclemaster"));
    } else if (auto mapped = mappedAccounts(rows); !mapped.isEmpty()) {
        return mapped;
    }
    const QString insert = QStringLiteral(
        "INSERT INTO dedaridiz.Finaclemaster (Meridal_Account_Number, F_Meridal_Account_Number,"
        " Finacle_Account_Number, CIF_ID, Product_Name, Product_Type, SOL_ID, HolderName)"
        " SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]'), json_extract(value, '$[2]'),"
        " json_extract(value, '$[3]'), json_extract(value, '$[4]'), json_extract(value, '$[5]'),"
        " json_extract(value, '$[6]'), json_extract(value, '$[7]') FROM json_each(?)");
    // Steps through 0, 5000, 10000 and so on; the inner bound stops at the row count for the last,
    // shorter batch.
    for (std::size_t from = 0; from < rows.size(); from += mappingsPerInsert) {
        QJsonArray batch;
        for (std::size_t i = from; i < std::min(rows.size(), from + mappingsPerInsert); ++i)
            batch.append(rows[i].mapping());
        db.execute(Sql(insert, {QString::fromUtf8(QJsonDocument(batch).toJson(QJsonDocument::Compact))}));
    }
    transaction.commit();
    return {};
}

AccountImport::Outcome ImportRun::go()
{
    // Links Sheet1 through the local store using the trimmed path, as run checked it.
    SheetLink link(context_.localStore(), request_.workbook.trimmed(), QStringLiteral("Sheet1$"));
    // A missing column throws, ending the run before any other check.
    for (const QString& column : sheetColumns)
        if (!link.hasColumn(column))
            throw Error(QStringLiteral("Sheet1 of the Excel file has no column named \"%1\".").arg(column));

    // A null or blank SOL ID for the chosen office is told to the user as no office selected.
    const auto solId = officeSolId();
    if (!solId) {
        say(QStringLiteral("No office name selected from drop down box..."));
        return AccountImport::Outcome::Ended;
    }
    if (!sheetBelongsToOffice(*solId)) {
        say(QStringLiteral("This XLS file doesn't related to ") + request_.officeName
            + QStringLiteral(", hence not updated..."));
        return AccountImport::Outcome::Ended;
    }
    // Copied only after the office check; the refusals and reads below all use temp.tempdata.
    link.copyToTempdata();
    if (const auto refused = refuseInvalidRows())
        return *refused;
    if (const auto refused = refuseSheetDuplicates())
        return *refused;
    // Blank names become 'A' only after the checks, so the name length test saw the sheet's own
    // value.
    store_.execute(Sql("UPDATE temp.tempdata SET name = 'A' WHERE name IS NULL OR name = ''"));

    bool replaceAll = false;
    // Both request_.replaceAll and existing mappings for the sheet's branch are needed before the
    // two prompts; a No to the first skips the second, and either No ends the run with nothing
    // written.
    if (request_.replaceAll && confirmReplacingAll()) {
        const Message first{QStringLiteral("Delete old Data "), titles::info, MessageIcon::None, MessageButtons::YesNo};
        const Message second{QStringLiteral("After Deletion Data cannot be recovered "), titles::info, MessageIcon::None,
                             MessageButtons::YesNo};
        if (context_.prompter.show(first) != MessageAnswer::Yes || context_.prompter.show(second) != MessageAnswer::Yes)
            return AccountImport::Outcome::Ended;
        replaceAll = true;
    }
    // Empty when the sheet has no SB rows, which ends the run before any write.
    const std::vector<SheetRow> rows = savingsAccounts();
    if (rows.empty()) {
        say(QStringLiteral("Finacle data not available....."));
        return AccountImport::Outcome::Ended;
    }
    // A non-empty result means the write stopped before inserting, and the report lists the
    // clashing accounts.
    if (const auto mapped = write(rows, replaceAll); !mapped.isEmpty())
        return refuseMappedAccounts(rows, mapped);
    say(QStringLiteral("Finacle  data imported Successfully....."));
    return AccountImport::Outcome::Imported;
}

} // namespace

// Offices with a non-null Status, sorted by code, with both code and name trimmed.
std::vector<AccountImport::Office> AccountImport::mappedOffices()
{
    std::vector<Office> offices;
    context_.connection().forEachRow(
        Sql("SELECT Pocode, POName FROM dedaridiz.Poinfo WHERE Status IS NOT NULL ORDER BY Pocode"),
        [&](const Row& row) { offices.push_back({row.value(0).toString().trimmed(), row.value(1).toString().trimmed()}); });
    return offices;
}

AccountImport::Outcome AccountImport::run(const Request& request)
{
    // Refused before any database work when the trimmed path is empty or does not end in lowercase
    // xls; the test is case-sensitive, so a path ending in .XLS is refused too.
    const QString path = request.workbook.trimmed();
    if (path.isEmpty()) {
        context_.prompter.info(QStringLiteral("Please select the Excel file...       "), titles::dataTransfer);
        return Outcome::ChooseFile;
    }
    if (!path.endsWith(QLatin1String("xls"), Qt::CaseSensitive)) {
        context_.prompter.info(QStringLiteral("Please select Excel file...       "), titles::dataTransfer);
        return Outcome::ChooseFile;
    }
    // Ended is what the caller gets when go does not return normally.
    Outcome outcome = Outcome::Ended;
    runReportingErrors(context_, [&] { outcome = ImportRun(context_, request).go(); });
    return outcome;
}

} // namespace corvalis::transfer
