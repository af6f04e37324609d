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
    TextKeys() : db(SqlConnection::openFile(dir.filePath(QStringLiteral("t.sqlite")), true))
    {
        db->execute(Sql("CREATE TABLE f (n varchar(100) COLLATE NOCASE)"));
        db->execute(Sql("CREATE INDEX ix_f_n ON f (n)"));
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
        EXPECT_EQ(found(QStringLiteral("SELECT n FROM f WHERE %1 = rtrim(?, ' ') ORDER BY rowid").arg(textkey::key(QStringLiteral("n"))),
                        {typed}),
                  c.rows)
            << c.typed;
    }
}

TEST_F(TextKeys, GroupsShowTheirSmallestSpelling)
{
    EXPECT_EQ(found(QStringLiteral("SELECT %1 || '|' || count(*) FROM f GROUP BY %2 ORDER BY %2")
                        .arg(textkey::spelling(QStringLiteral("n")), textkey::key(QStringLiteral("n"))),
                    {}),
              (QStringList{QStringLiteral(" GPO-1|1"), QStringLiteral("GPO-1|3"), QStringLiteral("GPO-1\t|1"),
                           QStringLiteral("GPO-10|1"), QStringLiteral("GPO-2|1")}));
}

TEST_F(TextKeys, TheMatchIsFoundThroughTheColumnsIndex)
{
    const QString plan = plancheck::planOf(*db, Sql(QStringLiteral("SELECT n FROM f WHERE %1")
                                                        .arg(textkey::matches(QStringLiteral("n"), QStringLiteral("?"))),
                                                    textkey::matchBinds(QStringLiteral("GPO-1"))))
                             .at(0);
    EXPECT_TRUE(plan.contains(QLatin1String("USING COVERING INDEX ix_f_n"))) << qPrintable(plan);
}

} // namespace
} // namespace corvalis
