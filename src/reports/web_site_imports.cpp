/*
 * Imports two lists of FTOs from web sites into comparison tables. The Ovra site's CSV goes into
 * Ftoovracompare, replacing what it held. A sheet of the scheme site's workbook goes into
 * FTODazodCompare, which is appended to, replaced or left alone as the user answers. Each import
 * checks the path and its extension, then reads and checks every line or row into JSON arrays
 * before writing, so one bad line refuses the whole file with a message naming it.
 * ensureWebCompareTables creates or rebuilds the tables; the rows then go in within one
 * transaction, in JSON batches read through json_each.
 */
#include "reports/web_site_imports.h"

#include "context/app_context.h"
#include "db/text_keys.h"
#include "platform/errors.h"
#include "platform/sql_values.h"
#include "platform/text_file.h"
#include "platform/windows1252.h"
#include "reports/report_support.h"
#include "platform/sheet_link.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>
#include <vector>

namespace corvalis::reports {

namespace {

const QString database = QStringLiteral("dedaridiz");
// Example: 4500 rows go in as three INSERTs of 2000, 2000 and 500 rows, each batch bound as one
// JSON text.
constexpr int rowsPerInsert = 2000;
constexpr int skippedCsvLines = 4;
// The last of the skipped lines names the fields of the list's lines; a
// file without it is not the list, whatever it holds.
const QStringList csvHeadings = {QStringLiteral("FTO Date"), QStringLiteral("Received Date"),
                                 QStringLiteral("FTO Number"), QStringLiteral("Message Serial")};

// Messages of the window, as the tool always wrote them.
const QString chooseFile = QStringLiteral("Please select the Excel file...       ");
// Given when the path does not end in the expected extension.
const QString wrongKind = QStringLiteral("Please select Excel file...       ");

// One column of a TableDef: its name and its SQL type.
ColumnDef col(const char* name, const char* type) { return {QString::fromLatin1(name), QString::fromLatin1(type)}; }

// A path names a file of the kind when its last three characters, trimmed,
// are the extension as the tool always spelled it (case counts).
bool endsIn(const QString& path, const QString& extension) { return path.right(3).trimmed() == extension; }

// Shows the message under the data-transfer title and reports the import as refused, with no row
// imported.
ImportOutcome refuse(AppContext& context, const QString& message)
{
    context.prompter.info(message, titles::dataTransfer);
    return ImportOutcome::Refused;
}

// Serializes rows[from] up to, but not including, from + 2000 or the end, whichever comes first,
// as one compact JSON array.
QString jsonRows(const std::vector<QJsonArray>& rows, std::size_t from)
{
    QJsonArray chunk;
    for (std::size_t r = from; r < std::min(rows.size(), from + rowsPerInsert); ++r)
        chunk.append(rows[r]);
    return QString::fromUtf8(QJsonDocument(chunk).toJson(QJsonDocument::Compact));
}

void insertRows(SqlConnection& connection, const TableDef& table, const std::vector<QJsonArray>& rows)
{
    QStringList extracts;
    // Column i of the table takes element i of each row's array, and the INSERT names no columns,
    // so the arrays must follow the table's column order.
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        extracts << QStringLiteral("json_extract(value, '$[%1]')").arg(i);
    const QString insert = QStringLiteral("INSERT INTO dedaridiz.%1 SELECT %2 FROM json_each(?)")
                               .arg(quoteIdentifier(table.name), extracts.join(QStringLiteral(", ")));
    for (std::size_t from = 0; from < rows.size(); from += rowsPerInsert)
        connection.execute(Sql(insert, {jsonRows(rows, from)}));
}

// ---- the Ovra site's CSV ----

// The five codes Windows-1252 leaves undefined.
bool isUndefinedCp1252(char byte)
{
    // Casting to unsigned char makes the comparisons with 0x81 and the other codes hold where char
    // is signed.
    const auto b = static_cast<unsigned char>(byte);
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

std::optional<QDate> csvDate(const QString& text)
{
    // Text that parseDisplayDate cannot read gives an invalid QDate, which becomes no value here.
    const QDate date = sqlvalue::parseDisplayDate(text);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// The CSV's FTO rows as Ftoovracompare rows, or why a line cannot be read.
using CsvParse = std::variant<std::vector<QJsonArray>, QString>;

// Why a file whose lines these are is not the list of not processed
// files; nothing when its headings are there.
std::optional<QString> notTheList(const QList<QByteArray>& lines)
{
    const QString headings = QStringLiteral("the headings \"%1\"").arg(csvHeadings.join(QLatin1Char(',')));
    if (lines.isEmpty())
        return QStringLiteral("the file is empty, not the list of not processed files, whose line %1 holds %2")
            .arg(skippedCsvLines)
            .arg(headings);
    // A file of one to three lines ends before the headings line.
    if (lines.size() < skippedCsvLines)
        return QStringLiteral("the file ends at line %1, before %2 that line %3 of the list of not processed files "
                              "holds")
            .arg(lines.size())
            .arg(headings)
            .arg(skippedCsvLines);
    const QString line = cp1252::decode(lines.at(skippedCsvLines - 1));
    const QStringList fields = line.split(QLatin1Char(','));
    // Each of the four headings must match its field, trimmed and ignoring case. Fields beyond the
    // fourth are not checked, and a missing field reads as empty and fails.
    for (qsizetype i = 0; i < csvHeadings.size(); ++i)
        if (fields.value(i).trimmed().compare(csvHeadings.at(i), Qt::CaseInsensitive) != 0)
            return QStringLiteral("line %1 is \"%2\", not %3 of the list of not processed files")
                .arg(skippedCsvLines)
                .arg(cp1252::visibleControls(line), headings);
    return std::nullopt;
}

CsvParse parseOvraCsv(const QByteArray& bytes)
{
    const QList<QByteArray> lines = textLines(bytes);
    if (const auto problem = notTheList(lines))
        return *problem;
    std::vector<QJsonArray> rows;
    rows.reserve(lines.size());
    // The byte check runs before the empty-line test and the decode, so every line after the
    // headings gets it. An empty line is skipped, but a line of only blanks is refused.
    for (qsizetype i = skippedCsvLines; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const auto problem = [&](const QString& what) { return QStringLiteral("line %1 %2").arg(i + 1).arg(what); };
        if (std::any_of(line.cbegin(), line.cend(), isUndefinedCp1252))
            return problem(QStringLiteral("holds a character that is not Windows-1252"));
        if (line.isEmpty())
            continue;
        const QString text = cp1252::decode(line);
        if (text.trimmed().isEmpty())
            return problem(QStringLiteral("is blank"));
        if (text.contains(QLatin1Char('"')))
            return problem(QStringLiteral("has a quoted field, which this list never holds"));
        // A plain split on commas, which the quote check above makes possible; a fifth or later
        // field is ignored.
        const QStringList fields = text.split(QLatin1Char(','));
        if (fields.size() < 4)
            return problem(QStringLiteral("has %1 fields; it needs four: FTO date, received date, FTO number and "
                                          "message serial")
                               .arg(fields.size()));
        const auto tdate = csvDate(fields.at(0));
        if (!tdate)
            return problem(QStringLiteral("has the FTO date \"%1\", which is not a date dd/mm/yyyy").arg(fields.at(0)));
        // An empty received date stays a JSON null and is stored as NULL; a filled-in one must be
        // a valid date.
        QJsonValue received;
        if (!fields.at(1).trimmed().isEmpty()) {
            const auto rcdDate = csvDate(fields.at(1));
            if (!rcdDate)
                return problem(
                    QStringLiteral("has the received date \"%1\", which is not a date dd/mm/yyyy").arg(fields.at(1)));
            received = sqlvalue::dateTime(*rcdDate);
        }
        // Lengths are counted untrimmed, and the values are stored untrimmed, in the varchar(60)
        // columns.
        if (fields.at(2).size() > 60 || fields.at(3).size() > 60)
            return problem(QStringLiteral("has an FTO number or message serial longer than 60 characters"));
        // The array follows Ftoovracompare's column order: Tdate, RcdDate, FTONumber,
        // MessageSerial.
        rows.push_back({sqlvalue::dateTime(*tdate), received, fields.at(2), fields.at(3)});
    }
    return rows;
}

// ---- the scheme site's workbook ----

constexpr int sheetColumnsRead = 7;

// The text of a cell, trimmed; a null cell gives an empty text.
QString cell(const Row& row, int column) { return cellText(row.value(column)).toString(); }

// A double counts when it is finite, has no fraction and is under 2e9 in size; text counts when it
// parses as an integer in the 32-bit range. Example: 3.0 gives 3, while 3.5 and "3.5" give nothing
// and " 12 " gives 12.
std::optional<qint64> wholeNumber(const QVariant& value)
{
    bool ok = false;
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 2.0e9)
            return qint64(d);
        return std::nullopt;
    }
    const qint64 n = value.toString().trimmed().toLongLong(&ok);
    if (!ok || n > std::numeric_limits<qint32>::max() || n < std::numeric_limits<qint32>::min())
        return std::nullopt;
    return n;
}

// A double is rounded to whole paise, so 12.5 gives 1250, and values of 1e12 paise or more are
// refused. Integer cells are multiplied by 100; anything else goes to Money::parse as trimmed
// text. A null cell gives no value.
std::optional<Money> sheetAmount(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::Double) {
        const double paise = std::round(value.toDouble() * 100.0);
        if (!std::isfinite(paise) || std::fabs(paise) >= 1.0e12)
            return std::nullopt;
        return Money::fromPaise(qint64(paise));
    }
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return Money::fromPaise(value.toLongLong() * 100);
    return Money::parse(value.toString().trimmed());
}

// The sheet's rows as FTODazodCompare rows, the key ("sign_" and the FTO
// number) second; or why a row cannot be taken.
std::variant<std::vector<QJsonArray>, QString> checkSheet(const std::vector<Row>& sheet)
{
    // Row numbers in messages start at 2 for the sheet's first data row.
    std::vector<QJsonArray> rows;
    for (std::size_t i = 0; i < sheet.size(); ++i) {
        const Row& r = sheet[i];
        const auto problem = [&](const QString& what) {
            return QStringLiteral("row %1 of the sheet %2").arg(i + 2).arg(what);
        };
        const auto slno = wholeNumber(r.value(0));
        if (r.value(0).isNull() || !slno)
            return problem(QStringLiteral("has no serial number in column 1"));
        const QString number = cell(r, 1).trimmed();
        if (number.isEmpty())
            return problem(QStringLiteral("has no FTO number in column 2"));
        // The 60-character limit below counts the five-character "sign_" prefix, which leaves 55
        // for the FTO number itself, as the message says.
        const QString key = QStringLiteral("sign_") + number;
        const auto amount = sheetAmount(r.value(2));
        if (!amount)
            return problem(QStringLiteral("has no amount in column 3"));
        // Columns 4, 5 and 7 (indexes 3, 4 and 6) are read as text; column 6 is not read.
        const QString utr = cell(r, 3), creditDate = cell(r, 4), rejected = cell(r, 6);
        if (key.size() > 60 || utr.size() > 20 || creditDate.size() > 20 || rejected.size() > 10)
            return problem(QStringLiteral("has a value too long for its column (FTO number 55, UTR number 20, "
                                          "credit date 20, rejection status 10 characters)"));
        // The array follows FTODazodCompare's column order: slno, key, amount in paise, UTR
        // number, credit date, rejection status.
        rows.push_back({qint64(*slno), key, qint64(amount->paise()), utr, creditDate, rejected});
    }
    return rows;
}

// Held numbers are kept as textkey::keyOf keys, and the sheet's rows are compared by the same key,
// so spellings that share one key count as one number.
QSet<QString> heldDazodNumbers(SqlConnection& connection)
{
    QSet<QString> numbers;
    connection.forEachRow(Sql("SELECT FTONumber FROM dedaridiz.FTODazodCompare WHERE FTONumber IS NOT NULL"),
                          [&](const Row& r) { numbers.insert(textkey::keyOf(r.value(0).toString())); });
    return numbers;
}

// The sheet read is the one named after the workbook, without its extension.
QString sheetNameFor(const QString& path)
{
    QString name = path.trimmed();
    // The name starts after the last backslash or slash; with neither, both lastIndexOf calls give
    // -1 and the whole path is kept. The last four characters are then dropped:
    // "D:\data\pending.xls" gives "pending".
    name = name.mid(std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/'))) + 1);
    return name.left(name.size() - 4);
}

enum class Existing { Append, Replace, Skip };

// An empty table is appended to without a question. A yes to the first question appends; a no
// leads to the second question, where yes replaces and no skips.
Existing askAboutExisting(AppContext& context, SqlConnection& connection)
{
    if (connection.scalar(Sql("SELECT count(*) FROM dedaridiz.FTODazodCompare")).toLongLong() == 0)
        return Existing::Append;
    if (context.prompter.askYesNo(
            QStringLiteral("Already FTOs details exists, whether you want to append some more FTOs "), titles::info))
        return Existing::Append;
    if (context.prompter.askYesNo(QStringLiteral("Whether you want to Delete existing FTO imported details "),
                                  titles::info))
        return Existing::Replace;
    return Existing::Skip;
}

} // namespace

// insertRows fills the columns in this order, which parseOvraCsv's arrays follow.
const TableDef& ovraCompareTable()
{
    static const TableDef def{QStringLiteral("Ftoovracompare"),
                              {col("Tdate", "datetime"), col("RcdDate", "datetime"), col("FTONumber", "varchar(60)"),
                               col("MessageSerial", "varchar(60)")},
                              {},
                              {}};
    return def;
}

// checkSheet's arrays follow this order; RejectFTO is the column that ensureWebCompareTables
// checks for.
const TableDef& dazodCompareTable()
{
    static const TableDef def{QStringLiteral("FTODazodCompare"),
                              {col("slno", "int"), col("FTONumber", "varchar(60)"), col("Amount", "numeric(12,2)"),
                               col("UTRNo", "varchar(20)"), col("Creditdate", "varchar(20)"),
                               col("RejectFTO", "varchar(10)")},
                              {},
                              {}};
    return def;
}

// Ftoovracompare is created only when it is missing. An FTODazodCompare without a RejectFTO column
// is dropped, rows and all, under the name the connection reports, and created anew; one that has
// the column is kept as it is.
void ensureWebCompareTables(SqlConnection& connection)
{
    if (!connection.tableExists(database, ovraCompareTable().name))
        connection.execute(Sql(ovraCompareTable().createSql(database)));
    const TableDef& dazod = dazodCompareTable();
    if (connection.tableExists(database, dazod.name)) {
        if (connection.column(database, dazod.name, QStringLiteral("RejectFTO")))
            return;
        connection.execute(Sql(QStringLiteral("DROP TABLE dedaridiz.%1")
                                   .arg(quoteIdentifier(connection.tableName(database, dazod.name)))));
    }
    connection.execute(Sql(dazod.createSql(database)));
}

ImportOutcome importOvraCsv(AppContext& context, const QString& path)
{
    if (path.trimmed().isEmpty()) {
        context.prompter.info(chooseFile, titles::dataTransfer);
        return ImportOutcome::NoPath;
    }
    if (!endsIn(path, QStringLiteral("csv"))) {
        context.prompter.info(wrongKind, titles::dataTransfer);
        return ImportOutcome::WrongKind;
    }
    // The trimmed path is opened, as the checks above used it.
    QFile file(path.trimmed());
    if (!file.open(QIODevice::ReadOnly))
        return refuse(context, QStringLiteral("%1 cannot be read: %2. Nothing was imported.")
                                   .arg(QFileInfo(file).fileName(), file.errorString()));
    // The whole file is read and checked before the connection is even asked for.
    const CsvParse parsed = parseOvraCsv(file.readAll());
    if (const auto* problem = std::get_if<QString>(&parsed))
        return refuse(context, QStringLiteral("%1: %2. Nothing was imported.").arg(QFileInfo(file).fileName(), *problem));
    const auto& rows = std::get<std::vector<QJsonArray>>(parsed);

    // A list with no FTO after its headings still replaces the last one:
    // the site has nothing pending.
    SqlConnection& connection = sharedConnection(context);
    ensureWebCompareTables(connection);
    // The delete and the inserts share one transaction, committed after the last batch.
    Transaction transaction(connection);
    connection.execute(Sql("DELETE FROM dedaridiz.Ftoovracompare"));
    insertRows(connection, ovraCompareTable(), rows);
    transaction.commit();
    context.prompter.info(QStringLiteral("Ovra data imported Successfully....."));
    return ImportOutcome::Imported;
}

ImportOutcome importDazodSheet(AppContext& context, const QString& path)
{
    if (path.trimmed().isEmpty()) {
        context.prompter.info(chooseFile, titles::dataTransfer);
        return ImportOutcome::NoPath;
    }
    if (!endsIn(path, QStringLiteral("xls"))) {
        context.prompter.info(wrongKind, titles::dataTransfer);
        return ImportOutcome::WrongKind;
    }
    // The link is made before the local store's temp.Temp is read below, and its column list is
    // used again for the width check.
    SheetLink link(context.localStore(), path.trimmed(), sheetNameFor(path));
    SqlConnection& connection = sharedConnection(context);
    ensureWebCompareTables(connection);
    // Asked with no lock held: another copy of the tool may write meanwhile.
    const Existing existing = askAboutExisting(context, connection);
    if (existing == Existing::Skip)
        return ImportOutcome::Skipped;

    // Rows come in rowid order, so the sheet's order decides which of two rows with the same
    // number is kept.
    const std::vector<Row> sheet = context.localStore().connection().rows(Sql("SELECT * FROM temp.Temp ORDER BY rowid"));
    if (sheet.empty()) {
        // With Replace, an empty sheet still clears the table, outside any transaction; with
        // Append, the table stays as it was.
        if (existing == Existing::Replace)
            connection.execute(Sql("DELETE FROM dedaridiz.FTODazodCompare"));
        context.prompter.info(QStringLiteral("Dazod data not available....."));
        return ImportOutcome::NothingTaken;
    }
    // Fewer than seven columns refuses the sheet, though checkSheet reads only columns 1 to 5 and
    // 7.
    if (link.columns().size() < sheetColumnsRead)
        return refuse(context, QStringLiteral("The sheet %1 has %2 columns; the pending FTO list has %3. Nothing was "
                                              "imported.")
                                   .arg(sheetNameFor(path))
                                   .arg(link.columns().size())
                                   .arg(sheetColumnsRead));
    const auto checked = checkSheet(sheet);
    if (const auto* problem = std::get_if<QString>(&checked))
        return refuse(context, QStringLiteral("%1: %2. Nothing was imported.").arg(sheetNameFor(path), *problem));

    // A number already held, or met earlier in the sheet, is not added again;
    // what is held is read under the write lock, so that rows another copy
    // added a moment ago count.
    Transaction transaction(connection);
    // The delete runs inside the transaction and before the held numbers are read, so after it
    // only repeats within the sheet are dropped.
    if (existing == Existing::Replace)
        connection.execute(Sql("DELETE FROM dedaridiz.FTODazodCompare"));
    QSet<QString> held = heldDazodNumbers(connection);
    std::vector<QJsonArray> added;
    // Example: a sheet with A1, A1 and B2 while A1 is held adds only B2; with nothing held it adds
    // A1 once, then B2.
    for (const QJsonArray& row : std::get<std::vector<QJsonArray>>(checked)) {
        const QString key = textkey::keyOf(row.at(1).toString());
        if (held.contains(key))
            continue;
        held.insert(key);
        added.push_back(row);
    }
    // An empty `added` issues no INSERT, but the Replace delete is still committed.
    insertRows(connection, dazodCompareTable(), added);
    transaction.commit();
    context.prompter.info(QStringLiteral("Dazod  data imported Successfully....."));
    return ImportOutcome::Imported;
}

} // namespace corvalis::reports
