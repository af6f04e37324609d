/*
 * Exercises the xmlfile tray functions directly against the seeded database, with no window.
 * refill builds the processed and chosen trays for a date range, and search looks up FTO numbers
 * in FilesReceived and then the archive. choose and unchoose copy headers into and out of
 * te_xmlfile, and load reports its own failure. Each row from search or refill carries a source,
 * and choose uses it to decide which table supplies the header.
 */
#include "platform/errors.h"
#include "trays/manual_pay_file.h"
#include "trays/trays_fixture.h"
#include "trays/xml_file_trays.h"

namespace corvalis::test {
namespace {

class XmlFileTrays : public TraysTest {
protected:
    // Tables are prepared before any seeding in each test, as the window test does before
    // choosing.
    XmlFileTrays() { manualpay::prepareTables(context().connection()); }
    // The end day counts whole: 10002, stamped 23:59:59 on 31 March, is expected inside the range.
    const QDate from{2016, 3, 1};
    const QDate to{2016, 3, 31};
};

TEST_F(XmlFileTrays, TheRightTrayHoldsOnlyProcessedSignFtosStillToChoose)
{
    // {{}} gives the FTO one worker row with default values.
    addTransmitted(QStringLiteral("Sign_A_FTO_10001_p2w.xml"), {{}});
    addTransmitted(QStringLiteral("Sign_A_FTO_10002_p2w.xml"), {{}}, QStringLiteral("2016-03-31 23:59:59"));
    // Each of these is kept out by one condition alone.
    addTransmitted(QStringLiteral("Sign_A_FTO_10003_p2w.xml"), {{}}, trayStamp(2016, 4, 1));   // after the range
    addTransmitted(QStringLiteral("Sign_A_FTO_10004_p2w.xml"), {{}}, trayStamp(2016, 2, 29));  // before it
    addTransmitted(QStringLiteral("Unsigned_FTO_10005_p2w.xml"), {{}});                          // not 'sign'
    // Signed and stamped in range, but added without transmission, so it must still stay out.
    seed::FtoSpec untransmitted;
    untransmitted.ftoNumber = QStringLiteral("Sign_A_FTO_10006_p2w.xml");
    untransmitted.dateUpd = trayStamp(2016, 3, 7);
    addFto(untransmitted, {{}});
    // Chosen into te_xmlfile before refill, so it must appear in the chosen tray and not the right
    // one.
    const QString chosen = addTransmitted(QStringLiteral("Sign_A_FTO_10007_p2w.xml"), {{}});
    // Its only reference SENT1 is inserted into manual_pay below, which keeps this FTO out of the
    // right tray.
    addTransmitted(QStringLiteral("Sign_A_FTO_10008_p2w.xml"),
                   {{QStringLiteral("SENT1"), 100, QStringLiteral("P"), trayStamp(2016, 3, 7), {}}});
    db().execute(Sql("INSERT INTO dedaridiz.manual_pay (REF_NO, Acctno, AMOUNT, Remarks) VALUES ('SENT1', '1', 1, '')"));
    xmlfile::choose(context(), xmlfile::search(context(), QStringLiteral("10007")).found);

    // Of eight seeded FTOs, only 10001 and 10002 pass every condition.
    const xmlfile::Trays trays = xmlfile::refill(context(), from, to);
    QStringList right = ftoNumbers(trays.processed);
    right.sort();
    EXPECT_EQ(right, (QStringList{QStringLiteral("Sign_A_FTO_10001_p2w.xml"), QStringLiteral("Sign_A_FTO_10002_p2w.xml")}));
    ASSERT_EQ(trays.chosen.size(), 1u);
    EXPECT_EQ(trays.chosen[0].msgSerial, chosen);
    EXPECT_EQ(trays.chosen[0].source, trays::Source::TeXmlfile);
}

TEST_F(XmlFileTrays, ARowShowsTheFtoAsTheDatabaseGivesIt)
{
    // Unlike the untransmitted 10006 in the previous test, this addFto row sets msgSerial2 and is
    // expected in the right tray; the trailing spaces in its number must be trimmed.
    seed::FtoSpec spec;
    spec.ftoNumber = QStringLiteral("Sign_A_FTO_20001_p2w.xml  ");
    spec.msgSerial2 = sqlvalue::newGuid();
    spec.dateUpd = trayStamp(2016, 3, 7);
    spec.tdate = QDateTime(QDate(2016, 3, 5), QTime(14, 20));
    spec.numberRecd = 3;
    spec.amountPaise = 150050;
    const QString serial = addFto(spec);
    const trays::TrayRows rows = xmlfile::refill(context(), from, to).processed;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].ftoNumber, QStringLiteral("Sign_A_FTO_20001_p2w.xml"));
    // The received date comes from tdate as day/month/year, and the 14:20 time is dropped.
    EXPECT_EQ(rows[0].receivedDate, QStringLiteral("05/03/2016"));
    EXPECT_EQ(rows[0].numberRecd, QStringLiteral("3"));
    // amountPaise 150050 divided by 100 gives 1500.5, shown without a trailing zero.
    EXPECT_EQ(rows[0].amount, QStringLiteral("1500.5"));
    EXPECT_EQ(rows[0].msgSerial, serial);
}

TEST_F(XmlFileTrays, SearchTakesFtoAnyCharacterThenTheDigits)
{
    // A match needs FTO, exactly one character of any kind, then the typed digits. So '_', '-' and
    // 'x' all pass, and more digits may follow as in 892110. 8921 is too short, and '__' puts two
    // characters in between.
    for (const char* number : {"Sign_MP1722003_060713FTO_89211_p2w.xml", "Sign_X_FTO-89211", "Sign_Y_FTOx892110",
                               "Sign_Z_FTO_8921_p2w.xml", "Sign_W_FTO__89211"})
        addTransmitted(QString::fromLatin1(number), {{}});
    // Spaces around the typed text are ignored.
    const xmlfile::Search found = xmlfile::search(context(), QStringLiteral(" 89211 "));
    QStringList numbers = ftoNumbers(found.found);
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("Sign_MP1722003_060713FTO_89211_p2w.xml"),
                                    QStringLiteral("Sign_X_FTO-89211"), QStringLiteral("Sign_Y_FTOx892110")}));
    // Every match is current, so each reports FilesReceived and no message is shown.
    for (const auto& row : found.found)
        EXPECT_EQ(row.source, trays::Source::FilesReceived);
    EXPECT_TRUE(prompter().messages().empty());
}

TEST_F(XmlFileTrays, TypedWildcardsAreTakenLiterally)
{
    addTransmitted(QStringLiteral("Sign_A_FTO_12345"), {{}});
    // Read as SQL wildcards these would match 12345, '%' standing for 234 and '_' for 3; taken
    // literally they match nothing.
    EXPECT_TRUE(xmlfile::search(context(), QStringLiteral("1%5")).found.empty());
    EXPECT_TRUE(xmlfile::search(context(), QStringLiteral("12_45")).found.empty());
}

TEST_F(XmlFileTrays, SearchFallsBackToTheArchiveAndSaysWhenNothingMatches)
{
    // Archived at once, so the only match is in FilesReceived_archive and the search must fall
    // back to it.
    const QString old = addTransmitted(QStringLiteral("Sign_OLD_FTO_55555_p2w.xml"), {{}});
    archive(old);
    const xmlfile::Search archived = xmlfile::search(context(), QStringLiteral("55555"));
    ASSERT_EQ(archived.found.size(), 1u);
    EXPECT_EQ(archived.found[0].source, trays::Source::FilesReceivedArchive);

    // A search that runs and finds nothing is not refused; the clerk gets one message with the
    // typed number in it.
    const xmlfile::Search none = xmlfile::search(context(), QStringLiteral("99999"));
    EXPECT_FALSE(none.refused);
    EXPECT_TRUE(none.found.empty());
    EXPECT_EQ(prompter().texts(), QStringList{QStringLiteral("No FTO matches found for 99999")});
    EXPECT_EQ(prompter().messages().back().title, QStringLiteral("Message"));
}

TEST_F(XmlFileTrays, WithoutAnArchiveTheSearchLooksAtTheCurrentTablesOnly)
{
    addTransmitted(QStringLiteral("Sign_A_FTO_66666_p2w.xml"), {{}});
    // Each archive table is renamed away in turn; the search must still find current FTOs and give
    // the usual no-match message rather than fail on the missing table.
    for (const char* missing : {"FilesReceived_archive", "WorkerRecords_archive"}) {
        SCOPED_TRACE(missing);
        db().execute(Sql(QStringLiteral("ALTER TABLE dedaridiz.%1 RENAME TO gone").arg(QString::fromLatin1(missing))));
        prompter().clear();
        EXPECT_EQ(ftoNumbers(xmlfile::search(context(), QStringLiteral("66666")).found),
                  QStringList{QStringLiteral("Sign_A_FTO_66666_p2w.xml")});
        const xmlfile::Search none = xmlfile::search(context(), QStringLiteral("77777"));
        EXPECT_TRUE(none.found.empty());
        EXPECT_EQ(prompter().texts(), QStringList{QStringLiteral("No FTO matches found for 77777")});
        // The checks above are non-fatal, so this rename always runs and the next pass starts with
        // both tables present.
        db().execute(Sql(QStringLiteral("ALTER TABLE dedaridiz.gone RENAME TO %1").arg(QString::fromLatin1(missing))));
    }
}

TEST_F(XmlFileTrays, ShortSearchTextsAreRefused)
{
    // ' 12  ' trims to two characters and is refused with the fixed too-short message.
    const xmlfile::Search refused = xmlfile::search(context(), QStringLiteral(" 12  "));
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(prompter().texts(), QStringList{xmlfile::tooShortSearchMessage});
    EXPECT_EQ(prompter().messages().back().title, QStringLiteral("Meridal - Utility"));
}

TEST_F(XmlFileTrays, ChoosingCopiesTheHeaderFromItsOwnTableAndUnchoosingRemovesIt)
{
    // One FTO stays current and one is archived, so a single choose call takes rows from both
    // tables.
    const QString current = addTransmitted(QStringLiteral("Sign_A_FTO_30001"), {{}});
    const QString old = addTransmitted(QStringLiteral("Sign_A_FTO_30002"), {{}});
    archive(old);
    trays::TrayRows rows = xmlfile::search(context(), QStringLiteral("30001")).found;
    const trays::TrayRows archived = xmlfile::search(context(), QStringLiteral("30002")).found;
    rows.insert(rows.end(), archived.begin(), archived.end());
    xmlfile::choose(context(), rows);

    // Flag comes from the header, while DrName and process are expected NULL in the copy.
    const auto chosen = this->rows(QStringLiteral("SELECT MsgSerial, FTONumber, Flag, DrName, process FROM"
                                                  " dedaridiz.te_xmlfile ORDER BY FTONumber"));
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(rowTexts(chosen[0]), (QStringList{current, "Sign_A_FTO_30001", "P", "<null>", "<null>"}));
    EXPECT_EQ(rowTexts(chosen[1]), (QStringList{old, "Sign_A_FTO_30002", "P", "<null>", "<null>"}));

    // An archived FTO leaves the file's list too.
    const trays::TrayRows left = xmlfile::refill(context(), QDate(2016, 3, 1), QDate(2016, 3, 31)).chosen;
    // Unchooses only the archived FTO. The iterator pair covers index 0 when left[0] is the
    // archived one, else index 1, so the test does not depend on which row refill lists first.
    xmlfile::unchoose(context(), {left.begin() + (left[0].msgSerial == old ? 0 : 1), left.begin() + (left[0].msgSerial == old ? 1 : 2)});
    EXPECT_EQ(rowTexts(this->rows(QStringLiteral("SELECT MsgSerial FROM dedaridiz.te_xmlfile")).at(0)), QStringList{current});
}

TEST_F(XmlFileTrays, AnFtoReadFromTeXmlfileGoesBackFromFilesReceivedElseTheArchive)
{
    const QString current = addTransmitted(QStringLiteral("Sign_A_FTO_31001"), {{}});
    const QString old = addTransmitted(QStringLiteral("Sign_A_FTO_31002"), {{}});
    archive(old);
    // Archived, then received again with another amount: the current header wins.
    const QString both = addTransmitted(QStringLiteral("Sign_A_FTO_31003"), {{QString(), 70000}});
    db().execute(Sql("INSERT INTO dedaridiz.FilesReceived_archive SELECT * FROM dedaridiz.FilesReceived WHERE MsgSerial = ?",
                     {both}));
    db().execute(Sql("UPDATE dedaridiz.FilesReceived_archive SET AmountRecd = 1 WHERE MsgSerial = ?", {both}));
    for (const char* fto : {"31001", "31002", "31003"})
        xmlfile::choose(context(), xmlfile::search(context(), QString::fromLatin1(fto)).found);
    // Rows read back from te_xmlfile carry its source, so choosing them again must fetch the
    // headers from FilesReceived or the archive.
    const trays::TrayRows left = xmlfile::refill(context(), from, to).chosen;
    ASSERT_EQ(left.size(), 3u);

    // Unchoosing empties te_xmlfile, so choose has to rebuild each header elsewhere. current and
    // old come back with 10000, and both gets 70000 from FilesReceived, not 1 from the archive.
    xmlfile::unchoose(context(), left);
    EXPECT_EQ(count(QStringLiteral("te_xmlfile")), 0);
    xmlfile::choose(context(), left);
    const auto chosen = rows(QStringLiteral("SELECT MsgSerial, AmountRecd FROM dedaridiz.te_xmlfile ORDER BY FTONumber"));
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_EQ(rowTexts(chosen[0]), (QStringList{current, "10000"}));
    EXPECT_EQ(rowTexts(chosen[1]), (QStringList{old, "10000"}));
    EXPECT_EQ(rowTexts(chosen[2]), (QStringList{both, "70000"}));

    // Chosen again while already chosen (another copy of the tool): still one row each.
    xmlfile::choose(context(), left);
    // Choosing rows already in te_xmlfile leaves three rows, not six.
    EXPECT_EQ(count(QStringLiteral("te_xmlfile")), 3);
}

TEST_F(XmlFileTrays, AMoveOfAnFtoWhoseHeaderIsGoneIsRefusedWhole)
{
    // 32001 stays current and is put in front of every move, to show that one bad row refuses the
    // whole call.
    addTransmitted(QStringLiteral("Sign_A_FTO_32001"), {{}});
    const QString gone = addTransmitted(QStringLiteral("Sign_A_FTO_32002"), {{}});
    const QString moved = addTransmitted(QStringLiteral("Sign_A_FTO_32003"), {{}});
    // Chosen and read back from te_xmlfile before being unchosen, so its row carries the
    // te_xmlfile source.
    xmlfile::choose(context(), xmlfile::search(context(), QStringLiteral("32002")).found);
    trays::TrayRows fromTeXmlfile = xmlfile::refill(context(), from, to).chosen;
    const trays::TrayRows keptRows = xmlfile::search(context(), QStringLiteral("32001")).found;
    const trays::TrayRows movedRows = xmlfile::search(context(), QStringLiteral("32003")).found;
    xmlfile::unchoose(context(), fromTeXmlfile);
    // The header leaves the server after the trays were read: deleted, or
    // archived since it was shown as current.
    db().execute(Sql("DELETE FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {gone}));
    archive(moved);

    struct Case {
        const char* what;
        trays::TrayRows rows;
        const char* named;
    };
    const std::vector<Case> cases = {{"read from te_xmlfile, in no table now", fromTeXmlfile, "Sign_A_FTO_32002"},
                                     {"shown as current, archived since", movedRows, "Sign_A_FTO_32003"}};
    // Case is copied on each pass, so inserting the kept rows leaves the const list unchanged.
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        c.rows.insert(c.rows.begin(), keptRows.begin(), keptRows.end());
        try {
            // Must throw an Error naming only the FTO whose header is gone; the count afterwards
            // shows the kept 32001 was not written either.
            xmlfile::choose(context(), c.rows);
            ADD_FAILURE() << "chosen";
        } catch (const Error& e) {
            EXPECT_TRUE(e.description().contains(QString::fromLatin1(c.named))) << e.description().toStdString();
            EXPECT_FALSE(e.description().contains(QStringLiteral("32001")));
        }
        EXPECT_EQ(count(QStringLiteral("te_xmlfile")), 0) << "nothing of the move is kept";
    }
}

TEST_F(XmlFileTrays, ALoadFailureShowsItsMessageAndKeepsTheWindow)
{
    // Dropping WorkerRecords makes load fail.
    db().execute(Sql("DROP TABLE dedaridiz.WorkerRecords"));
    // load returns no rows instead of throwing, and shows the failure as one message.
    const trays::TrayRows shown = xmlfile::load(context());
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(prompter().messages().size(), 1u);
    // The expected text begins with a fixed notice and runs straight on into the start of a DELETE
    // statement.
    EXPECT_TRUE(prompter().texts().at(0).startsWith(
        QStringLiteral("DAZOD Login not Exists. First Run Sorvik Tool and Rerun this tool...DELETE FROM")))
        << prompter().texts().at(0).toStdString();
    EXPECT_EQ(prompter().messages().back().title, QStringLiteral("Info Done"));
}

} // namespace
} // namespace corvalis::test
