#include "trays/manual_pay_file.h"
#include "trays/trays_fixture.h"
#include "trays/xml_file_trays.h"

namespace corvalis::test {
namespace {

class XmlFileTrays : public TraysTest {
protected:
    XmlFileTrays() { manualpay::prepareTables(context().connection()); }
    const QDate from{2016, 3, 1};
    const QDate to{2016, 3, 31};
};

TEST_F(XmlFileTrays, TheRightTrayHoldsOnlyProcessedSignFtosStillToChoose)
{
    addTransmitted(QStringLiteral("Sign_A_FTO_10001_p2w.xml"), {{}});
    addTransmitted(QStringLiteral("Sign_A_FTO_10002_p2w.xml"), {{}}, QStringLiteral("2016-03-31 23:59:59"));
    // Each of these is kept out by one condition alone.
    addTransmitted(QStringLiteral("Sign_A_FTO_10003_p2w.xml"), {{}}, trayStamp(2016, 4, 1));   // after the range
    addTransmitted(QStringLiteral("Sign_A_FTO_10004_p2w.xml"), {{}}, trayStamp(2016, 2, 29));  // before it
    addTransmitted(QStringLiteral("Unsigned_FTO_10005_p2w.xml"), {{}});                          // not 'sign'
    seed::FtoSpec untransmitted;
    untransmitted.ftoNumber = QStringLiteral("Sign_A_FTO_10006_p2w.xml");
    untransmitted.dateUpd = trayStamp(2016, 3, 7);
    addFto(untransmitted, {{}});
    const QString chosen = addTransmitted(QStringLiteral("Sign_A_FTO_10007_p2w.xml"), {{}});
    addTransmitted(QStringLiteral("Sign_A_FTO_10008_p2w.xml"),
                   {{QStringLiteral("SENT1"), 100, QStringLiteral("P"), trayStamp(2016, 3, 7), {}}});
    db().execute(Sql("INSERT INTO dedaridiz.manual_pay (REF_NO, Acctno, AMOUNT, Remarks) VALUES ('SENT1', '1', 1, '')"));
    xmlfile::choose(context(), xmlfile::search(context(), QStringLiteral("10007")).found);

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
    EXPECT_EQ(rows[0].receivedDate, QStringLiteral("05/03/2016"));
    EXPECT_EQ(rows[0].numberRecd, QStringLiteral("3"));
    EXPECT_EQ(rows[0].amount, QStringLiteral("1500.5"));
    EXPECT_EQ(rows[0].msgSerial, serial);
}

TEST_F(XmlFileTrays, SearchTakesFtoAnyCharacterThenTheDigits)
{
    for (const char* number : {"Sign_MP1722003_060713FTO_89211_p2w.xml", "Sign_X_FTO-89211", "Sign_Y_FTOx892110",
                               "Sign_Z_FTO_8921_p2w.xml", "Sign_W_FTO__89211"})
        addTransmitted(QString::fromLatin1(number), {{}});
    const xmlfile::Search found = xmlfile::search(context(), QStringLiteral(" 89211 "));
    QStringList numbers = ftoNumbers(found.found);
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("Sign_MP1722003_060713FTO_89211_p2w.xml"),
                                    QStringLiteral("Sign_X_FTO-89211"), QStringLiteral("Sign_Y_FTOx892110")}));
    for (const auto& row : found.found)
        EXPECT_EQ(row.source, trays::Source::FilesReceived);
    EXPECT_TRUE(prompter().messages().empty());
}

TEST_F(XmlFileTrays, TypedWildcardsAreTakenLiterally)
{
    addTransmitted(QStringLiteral("Sign_A_FTO_12345"), {{}});
    EXPECT_TRUE(xmlfile::search(context(), QStringLiteral("1%5")).found.empty());
    EXPECT_TRUE(xmlfile::search(context(), QStringLiteral("12_45")).found.empty());
}

TEST_F(XmlFileTrays, SearchFallsBackToTheArchiveAndSaysWhenNothingMatches)
{
    const QString old = addTransmitted(QStringLiteral("Sign_OLD_FTO_55555_p2w.xml"), {{}});
    archive(old);
    const xmlfile::Search archived = xmlfile::search(context(), QStringLiteral("55555"));
    ASSERT_EQ(archived.found.size(), 1u);
    EXPECT_EQ(archived.found[0].source, trays::Source::FilesReceivedArchive);

    const xmlfile::Search none = xmlfile::search(context(), QStringLiteral("99999"));
    EXPECT_FALSE(none.refused);
    EXPECT_TRUE(none.found.empty());
    EXPECT_EQ(prompter().texts(), QStringList{QStringLiteral("No FTO matches found for 99999")});
    EXPECT_EQ(prompter().messages().back().title, QStringLiteral("Message"));
}

TEST_F(XmlFileTrays, ShortSearchTextsAreRefused)
{
    const xmlfile::Search refused = xmlfile::search(context(), QStringLiteral(" 12  "));
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(prompter().texts(), QStringList{xmlfile::tooShortSearchMessage});
    EXPECT_EQ(prompter().messages().back().title, QStringLiteral("Meridal - Utility"));
}

TEST_F(XmlFileTrays, ChoosingCopiesTheHeaderFromItsOwnTableAndUnchoosingRemovesIt)
{
    const QString current = addTransmitted(QStringLiteral("Sign_A_FTO_30001"), {{}});
    const QString old = addTransmitted(QStringLiteral("Sign_A_FTO_30002"), {{}});
    archive(old);
    trays::TrayRows rows = xmlfile::search(context(), QStringLiteral("30001")).found;
    const trays::TrayRows archived = xmlfile::search(context(), QStringLiteral("30002")).found;
    rows.insert(rows.end(), archived.begin(), archived.end());
    xmlfile::choose(context(), rows);

    const auto chosen = this->rows(QStringLiteral("SELECT MsgSerial, FTONumber, Flag, DrName, process FROM"
                                                  " dedaridiz.te_xmlfile ORDER BY FTONumber"));
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(rowTexts(chosen[0]), (QStringList{current, "Sign_A_FTO_30001", "P", "<null>", "<null>"}));
    EXPECT_EQ(rowTexts(chosen[1]), (QStringList{old, "Sign_A_FTO_30002", "P", "<null>", "<null>"}));

    // An archived FTO leaves the file's list too.
    const trays::TrayRows left = xmlfile::refill(context(), QDate(2016, 3, 1), QDate(2016, 3, 31)).chosen;
    xmlfile::unchoose(context(), {left.begin() + (left[0].msgSerial == old ? 0 : 1), left.begin() + (left[0].msgSerial == old ? 1 : 2)});
    EXPECT_EQ(rowTexts(this->rows(QStringLiteral("SELECT MsgSerial FROM dedaridiz.te_xmlfile")).at(0)), QStringList{current});
}

TEST_F(XmlFileTrays, ALoadFailureShowsItsMessageAndKeepsTheWindow)
{
    db().execute(Sql("DROP TABLE dedaridiz.WorkerRecords"));
    const trays::TrayRows shown = xmlfile::load(context());
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(prompter().messages().size(), 1u);
    EXPECT_TRUE(prompter().texts().at(0).startsWith(
        QStringLiteral("DAZOD Login not Exists. First Run Sorvik Tool and Rerun this tool...DELETE FROM")))
        << prompter().texts().at(0).toStdString();
    EXPECT_EQ(prompter().messages().back().title, QStringLiteral("Info Done"));
}

} // namespace
} // namespace corvalis::test
