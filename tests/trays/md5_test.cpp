#include "platform/errors.h"
#include "trays/md5.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

struct DigestCase {
    QString text;
    const char* digits;
};

// The RFC 1321 test suite, and texts whose lengths put the padding on each
// side of a block end (digests from coreutils' md5sum).
TEST(Md5, DigestsOfKnownTextsAreUpperCaseHex)
{
    const auto as = [](int n) { return QString(n, QLatin1Char('a')); };
    const std::vector<DigestCase> cases = {
        {QString(), "D41D8CD98F00B204E9800998ECF8427E"},
        {QStringLiteral("a"), "0CC175B9C0F1B6A831C399E269772661"},
        {QStringLiteral("abc"), "900150983CD24FB0D6963F7D28E17F72"},
        {QStringLiteral("message digest"), "F96B697D7CB7938D525A2F31AAF161D0"},
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz"), "C3FCD3D76192E4007DFB496CCA67E13B"},
        {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {QStringLiteral("1234567890").repeated(8), "57EDF4A22BE3C955AC49DA2E2107B67A"},
        {as(55), "EF1772B6DFF9A122358552954AD0DF65"},
        {as(56), "3B0C8AC703F828B04C6C197006D17218"},
        {as(63), "B06521F39153D618550606BE297466D5"},
        {as(64), "014842D480B571495A4A0363793F7367"},
        {as(120), "5F61C0CCAD4CAC44C75FF505E1F1E537"},
        {as(121), "F6ACFCA2D47C87F2B14CA038234D3614"},
    };
    for (const DigestCase& c : cases)
        EXPECT_EQ(clsMD5().DigestStrToHexStr(c.text), QString::fromLatin1(c.digits)) << c.text.size() << " characters";
}

TEST(Md5, OneInstanceServesSeveralDigests)
{
    clsMD5 md5;
    EXPECT_EQ(md5.DigestStrToHexStr(QStringLiteral("abc")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(md5.DigestStrToHexStr(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
}

TEST(Md5, TextIsDigestedAsSingleByteCharacters)
{
    // e acute is one byte (0xE9) in the code page; a character the code page
    // lacks is digested as '?'.
    EXPECT_EQ(clsMD5().DigestStrToHexStr(QString(QChar(0xE9))), QStringLiteral("3406877694691DDD1DFB0ACA54681407"));
    EXPECT_EQ(clsMD5().DigestStrToHexStr(QString(QChar(0x4E2D))), clsMD5().DigestStrToHexStr(QStringLiteral("?")));
}

TEST(Md5, TextsBeyondTheLimitFail)
{
    EXPECT_EQ(clsMD5().DigestStrToHexStr(QString(32767, QLatin1Char('x'))).size(), 32);
    EXPECT_THROW(clsMD5().DigestStrToHexStr(QString(32768, QLatin1Char('x'))), Error);
}

} // namespace
} // namespace corvalis
