/*
 * Tests rejecting staged credits by Finacle number for one day. checkNumber looks up the first
 * credit or says why there is none, rejectNumber marks every credit of that number that day with
 * status 'I' and the trimmed reason, and rewriteTtumFiles writes the day's TTUM files again
 * without the refused credits. The fixture stages four credits on `day` across file numbers 1 and
 * 2, plus one credit on the day before.
 */
#include "transfer/reject_transactions.h"

#include "ttum_fixture.h"

namespace corvalis::test {
namespace {

const QDate day(2026, 12, 12);

class RejectTest : public TransferTest {
public:
    RejectTest()
    {
        // R1 and R2 share one number, so a rejection must mark both. R1's 15050 paise is the
        // "150.50" checkNumber reports.
        stage({.referenceNo = "R1", .finacleNumber = "1000000001", .paise = 15050, .meridalNo = "OLD1"});
        stage({.referenceNo = "R2", .finacleNumber = "1000000001", .paise = 2000, .meridalNo = "OLD1"});
        stage({.referenceNo = "R3", .finacleNumber = "2000000002", .paise = 3000, .meridalNo = "OLD2"});
        // R4 is the only credit in file 2, so rejecting it leaves that batch empty.
        stage({.referenceNo = "R4", .finacleNumber = "3000000003", .paise = 4000, .filenumber = 2, .meridalNo = "OLD3"});
        // Y1 is staged a day earlier, so lookups for `day` must not see it.
        stage({.referenceNo = "Y1", .finacleNumber = "9000000009", .prepared = day.addDays(-1)});
    }
    QStringList statuses()
    {
        QStringList out;
        for (const Row& r : db().rows(Sql("SELECT ReferenceNo, Status, Remarks FROM dedaridiz.FinacleTrantemp"
                                          " ORDER BY ReferenceNo")))
            out << texts(r).join('|');
        return out;
    }
};

TEST_F(RejectTest, NumberCheckFindsTheFirstCreditOrSaysWhy)
{
    // The padded input is trimmed and finds R1, the first credit of the number, without showing
    // any message.
    const reject::NumberCheck found = reject::checkNumber(context(), day, "  1000000001 ");
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.meridalNo, "OLD1");
    EXPECT_EQ(found.amount, "150.50");
    EXPECT_TRUE(prompter().texts().isEmpty());

    struct Case {
        const char* typed;
        const char* message;
    };
    // Marking R3 with 'I' makes its number count as already rejected.
    db().execute(Sql("UPDATE dedaridiz.FinacleTrantemp SET Status = 'I' WHERE ReferenceNo = 'R3'"));
    // The last case carries quotes; it finds nothing rather than every row.
    const Case cases[] = {
        {"   ", "Finacle Number should not be blank..."},
        {"2000000002", "This Finacle Number Already Rejected..."},
        {"9000000009", "Finacle Number doesn't Exists..."}, // only on another day
        {"1000000001' OR '1'='1", "Finacle Number doesn't Exists..."},
    };
    for (const Case& c : cases) {
        prompter().clear();
        EXPECT_FALSE(reject::checkNumber(context(), day, c.typed).found) << c.typed;
        EXPECT_EQ(prompter().texts(), QStringList{c.message}) << c.typed;
        EXPECT_EQ(prompter().messages()[0].title, "Message");
    }
}

TEST_F(RejectTest, RejectionMarksEveryCreditOfTheAccountThatDay)
{
    // Both credits of the number are marked, so the count is 2. The reason loses its trailing
    // blank, and the other rows stay 'E' with null remarks.
    EXPECT_EQ(reject::rejectNumber(context(), day, " 1000000001 ", "Account Closed "), 2);
    EXPECT_EQ(prompter().texts(), QStringList{"Reason for 1000000001 Updated sucessfully..."});
    EXPECT_EQ(statuses(), (QStringList{"R1|I|Account Closed", "R2|I|Account Closed", "R3|E|<null>", "R4|E|<null>",
                                       "Y1|E|<null>"}));
}

// A credit's Finacle number comes from a mapping, from outside the tool:
// stored with a trailing blank, it is still the number typed.
TEST_F(RejectTest, ANumberStoredWithATrailingBlankIsFoundAndRejected)
{
    // The number is stored with a trailing blank, yet the unpadded input finds it, rejects it, and
    // then reports it as already rejected.
    stage({.referenceNo = "R5", .finacleNumber = "500000005 ", .paise = 5000, .meridalNo = "OLD5"});
    const reject::NumberCheck found = reject::checkNumber(context(), day, "500000005");
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.meridalNo, "OLD5");
    EXPECT_EQ(reject::rejectNumber(context(), day, "500000005", "Silent AC"), 1);
    EXPECT_EQ(statuses().filter("R5"), QStringList{"R5|I|Silent AC"});
    prompter().clear();
    EXPECT_FALSE(reject::checkNumber(context(), day, "500000005").found);
    EXPECT_EQ(prompter().texts(), QStringList{"This Finacle Number Already Rejected..."});
}

TEST_F(RejectTest, ARejectionThatChangesNothingSaysSo)
{
    const QStringList before = statuses();
    // Y1 lies on another day, so nothing matches: the count is 0, the one message is not the
    // success text, and no row changes.
    EXPECT_EQ(reject::rejectNumber(context(), day, "9000000009", "Silent AC"), 0);
    ASSERT_EQ(prompter().texts().size(), 1);
    EXPECT_FALSE(prompter().texts()[0].contains("sucessfully"));
    EXPECT_EQ(statuses(), before);
}

TEST_F(RejectTest, RewriteOnALaterDayWritesTheChosenDaysFilesWithoutTheRefusedCredits)
{
    // The clock moves to the next morning at 09:05. Files for batches 1 and 2 of `day` already
    // exist, and the rewrite replaces them.
    env.clock().set(QDateTime(day.addDays(1), QTime(9, 5)));
    touch(env.path("12345678_dazod_1_121220260000.txt"));
    touch(env.path("12345678_dazod_2_121220260000.txt"));
    // R4, batch 2's only credit, and R3 are rejected, which leaves batch 1 with R1 and R2.
    reject::rejectNumber(context(), day, "3000000003", "Account Trf Out");
    reject::rejectNumber(context(), day, "2000000002", "Invalid AC Number");
    prompter().clear();

    const QStringList written = reject::rewriteTtumFiles(context(), day);

    // Batch 2 lost its only credit and has no file; batch 1 keeps account 1's two.
    EXPECT_EQ(ttumFilesInFolder(), QStringList{"12345678_dazod_1_131220260905.txt"});
    ASSERT_EQ(written.size(), 1);
    const TtumContent content = readTtumFile(written[0]);
    ASSERT_EQ(content.credits.size(), 2u);
    // The debit is the sum of the credits left: 150.50 + 20.00 = 170.50. The narration names the
    // chosen day, while the file name carries the clock's time.
    EXPECT_EQ(content.debit.amount, "170.50");
    EXPECT_EQ(content.debit.narration, "Dazod_for_12122026");
}

} // namespace
} // namespace corvalis::test
