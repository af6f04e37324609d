/*
 * Tests the FTO reset, which takes a typed entry, looks for the one transmitted FTO whose number
 * contains it, clears that FTO's second serial, and otherwise reports why nothing changed. The
 * fixture seeds three FTOs: two transmitted with the same second serial, and one untransmitted
 * whose number holds LIKE wildcards and a quote. Each test calls resetFto and checks its Outcome,
 * the messages the prompter collected and, where it matters, the table afterwards.
 */
#include "transfer/fto_reset.h"

#include "db/server_connection.h"
#include "ttum_fixture.h"

namespace corvalis::test {
namespace {

using fto_reset::Outcome;

class ResetTest : public TransferTest {
public:
    ResetTest() : builder(env.server(), "salt")
    {
        // Settings go into the context before any FTO exists, so every reset below runs with the
        // fixture's server name and password.
        storeSettings(context(), QString::fromLatin1(ProgramFolderFixture::serverName),
                      QString::fromLatin1(ProgramFolderFixture::saPassword));
        // "Sign_MP17" is a prefix of all three numbers, which is why the Ambiguous case below uses
        // it.
        sent = builder.addFto({.ftoNumber = "Sign_MP1726006_260713FTO_140850_p2w.xml", .msgSerial2 = transmitted},
                              {{.flag = "P"}});
        builder.addFto({.ftoNumber = "Sign_MP1737007_050214FTO_677972_050214_060214_p2w.", .msgSerial2 = transmitted},
                       {{.flag = "P"}});
        // No msgSerial2 means untransmitted; the %, _ and ' in its number let the cases check that
        // these are matched literally.
        notSent = builder.addFto({.ftoNumber = "Sign_MP1737007_050214FTO_5%_x_1'q.xml"}, {{.flag = "P"}});
    }
    QStringList secondSerials()
    {
        QStringList out;
        // Ordering by FTONumber makes two snapshots compare equal only when no row's serial
        // changed.
        for (const Row& r : db().rows(Sql("SELECT FTONumber, MsgSerial2 FROM dedaridiz.FilesReceived ORDER BY FTONumber")))
            out << texts(r).join('|');
        return out;
    }
    static inline const QString transmitted = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001");
    FtoBuilder builder;
    QString sent, notSent;
};

TEST_F(ResetTest, OnlyTheOneTransmittedFtoContainingTheEntryIsReset)
{
    // The blanks around the entry do not stop the match.
    EXPECT_EQ(fto_reset::resetFto(context(), "  140850_p2w "), Outcome::Reset);
    EXPECT_EQ(prompter().texts(), QStringList{"FTO resetted kindly run the ovra communication to re-transmit the data "
                                              "once again to Olvane, Quenby...   "});
    EXPECT_EQ(prompter().messages()[0].title, "Data transfer");
    EXPECT_TRUE(builder.fto(sent, "MsgSerial2").value(0).isNull());
    EXPECT_FALSE(builder.fto(sent, "UpdChk").isEmpty());
    // The other transmitted FTO keeps its serial.
    EXPECT_EQ(db().scalar(Sql("SELECT count(*) FROM dedaridiz.FilesReceived WHERE MsgSerial2 IS NOT NULL")).toInt(), 1);

    prompter().clear();
    // The first reset nulled the second serial, so the same entry now finds the FTO untransmitted.
    EXPECT_EQ(fto_reset::resetFto(context(), "140850_p2w"), Outcome::NotTransmitted);
}

TEST_F(ResetTest, EntriesThatDoNotNameExactlyOneTransmittedFto)
{
    struct Case {
        const char* entry;
        Outcome outcome;
        const char* message;
    };
    // "%%" would match every number if % were a wildcard, and "FTO_1_0" would match "FTO_140850"
    // if _ matched any character; both give NoSuchFto instead. "1726006_" matches only the sent
    // FTO.
    const Case cases[] = {
        {"   ", Outcome::Blank, "Serial Number should not be blank...       "},
        {"Sign_MP17", Outcome::Ambiguous, "Kindly enter the full FTO details...   "},
        {"NOSUCH", Outcome::NoSuchFto, "There is no such FTO...   "},
        // Wildcards and quotes are the entry's own characters, not patterns.
        {"%%", Outcome::NoSuchFto, "There is no such FTO...   "},
        {"FTO_1_0", Outcome::NoSuchFto, "There is no such FTO...   "},
        {"1726006_", Outcome::Reset, nullptr},
        {"5%_x_1'q", Outcome::NotTransmitted,
         "This FTO can't be resetted kindly check the status of the FTO using FTO Status by report whether this FTO "
         "is heldup due to some reason...   "},
    };
    for (const Case& c : cases) {
        const QStringList before = secondSerials();
        prompter().clear();
        EXPECT_EQ(fto_reset::resetFto(context(), c.entry), c.outcome) << c.entry;
        // The Reset case has no message to check and is meant to change serials, so the
        // unchanged-table check is skipped for it.
        if (c.message) {
            EXPECT_EQ(prompter().texts(), QStringList{c.message}) << c.entry;
            EXPECT_EQ(secondSerials(), before) << c.entry;
        }
    }
}

TEST_F(ResetTest, LikePatternEscapesTheEntrysOwnWildcards)
{
    // Backslash is the escape character: %, _ and the backslash itself are escaped, the quote is
    // left as it is, and the whole entry is wrapped in % on both sides.
    EXPECT_EQ(fto_reset::containsPattern("a%b_c\\d'e"), "%a\\%b\\_c\\\\d'e%");
}

TEST_F(ResetTest, AFailureShowsDescriptionStatementAndWhomToContact)
{
    // With the table gone, the reset's first statement fails.
    db().execute(Sql("DROP TABLE dedaridiz.FilesReceived"));
    EXPECT_EQ(fto_reset::resetFto(context(), "140850"), Outcome::Failed);
    ASSERT_EQ(prompter().messages().size(), 1u);
    const Message& m = prompter().messages()[0];
    EXPECT_EQ(m.title, "Meridal - Utility");
    EXPECT_EQ(m.icon, MessageIcon::Critical);
    EXPECT_TRUE(m.text.contains("FilesReceived")) << m.text.toStdString();
    EXPECT_TRUE(m.text.endsWith("Contact dazodsupport@tarnel.brenmoor.in")) << m.text.toStdString();
    // The server's own description, directly followed by the statement.
    EXPECT_TRUE(m.text.startsWith("no such table: dedaridiz.FilesReceivedSELECT MsgSerial")) << m.text.toStdString();
}

} // namespace
} // namespace corvalis::test
