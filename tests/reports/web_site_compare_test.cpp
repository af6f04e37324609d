/*
 * Tests the import of the two web sites' lists into the Ftoovracompare and FTODazodCompare tables,
 * and the report built from them. importOvraCsv() reads a CSV whose fourth line must hold the four
 * headings, and it replaces the table's rows only when every line is valid. importDazodSheet()
 * reads an .xls workbook whose sheet carries the file's name. It asks through the prompter whether
 * to append to the rows already there or delete them, and it skips numbers already held.
 * runNonReceivedFtoReport() compares both tables with the stored FTO headers and writes
 * notrecovradazod.txt. Queued prompter answers and the onShow hook drive the questions, including
 * a second copy importing at the same moment.
 */
#include "reports/non_received_ftos.h"
#include "reports/web_site_imports.h"

#include "compare_fixture.h"
#include "platform/errors.h"
#include "seed/xls_writer.h"
#include "support/plan_scans.h"

#include <QFile>
#include <algorithm>
#include <optional>

namespace corvalis {
namespace {

using reports::ImportOutcome;
using test::at;

const QByteArray csvHead = "Not Processed Files\r\nState,Gujarat\r\n\r\nFTO Date,Received Date,FTO Number,Message Serial\r\n";

class WebSiteCompare : public test::CompareTest {
protected:
    // Each test starts from compare tables made by ensureWebCompareTables(), the same call the
    // older-table test repeats.
    WebSiteCompare() { reports::ensureWebCompareTables(db()); }

    // Overwrites the file on each call. A failed open is recorded as a test failure, but the path
    // is still returned so the test can go on.
    QString writeFile(const char* name, const QByteArray& bytes)
    {
        const QString path = file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Each row becomes its texts joined by '|', in rowid order, which is the order the rows were
    // inserted. A NULL shows as <null> in the expected rows.
    QStringList rowsOf(const char* table)
    {
        QStringList rows;
        for (const Row& r : db().rows(Sql(QStringLiteral("SELECT * FROM dedaridiz.%1 ORDER BY rowid").arg(QLatin1String(table)))))
            rows << test::texts(r).join(QLatin1Char('|'));
        return rows;
    }
    // The second column, the received date, is always NULL here. The columns run FTO date,
    // received date, FTO number, message serial.
    void ovraRow(const char* tdate, const char* number, const char* serial)
    {
        db().execute(Sql("INSERT INTO dedaridiz.Ftoovracompare VALUES (?, NULL, ?, ?)",
                         {QString::fromLatin1(tdate), QString::fromLatin1(number), QString::fromLatin1(serial)}));
    }
    // Fixes the serial at 1 and the amount at 100. Amounts are stored in hundredths: a sheet's
    // 1500.5 becomes 150050 and 200 becomes 20000.
    void dazodRow(const QString& number, const char* utr, const char* credit, const char* rejected)
    {
        db().execute(Sql("INSERT INTO dedaridiz.FTODazodCompare VALUES (1, ?, 100, ?, ?, ?)",
                         {number, QString::fromLatin1(utr), QString::fromLatin1(credit), QString::fromLatin1(rejected)}));
    }
    // A workbook whose one sheet is named after the file, a title row first.
    QString workbook(const char* name, const std::vector<QVariantList>& rows, const QString& sheet = {})
    {
        seed::XlsWorkbook book;
        const QString fileName = QString::fromLatin1(name);
        // Without a sheet name the sheet takes the file name less its four-character extension, so
        // pending.xls gives "pending", the name the import requires.
        auto& s = book.addSheet(sheet.isEmpty() ? fileName.left(fileName.size() - 4) : sheet);
        const QStringList titles = {"Sl No", "FTO No", "Amount", "UTR No", "Credit Date", "Status Date", "Rejected"};
        for (int c = 0; c < titles.size(); ++c)
            s.setCell(0, c, titles[c]);
        // Data rows start at row 1, below the titles. Cells a row does not give stay unset.
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                s.setCell(int(r) + 1, c, rows[r][c]);
        const QString path = file(name);
        book.save(path);
        return path;
    }
    // Looks for a table named Temp, in any case, among the local store's temporary objects. Every
    // sheet import is expected to leave none behind.
    bool tempLinked()
    {
        return context().localStore().connection().hasRow(
            Sql("SELECT 1 FROM temp.sqlite_schema WHERE name = 'Temp' COLLATE NOCASE"));
    }
};

// ---- the Ovra site's CSV ----

TEST_F(WebSiteCompare, CsvImportReplacesTheRowsOfTheLastImport)
{
    // The OLD row must be gone after the import, because a CSV import replaces the table's rows
    // and never appends to them.
    ovraRow("2026-01-01 00:00:00", "OLD", "OLD");
    // Fields are stored as given, blanks included, and fields past the fourth are ignored. A
    // dd/mm/yyyy date becomes yyyy-MM-dd 00:00:00, and an empty received date becomes NULL. The
    // first line ends CR LF and the second LF alone.
    const QString path = writeFile("NotProcessedFiles.csv", csvHead + "05/04/2017,, GPO-1 ,abc-serial ,more,fields\r\n"
                                                                      "01/12/2026,02/12/2026,GPO-2,SER2\n");
    EXPECT_EQ(reports::importOvraCsv(context(), path), ImportOutcome::Imported);
    EXPECT_EQ(rowsOf("Ftoovracompare"),
              QStringList({"2017-04-05 00:00:00|<null>| GPO-1 |abc-serial ", "2026-12-01 00:00:00|2026-12-02 00:00:00|GPO-2|SER2"}));
    EXPECT_EQ(messages(), QStringList({"Ovra data imported Successfully....."}));
}

// Lines 1 to 4 are skipped whatever they hold, so is every empty line after
// them; a list with no FTO still replaces the last one.
TEST_F(WebSiteCompare, CsvListsTheSiteExportsReplaceTheLastOne)
{
    const struct {
        const char* what;
        QByteArray data;
        QStringList rows;
    } cases[] = {
        {"only the four heading lines", csvHead, {}},
        {"headings without their last line end", csvHead.chopped(2), {}},
        {"headings in other letters, more fields",
         "x\r\n\r\n\r\n fto date ,RECEIVED DATE,Fto Number,message serial,No. of Transactions\r\n01/12/2026,,GPO-5,SER5\r\n",
         {"2026-12-01 00:00:00|<null>|GPO-5|SER5"}},
        {"an empty line at the end", csvHead + "01/12/2026,,GPO-1,SER1\r\n\r\n", {"2026-12-01 00:00:00|<null>|GPO-1|SER1"}},
        {"empty lines between, LF and CR LF",
         csvHead + "01/12/2026,,GPO-1,SER1\n\n\r\n02/12/2026,,GPO-2,SER2",
         {"2026-12-01 00:00:00|<null>|GPO-1|SER1", "2026-12-02 00:00:00|<null>|GPO-2|SER2"}},
        {"lines ended by CR alone",
         "Not Processed Files\rState,Gujarat\r\rFTO Date,Received Date,FTO Number,Message Serial\r"
         "01/12/2026,,GPO-1,SER1\r\r02/12/2026,03/12/2026,GPO-2,SER2\r",
         {"2026-12-01 00:00:00|<null>|GPO-1|SER1", "2026-12-02 00:00:00|2026-12-03 00:00:00|GPO-2|SER2"}},
    };
    for (const auto& c : cases) {
        env.prompter().clear();
        // Each round starts from the single OLD row, so an empty expected list shows that the
        // import replaced it.
        db().execute(Sql("DELETE FROM dedaridiz.Ftoovracompare"));
        ovraRow("2026-01-01 00:00:00", "OLD", "OLD");
        EXPECT_EQ(reports::importOvraCsv(context(), writeFile("NotProcessedFiles.csv", c.data)), ImportOutcome::Imported)
            << c.what;
        EXPECT_EQ(rowsOf("Ftoovracompare"), c.rows) << c.what;
        ASSERT_EQ(env.prompter().messages().size(), 1u) << c.what;
        EXPECT_EQ(env.prompter().messages()[0].text, QStringLiteral("Ovra data imported Successfully.....")) << c.what;
        // The success message has no title and an Information icon.
        EXPECT_EQ(env.prompter().messages()[0].title, QString()) << c.what;
        EXPECT_EQ(env.prompter().messages()[0].icon, MessageIcon::Information) << c.what;
    }
}

// A file without the list's headings is not the list, whatever its lines
// hold: the last list stays.
TEST_F(WebSiteCompare, CsvWithoutTheHeadingsIsNotTheList)
{
    const QString headings = QStringLiteral("the headings \"FTO Date,Received Date,FTO Number,Message Serial\"");
    const struct {
        const char* what;
        QByteArray data;
        QString message;
    } cases[] = {
        {"an empty file", "",
         QStringLiteral("the file is empty, not the list of not processed files, whose line 4 holds %1").arg(headings)},
        {"part of the headings", "Not Processed Files\r\nState,Gujarat\r\n",
         QStringLiteral("the file ends at line 2, before %1 that line 4 of the list of not processed files holds")
             .arg(headings)},
        {"three heading lines", "Not Processed Files\r\n\r\nFTO Date,Received Date,FTO Number,Message Serial\r\n",
         QStringLiteral("the file ends at line 3, before %1 that line 4 of the list of not processed files holds")
             .arg(headings)},
        {"FTOs without the headings",
         "01/12/2026,,H-1,S1\r\n01/12/2026,,H-2,S2\n\r\n01/12/2026,,H-4,S4\r\n01/12/2026,,GPO-5,SER5\r\n",
         QStringLiteral("line 4 is \"01/12/2026,,H-4,S4\", not %1 of the list of not processed files").arg(headings)},
        {"a heading missing", "a\r\nb\r\nc\r\nFTO Date,Received Date,FTO Number\r\n",
         QStringLiteral("line 4 is \"FTO Date,Received Date,FTO Number\", not %1 of the list of not processed files")
             .arg(headings)},
        {"one line ended by CR alone", "Not Processed Files\rState\r\rFTO Date,Received Date,FTO Number,Serial\r",
         QStringLiteral("line 4 is \"FTO Date,Received Date,FTO Number,Serial\", not %1 of the list of not processed "
                        "files")
             .arg(headings)},
    };
    ovraRow("2026-01-01 00:00:00", "OLD", "OLD");
    const QStringList before = rowsOf("Ftoovracompare");
    for (const auto& c : cases) {
        env.prompter().clear();
        EXPECT_EQ(reports::importOvraCsv(context(), writeFile("NotProcessedFiles.csv", c.data)), ImportOutcome::Refused)
            << c.what;
        EXPECT_EQ(messages(), QStringList({QStringLiteral("NotProcessedFiles.csv: %1. Nothing was imported.").arg(c.message)}))
            << c.what;
        // A refusal leaves the OLD row and every other row as they were.
        EXPECT_EQ(rowsOf("Ftoovracompare"), before) << c.what;
    }
}

TEST_F(WebSiteCompare, MalformedCsvChangesNothingAndSaysWhichLine)
{
    const struct {
        const char* what;
        QByteArray data;
        ImportOutcome outcome;
        const char* message;
    } cases[] = {
        {"comma inside quotes", "01/12/2026,,\"GPO,3\",SER3\r\n", ImportOutcome::Refused,
         "NotProcessedFiles.csv: line 5 has a quoted field, which this list never holds. Nothing was imported."},
        {"doubled quotes", "01/12/2026,,GPO-1,SER1\r\n01/12/2026,,GPO \"\"3\"\",SER3\r\n", ImportOutcome::Refused,
         "NotProcessedFiles.csv: line 6 has a quoted field, which this list never holds. Nothing was imported."},
        {"blank line", "01/12/2026,,GPO-1,SER1\r\n   \r\n01/12/2026,,GPO-2,SER2\r\n", ImportOutcome::Refused,
         "NotProcessedFiles.csv: line 6 is blank. Nothing was imported."},
        {"missing column", "01/12/2026,,GPO-1\r\n", ImportOutcome::Refused,
         "NotProcessedFiles.csv: line 5 has 3 fields; it needs four: FTO date, received date, FTO number and message "
         "serial. Nothing was imported."},
        {"byte outside Windows-1252", "01/12/2026,,GPO-\x81,SER1\r\n", ImportOutcome::Refused,
         "NotProcessedFiles.csv: line 5 holds a character that is not Windows-1252. Nothing was imported."},
        {"no date", "31/02/2026,,GPO-1,SER1\r\n", ImportOutcome::Refused,
         "NotProcessedFiles.csv: line 5 has the FTO date \"31/02/2026\", which is not a date dd/mm/yyyy. Nothing was "
         "imported."},
        {"bad received date", "01/12/2026,2/12/26,GPO-1,SER1\r\n", ImportOutcome::Refused,
         "NotProcessedFiles.csv: line 5 has the received date \"2/12/26\", which is not a date dd/mm/yyyy. Nothing was "
         "imported."},
        {"over-long FTO number", "01/12/2026,," + QByteArray(61, 'N') + ",SER1\r\n", ImportOutcome::Refused,
         "NotProcessedFiles.csv: line 5 has an FTO number or message serial longer than 60 characters. Nothing was "
         "imported."},
    };
    ovraRow("2026-01-01 00:00:00", "OLD", "OLD");
    const QStringList before = rowsOf("Ftoovracompare");
    for (const auto& c : cases) {
        env.prompter().clear();
        const QString path = writeFile("NotProcessedFiles.csv", csvHead + c.data);
        EXPECT_EQ(reports::importOvraCsv(context(), path), c.outcome) << c.what;
        EXPECT_EQ(messages(), QStringList({QString::fromLatin1(c.message)})) << c.what;
        EXPECT_EQ(rowsOf("Ftoovracompare"), before) << c.what;
    }
}

// A blank path counts as no path. A .CSV ending in capitals is refused by the CSV import, and the
// sheet import refuses both .XLS and .xlsx.
TEST_F(WebSiteCompare, ImportPathChecks)
{
    const struct {
        const char* path;
        bool csv;
        ImportOutcome outcome;
        const char* message;
    } cases[] = {
        {"  ", true, ImportOutcome::NoPath, "Please select the Excel file...       "},
        {"/tmp/NotProcessedFiles.CSV", true, ImportOutcome::WrongKind, "Please select Excel file...       "},
        {"", false, ImportOutcome::NoPath, "Please select the Excel file...       "},
        {"/tmp/pending.XLS", false, ImportOutcome::WrongKind, "Please select Excel file...       "},
        {"/tmp/pending.xlsx", false, ImportOutcome::WrongKind, "Please select Excel file...       "},
    };
    for (const auto& c : cases) {
        env.prompter().clear();
        const QString path = QString::fromLatin1(c.path);
        EXPECT_EQ(c.csv ? reports::importOvraCsv(context(), path) : reports::importDazodSheet(context(), path), c.outcome)
            << c.path;
        ASSERT_EQ(env.prompter().messages().size(), 1u);
        EXPECT_EQ(env.prompter().messages()[0].text, QString::fromLatin1(c.message));
        // Both kinds of path refusal use the dataTransfer title.
        EXPECT_EQ(env.prompter().messages()[0].title, titles::dataTransfer);
    }
}

// ---- the scheme site's workbook ----

TEST_F(WebSiteCompare, SheetImportAddsEachNumberOnce)
{
    // Stored numbers carry the prefix sign_. sign_GJ_FTO10 contains sign_GJ_FTO1 but must not
    // count as it.
    dazodRow(QStringLiteral("sign_GJ_FTO10"), "", "", ""); // contains GJ_FTO1 but is another FTO
    // " GJ_FTO1 " is trimmed, and row 3's "gj_fto1" matches it regardless of case, so row 3 is
    // dropped as a repeat. 1500.5 is stored as 150050. The Status Date column is not kept, and an
    // empty UTR is stored as empty text.
    const QString path = workbook("pending.xls", {{1, " GJ_FTO1 ", 1500.5, "UTR1", "01/12/2026", "x", QVariant()},
                                                  {2, "GJ_FTO2", 200, QVariant(), QVariant(), QVariant(), "Rejected"},
                                                  {3, "gj_fto1", 10, "UTR3", "", "", ""}});
    // One Yes answers the append question, which is asked because a row is already there.
    env.prompter().answer(MessageAnswer::Yes); // add to the rows there
    EXPECT_EQ(reports::importDazodSheet(context(), path), ImportOutcome::Imported);
    EXPECT_EQ(rowsOf("FTODazodCompare"), QStringList({"1|sign_GJ_FTO10|100|||", "1|sign_GJ_FTO1|150050|UTR1|01/12/2026|",
                                                      "2|sign_GJ_FTO2|20000|||Rejected"}));
    EXPECT_EQ(messages(), QStringList({"Already FTOs details exists, whether you want to append some more FTOs ",
                                       "Dazod  data imported Successfully....."}));
    // The temporary Temp table is gone once the import ends.
    EXPECT_FALSE(tempLinked());

    env.prompter().clear();
    env.prompter().answer(MessageAnswer::Yes);
    const QStringList before = rowsOf("FTODazodCompare");
    // A second import of the same sheet finds every number held. It adds nothing yet still reports
    // success.
    EXPECT_EQ(reports::importDazodSheet(context(), path), ImportOutcome::Imported);
    EXPECT_EQ(rowsOf("FTODazodCompare"), before);
    EXPECT_EQ(messages().last(), QStringLiteral("Dazod  data imported Successfully....."));
}

// A number is held already as the server compared numbers: the ASCII
// letters without regard to case; an accented letter in the other case is
// another number.
TEST_F(WebSiteCompare, SheetImportTellsAccentedLettersOfTheOtherCaseApart)
{
    // The stored É is upper case. The sheet's "gjÉ" matches sign_GJÉ with only the ASCII letters
    // folded, so it is skipped, while "gjé" is another number and is added with amount 1000.
    dazodRow(QStringLiteral("sign_GJ\u00c9"), "", "", "");
    const QString path = workbook("pending.xls", {{1, QStringLiteral("gj\u00e9"), 10, "", "", "", ""},
                                                  {2, QStringLiteral("gj\u00c9"), 20, "", "", "", ""}});
    env.prompter().answer(MessageAnswer::Yes); // add to the rows there
    EXPECT_EQ(reports::importDazodSheet(context(), path), ImportOutcome::Imported);
    EXPECT_EQ(rowsOf("FTODazodCompare"),
              QStringList({QStringLiteral("1|sign_GJ\u00c9|100|||"), QStringLiteral("1|sign_gj\u00e9|1000|||")}));
}

TEST_F(WebSiteCompare, SheetImportAnswersToTheRowsThere)
{
    dazodRow(QStringLiteral("sign_OLD"), "", "", "");
    const QString path = workbook("pending.xls", {{1, "GJ_FTO1", 100, "", "", "", ""}});
    // No to appending and No to deleting, so nothing is imported, and the Temp table is still
    // gone.
    env.prompter().answer(MessageAnswer::No);
    env.prompter().answer(MessageAnswer::No);
    EXPECT_EQ(reports::importDazodSheet(context(), path), ImportOutcome::Skipped);
    EXPECT_EQ(rowsOf("FTODazodCompare"), QStringList({"1|sign_OLD|100|||"}));
    EXPECT_FALSE(tempLinked());

    env.prompter().answer(MessageAnswer::No);
    // No to appending, then Yes to deleting, replaces sign_OLD with the sheet's one row.
    env.prompter().answer(MessageAnswer::Yes); // delete them, then import
    EXPECT_EQ(reports::importDazodSheet(context(), path), ImportOutcome::Imported);
    EXPECT_EQ(rowsOf("FTODazodCompare"), QStringList({"1|sign_GJ_FTO1|10000|||"}));
}

// A machine-made list writes empty cells as texts of no characters, and a
// sheet kept in Excel may compute its cells: each is taken as the value it
// shows. A cell in error is named by row and column.
TEST_F(WebSiteCompare, SheetCellsAreTheValuesTheyShow)
{
    // Built by hand to mix formula cells that hold cached results with empty text records. The
    // import must take each cell as the value it shows.
    seed::XlsWorkbook book;
    auto& s = book.addSheet(QStringLiteral("pending"));
    const QStringList titles = {"Sl No", "FTO No", "Amount", "UTR No", "Credit Date", "Status Date", "Rejected"};
    for (int c = 0; c < titles.size(); ++c)
        s.setCell(0, c, titles[c]);
    s.setFormula(1, 0, 1);
    s.setFormula(1, 1, QStringLiteral("GJ_FTO1"));
    s.setFormula(1, 2, 1500.5); // =1000+500.5
    // Columns D to F get empty texts, one with TextRecord::Own, and column G a formula yielding an
    // empty string. All of them are stored as empty fields.
    s.setEmptyText(1, 3);
    s.setEmptyText(1, 4, seed::XlsWorkbook::Sheet::TextRecord::Own);
    s.setEmptyText(1, 5);
    s.setFormula(1, 6, QString());
    // Row 2 leaves column F unset and writes D as an empty text, and both are stored empty.
    s.setCell(2, 0, 2);
    s.setCell(2, 1, QStringLiteral("GJ_FTO2"));
    s.setCell(2, 2, 200);
    s.setCell(2, 3, QStringLiteral("UTR2"));
    s.setEmptyText(2, 4);
    s.setCell(2, 6, QStringLiteral("Rejected"));
    const QString path = file("pending.xls");
    book.save(path);
    EXPECT_EQ(reports::importDazodSheet(context(), path), ImportOutcome::Imported);
    EXPECT_EQ(rowsOf("FTODazodCompare"), QStringList({"1|sign_GJ_FTO1|150050|||", "2|sign_GJ_FTO2|20000|UTR2||Rejected"}));
    EXPECT_EQ(messages(), QStringList({"Dazod  data imported Successfully....."}));

    // Puts an error result into the formula at row 2, column 2 counted from zero. The description
    // names that cell as row 3, column C, its one-based row and lettered column in Excel.
    s.setFormulaError(2, 2, 0x07);
    book.save(path);
    env.prompter().clear();
    env.prompter().answer(MessageAnswer::Yes);
    // The error is thrown, not returned as an outcome, and the rows of the first import stay as
    // they were.
    try {
        reports::importDazodSheet(context(), path);
        ADD_FAILURE() << "a cell in error was taken";
    } catch (const Error& e) {
        EXPECT_EQ(e.description(), QStringLiteral("The Excel file %1 cannot be read whole: the cell in row 3, column C of "
                                                  "the sheet \"pending\" holds the error #DIV/0! as the result of its "
                                                  "formula. Correct the cell in Excel, save the workbook, then choose it "
                                                  "again.")
                                       .arg(path));
    }
    EXPECT_EQ(rowsOf("FTODazodCompare"), QStringList({"1|sign_GJ_FTO1|150050|||", "2|sign_GJ_FTO2|20000|UTR2||Rejected"}));
}

// Each case answers No, then Yes to deleting, yet the OLD row stays, because the sheet is refused
// before anything is removed. Rows in the messages count the title row as row 1, and columns count
// from 1. An FTO number of only blanks counts as none.
TEST_F(WebSiteCompare, MalformedSheetChangesNothing)
{
    dazodRow(QStringLiteral("sign_OLD"), "", "", "");
    const QStringList before = rowsOf("FTODazodCompare");
    const struct {
        const char* what;
        std::vector<QVariantList> rows;
        const char* message;
    } cases[] = {
        {"no amount", {{1, "GJ1", 100, "", "", "", ""}, {2, "GJ2", QVariant(), "", "", "", ""}},
         "pending: row 3 of the sheet has no amount in column 3. Nothing was imported."},
        {"no serial number", {{QVariant(), "GJ1", 100, "", "", "", ""}},
         "pending: row 2 of the sheet has no serial number in column 1. Nothing was imported."},
        {"no FTO number", {{1, "  ", 100, "", "", "", ""}},
         "pending: row 2 of the sheet has no FTO number in column 2. Nothing was imported."},
        {"over-long UTR", {{1, "GJ1", 100, QString(21, QLatin1Char('U')), "", "", ""}},
         "pending: row 2 of the sheet has a value too long for its column (FTO number 55, UTR number 20, credit date "
         "20, rejection status 10 characters). Nothing was imported."},
    };
    for (const auto& c : cases) {
        env.prompter().clear();
        env.prompter().answer(MessageAnswer::No);
        env.prompter().answer(MessageAnswer::Yes); // even with the old rows to go
        EXPECT_EQ(reports::importDazodSheet(context(), workbook("pending.xls", c.rows)), ImportOutcome::Refused) << c.what;
        EXPECT_EQ(messages().last(), QString::fromLatin1(c.message)) << c.what;
        EXPECT_EQ(rowsOf("FTODazodCompare"), before) << c.what;
    }
}

// A sheet of titles only: "Replace" empties the table all the same.
TEST_F(WebSiteCompare, SheetWithTitlesOnlyHasNoData)
{
    const QString append = QStringLiteral("Already FTOs details exists, whether you want to append some more FTOs ");
    const QString replace = QStringLiteral("Whether you want to Delete existing FTO imported details ");
    const QString noData = QStringLiteral("Dazod data not available.....");
    // With titles only, the questions are still asked. Replacing empties the table before "not
    // available" is said, and only declining both questions gives Skipped instead of NothingTaken.
    const struct {
        const char* what;
        bool rowsThere;
        std::vector<MessageAnswer> answers;
        ImportOutcome outcome;
        QStringList messages;
        QStringList rows;
    } cases[] = {
        {"no rows there", false, {}, ImportOutcome::NothingTaken, {noData}, {}},
        {"append", true, {MessageAnswer::Yes}, ImportOutcome::NothingTaken, {append, noData}, {"1|sign_OLD|100|||"}},
        {"replace", true, {MessageAnswer::No, MessageAnswer::Yes}, ImportOutcome::NothingTaken,
         {append, replace, noData}, {}},
        {"neither", true, {MessageAnswer::No, MessageAnswer::No}, ImportOutcome::Skipped, {append, replace},
         {"1|sign_OLD|100|||"}},
    };
    const QString path = workbook("pending.xls", {});
    for (const auto& c : cases) {
        env.prompter().clear();
        db().execute(Sql("DELETE FROM dedaridiz.FTODazodCompare"));
        if (c.rowsThere)
            dazodRow(QStringLiteral("sign_OLD"), "", "", "");
        for (MessageAnswer a : c.answers)
            env.prompter().answer(a);
        EXPECT_EQ(reports::importDazodSheet(context(), path), c.outcome) << c.what;
        EXPECT_EQ(messages(), c.messages) << c.what;
        EXPECT_EQ(rowsOf("FTODazodCompare"), c.rows) << c.what;
        // The Temp table is gone whichever answers were given.
        EXPECT_FALSE(tempLinked()) << c.what;
    }
}

// ---- two copies of the tool on one program folder ----

TEST_F(WebSiteCompare, TwoCopiesImportingSheetsAtOnceEachReadTheirOwn)
{
    // Both copies append to the same table. This copy has GJ1 and GJ2, and the other copy has GJ2
    // and GJ3 under its own serial numbers 7 and 8.
    dazodRow(QStringLiteral("sign_OLD"), "", "", "");
    const QString mine = workbook("pending.xls", {{1, "GJ1", 100, "U1", "", "", ""}, {2, "GJ2", 200, "U2", "", "", ""}});
    const QString theirs = workbook("other.xls", {{7, "GJ2", 900, "THEIRS", "", "", ""}, {8, "GJ3", 300, "", "", "", ""}});
    test::SecondCopy other(env);
    std::optional<ImportOutcome> otherOutcome;
    // The other copy imports its whole sheet while this one waits at its question.
    env.prompter().onShow = [&](const Message& m) {
        if (otherOutcome || m.buttons != MessageButtons::YesNo)
            return;
        other.prompter().answer(MessageAnswer::Yes);
        otherOutcome = reports::importDazodSheet(other.context(), theirs);
    };
    env.prompter().answer(MessageAnswer::Yes); // add to the rows there

    EXPECT_EQ(reports::importDazodSheet(context(), mine), ImportOutcome::Imported);

    EXPECT_EQ(otherOutcome, ImportOutcome::Imported);
    EXPECT_EQ(other.prompter().texts().last(), QStringLiteral("Dazod  data imported Successfully....."));
    EXPECT_EQ(messages().last(), QStringLiteral("Dazod  data imported Successfully....."));
    // GJ2 is the other copy's, taken first; this copy adds only GJ1.
    EXPECT_EQ(rowsOf("FTODazodCompare"), QStringList({"1|sign_OLD|100|||", "7|sign_GJ2|90000|THEIRS||",
                                                      "8|sign_GJ3|30000|||", "1|sign_GJ1|10000|U1||"}));
}

// The sheet is not named after the file, so the import throws an Error and writes nothing.
TEST_F(WebSiteCompare, SheetMustCarryTheFilesName)
{
    const QString path = workbook("pending.xls", {{1, "GJ1", 100, "", "", "", ""}}, QStringLiteral("Sheet1"));
    EXPECT_THROW(reports::importDazodSheet(context(), path), Error);
    EXPECT_EQ(rowsOf("FTODazodCompare"), QStringList());
}

// A FTODazodCompare that lacks the RejectFTO column is made again with no rows, while
// Ftoovracompare keeps its row.
TEST_F(WebSiteCompare, OlderSchemeTableIsMadeAgainEmpty)
{
    ovraRow("2026-01-01 00:00:00", "KEPT", "KEPT");
    db().execute(Sql("DROP TABLE dedaridiz.FTODazodCompare"));
    db().execute(Sql("CREATE TABLE dedaridiz.FTODazodCompare (slno int, FTONumber varchar(60))"));
    db().execute(Sql("INSERT INTO dedaridiz.FTODazodCompare VALUES (1, 'sign_OLD')"));
    reports::ensureWebCompareTables(db());
    EXPECT_TRUE(db().column(QStringLiteral("dedaridiz"), QStringLiteral("FTODazodCompare"), QStringLiteral("RejectFTO")));
    EXPECT_EQ(rowsOf("FTODazodCompare"), QStringList());
    EXPECT_EQ(rowsOf("Ftoovracompare").size(), 1);
}

// ---- the comparison report ----

TEST_F(WebSiteCompare, ReportsWhatEachSideLacks)
{
    // GPO-1 matches by both number and serial, and GPO-2 by number under another serial. GPO-3 is
    // in the backup tray and GPO-4 is archived, with GPO-4 listed with blanks around it. GPO-5 is
    // listed with no header at all. The golden file holds the outcome of every case.
    seed::FtoSpec spec;
    spec.msgSerial = QStringLiteral("11111111-0000-0000-0000-000000000001");
    header(QStringLiteral("GPO-1"), at(2026, 12, 1), 1, 100, spec);
    header(QStringLiteral("GPO-2"), at(2026, 12, 2), 1, 100); // under another serial
    spec.msgSerial = QStringLiteral("11111111-0000-0000-0000-000000000003");
    sendToBackupTray(header(QStringLiteral("GPO-3"), at(2026, 12, 3), 1, 100, spec));
    spec.msgSerial = QStringLiteral("11111111-0000-0000-0000-000000000004");
    archive(header(QStringLiteral("GPO-4"), at(2026, 12, 4), 1, 100, spec));
    header(QStringLiteral("sign_GJ1-PART"), at(2026, 12, 1), 1, 100);
    header(QStringLiteral("signXGJ_3"), at(2026, 12, 1), 1, 100); // "_" is no wildcard

    ovraRow("2026-12-01 00:00:00", "GPO-1", "11111111-0000-0000-0000-000000000001");
    ovraRow("2026-12-02 00:00:00", "GPO-2", "11111111-0000-0000-0000-000000000002");
    ovraRow("2026-12-03 00:00:00", "GPO-3", "11111111-0000-0000-0000-000000000003");
    ovraRow("2026-12-04 00:00:00", " GPO-4 ", "11111111-0000-0000-0000-000000000004");
    ovraRow("2026-11-30 00:00:00", "GPO-5", "11111111-0000-0000-0000-000000000005");
    // A scheme number that is also on the Ovra site, while sign_GJ1 lies inside the stored
    // sign_GJ1-PART.
    ovraRow("2026-12-05 00:00:00", "sign_GJ2", "11111111-0000-0000-0000-000000000006");
    dazodRow(QStringLiteral("sign_GJ1"), "UTR1", "01/12/2026", "");
    dazodRow(QStringLiteral("sign_GJ2"), "UTR2", "02/12/2026", "Rejected");
    dazodRow(QStringLiteral("sign_GJ_3"), "", "", "");
    // The prefix of 5 and 50 L's make 55 characters, the most the FTO number column takes.
    dazodRow(QStringLiteral("sign_") + QString(50, QLatin1Char('L')), "UTR4", "04/12/2026", "");

    reports::runNonReceivedFtoReport(context(), true);
    test::expectMatchesGolden(file("notrecovradazod.txt"), QStringLiteral("notrecovradazod.txt"));
    expectShown("notrecovradazod.txt");
    // With true the report says nothing. With false it only warns that the report is old, as the
    // last test shows.
    EXPECT_EQ(messages(), QStringList());
}

// The FTO numbers of the lists and of the headers compare without regard to
// letter case and trailing blanks, in every section.
TEST_F(WebSiteCompare, NumbersCompareWithoutCaseOrTrailingBlanks)
{
    struct Case {
        const char* stored;   // the header's number, or none
        const char* listed;   // the Ovra site's and the scheme site's number
        bool received;
    };
    const Case cases[] = {
        {"GPO-1  ", "GPO-1", true},          // trailing blanks stored
        {"GPO-2", "gpo-2 ", true},           // another case, blanks listed
        {"Gpo-3   ", " GPO-3", true},        // both
        {"GPO-4", "GPO-4", true},
        {"GPO-55", "GPO-5", false},          // only a prefix of the header's number
        {"GPO-6 X", "GPO-6", false},         // more than blanks after it
    };
    // Each case gets its own serial ending in its index, so only the number decides whether the
    // FTO counts as received.
    int n = 0;
    QStringList notReceived;
    for (const Case& c : cases) {
        ++n;
        seed::FtoSpec spec;
        spec.msgSerial = QStringLiteral("11111111-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'));
        header(QString::fromLatin1(c.stored), at(2026, 12, 1), 1, 100, spec);
        ovraRow("2026-12-01 00:00:00", c.listed, spec.msgSerial.toLatin1().constData());
        // A not-received line is the FTO date padded to 13 characters and the listed number padded
        // to 80. "GPO-55" and "GPO-6 X" hold more than blanks after the listed number.
        if (!c.received)
            notReceived << QStringLiteral("01/12/2026").leftJustified(13) + QString::fromLatin1(c.listed).leftJustified(80);
    }
    reports::runNonReceivedFtoReport(context(), true);
    const QStringList lines = readTextFile(file("notrecovradazod.txt"));
    ASSERT_GE(lines.size(), 7 + notReceived.size());
    EXPECT_EQ(lines.mid(7, notReceived.size()), notReceived);
    // Seven lines precede the not-received lines. Nothing follows them, because the scheme table
    // is empty.
    EXPECT_EQ(lines.size(), 7 + notReceived.size()) << "no section of the scheme site's list";
}

// The Ovra site's serial compares with the stored serial as an identifier,
// as the server compared it: another case, braces or blanks around it are
// the same serial; text that is no serial finds nothing.
TEST_F(WebSiteCompare, SerialsCompareAsIdentifiers)
{
    struct Case {
        const char* stored;
        const char* listed;
        bool received;
    };
    // Case, braces and blanks around the serial are ignored. A different last digit, a shortened
    // serial or plain text finds no header.
    const Case cases[] = {
        {"A1B2C3D4-0000-0000-0000-00000000000A", "a1b2c3d4-0000-0000-0000-00000000000a", true},
        {"A1B2C3D4-0000-0000-0000-00000000000B", "{A1B2C3D4-0000-0000-0000-00000000000b}", true},
        {"A1B2C3D4-0000-0000-0000-00000000000C", " a1b2c3d4-0000-0000-0000-00000000000c  ", true},
        {"A1B2C3D4-0000-0000-0000-00000000000D", "A1B2C3D4-0000-0000-0000-00000000000D", true},
        {"A1B2C3D4-0000-0000-0000-00000000000E", "a1b2c3d4-0000-0000-0000-00000000000f", false},
        {"A1B2C3D4-0000-0000-0000-000000000010", "A1B2C3D4-0000-0000-0000-0000000000", false},
        {"A1B2C3D4-0000-0000-0000-000000000011", "serial 11", false},
    };
    int n = 0;
    QStringList notReceived;
    for (const Case& c : cases) {
        const QString number = QStringLiteral("GPO-%1").arg(++n);
        seed::FtoSpec spec;
        spec.msgSerial = QString::fromLatin1(c.stored);
        header(number, at(2026, 12, 1), 1, 100, spec);
        ovraRow("2026-12-01 00:00:00", number.toLatin1().constData(), c.listed);
        if (!c.received)
            notReceived << QStringLiteral("01/12/2026").leftJustified(13) + number.leftJustified(80);
    }
    reports::runNonReceivedFtoReport(context(), true);
    const QStringList lines = readTextFile(file("notrecovradazod.txt"));
    ASSERT_EQ(lines.size(), 7 + notReceived.size()) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.mid(7), notReceived);
}

// Numbers compared without case or trailing blanks are still found through
// the master tray's index, not by reading every header for each one listed.
TEST_F(WebSiteCompare, ReceivedHeadersAreLookedUpThroughTheirIndex)
{
    header(QStringLiteral("GPO-1 "), at(2026, 12, 1), 1, 100);
    ovraRow("2026-12-01 00:00:00", "gpo-1", "11111111-0000-0000-0000-000000000009");
    // The stored number has a trailing blank and the listed one is lower case. The report must
    // still run without any scan of FilesReceived reported by scansDuring().
    const QStringList scans = test::scansDuring(db(), {QStringLiteral("FilesReceived")},
                                                [&] { reports::runNonReceivedFtoReport(context(), true); });
    EXPECT_TRUE(scans.isEmpty()) << scans.join(QLatin1Char('\n')).toStdString();
}

// A number stored without the usual prefix is still looked for anywhere
// inside the others, without regard to case.
TEST_F(WebSiteCompare, NumberWithoutThePrefixIsFoundInsideOthers)
{
    // gj9 lies inside both XGJ9Y and the Ovra row ab-gj9, regardless of case, so no line starts
    // with it. GJ8 is in neither, so it appears in both of the report's sections.
    header(QStringLiteral("XGJ9Y"), at(2026, 12, 1), 1, 100);
    ovraRow("2026-12-01 00:00:00", "ab-gj9", "S1");
    dazodRow(QStringLiteral("gj9"), "", "", "");
    dazodRow(QStringLiteral("GJ8"), "", "", "");
    reports::runNonReceivedFtoReport(context(), true);
    const QStringList lines = readTextFile(file("notrecovradazod.txt"));
    // The number padded to 45 characters, then 41 blanks for the row's empty fields.
    const QString notFound = QStringLiteral("GJ8").leftJustified(45) + QString(22 + 17 + 2, QLatin1Char(' '));
    EXPECT_TRUE(std::none_of(lines.cbegin(), lines.cend(),
                             [](const QString& line) { return line.startsWith(QStringLiteral("gj9")); }));
    EXPECT_EQ(lines.count(notFound), 2);
}

// The scheme site's number is looked for inside the others as the server's
// LIKE looked: an accented letter in the other case is another letter.
TEST_F(WebSiteCompare, AnAccentedLetterOfTheOtherCaseIsNotFoundInside)
{
    header(QStringLiteral("Xsign_GJ\u00c91Y"), at(2026, 12, 1), 1, 100);
    header(QStringLiteral("Xsign_GJ2Y"), at(2026, 12, 1), 1, 100);
    dazodRow(QStringLiteral("sign_gj\u00e91"), "", "", "");
    dazodRow(QStringLiteral("sign_gj2"), "", "", "");
    reports::runNonReceivedFtoReport(context(), true);
    const QStringList lines = readTextFile(file("notrecovradazod.txt"));
    // The accented number appears in both sections because only ASCII letters fold. The plain one
    // is found inside Xsign_GJ2Y, so it appears once.
    const QString accented = QStringLiteral("sign_gj\u00e91").leftJustified(45) + QString(22 + 17 + 2, QLatin1Char(' '));
    const QString plain = QStringLiteral("sign_gj2").leftJustified(45) + QString(22 + 17 + 2, QLatin1Char(' '));
    EXPECT_EQ(lines.count(accented), 2) << "neither received nor on the Ovra site";
    EXPECT_EQ(lines.count(plain), 1) << "received, not on the Ovra site";
}

TEST_F(WebSiteCompare, ReportWithoutAnImportSaysItIsOld)
{
    // With false no comparison is made: the file is written empty and still shown, together with a
    // warning titled dataTransfer.
    reports::runNonReceivedFtoReport(context(), false);
    EXPECT_EQ(messages(), QStringList({"You are seeing Old report. For latest report download related data from Ovra "
                                       "and DAZOD....."}));
    EXPECT_EQ(env.prompter().messages()[0].title, titles::dataTransfer);
    EXPECT_EQ(readTextFile(file("notrecovradazod.txt")), QStringList());
    expectShown("notrecovradazod.txt");
}

} // namespace
} // namespace corvalis
