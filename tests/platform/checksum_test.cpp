#include "platform/checksum.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

struct ChecksumCase {
    const char* name;
    QVariantList values;
    std::int32_t expected;
};

TEST(BinaryChecksum, ReproducesThePublishedValues)
{
    const std::vector<ChecksumCase> cases = {
        {"one text", {QStringLiteral("2Volvo Director 20")}, -1356512636},
        {"32 a's cancel out", {QString(32, QLatin1Char('a'))}, 0},
        {"33 a's", {QString(33, QLatin1Char('a'))}, 97},
        {"two ints", {1, 100}, 116},
        {"null int then int", {QVariant(), 100}, -109},
        {"trailing blanks ignored", {QStringLiteral("2Volvo Director 20   ")}, -1356512636},
    };
    for (const auto& c : cases)
        EXPECT_EQ(binaryChecksum(c.values), c.expected) << c.name;
}

TEST(BinaryChecksum, SqlFunctionAgreesWithTheLibrary)
{
    test::ProgramFolderFixture fx;
    auto& db = fx.server().connection();
    const auto row = db.firstRow(Sql("SELECT binary_checksum(?), binary_checksum(1, 100), binary_checksum(NULL, 100),"
                                     " binary_checksum(?, ?)",
                                     {QStringLiteral("2Volvo Director 20"), QStringLiteral("Caf\u00e9"), 7}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(0).toInt(), -1356512636);
    EXPECT_EQ(row->value(1).toInt(), 116);
    EXPECT_EQ(row->value(2).toInt(), -109);
    // Non-ASCII text is hashed as its code page byte, not as UTF-8.
    EXPECT_EQ(row->value(3).toInt(), binaryChecksum({QStringLiteral("Caf\u00e9"), 7}));
}

} // namespace
} // namespace corvalis
