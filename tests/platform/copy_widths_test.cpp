/*
 * Tests how copiedValuesFitTheirColumns decides, from the widths a site's catalog declares,
 * whether every value copied into a table fits its column, and how
 * copyCheckingWidthsOnlyWhereNeeded keeps the table's length checks only when that answer is no.
 * site builds a file database whose target columns carry CHECK constraints matching their widths,
 * and from and literal describe each copied value.
 */
#include "platform/copy_widths.h"
#include "platform/errors.h"
#include "platform/sql_connection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

// The schema name and the filled table that both functions under test are given.
const QString db = QStringLiteral("main");
const QString filled = QStringLiteral("dst");

// A site's tables as its catalog declares them: the table a copy fills and
// the one it copies from.
std::unique_ptr<SqlConnection> site(const QTemporaryDir& dir)
{
    auto c = SqlConnection::openFile(dir.filePath(QStringLiteral("site.sqlite")), true);
    c->execute(Sql("CREATE TABLE src (narrow varchar(5), wide varchar(12), free text)"));
    // Each width in dst is backed by a CHECK, so an over-long value is refused only while the
    // checks are in force; d has no width at all.
    c->execute(Sql("CREATE TABLE dst (a varchar(8) CHECK (length(a) <= 8), b char(2) CHECK (length(b) <= 2),"
                   " d datetime text)"));
    return c;
}

// A length of 0 means only the source column's width counts; a non-zero length must also fit, as
// the 8 and 9 cases show against a width of 8.
CopiedValue from(const char* column, const char* source, int length = 0)
{
    return {QString::fromLatin1(column), QStringLiteral("src"), QString::fromLatin1(source), length};
}

// With no source, only the length decides; 0 stands for a value that is only ever null.
CopiedValue literal(const char* column, int length) { return {QString::fromLatin1(column), {}, {}, length}; }

TEST(CopiedValues, FitOnlyWhereTheCatalogDeclaresEveryColumnWideEnough)
{
    struct Case {
        const char* what;
        std::vector<CopiedValue> values;
        bool fit;
    };
    const Case cases[] = {
        {"a source column narrower", {from("a", "narrow")}, true},
        {"a source column wider", {from("a", "wide")}, false},
        {"a source column without a width", {from("a", "free")}, false},
        {"a source column the catalog does not know", {from("a", "gone")}, false},
        {"a column filled that the catalog does not know", {literal("gone", 1)}, false},
        {"a column filled without a width takes anything", {from("d", "free")}, true},
        {"a literal as long as the width", {literal("b", 2)}, true},
        {"a literal one past the width", {literal("b", 3)}, false},
        {"only ever null", {literal("b", 0)}, true},
        {"a source that fits, or a literal just as wide", {from("a", "narrow", 8)}, true},
        {"a source that fits, or a literal one past", {from("a", "narrow", 9)}, false},
        {"every value must fit", {from("a", "narrow"), literal("b", 3)}, false},
        {"every value fits", {from("a", "narrow"), literal("b", 2), from("d", "wide")}, true},
    };
    QTemporaryDir dir;
    auto c = site(dir);
    for (const Case& k : cases)
        EXPECT_EQ(copiedValuesFitTheirColumns(*c, db, filled, k.values), k.fit) << k.what;
}

// The checks are skipped where the values fit, and kept where they may not.
TEST(CopiedValues, AreCheckedOnlyWhereTheyMayNotFit)
{
    QTemporaryDir dir;
    auto c = site(dir);
    c->execute(Sql("INSERT INTO src (narrow, wide) VALUES ('abc', 'abcdefghijkl')"));
    // Puts the wide text in `a`, whatever the description says.
    const auto copy = [&] { c->execute(Sql("INSERT INTO dst (a) SELECT wide FROM src")); };

    // Described as the wide source, the copy runs with checks in force, so the 12-character text
    // is refused and dst stays empty.
    EXPECT_THROW(copyCheckingWidthsOnlyWhereNeeded(*c, db, filled, {from("a", "wide")}, copy), SqlError);
    EXPECT_EQ(c->scalar(Sql("SELECT count(*) FROM dst")).toInt(), 0);
    // Described as narrow, the same copy runs unchecked, and the over-long text landing in the
    // 8-wide column shows the check was skipped.
    copyCheckingWidthsOnlyWhereNeeded(*c, db, filled, {from("a", "narrow")}, copy);
    EXPECT_EQ(c->scalar(Sql("SELECT a FROM dst")).toString(), QStringLiteral("abcdefghijkl")) << "not checked";
}

} // namespace
} // namespace corvalis
