/*
 * Checks, case by case, how transfer::matchAccounts fills FinacleNumber and CIF_ID of a staged
 * FinacleTrantemp credit from the Finaclemaster mappings at that credit's SOL ID. Each MatchCase
 * seeds its mappings and stages two identical credits, R1 and R2. It then runs the matcher
 * filtered to R1 alone, and expects R1 to carry the expected pair while R2 stays empty. The cases
 * fix the rule order: c (the staged number is itself a Finacle account) before a (the old account
 * as staged) before b (leading blanks and zeros dropped). Two mappings under the deciding rule
 * leave the credit unmatched.
 */
#include "transfer/account_matcher.h"

#include "daily_work_fixture.h"

namespace corvalis {
namespace {

using test::DailyWorkTest;

// One Finaclemaster row as addMapping writes it: oldAccount goes to Meridal_Account_Number,
// finacle to Finacle_Account_Number, solId to SOL_ID and cif to CIF_ID.
struct Mapping {
    const char* oldAccount;
    const char* finacle;
    const char* solId;
    const char* cif;
};

// One parametrised case: the credit's MeridalNo and Sol_ID as staged, the mappings present
// beforehand, and the FinacleNumber and CIF_ID the matcher must leave on it.
struct MatchCase {
    const char* name;
    const char* stagedAccount;
    const char* stagedSol;
    std::vector<Mapping> mappings;
    const char* expectedFinacle; // nullptr: left unmatched
    // Null together with expectedFinacle; the test then expects "<null>" in both columns.
    const char* expectedCif;
};

// Worked example, "rule c wins over rule b": stripping the staged "0100000007" of its leading zero
// would find "100000007" and so 2000000007. But "0100000007" is itself a Finacle account at
// 38812000, so the credit gets it with C72. Trailing blanks in stored values are ignored:
// "100000018 " matches the staged "100000018", and the credit receives the number without the
// blank.
const std::vector<MatchCase> cases = {
    {"rule a: the old account is mapped", "3880000001", "38812000", {{"3880000001", "1000000001", "38812000", "C01"}},
     "1000000001", "C01"},
    {"rule b: leading zeros", "0003880000002", "38812000", {{"3880000002", "1000000002", "38812000", "C02"}},
     "1000000002", "C02"},
    {"rule b: leading blanks and zeros", " 0 3880000003", "38812000", {{"3880000003", "1000000003", "38812000", "C03"}},
     "1000000003", "C03"},
    {"rule b only where rule a found nothing", "0880000004", "38812000",
     {{"0880000004", "1000000041", "38812000", "C41"}, {"880000004", "1000000042", "38812000", "C42"}}, "1000000041",
     "C41"},
    {"rule b not where rule a finds two mappings", "0004999996", "38812000",
     {{"0004999996", "3619999991", "38812000", "C91"}, {"0004999996", "3619999992", "38812000", "C92"},
      {"4999996", "3619999998", "38812000", "C98"}},
     nullptr, nullptr},
    {"rule b where rule a's only mapping is at another SOL ID", "0004999997", "38812000",
     {{"0004999997", "3619999971", "38800100", "C71"}, {"4999997", "3619999978", "38812000", "C78"}}, "3619999978",
     "C78"},
    {"rule c: the account already is a Finacle account", "1000000005", "38812000",
     {{"9999", "1000000005", "38812000", "C05"}}, "1000000005", "C05"},
    {"rule c wins over rule a", "1000000006", "38812000",
     {{"1000000006", "2000000006", "38812000", "C61"}, {"5555", "1000000006", "38812000", "C62"}}, "1000000006", "C62"},
    {"rule c wins over rule b", "0100000007", "38812000",
     {{"100000007", "2000000007", "38812000", "C71"}, {"6666", "0100000007", "38812000", "C72"}}, "0100000007", "C72"},
    {"a mapping at another SOL ID never matches", "3880000008", "38812000",
     {{"3880000008", "1000000008", "38800100", "C08"}}, nullptr, nullptr},
    {"rule c at another SOL ID never matches", "1000000009", "38812000", {{"9", "1000000009", "38800100", "C09"}}, nullptr,
     nullptr},
    {"two mappings of one account: not matched", "3880000010", "38812000",
     {{"3880000010", "1000000101", "38812000", "C101"}, {"3880000010", "1000000102", "38812000", "C102"}}, nullptr,
     nullptr},
    {"two mappings under rule b: not matched", "03880000011", "38812000",
     {{"3880000011", "1000000111", "38812000", "C111"}, {"3880000011", "1000000112", "38812000", "C112"}}, nullptr,
     nullptr},
    {"two mappings under rule a, the Finacle account itself under rule c", "1000000012", "38812000",
     {{"1000000012", "2000000121", "38812000", "C121"}, {"1000000012", "2000000122", "38812000", "C122"},
      {"7777", "1000000012", "38812000", "C123"}},
     "1000000012", "C123"},
    {"a placeholder of the history matches by rule c", "1000000013", "38812000",
     {{"1000000013", "1000000013", "38812000", "123456789"}}, "1000000013", "123456789"},
    {"old accounts compare without regard to case", "ab3880000014", "38812000",
     {{"AB3880000014", "1000000014", "38812000", "C14"}}, "1000000014", "C14"},
    {"no mapping at all", "3880000015", "38812000", {}, nullptr, nullptr},
    // Mappings come from outside the tool: trailing blanks aside, as the
    // server compared them; a leading blank makes another number.
    {"rule a: an old account stored with trailing blanks", "3880000016", "38812000",
     {{"3880000016  ", "1000000016", "38812000", "C16"}}, "1000000016", "C16"},
    {"rule b: an old account stored with a trailing blank", "0003880000017", "38812000",
     {{"3880000017 ", "1000000017", "38812000", "C17"}}, "1000000017", "C17"},
    {"rule c: a Finacle account stored with a trailing blank", "100000018", "38812000",
     {{"8888", "100000018 ", "38812000", "C18"}}, "100000018", "C18"},
    {"a SOL ID stored with a trailing blank", "3880000019", "3881201", {{"3880000019", "1000000019", "3881201 ", "C19"}},
     "1000000019", "C19"},
    {"an old account stored with a leading blank is another", "3880000020", "38812000",
     {{" 3880000020", "1000000020", "38812000", "C20"}}, nullptr, nullptr},
    {"two mappings under rule a, one with a trailing blank: not matched", "3880000021", "38812000",
     {{"3880000021", "1000000211", "38812000", "C211"}, {"3880000021 ", "1000000212", "38812000", "C212"}}, nullptr,
     nullptr},
};

// Lets gtest name a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }

class AccountMatcher : public DailyWorkTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(AccountMatcher, GivesTheCreditItsAccountByTheRules)
{
    const MatchCase& c = GetParam();
    // All mappings go in before anything is staged, so the matcher sees every one of them when it
    // runs.
    for (const Mapping& m : c.mappings)
        addMapping(QString::fromLatin1(m.oldAccount), QString::fromLatin1(m.finacle), QString::fromLatin1(m.solId),
                   QString::fromLatin1(m.cif));
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("R1"),
          {{QStringLiteral("MeridalNo"), QString::fromLatin1(c.stagedAccount)},
           {QStringLiteral("Sol_ID"), QString::fromLatin1(c.stagedSol)}});
    // A credit outside the chosen ones keeps its values whatever matches it.
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("R2"),
          {{QStringLiteral("MeridalNo"), QString::fromLatin1(c.stagedAccount)},
           {QStringLiteral("Sol_ID"), QString::fromLatin1(c.stagedSol)}});

    // The filter binds R1 only; R2, staged with the same values, shows that the filter limits
    // which credits are updated.
    transfer::matchAccounts(context().connection(), {QStringLiteral("t.ReferenceNo = ?"), {QStringLiteral("R1")}});

    // The text column() should yield for R1: both values joined by '|', with "<null>" where a
    // column is expected to stay empty.
    const QStringList expected{c.expectedFinacle ? QString::fromLatin1(c.expectedFinacle) : QStringLiteral("<null>"),
                               c.expectedCif ? QString::fromLatin1(c.expectedCif) : QStringLiteral("<null>")};
    // value(0) takes R1's single row; if the query found none it returns an empty string, so the
    // comparison fails instead of indexing out of range.
    EXPECT_EQ(column("SELECT FinacleNumber, CIF_ID FROM dedaridiz.FinacleTrantemp WHERE ReferenceNo = 'R1'").value(0),
              expected.join(QLatin1Char('|')))
        << c.name;
    EXPECT_EQ(column("SELECT FinacleNumber, CIF_ID FROM dedaridiz.FinacleTrantemp WHERE ReferenceNo = 'R2'").value(0),
              QStringLiteral("<null>|<null>"))
        << c.name;
}

// One test instance per entry in cases, indexed by gtest and printed through PrintTo.
INSTANTIATE_TEST_SUITE_P(Rules, AccountMatcher, ::testing::ValuesIn(cases));

// A credit that already carries a Finacle account and CIF, with no Finaclemaster row at all, must
// keep both when no rule finds a match.
TEST_F(DailyWorkTest, MatchingKeepsAnEarlierAccountWhereNoRuleFinds)
{
    stage(QStringLiteral("FinacleTrantemp"), QStringLiteral("R1"),
          {{QStringLiteral("MeridalNo"), QStringLiteral("3880000001")},
           {QStringLiteral("FinacleNumber"), QStringLiteral("1000000001")},
           {QStringLiteral("CIF_ID"), QStringLiteral("C1")}});
    // "1 = 1" with no binds selects every staged credit.
    transfer::matchAccounts(context().connection(), {QStringLiteral("1 = 1"), {}});
    EXPECT_EQ(column("SELECT FinacleNumber, CIF_ID FROM dedaridiz.FinacleTrantemp").value(0),
              QStringLiteral("1000000001|C1"));
}

} // namespace
} // namespace corvalis
