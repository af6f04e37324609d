/*
 * Tests the textkey SQL builders and their C++ counterparts against SQLite's own rtrim-and-NOCASE
 * comparison. The fixture builds a temporary SQLite file holding one indexed NOCASE column of
 * seven near-identical spellings. The tests check that typed values find the right rows, that
 * groups show their smallest spelling, and that every pair of a broad value set compares the same
 * way in C++ and in SQL. They also check that whole numbers convert as the server converted them
 * and that a match is planned through the column's index.
 */
#include "db/text_keys.h"

#include "plan_check/plan_check.h"
#include "platform/sql_connection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

// A table declared as every table of the tool is: text columns NOCASE,
// the number indexed.
class TextKeys : public ::testing::Test {
protected:
    // dir is declared before db, so it is built first and its path exists when the file is opened;
    // db is also destroyed before dir.
    TextKeys() : db(SqlConnection::openFile(dir.filePath(QStringLiteral("t.sqlite")), true))
    {
        db->execute(Sql("CREATE TABLE f (n varchar(100) COLLATE NOCASE)"));
        db->execute(Sql("CREATE INDEX ix_f_n ON f (n)"));
        // Rowids follow this order, so ORDER BY rowid in the expected lists below matches it: a
        // trailing tab, a leading blank and a longer code sit beside three spellings that differ
        // only in case and trailing blanks.
        for (const char* n : {"GPO-1", "GPO-1  ", "gpo-1", " GPO-1", "GPO-10", "GPO-1\t", "GPO-2"})
            db->execute(Sql("INSERT INTO f (n) VALUES (?)", {QString::fromLatin1(n)}));
    }
    QStringList found(const QString& sql, const QVariantList& binds)
    {
        QStringList rows;
        db->forEachRow(Sql(sql, binds), [&](const Row& r) { rows << r.value(0).toString(); });
        return rows;
    }

    QTemporaryDir dir;
    std::unique_ptr<SqlConnection> db;
};

// Only blanks are trimmed, so "GPO-1\t" never matches. The typed value "Gpo-1 " finds the three
// gpo1 rows but not " GPO-1".
TEST_F(TextKeys, MatchIgnoresLetterCaseAndTrailingBlanksOnly)
{
    struct Case {
        const char* typed;
        QStringList rows;
    };
    const QStringList gpo1 = {QStringLiteral("GPO-1"), QStringLiteral("GPO-1  "), QStringLiteral("gpo-1")};
    const Case cases[] = {
        {"GPO-1", gpo1},     // as stored, another case, trailing blanks
        {"gpo-1", gpo1},     // typed in another case
        {"GPO-1   ", gpo1},  // typed with trailing blanks
        {"Gpo-1 ", gpo1},    // both
        {"GPO-", {}},        // a prefix is no match
        {" GPO-1", {QStringLiteral(" GPO-1")}}, // a leading blank counts
        {"GPO-2", {QStringLiteral("GPO-2")}},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        EXPECT_EQ(found(QStringLiteral("SELECT n FROM f WHERE %1 ORDER BY rowid").arg(textkey::matches(QStringLiteral("n"), QStringLiteral("?"))),
                        textkey::matchBinds(typed)),
                  c.rows)
            << c.typed;
        // The same cases go through key() compared with the typed value rtrimmed of blanks, and
        // must return exactly the rows that matches() returns.
        EXPECT_EQ(found(QStringLiteral("SELECT n FROM f WHERE %1 = rtrim(?, ' ') ORDER BY rowid").arg(textkey::key(QStringLiteral("n"))),
                        {typed}),
                  c.rows)
            << c.typed;
    }
}

TEST_F(TextKeys, GroupsShowTheirSmallestSpelling)
{
    // The three case and blank variants of GPO-1 form one group shown as "GPO-1". The groups run
    // in key order: a leading blank sorts first, and the tab (0x09) sorts before "0" (0x30), so
    // "GPO-1\t" comes before "GPO-10".
    EXPECT_EQ(found(QStringLiteral("SELECT %1 || '|' || count(*) FROM f GROUP BY %2 ORDER BY %2")
                        .arg(textkey::spelling(QStringLiteral("n")), textkey::key(QStringLiteral("n"))),
                    {}),
              (QStringList{QStringLiteral(" GPO-1|1"), QStringLiteral("GPO-1|3"), QStringLiteral("GPO-1\t|1"),
                           QStringLiteral("GPO-10|1"), QStringLiteral("GPO-2|1")}));
}

// Every ASCII letter in both cases, the characters on either side of both
// runs of letters, a digit, a sign and two letters NOCASE leaves apart, each
// alone and with trailing blanks, tabs or both, a leading blank, and a few
// pairs of letters: the tool's rule against SQLite's own NOCASE comparison
// after rtrim of blanks, pair by pair.
QStringList alphabetValues()
{
    // There are 52 letters, 7 other characters, 2 accented letters and 5 pairs, giving 66 bases.
    // Each is wrapped 7 ways, which with the 3 lone values gives 465 values and 216225 ordered
    // pairs.
    QStringList bases;
    for (char c = 'A'; c <= 'Z'; ++c)
        bases << QString(QLatin1Char(c)) << QString(QLatin1Char(char(c - 'A' + 'a')));
    for (const char* other : {"@", "[", "`", "{", "0", "-", "_"})
        bases << QString::fromLatin1(other);
    bases << QStringLiteral("\u00e9") << QStringLiteral("\u00c9") << QStringLiteral("Zz") << QStringLiteral("zZ")
          << QStringLiteral("ZZ") << QStringLiteral("Z@") << QStringLiteral("z`");
    // The empty string, a lone blank and a lone tab: the first two trim to the same empty text,
    // while the tab survives the trim.
    QStringList values{QStringLiteral(""), QStringLiteral(" "), QStringLiteral("\t")};
    for (const QString& base : bases)
        for (const char* around : {"%1", "%1 ", "%1   ", "%1\t", "%1\t ", "%1 \t", " %1"})
            values << QString::fromLatin1(around).arg(base);
    return values;
}

TEST_F(TextKeys, TheAlphabetAndTrailingBlanksCompareAsSQLiteComparesThem)
{
    // id is the index into values, so each row read back names the exact C++ string it came from.
    db->execute(Sql("CREATE TABLE v (id INTEGER PRIMARY KEY, x varchar(20) COLLATE NOCASE)"));
    const QStringList values = alphabetValues();
    for (int i = 0; i < values.size(); ++i)
        db->execute(Sql("INSERT INTO v (id, x) VALUES (?, ?)", {i, values.at(i)}));

    // rtrim with ' ' removes blanks only: "A\t " becomes "A\t", while "A \t" stays as it is.
    db->forEachRow(Sql("SELECT id, rtrim(x, ' ') FROM v"), [&](const Row& r) {
        const QString& x = values.at(r.value(0).toInt());
        EXPECT_EQ(textkey::withoutTrailingBlanks(x), r.value(1).toString()) << qPrintable(x);
    });

    int pairs = 0;
    const QString sameKey =
        textkey::key(QStringLiteral("a.x")) + QStringLiteral(" = ") + textkey::key(QStringLiteral("b.x"));
    const QString matched = textkey::matches(QStringLiteral("b.x"), QStringLiteral("rtrim(a.x, ' ')"));
    // keyColumn() as a column of a table made by the statement, as the
    // reports join on it.
    db->forEachRow(Sql(QStringLiteral("WITH k AS MATERIALIZED (SELECT id, %3 AS x FROM v)"
                                      " SELECT a.id, b.id, rtrim(a.x, ' ') = rtrim(b.x, ' ') COLLATE NOCASE, %1, %2,"
                                      " ka.x = kb.x, %4 = %5, rtrim(a.x, ' ') < rtrim(b.x, ' ') COLLATE NOCASE"
                                      " FROM v a JOIN k ka ON ka.id = a.id, v b JOIN k kb ON kb.id = b.id")
                           .arg(sameKey, matched, textkey::keyColumn(QStringLiteral("x")),
                                textkey::exactKey(QStringLiteral("a.x")), textkey::exactKey(QStringLiteral("b.x")))),
                   [&](const Row& r) {
                       const QString& x = values.at(r.value(0).toInt());
                       const QString& y = values.at(r.value(1).toInt());
                       // SQLite's own verdict, NOCASE equality after rtrim of blanks, is the
                       // reference that every builder and C++ function is checked against.
                       const bool sqliteSays = r.value(2).toInt() == 1;
                       const QString pair = QStringLiteral("'%1' and '%2'").arg(x, y);
                       EXPECT_EQ(textkey::keyOf(x) == textkey::keyOf(y), sqliteSays) << qPrintable(pair);
                       EXPECT_EQ(textkey::same(x, y), sqliteSays) << "same() " << qPrintable(pair);
                       EXPECT_EQ(r.value(3).toInt() == 1, sqliteSays) << "key() " << qPrintable(pair);
                       EXPECT_EQ(r.value(4).toInt() == 1, sqliteSays) << "matches() " << qPrintable(pair);
                       EXPECT_EQ(r.value(5).toInt() == 1, sqliteSays) << "keyColumn() " << qPrintable(pair);
                       // Letter case counts here, trailing blanks do not.
                       EXPECT_EQ(r.value(6).toInt() == 1,
                                 textkey::withoutTrailingBlanks(x) == textkey::withoutTrailingBlanks(y))
                           << "exactKey() " << qPrintable(pair);
                       const int order = textkey::compare(x, y);
                       EXPECT_EQ(order == 0, sqliteSays) << "compare() " << qPrintable(pair);
                       // The sign of compare() must follow SQLite's NOCASE less-than after rtrim,
                       // not only its equality.
                       EXPECT_EQ(order < 0, r.value(7).toInt() == 1) << "compare() " << qPrintable(pair);
                       ++pairs;
                   });
    // Proves the join returned every ordered pair, 465 times 465, so no comparison was silently
    // skipped.
    EXPECT_EQ(pairs, values.size() * values.size());
}

// The head office's PIN code is an int: the server compared a code with it
// as a number, whatever its type and however the text was padded.
TEST_F(TextKeys, AWholeNumberIsReadAsTheServerConvertedItToAnInt)
{
    struct Case {
        QVariant value;
        // The expected value after conversion; a null expectation means the value must compare
        // equal to nothing.
        QVariant number; // null: equal to nothing
    };
    const Case cases[] = {
        {571401, 571401},
        {571401.0, 571401},
        {QStringLiteral("571401"), 571401},
        {QStringLiteral("0571401"), 571401},
        {QStringLiteral(" 571401"), 571401},
        {QStringLiteral("571401  "), 571401},
        {QStringLiteral("+571401"), 571401},
        {QStringLiteral("-12"), -12},
        {QStringLiteral("   "), 0},
        {QStringLiteral(""), 0},
        {QStringLiteral("571401.0"), QVariant()},
        {QStringLiteral("57 1401"), QVariant()},
        {QStringLiteral("+-5"), QVariant()},
        {QStringLiteral("5+"), QVariant()},
        {QStringLiteral("+"), QVariant()},
        {QStringLiteral("\t571401"), QVariant()},
        {QStringLiteral("HO1"), QVariant()},
        {QVariant(), QVariant()},
    };
    for (const Case& c : cases) {
        // The inner SELECT always yields one row, so firstRow always has a row to dereference.
        const Row row = *db->firstRow(Sql(QStringLiteral("SELECT n, n = 571401 FROM (SELECT %1 AS n FROM (SELECT ? AS v))")
                                              .arg(textkey::wholeNumber(QStringLiteral("v"))),
                                          {c.value}));
        // Leading blanks and zeros, a plus sign and trailing blanks convert, and blank or empty
        // text becomes 0. A tab, an inner blank, a decimal point in text, a lone or doubled sign
        // and letters give null, although the real 571401.0 converts.
        EXPECT_EQ(row.value(0).isNull(), c.number.isNull()) << qPrintable(c.value.toString());
        if (!c.number.isNull()) {
            EXPECT_EQ(row.value(0).toLongLong(), c.number.toLongLong()) << qPrintable(c.value.toString());
        }
        // A null QVariant never equals QVariant(571401), which matches SQL, where a null n makes
        // the comparison non-true.
        EXPECT_EQ(row.value(1).toInt() == 1, c.number == QVariant(571401)) << qPrintable(c.value.toString());
    }
}

TEST_F(TextKeys, TheMatchIsFoundThroughTheColumnsIndex)
{
    // Only the first plan step is read; a plan with no steps would make at(0) fail.
    const QString plan = plancheck::planOf(*db, Sql(QStringLiteral("SELECT n FROM f WHERE %1")
                                                        .arg(textkey::matches(QStringLiteral("n"), QStringLiteral("?"))),
                                                    textkey::matchBinds(QStringLiteral("GPO-1"))))
                             .at(0);
    // Covering, because the query selects only n and the index holds n, so the table itself is
    // never read.
    EXPECT_TRUE(plan.contains(QLatin1String("USING COVERING INDEX ix_f_n"))) << qPrintable(plan);
}

} // namespace
} // namespace corvalis
