/*
 * Tests importing an office's mapping workbook into Finaclemaster. AccountImport::run takes an
 * office code, an office name, a file path and a replace-all ("New") flag, and returns an Outcome.
 * Each test builds its workbook with seed::XlsWorkbook, putting a heading row first and data rows
 * under headings in mappingColumns order. Checks compare the whole table, the prompter's messages
 * and titles, and any report window opened. The sheet is read through a link table in the temp
 * schema of this copy's own local-store connection, and tests check that it is gone afterwards and
 * that nothing of it reaches the shared store file. Later tests run a second copy, a foreign write
 * under way and a foreign lock against the same database.
 */
#include "transfer/account_import.h"

#include "platform/local_store.h"
#include "platform/text_file.h"
#include "seed/xls_writer.h"
#include "support/foreign_lock.h"
#include "support/golden.h"
#include "platform/sheet_link.h"
#include "daily_work_fixture.h"

namespace corvalis {
namespace {

using transfer::AccountImport;
using Outcome = AccountImport::Outcome;

// The headings in sheet order. Their letter case varies on purpose, because the import matches
// headings whatever their case; this is also why "NAME" clashes with "name".
const QStringList mappingColumns = {QStringLiteral("meridal_account_number"), QStringLiteral("Finacle_Account_number"),
                                    QStringLiteral("Cif_id"),                 QStringLiteral("Product_name"),
                                    QStringLiteral("product_type"),           QStringLiteral("sol_id"),
                                    QStringLiteral("name")};
// A null value, written as an empty cell.
const QVariant none;
// The SOL ID of the office the tests import for by default, written as a numeric cell. Rows with
// 38800100 belong to another office.
const qint64 soSolNumber = 38812000;

// A row of the bank's sheet; a number is a numeric cell.
QVariantList sbRow(const QString& composite, const QVariant& finacle, const QVariant& cif = QStringLiteral("C1"),
                   const QVariant& solId = soSolNumber, const QVariant& name = QStringLiteral("Holder"),
                   const QString& product = QStringLiteral("SB"))
{
    // The product argument fills Product_name, and product_type is always SBGEN.
    return {composite, finacle, cif, product, QStringLiteral("SBGEN"), solId, name};
}

class AccountImportTest : public test::DailyWorkTest {
public:
    // Row 0 holds the headings and the data starts at row 1. A row longer than the headings writes
    // cells past the last heading.
    QString workbook(const std::vector<QVariantList>& rows, const QString& file = QStringLiteral("map.xls"),
                     const QStringList& columns = mappingColumns, const QString& sheet = QStringLiteral("Sheet1"))
    {
        seed::XlsWorkbook book;
        auto& s = book.addSheet(sheet);
        for (int c = 0; c < columns.size(); ++c)
            s.setCell(0, c, columns[c]);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                s.setCell(int(r) + 1, c, rows[r][c]);
        const QString path = env.path(file);
        book.save(path);
        return path;
    }
    Outcome import(const QString& path, bool replaceAll = false, const QString& pocode = QStringLiteral("SO1"),
                   const QString& office = QStringLiteral("Vidyanagar SO"))
    {
        // A fresh AccountImport on each call, so only the database and the local store carry
        // anything from one run to the next.
        return AccountImport(context()).run({pocode, office, path, replaceAll});
    }
    QStringList mappings()
    {
        // Whole rows ordered by Finacle number as text, so each test compares the complete table.
        return column("SELECT * FROM dedaridiz.Finaclemaster ORDER BY Finacle_Account_Number");
    }
    // A table of the sheet link in this copy's own connection.
    bool linked(const QString& table)
    {
        // Looks in the temp schema of this copy's own connection. NOCASE makes "TEMP" and "temp"
        // the same name.
        return context().localStore().connection().hasRow(
            Sql("SELECT 1 FROM temp.sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE", {table}));
    }
    // "temp" is the name the sheet link uses for its table while it is open, as the link tests
    // show.
    bool linkLeft() { return linked(QStringLiteral("temp")); }
    // What other copies of the tool on the program folder see of the sheet.
    bool inStoreFile(const QString& table) { return IsExistingTable(LocalStore::pathIn(env.folder()), table); }
    void expectOneMessage(const QString& text, const QString& title, MessageIcon icon)
    {
        // On failure, prints every text shown, to make the stray message visible.
        ASSERT_EQ(prompter().messages().size(), 1u) << prompter().texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(prompter().messages()[0].text, text);
        EXPECT_EQ(prompter().messages()[0].title, title);
        EXPECT_EQ(prompter().messages()[0].icon, icon);
    }
};

TEST_F(AccountImportTest, AddsTheSavingsRowsOfTheOfficesSheet)
{
    // A mapping of another office survives an append.
    addMapping(QStringLiteral("0000077"), QStringLiteral("1000000077"), QString::fromLatin1(hoSol));
    // It is absent from the result, so the import drops empty mappings.
    addMapping(QStringLiteral(""), QStringLiteral("1000000088"), QString::fromLatin1(hoSol)); // an empty mapping
    // The rows cover a padded composite number, numeric Finacle and CIF cells, a short old number,
    // a SOL ID and lower-case product given as text, a null name, and a CA row.
    const QString path = workbook({
        sbRow(QStringLiteral(" 38812000SB0000001 "), 1234567890.0, 123456789.0, soSolNumber, QStringLiteral("D'Souza")),
        sbRow(QStringLiteral("38812000SB1234"), QStringLiteral("1000000002"), QStringLiteral("O'Neil"), soSolNumber,
              none),
        sbRow(QStringLiteral("38812000SB0000003"), QStringLiteral("1000000003"), QStringLiteral("C3"),
              QStringLiteral("38812000"), QStringLiteral(""), QStringLiteral("sbgen")),
        sbRow(QStringLiteral("38812000CA0000004"), QStringLiteral("1000000004"), QStringLiteral("C4"), soSolNumber,
              QStringLiteral("Current"), QStringLiteral("CA")),
    });

    EXPECT_EQ(import(path), Outcome::Imported);

    expectOneMessage(QStringLiteral("Finacle  data imported Successfully....."), QString(), MessageIcon::Information);
    // By Finacle account; the stored row keeps the sheet's values, numbers in plain digits.
    EXPECT_EQ(mappings(),
              (QStringList{QStringLiteral("1234|38812000SB1234|1000000002|O'Neil|SB|SBGEN|38812000|A"),
                           QStringLiteral("0000003|38812000SB0000003|1000000003|C3|sbgen|SBGEN|38812000|A"),
                           QStringLiteral("0000077|F|1000000077|C1|SB|SBA|38800100|Holder"),
                           QStringLiteral("0000001|38812000SB0000001|1234567890|123456789|SB|SBGEN|38812000|D'Souza")}));
    // The link table "temp" is gone, but the TEMPDATA copy below stays.
    EXPECT_FALSE(linkLeft());
    // The copy stays for the next import to replace, in this copy of the
    // tool alone: nothing of the sheet is in the file the copies share.
    EXPECT_TRUE(linked(QStringLiteral("TEMPDATA")));
    EXPECT_FALSE(inStoreFile(QStringLiteral("tempdata")));
    EXPECT_FALSE(inStoreFile(QStringLiteral("temp")));
}

// Cells that hold formulas are taken as the results Excel kept of them; a
// text of no characters is an empty cell.
TEST_F(AccountImportTest, FormulaCellsAreImportedAsTheirResults)
{
    seed::XlsWorkbook book;
    auto& s = book.addSheet(QStringLiteral("Sheet1"));
    for (int c = 0; c < mappingColumns.size(); ++c)
        s.setCell(0, c, mappingColumns[c]);
    s.setCell(1, 0, QStringLiteral("38812000SB0000001"));
    s.setFormula(1, 1, QStringLiteral("1000000001"));
    s.setFormula(1, 2, QStringLiteral("C1"));
    s.setFormula(1, 3, QStringLiteral("SBGEN")); // ="SBG"&"EN"
    s.setCell(1, 4, QStringLiteral("SB"));
    s.setFormula(1, 5, soSolNumber);
    s.setFormula(1, 6, QStringLiteral("Asha"));
    s.setCell(2, 0, QStringLiteral("38812000SB0000002"));
    s.setCell(2, 1, 1000000002.0);
    s.setCell(2, 2, QStringLiteral("C2"));
    s.setCell(2, 3, QStringLiteral("SB"));
    // An empty text in product_type is stored as null. The empty name written with its own text
    // record below is stored as A.
    s.setEmptyText(2, 4);
    s.setCell(2, 5, soSolNumber);
    s.setEmptyText(2, 6, seed::XlsWorkbook::Sheet::TextRecord::Own);
    const QString path = env.path(QStringLiteral("map.xls"));
    book.save(path);

    EXPECT_EQ(import(path), Outcome::Imported);
    expectOneMessage(QStringLiteral("Finacle  data imported Successfully....."), QString(), MessageIcon::Information);
    EXPECT_EQ(mappings(), (QStringList{QStringLiteral("0000001|38812000SB0000001|1000000001|C1|SBGEN|SB|38812000|Asha"),
                                       QStringLiteral("0000002|38812000SB0000002|1000000002|C2|SB|<null>|38812000|A")}));
}

// A mapping whose number is blanks alone is empty, as the server compared
// texts: the import removes it as it removes an empty one.
TEST_F(AccountImportTest, MappingsOfBlanksAloneAreRemovedAsEmptyOnes)
{
    addMapping(QStringLiteral("0000077"), QStringLiteral("1000000077"), QString::fromLatin1(hoSol));
    addMapping(QStringLiteral("   "), QStringLiteral("1000000088"), QString::fromLatin1(hoSol));
    // A Finacle number of one blank counts as empty too.
    addMapping(QStringLiteral("0000089"), QStringLiteral(" "), QString::fromLatin1(hoSol));
    // A blank composite number also counts as empty: 0000090 is gone from the result even though
    // its other numbers are real.
    addMapping(QStringLiteral("0000090"), QStringLiteral("1000000090"), QString::fromLatin1(hoSol), QStringLiteral("C1"),
               QStringLiteral("  "));

    EXPECT_EQ(import(workbook({sbRow(QStringLiteral("38812000SB0000001"), QStringLiteral("1000000001"))})),
              Outcome::Imported);

    EXPECT_EQ(mappings(), (QStringList{QStringLiteral("0000001|38812000SB0000001|1000000001|C1|SB|SBGEN|38812000|Holder"),
                                       QStringLiteral("0000077|F|1000000077|C1|SB|SBA|38800100|Holder")}));
}

// One refusal case: a name for the trace, a builder for the file to import, the expected outcome,
// the message, and its title.
struct Refusal {
    const char* name;
    std::function<QString(AccountImportTest&)> workbook;
    Outcome outcome;
    QString message;
    QString title;
    // When true, the expected message need only appear within the shown text. When false, the
    // texts must be equal.
    bool messageIsStart = false;
};

class ImportRefusals : public AccountImportTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ImportRefusals, LeaveEveryMappingAsItWas)
{
    const Refusal& r = GetParam();
    // A kept mapping and an empty one, so a refusal that still ran the cleanup or a write would
    // show in the snapshot.
    addMapping(QStringLiteral("0000077"), QStringLiteral("1000000077"), QString::fromLatin1(soSol));
    addMapping(QStringLiteral(""), QStringLiteral("1000000088"), QString::fromLatin1(soSol)); // an empty mapping
    const QString path = r.workbook(*this);
    const QStringList before = snapshot();

    EXPECT_EQ(import(path), r.outcome);

    ASSERT_EQ(prompter().messages().size(), 1u) << r.name;
    const Message& m = prompter().messages()[0];
    if (r.messageIsStart)
        EXPECT_TRUE(m.text.contains(r.message)) << m.text.toStdString();
    else
        EXPECT_EQ(m.text, r.message);
    EXPECT_EQ(m.title, r.title);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(linkLeft());
    // No report window may open for a refusal.
    EXPECT_TRUE(env.windows().reports.isEmpty());
}

QString validBook(AccountImportTest& t, const QString& file)
{
    return t.workbook({sbRow(QStringLiteral("38812000SB0000001"), 1000000001.0)}, file);
}

QString fileWith(AccountImportTest& t, const QString& name, const QByteArray& bytes)
{
    QFile f(t.env.path(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // Returns the path, and the file closes when f leaves scope.
    return f.fileName();
}

const QString utility = QStringLiteral("Meridal - Utility");
const QString dataTransfer = QStringLiteral("Data transfer");

// Blank paths and wrong file names return ChooseFile under the "Data transfer" title. Unreadable
// files, a wrong sheet and bad headings end the run under "Meridal - Utility". A sheet of another
// office and one without savings rows end with an untitled notice.
const std::vector<Refusal> refusals = {
    {"no path", [](AccountImportTest&) { return QStringLiteral("   "); }, Outcome::ChooseFile,
     QStringLiteral("Please select the Excel file...       "), dataTransfer},
    {"upper-case extension", [](AccountImportTest& t) { return validBook(t, QStringLiteral("MAP.XLS")); },
     Outcome::ChooseFile, QStringLiteral("Please select Excel file...       "), dataTransfer},
    {"not an Excel file name", [](AccountImportTest& t) { return validBook(t, QStringLiteral("map.xlsx")); },
     Outcome::ChooseFile, QStringLiteral("Please select Excel file...       "), dataTransfer},
    {"missing file", [](AccountImportTest& t) { return t.env.path(QStringLiteral("gone.xls")); }, Outcome::Ended,
     QStringLiteral("does not exist"), utility, true},
    {"a folder named like a workbook",
     [](AccountImportTest& t) {
         // A folder named like the workbook, so a name alone does not pass the file check.
         QDir().mkpath(t.env.path(QStringLiteral("map.xls")));
         return t.env.path(QStringLiteral("map.xls"));
     },
     Outcome::Ended, QStringLiteral("map.xls is a folder, not an Excel file. Choose the workbook itself."), utility, true},
    {"empty file", [](AccountImportTest& t) { return fileWith(t, QStringLiteral("empty.xls"), {}); }, Outcome::Ended,
     QStringLiteral("is not an Excel 97-2003 workbook"), utility, true},
    {"text file", [](AccountImportTest& t) { return fileWith(t, QStringLiteral("text.xls"), "a,b,c\r\n1,2,3\r\n"); },
     Outcome::Ended, QStringLiteral("is not an Excel 97-2003 workbook"), utility, true},
    {"newer workbook renamed",
     [](AccountImportTest& t) {
         // Eight header bytes followed by 600 filler bytes. The file still is not read as a
         // 97-2003 workbook.
         return fileWith(t, QStringLiteral("new.xls"), QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) + QByteArray(600, 'x'));
     },
     Outcome::Ended, QStringLiteral("is not an Excel 97-2003 workbook"), utility, true},
    {"no Sheet1",
     [](AccountImportTest& t) {
         // The only sheet is named "Accounts", so the link over Sheet1 finds nothing.
         return t.workbook({sbRow(QStringLiteral("38812000SB0000001"), 1000000001.0)}, QStringLiteral("map.xls"),
                           mappingColumns, QStringLiteral("Accounts"));
     },
     Outcome::Ended, QStringLiteral("has no sheet named \"Sheet1\""), utility, true},
    {"a column missing",
     [](AccountImportTest& t) {
         QStringList columns = mappingColumns;
         // Renaming the "name" heading leaves the import without its holder-name column.
         columns[6] = QStringLiteral("holder");
         return t.workbook({sbRow(QStringLiteral("38812000SB0000001"), 1000000001.0)}, QStringLiteral("map.xls"), columns);
     },
     Outcome::Ended, QStringLiteral("no column named \"name\""), utility, true},
    {"two columns with one heading",
     [](AccountImportTest& t) {
         QStringList columns = mappingColumns;
         // An eighth column "NAME" matches "name" whatever the case, and the message names both
         // columns by letter, G and H.
         columns << QStringLiteral("NAME");
         return t.workbook({sbRow(QStringLiteral("38812000SB0000001"), 1000000001.0)}, QStringLiteral("map.xls"), columns);
     },
     Outcome::Ended,
     QStringLiteral("has two columns with one heading: column G \"name\" and column H \"NAME\". Give each column a "
                    "heading of its own, save the workbook, then choose it again."),
     utility, true},
    {"a column without a heading goes by the heading of another",
     [](AccountImportTest& t) {
         QStringList columns = mappingColumns;
         columns << QStringLiteral("f9") << QString();
         return t.workbook({sbRow(QStringLiteral("38812000SB0000001"), 1000000001.0) + QVariantList{1, 2}},
                           QStringLiteral("map.xls"), columns);
     },
     Outcome::Ended,
     QStringLiteral("has two columns with one heading: column H \"f9\" and column I, which has no heading and goes by "
                    "\"F9\". Give each column a heading of its own, save the workbook, then choose it again."),
     utility, true},
    {"another office's sheet",
     [](AccountImportTest& t) {
         // Both the composite number and the SOL ID belong to 38800100, not to the Vidyanagar SO
         // office being imported.
         return t.workbook({sbRow(QStringLiteral("38800100SB0000001"), 1000000001.0, QStringLiteral("C1"), 38800100LL)});
     },
     Outcome::Ended, QStringLiteral("This XLS file doesn't related to Vidyanagar SO, hence not updated..."), QString()},
    {"no savings row",
     [](AccountImportTest& t) {
         // The only row is a CA account, so no savings row is left to import.
         return t.workbook({sbRow(QStringLiteral("38812000CA0000001"), 1000000001.0, QStringLiteral("C1"), soSolNumber,
                                  QStringLiteral("X"), QStringLiteral("CA"))});
     },
     Outcome::Ended, QStringLiteral("Finacle data not available....."), QString()},
};

// Names each parameter in test output by its case name instead of dumping the struct.
void PrintTo(const Refusal& r, std::ostream* out) { *out << r.name; }

INSTANTIATE_TEST_SUITE_P(Cases, ImportRefusals, ::testing::ValuesIn(refusals));

TEST_F(AccountImportTest, AnOfficeWithoutSolIdIsRefused)
{
    const QString path = validBook(*this, QStringLiteral("map.xls"));
    // SO2 has no SOL ID to compare the sheet with, so the run ends before reading any rows.
    EXPECT_EQ(import(path, false, QStringLiteral("SO2"), QStringLiteral("Karamsad SO")), Outcome::Ended);
    expectOneMessage(QStringLiteral("No office name selected from drop down box..."), QString(), MessageIcon::Information);
    // Nothing was seeded and nothing was written, so the table stays empty.
    EXPECT_TRUE(mappings().isEmpty());
    EXPECT_FALSE(linkLeft());
}

// The office's SOL ID is found by its code as Meridal keeps it, trailing
// blanks and letter case aside.
TEST_F(AccountImportTest, TheOfficeIsFoundByItsCodeWhateverItsTrailingBlanks)
{
    // Pads the stored office code with blanks, and the typed code below is lower-case.
    db().execute(Sql("UPDATE dedaridiz.Poinfo SET Pocode = 'SO1   ' WHERE Pocode = 'SO1'"));
    const QString path = validBook(*this, QStringLiteral("map.xls"));
    EXPECT_EQ(import(path, false, QStringLiteral("so1")), Outcome::Imported);
    EXPECT_FALSE(mappings().isEmpty());
}

TEST_F(AccountImportTest, InvalidRowsAreReportedAndNothingIsImported)
{
    // An empty mapping that a run reaching the write would have removed. The snapshot shows it
    // stays.
    addMapping(QStringLiteral(""), QStringLiteral("1000000088"), QString::fromLatin1(soSol)); // an empty mapping
    // Rows with blank or malformed Finacle numbers, composite numbers, CIF IDs or SOL IDs, some of
    // them CA rows. The golden report fixes which rows are listed and how.
    const QString path = workbook({
        sbRow(QStringLiteral("38812000SB0000001"), 1000000001.0, 111111111.0, soSolNumber, QStringLiteral("Asha")),
        sbRow(QStringLiteral("38812000SB0000002"), none, QStringLiteral("C2")),
        sbRow(QStringLiteral("38812000SB0000003"), QStringLiteral("100000003"), QStringLiteral("C3"), soSolNumber,
              QStringLiteral("X"), QStringLiteral("sb")),
        sbRow(QStringLiteral("38812000SB"), 1000000004.0, QStringLiteral("C4")),
        sbRow(QStringLiteral("38812000CA0000005"), none, QStringLiteral("C5"), soSolNumber, QStringLiteral("X"),
              QStringLiteral("CA")),
        sbRow(QStringLiteral("38812000CA0000006"), 1000000006.0, QStringLiteral("1234567890"), soSolNumber,
              QStringLiteral("X"), QStringLiteral("CA")),
        sbRow(QStringLiteral("38812000SB0000007"), 1000000007.0, QStringLiteral("C7"), 388120001LL),
    });
    const QStringList before = snapshot();

    // ReportShown: bad rows stop the whole import, so the valid first row is not written either.
    EXPECT_EQ(import(path), Outcome::ReportShown);

    expectOneMessage(
        QStringLiteral("Blank / Invalid data found in Meridal and Finacle account Number, CIF ID or SOLID hence exits"),
        QString(), MessageIcon::Information);
    ASSERT_EQ(env.windows().reports.size(), 1);
    // One report opens, with a fixed name; the golden file then fixes its content.
    EXPECT_TRUE(env.windows().reports[0].endsWith(QStringLiteral("Blank_acno_121220261030.txt")));
    test::expectMatchesGolden(env.windows().reports[0], QStringLiteral("Blank_acno_import.txt"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(linkLeft());
}

// Values the tool's table cannot keep, and characters the bank's files
// cannot hold, refuse their row; the report says why after the SOL ID. The
// holder name never leaves the tool: any character will do there, and a
// row the import does not keep is not looked at.
TEST_F(AccountImportTest, ValuesTheToolCannotKeepAreInvalidRowsThatSayWhy)
{
    // The first eight rows each carry one value the tool cannot keep, such as an over-long value
    // or a control character. The last two must not appear in the report.
    const QString path = workbook({
        sbRow(QStringLiteral("38812000SB0000001234567890"), 1000000001.0),
        {QStringLiteral("38812000SB0000002"), 1000000002.0, QStringLiteral("C2"), QStringLiteral("SBGENX"),
         QStringLiteral("SB"), soSolNumber, QStringLiteral("X")},
        sbRow(QStringLiteral("38812000SB0000003"), 1000000003.0, QStringLiteral("C3"), soSolNumber, QString(5000, QLatin1Char('N'))),
        sbRow(QStringLiteral("38812000SB0000004"), QStringLiteral("12345\r\n678"), QStringLiteral("C4")),
        sbRow(QStringLiteral("38812000SB\t0000005"), 1000000005.0, QStringLiteral("C5")),
        sbRow(QStringLiteral("38812000SB0000006"), 1000000006.0, QStringLiteral("C6"), QStringLiteral("3881\n200")),
        sbRow(QStringLiteral("38812000SB0000007"), 1000000007.0, QStringLiteral("C\u0950")),
        {QStringLiteral("38812000SB0000008"), 1000000008.0, QStringLiteral("C8"), QStringLiteral("SB"),
         QStringLiteral("S\u0007B"), soSolNumber, QStringLiteral("X")},
        // Kept: a row not "SB", a name in any script, values at their bounds.
        sbRow(QStringLiteral("38812000CA0000009"), 1000000009.0, QStringLiteral("C\r9"), soSolNumber, QStringLiteral("X"),
              QStringLiteral("CA")),
        sbRow(QStringLiteral("38812000SB000000000000010"), 1000000010.0, QStringLiteral("C10"), soSolNumber,
              QStringLiteral("\u0932\u0915\u094d\u0937\u094d\u092e\u0940\tN") + QString(91, QLatin1Char('N'))),
    });
    EXPECT_EQ(import(path), Outcome::ReportShown);
    expectOneMessage(
        QStringLiteral("Blank / Invalid data found in Meridal and Finacle account Number, CIF ID or SOLID hence exits"),
        QString(), MessageIcon::Information);
    test::expectMatchesGolden(env.windows().reports.value(0), QStringLiteral("Blank_acno_reasons.txt"));
    // Nothing is written, not even the two rows the comment marks as kept.
    EXPECT_TRUE(mappings().isEmpty());
}

TEST_F(AccountImportTest, AFinacleAccountTwiceInTheSheet)
{
    // 1000000001 appears as a number and again as text on a CA row. 1000000002 appears three times
    // in both forms. Number cells are read as plain digits, so both forms compare equal.
    const QString path = workbook({
        sbRow(QStringLiteral("38812000SB0000001"), 1000000001.0),
        sbRow(QStringLiteral("38812000CA0000011"), QStringLiteral("1000000001"), QStringLiteral("C1"), soSolNumber,
              QStringLiteral("X"), QStringLiteral("CA")),
        sbRow(QStringLiteral("38812000SB0000002"), 1000000002.0),
        sbRow(QStringLiteral("38812000SB0000012"), QStringLiteral("1000000002")),
        sbRow(QStringLiteral("38812000SB0000022"), 1000000002.0),
        sbRow(QStringLiteral("38812000SB0000003"), 1000000003.0),
    });

    EXPECT_EQ(import(path), Outcome::ReportShown);

    expectOneMessage(
        QStringLiteral("Duplicate data found in the Dazod Old account New account mapping list itself hence not posted"),
        QString(), MessageIcon::Information);
    ASSERT_EQ(env.windows().reports.size(), 1);
    EXPECT_TRUE(env.windows().reports[0].endsWith(QStringLiteral("duplicate_xls_121220261030.txt")));
    test::expectMatchesGolden(env.windows().reports[0], QStringLiteral("duplicate_xls_import.txt"));
    // The in-sheet duplicate check runs before anything is written.
    EXPECT_TRUE(mappings().isEmpty());
}

TEST_F(AccountImportTest, FinacleAccountsMappedAlready)
{
    // 1000000001 and 1000000003 are already mapped, so two of the sheet's three accounts clash.
    // The message differs from the in-sheet one only by "itself".
    addMapping(QStringLiteral("0000001"), QStringLiteral("1000000001"), QString::fromLatin1(soSol), QStringLiteral("C1"),
               QStringLiteral("38812000SB0000001"));
    addMapping(QStringLiteral("0000003"), QStringLiteral("1000000003"), QString::fromLatin1(soSol), QStringLiteral("C3"),
               QStringLiteral("38812000SB0000003"));
    const QString path = workbook({
        sbRow(QStringLiteral("38812000SB0000009"), 1000000001.0, QStringLiteral("C9")),
        sbRow(QStringLiteral("38812000SB0000002"), 1000000002.0),
        sbRow(QStringLiteral("38812000SB0000003"), QStringLiteral("1000000003"), none),
    });
    const QStringList before = snapshot();

    EXPECT_EQ(import(path), Outcome::ReportShown);

    expectOneMessage(QStringLiteral("Duplicate data found in the Dazod Old account New account mapping list hence not posted"),
                     QString(), MessageIcon::Information);
    ASSERT_EQ(env.windows().reports.size(), 1);
    EXPECT_TRUE(env.windows().reports[0].endsWith(QStringLiteral("duplicate_121220261030.txt")));
    test::expectMatchesGolden(env.windows().reports[0], QStringLiteral("duplicate_import.txt"));
    // Nothing changes even though 1000000002 is new: one clash refuses the whole sheet.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(AccountImportTest, NewReplacesEveryOfficesMappingsAfterTwoYes)
{
    addMapping(QStringLiteral("0000001"), QStringLiteral("1000000001"), QString::fromLatin1(soSol));
    addMapping(QStringLiteral("0000077"), QStringLiteral("1000000077"), QString::fromLatin1(hoSol));
    const QString path = workbook({sbRow(QStringLiteral("38812000SB0000001"), 1000000001.0, QStringLiteral("CNEW"))});
    // One Yes to "Delete old Data " and one to the warning that follows.
    prompter().answer(MessageAnswer::Yes);
    prompter().answer(MessageAnswer::Yes);

    // replaceAll is the "New" mode, which asks the two questions before deleting anything.
    EXPECT_EQ(import(path, true), Outcome::Imported);

    EXPECT_EQ(prompter().texts(),
              (QStringList{QStringLiteral("Delete old Data "), QStringLiteral("After Deletion Data cannot be recovered "),
                           QStringLiteral("Finacle  data imported Successfully.....")}));
    EXPECT_EQ(prompter().messages()[0].title, QStringLiteral("Info"));
    // Both questions are shown without an icon, and only the first is titled "Info".
    EXPECT_EQ(prompter().messages()[0].icon, MessageIcon::None);
    EXPECT_EQ(prompter().messages()[1].icon, MessageIcon::None);
    // The hoSol mapping is gone too, so "New" replaces the mappings of every office.
    EXPECT_EQ(mappings(), QStringList{QStringLiteral("0000001|38812000SB0000001|1000000001|CNEW|SB|SBGEN|38812000|Holder")});
}

TEST_F(AccountImportTest, NewWithANoChangesNothing)
{
    addMapping(QStringLiteral("0000001"), QStringLiteral("1000000001"), QString::fromLatin1(soSol));
    const QString path = workbook({sbRow(QStringLiteral("38812000SB0000002"), 1000000002.0)});
    for (const auto& answers : std::vector<std::vector<MessageAnswer>>{{MessageAnswer::No},
                                                                       {MessageAnswer::Yes, MessageAnswer::No}}) {
        prompter().clear();
        for (MessageAnswer a : answers)
            prompter().answer(a);
        const QStringList before = snapshot();
        // A No to either question ends the run.
        EXPECT_EQ(import(path, true), Outcome::Ended);
        // No notice follows the No: the count of messages equals the count of answers given.
        EXPECT_EQ(prompter().messages().size(), answers.size());
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(AccountImportTest, NewWithoutMappingsAtTheSheetsBranchAsksNothingAndAppends)
{
    // Only another office has a mapping, so "New" finds nothing at the sheet's SOL ID to delete
    // and asks no question.
    addMapping(QStringLiteral("0000077"), QStringLiteral("1000000077"), QString::fromLatin1(hoSol));
    const QString path = workbook({sbRow(QStringLiteral("38812000SB0000002"), 1000000002.0)});

    EXPECT_EQ(import(path, true), Outcome::Imported);

    EXPECT_EQ(prompter().texts(), QStringList{QStringLiteral("Finacle  data imported Successfully.....")});
    // The hoSol mapping stays and the sheet's row is added beside it.
    EXPECT_EQ(mappings().size(), 2);
}

TEST_F(AccountImportTest, AnInterruptedImportLeavesTheMappingsAsTheyWere)
{
    addMapping(QStringLiteral("0000077"), QStringLiteral("1000000077"), QString::fromLatin1(soSol));
    addMapping(QStringLiteral(""), QStringLiteral("1000000088"), QString::fromLatin1(soSol)); // an empty mapping
    std::vector<QVariantList> rows;
    // 6000 rows, enough to be written in several batches. The old numbers are padded to seven
    // digits, and the Finacle numbers run from 2000000001 to 2000006000.
    for (int i = 1; i <= 6000; ++i)
        rows.push_back(sbRow(QStringLiteral("38812000SB%1").arg(i, 7, 10, QLatin1Char('0')), 2000000000.0 + i));
    const QString path = workbook(rows);
    // The server gives out near the end of the last batch of rows.
    db().execute(Sql("CREATE TRIGGER dedaridiz.give_out BEFORE INSERT ON Finaclemaster"
                     " WHEN NEW.Finacle_Account_Number = '2000005999' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const QStringList before = snapshot();

    // The trigger aborts at row 5999 of 6000.
    EXPECT_EQ(import(path), Outcome::Ended);

    ASSERT_EQ(prompter().messages().size(), 1u);
    EXPECT_EQ(prompter().messages()[0].title, utility);
    // The server's own error text reaches the clerk.
    EXPECT_TRUE(prompter().messages()[0].text.contains(QStringLiteral("disk full")));
    // The earlier batches and the removal of the empty mapping are all undone, so the table equals
    // the snapshot.
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(linkLeft());
}

// ---- the sheet link ----

TEST_F(AccountImportTest, TheTableTestFindsTablesWhateverTheirCase)
{
    const QString store = LocalStore::pathIn(env.folder());
    // A table in the store file itself, created under a mixed-case name.
    context().localStore().connection().execute(Sql("CREATE TABLE main.Kept (x)"));
    // IsExistingTable looks in the store file, matching names whatever their case.
    EXPECT_TRUE(IsExistingTable(store, QStringLiteral("SERINFO")));
    EXPECT_TRUE(IsExistingTable(store, QStringLiteral("kept")));
    EXPECT_FALSE(IsExistingTable(store, QStringLiteral("temp")));
}

TEST_F(AccountImportTest, TheLinkLivesInItsOwnConnectionUntilItEnds)
{
    {
        // Opens the link over "sheet1$", in lower case, and the sheet is still found.
        SheetLink link(context().localStore(), validBook(*this, QStringLiteral("map.xls")),
                                 QStringLiteral("sheet1$"));
        EXPECT_TRUE(linked(QStringLiteral("temp")));
        EXPECT_FALSE(inStoreFile(QStringLiteral("temp")));
        // Column names are matched whatever their case.
        EXPECT_TRUE(link.hasColumn(QStringLiteral("FINACLE_ACCOUNT_NUMBER")));
    }
    // Destroying the link drops its table from the connection.
    EXPECT_FALSE(linked(QStringLiteral("Temp")));
}

TEST_F(AccountImportTest, ALinkLeftByAnEarlierRunIsReplaced)
{
    // One left in this connection, and one that an older version of the tool
    // left in the shared file, which is not this run's to drop.
    context().localStore().connection().execute(Sql("CREATE TEMP TABLE TEMP (x)"));
    context().localStore().connection().execute(Sql("CREATE TABLE main.Temp (y)"));
    // The leftover temp table is replaced by the sheet's data, and the table of the same name in
    // the shared file is left alone.
    SheetLink link(context().localStore(), validBook(*this, QStringLiteral("map.xls")), QStringLiteral("Sheet1$"));
    EXPECT_EQ(link.columns(), mappingColumns);
    // The numeric cell 1000000001 reads back as plain digits.
    EXPECT_EQ(context().localStore().connection().scalar(Sql("SELECT Finacle_Account_number FROM temp.Temp")).toString(),
              QStringLiteral("1000000001"));
    EXPECT_TRUE(inStoreFile(QStringLiteral("temp")));
}

// ---- two copies of the tool on one program folder ----

TEST_F(AccountImportTest, TwoCopiesImportingAtOnceEachWriteTheirOwnSheet)
{
    // The other copy appends and asks nothing, because its sheet is for HO1 with append mode.
    addMapping(QStringLiteral("0000077"), QStringLiteral("1000000077"), QString::fromLatin1(soSol)); // "New" asks
    const QString mine = workbook({sbRow(QStringLiteral("38812000SB0000001"), 1000000001.0),
                                   sbRow(QStringLiteral("38812000SB0000002"), 1000000002.0)},
                                  QStringLiteral("so1.xls"));
    const QString theirs = workbook(
        {sbRow(QStringLiteral("38800100SB0000009"), 3000000009.0, QStringLiteral("C9"), 38800100LL)},
        QStringLiteral("ho1.xls"));
    // A second copy of the tool on the same program folder, with its own context and prompter.
    test::SecondCopy other(env);
    std::optional<Outcome> otherOutcome;
    QStringList seenAfterOther;
    // The other copy runs its whole import while this one waits at its question.
    prompter().onShow = [&](const Message& m) {
        if (m.text != QStringLiteral("Delete old Data "))
            return;
        // Runs to completion while this copy's first question is still open.
        otherOutcome = AccountImport(other.context()).run({QStringLiteral("HO1"), QStringLiteral("Anand HO"), theirs, false});
        seenAfterOther = mappings();
    };
    prompter().answer(MessageAnswer::Yes);
    prompter().answer(MessageAnswer::Yes);

    EXPECT_EQ(import(mine, true), Outcome::Imported);

    EXPECT_EQ(otherOutcome, Outcome::Imported);
    EXPECT_EQ(other.prompter().texts(), QStringList{QStringLiteral("Finacle  data imported Successfully.....")});
    // The table as it stands after the other copy's append and before this copy's "New" deletes
    // anything.
    EXPECT_EQ(seenAfterOther, (QStringList{QStringLiteral("0000077|F|1000000077|C1|SB|SBA|38812000|Holder"),
                                           QStringLiteral("0000009|38800100SB0000009|3000000009|C9|SB|SBGEN|38800100|Holder")}));
    EXPECT_EQ(prompter().texts().last(), QStringLiteral("Finacle  data imported Successfully....."));
    // "New" put this copy's own sheet in place of every mapping.
    EXPECT_EQ(mappings(), (QStringList{QStringLiteral("0000001|38812000SB0000001|1000000001|C1|SB|SBGEN|38812000|Holder"),
                                       QStringLiteral("0000002|38812000SB0000002|1000000002|C1|SB|SBGEN|38812000|Holder")}));
}

TEST_F(AccountImportTest, AnAccountThatAnotherCopyMapsMeanwhileIsReportedNotWrittenTwice)
{
    // Two new accounts, one of which, 1000000002, the foreign write also maps.
    const QString path = workbook({sbRow(QStringLiteral("38812000SB0000001"), 1000000001.0),
                                   sbRow(QStringLiteral("38812000SB0000002"), 1000000002.0)});
    // Another copy's write is under way while this import reads its sheet:
    // it maps one of the sheet's accounts and commits a moment later.
    test::ForeignWriteUnderWay other(
        env.server().server().databaseFile(QStringLiteral("dedaridiz")),
        "INSERT INTO Finaclemaster (Meridal_Account_Number, F_Meridal_Account_Number, Finacle_Account_Number, CIF_ID,"
        " Product_Name, Product_Type, SOL_ID, HolderName) VALUES ('0000009', '38812000SB0000009', '1000000002', 'C9',"
        " 'SB', 'SBGEN', '38812000', 'Other')");

    // Runs while the foreign insert is still uncommitted.
    const Outcome outcome = import(path);
    other.finish();

    EXPECT_EQ(outcome, Outcome::ReportShown);
    EXPECT_EQ(prompter().texts(), QStringList{QStringLiteral(
                                      "Duplicate data found in the Dazod Old account New account mapping list hence not posted")});
    // Neither sheet row was written: one clash stops the whole sheet, and the only row is the
    // other copy's.
    EXPECT_EQ(mappings(), QStringList{QStringLiteral("0000009|38812000SB0000009|1000000002|C9|SB|SBGEN|38812000|Other")});
}

TEST_F(AccountImportTest, AnImportThatMeetsADatabaseHeldByAnotherProgramSaysSoAndChangesNothing)
{
    // A mapping at the sheet's SOL ID, so "New" asks its questions and the lock can be taken while
    // the first one is open.
    addMapping(QStringLiteral("0000077"), QStringLiteral("1000000077"), QString::fromLatin1(soSol)); // "New" asks
    addMapping(QStringLiteral(""), QStringLiteral("1000000088"), QString::fromLatin1(soSol));        // an empty mapping
    const QString path = workbook({sbRow(QStringLiteral("38812000SB0000001"), 1000000001.0)});
    const QStringList before = snapshot();
    // The other program takes the database while the clerk reads the question.
    std::optional<test::ForeignLock> lock;
    prompter().onShow = [&](const Message& m) {
        if (m.text == QStringLiteral("Delete old Data "))
            lock.emplace(env.server().server().databaseFile(QStringLiteral("dedaridiz")));
    };
    prompter().answer(MessageAnswer::Yes);
    prompter().answer(MessageAnswer::Yes);

    EXPECT_EQ(import(path, true), Outcome::Ended);

    // Released before the snapshot below reads the database.
    lock.reset();
    // Two questions, then the error.
    ASSERT_EQ(prompter().messages().size(), 3u);
    EXPECT_EQ(prompter().messages()[2].title, utility);
    EXPECT_TRUE(prompter().messages()[2].text.contains(QStringLiteral("in use by another program")))
        << prompter().messages()[2].text.toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(linkLeft());
}

// A cell value and the text expected from cellText. A null value maps to null.
struct CellCase {
    QVariant cell;
    QVariant text;
};

class CellText : public ::testing::TestWithParam<CellCase> {};

// Whole numbers come out without exponent or decimals, fractions keep their digits, and text is
// returned unchanged with its blanks.
TEST_P(CellText, NumbersReadInPlainDigits) { EXPECT_EQ(cellText(GetParam().cell), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Cells, CellText,
    ::testing::Values(CellCase{QVariant(1234567890.0), QVariant(QStringLiteral("1234567890"))},
                      CellCase{QVariant(qint64(1234567890)), QVariant(QStringLiteral("1234567890"))},
                      CellCase{QVariant(38812000.0), QVariant(QStringLiteral("38812000"))},
                      CellCase{QVariant(12.5), QVariant(QStringLiteral("12.5"))},
                      CellCase{QVariant(-0.25), QVariant(QStringLiteral("-0.25"))},
                      CellCase{QVariant(QStringLiteral(" 0012 ")), QVariant(QStringLiteral(" 0012 "))},
                      CellCase{QVariant(), QVariant()}));

} // namespace
} // namespace corvalis
