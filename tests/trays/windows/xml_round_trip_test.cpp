/*
 * Drives the XML window end to end through Qt. A fixture seeds two transmitted FTOs and, for some
 * parameters, archives the one under test. The two Chosen origins also copy its header into
 * te_xmlfile before Form_Load, so it starts in the left tray. Each parameter brings the FTO into
 * view by opening, Fetch or a search. The test then moves it between LvMasterList and LvBackupList
 * by checking only its row and clicking CmdSend or CmdGetBack, and after every click it compares
 * the sorted left tray with te_xmlfile's FTONumber column. Clicking Command1 writes the enciphered
 * file, which is deciphered and parsed separately to check its REF_NO values, and a second suite
 * deletes the header before opening and expects bringing the FTO back to be refused.
 */
#include "trays/file_cipher.h"
#include "trays/manual_pay_file.h"
#include "trays/trays_fixture.h"
#include "trays/windows/manual_pay_file_window.h"
#include "support/windows/keys.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QXmlStreamReader>

namespace corvalis::test {
namespace {

// Where the FTO under test first shows in the XML window.
enum class Origin {
    ChosenBeforeOpening, // the left tray at Load, read from te_xmlfile
    ChosenThenRefilled,  // the left tray after "Fetch", read from te_xmlfile again
    RefilledRight,       // the right tray after "Fetch"
    FoundCurrent,        // a search in FilesReceived
    FoundArchived,       // a search in the archive
};

// One test case: name becomes the gtest name suffix through the instantiation lambdas, origin
// picks how the FTO first appears, and archived makes the constructor archive its header and
// chooseBeforeOpening copy from FilesReceived_archive.
struct RoundTrip {
    const char* name;
    Origin origin;
    bool archived;
};

// The FTO under test; its digits 70001 are what the FoundCurrent and FoundArchived cases type into
// the search box.
const QString number = QStringLiteral("Sign_MP1722003_150316FTO_70001_p2w.xml");
// Stamped on the same day as the FTO under test but never moved, so none of its references may
// reach the generated file, and in the Gone suite its presence in the right tray shows the trays
// were rebuilt.
const QString bystander = QStringLiteral("Sign_MP1722003_150316FTO_70002_p2w.xml");

// Whatever tray a row came from, the left tray shows exactly what
// te_xmlfile holds after every move, and Generate pays what it shows.
class XmlRoundTrip : public TraysTest, public ::testing::WithParamInterface<RoundTrip> {
protected:
    // Both FTOs are stamped 15 March 2016, inside the 1–31 March range the tests set on DTPFrom
    // and DTPTo; the FTO under test gets a paid row of 125000 and a rejected row of 3000 with a
    // reason. Archiving happens here, before any test calls Form_Load, so every origin finds the
    // header already in its final table.
    XmlRoundTrip()
    {
        serial = addTransmitted(number, {{QStringLiteral("RT0000000000000000001"), 125000, QStringLiteral("P"),
                                          trayStamp(2016, 3, 15), {}},
                                         {QStringLiteral("RT0000000000000000002"), 3000, QStringLiteral("R"),
                                          trayStamp(2016, 3, 15), QStringLiteral("Account closed")}});
        addTransmitted(bystander, {{QStringLiteral("RT0000000000000000003"), 500, QStringLiteral("P"),
                                    trayStamp(2016, 3, 15), {}}});
        if (GetParam().archived)
            archive(serial);
    }

    // The header copied into te_xmlfile as an earlier session of the window left it.
    void chooseBeforeOpening()
    {
        // Copies from whichever table the constructor left the header in; callers run
        // manualpay::prepareTables first, as both tests do, so te_xmlfile is ready to take the
        // row.
        const QString table = GetParam().archived ? QStringLiteral("FilesReceived_archive") : QStringLiteral("FilesReceived");
        db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.te_xmlfile (Tdate, MsgSerial, NumberRecd, AmountRecd, RcdChk,"
                                        " DateUpd, UpdChk, Tdate2, MsgSerial2, Flag, RejectionReason, cntrname, clerkname,"
                                        " Formno, AgencyName, FTONumber) SELECT Tdate, MsgSerial, NumberRecd, AmountRecd,"
                                        " RcdChk, DateUpd, UpdChk, Tdate2, MsgSerial2, Flag, RejectionReason, cntrname,"
                                        " clerkname, Formno, AgencyName, FTONumber FROM dedaridiz.%1 WHERE MsgSerial = ?")
                                 .arg(table),
                         {serial}));
    }

    // Linear scan of top-level rows by column-0 text; nullptr when no row matches, which the tests
    // use both to require a row and to require its absence.
    static QTreeWidgetItem* itemOf(QTreeWidget& list, const QString& fto)
    {
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            if (list.topLevelItem(i)->text(0) == fto)
                return list.topLevelItem(i);
        return nullptr;
    }

    // Checks only the FTO under test and clicks the move button.
    void move(QTreeWidget& from, QPushButton* button)
    {
        // Unchecking every row first makes the click move only the FTO under test, whatever an
        // earlier move left checked.
        for (int i = 0; i < from.topLevelItemCount(); ++i)
            from.topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        QTreeWidgetItem* item = itemOf(from, number);
        ASSERT_NE(item, nullptr);
        item->setCheckState(0, Qt::Checked);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Sorted so the comparison with chosenInDatabase ignores row order.
    QStringList leftTray()
    {
        QStringList out;
        for (int i = 0; i < window.LvMasterList->topLevelItemCount(); ++i)
            out << window.LvMasterList->topLevelItem(i)->text(0);
        out.sort();
        return out;
    }
    QStringList chosenInDatabase()
    {
        QStringList out;
        // Trimmed so padding stored in FTONumber does not make it differ from the tray text.
        for (const Row& row : rows(QStringLiteral("SELECT FTONumber, MsgSerial FROM dedaridiz.te_xmlfile")))
            out << row.value(0).toString().trimmed();
        out.sort();
        return out;
    }

    // The references of the deciphered file, read apart from the code that wrote it.
    QStringList referencesInFile()
    {
        // Deciphers the file Command1 wrote, under its fixed name in the test environment, into
        // read.xml. It then collects the text of every REF_NO element in document order and sorts
        // the list.
        int kind = 0;
        ScriptedPrompter quiet;
        const QString plain = env.path(QStringLiteral("read.xml"));
        encipherOrDecipherFile(quiet, env.path(QStringLiteral("388001_res_manualpay_12122026.moh")), plain,
                  QStringLiteral("wpfk@7361"), kind);
        QFile file(plain);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QStringList refs;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("REF_NO"))
                refs << xml.readElementText();
        }
        // A parse error would otherwise just cut the list short; this reports it with the reader's
        // own message.
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        refs.sort();
        return refs;
    }

    // MsgSerial of the FTO under test, set by the constructor.
    QString serial;
    // Built during member initialization, before the constructor body seeds data; each test calls
    // Form_Load itself so the data and te_xmlfile are ready first.
    Frmxmlfile window{context()};
};

TEST_P(XmlRoundTrip, TheLeftTrayIsWhatTeXmlfileHoldsAfterEveryMove)
{
    const RoundTrip& c = GetParam();
    // Only the two Chosen origins start with the FTO in te_xmlfile, so only they need the tables
    // prepared and the header copied before Form_Load reads them.
    const bool startsLeft = c.origin == Origin::ChosenBeforeOpening || c.origin == Origin::ChosenThenRefilled;
    if (startsLeft) {
        manualpay::prepareTables(db());
        chooseBeforeOpening();
    }
    window.Form_Load();
    window.DTPFrom->setDate(QDate(2016, 3, 1));
    window.DTPTo->setDate(QDate(2016, 3, 31));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // ChosenBeforeOpening relies on Form_Load alone; the refilled origins click Fetch, and the
    // found origins search for the number's digits, which for FoundArchived exist only in the
    // archive.
    switch (c.origin) {
    case Origin::ChosenBeforeOpening:
        break;
    case Origin::ChosenThenRefilled:
    case Origin::RefilledRight:
        QTest::mouseClick(window.CmdFetch, Qt::LeftButton);
        break;
    case Origin::FoundCurrent:
    case Origin::FoundArchived:
        typeIn(window.TxtSearch, QStringLiteral("70001"));
        QTest::mouseClick(window.CmdSearch, Qt::LeftButton);
        break;
    }
    // Clearing here limits the later no-message check to the moves, not whatever loading showed.
    prompter().clear();
    // A left start must show the FTO in LvMasterList; every other origin shows it in LvBackupList.
    ASSERT_NE(itemOf(startsLeft ? *window.LvMasterList : *window.LvBackupList, number), nullptr);
    EXPECT_EQ(leftTray(), chosenInDatabase());

    // Out and back twice from the left; in, out and in again from the right.
    const int moves = startsLeft ? 4 : 3;
    // left tracks where the FTO should be and each move flips it. Four moves from the left and
    // three from the right both end on the left; from the right that is in, out, in.
    bool left = startsLeft;
    for (int i = 0; i < moves; ++i) {
        SCOPED_TRACE(i);
        if (left)
            move(*window.LvMasterList, window.CmdSend);
        else
            move(*window.LvBackupList, window.CmdGetBack);
        left = !left;
        EXPECT_EQ(leftTray(), chosenInDatabase());
        // After the flip, the FTO is in LvMasterList exactly when left is true.
        EXPECT_EQ(itemOf(*window.LvMasterList, number) != nullptr, left);
    }
    EXPECT_TRUE(prompter().messages().empty()) << prompter().texts().join(QLatin1Char('\n')).toStdString();
    // Only the FTO under test is left in te_xmlfile. In the next check, 128000 is 125000 + 3000
    // and 2 is the count of its rows, so the rejected row counts toward the header too.
    ASSERT_EQ(chosenInDatabase(), QStringList{number});
    // The header is the FTO's own, whole.
    EXPECT_EQ(rowTexts(rows(QStringLiteral("SELECT MsgSerial, AmountRecd, NumberRecd, Flag FROM dedaridiz.te_xmlfile")).at(0)),
              (QStringList{serial, "128000", "2", "P"}));

    // Command1 writes the file for what the left tray shows: both references must be in it, the
    // rejected one included, and the bystander's must not.
    QTest::mouseClick(window.Command1, Qt::LeftButton);
    EXPECT_EQ(referencesInFile(), (QStringList{"RT0000000000000000001", "RT0000000000000000002"}));
}

// Same fixture under a second name so it can take its own instantiation.
class XmlRoundTripGone : public XmlRoundTrip {};

// An FTO chosen earlier whose header has since left the server cannot be
// chosen again: the clerk is told, and the trays show the database.
TEST_P(XmlRoundTripGone, AnFtoNoLongerOnTheServerDoesNotComeBack)
{
    // The header is copied and then deleted from its source table, so te_xmlfile holds the only
    // record of the FTO when the window opens.
    manualpay::prepareTables(db());
    chooseBeforeOpening();
    db().execute(Sql(QStringLiteral("DELETE FROM dedaridiz.%1 WHERE MsgSerial = ?")
                         .arg(GetParam().archived ? QStringLiteral("FilesReceived_archive") : QStringLiteral("FilesReceived")),
                     {serial}));
    window.Form_Load();
    window.DTPFrom->setDate(QDate(2016, 3, 1));
    window.DTPTo->setDate(QDate(2016, 3, 31));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    prompter().clear();
    // The move out is expected to pass without the header, the left tray still matching
    // te_xmlfile.
    move(*window.LvMasterList, window.CmdSend);
    EXPECT_EQ(leftTray(), chosenInDatabase());
    // Moving it back needs the header, which is gone.
    move(*window.LvBackupList, window.CmdGetBack);

    // Exactly one critical message naming the FTO; afterwards te_xmlfile is empty and the FTO is
    // in neither tray, while the bystander is still listed on the right.
    ASSERT_EQ(prompter().messages().size(), 1u);
    EXPECT_EQ(prompter().messages().back().icon, MessageIcon::Critical);
    EXPECT_TRUE(prompter().texts().at(0).contains(number)) << prompter().texts().at(0).toStdString();
    EXPECT_EQ(leftTray(), chosenInDatabase());
    EXPECT_TRUE(chosenInDatabase().isEmpty());
    EXPECT_EQ(itemOf(*window.LvBackupList, number), nullptr);
    EXPECT_NE(itemOf(*window.LvBackupList, bystander), nullptr) << "the trays are read again";
}

// Only ChosenBeforeOpening cases, since this test sets up te_xmlfile itself and never reads
// origin.
INSTANTIATE_TEST_SUITE_P(Gone, XmlRoundTripGone,
                         ::testing::Values(RoundTrip{"Current", Origin::ChosenBeforeOpening, false},
                                           RoundTrip{"Archived", Origin::ChosenBeforeOpening, true}),
                         [](const ::testing::TestParamInfo<RoundTrip>& tested) { return std::string(tested.param.name); });

// archived is true only where the FTO must come from the archive: FoundArchived and the two
// Archived Chosen cases; RefilledRight and FoundCurrent need it current.
INSTANTIATE_TEST_SUITE_P(
    EachSource, XmlRoundTrip,
    ::testing::Values(RoundTrip{"ChosenBeforeOpening", Origin::ChosenBeforeOpening, false},
                      RoundTrip{"ArchivedChosenBeforeOpening", Origin::ChosenBeforeOpening, true},
                      RoundTrip{"ChosenThenRefilled", Origin::ChosenThenRefilled, false},
                      RoundTrip{"ArchivedChosenThenRefilled", Origin::ChosenThenRefilled, true},
                      RoundTrip{"RefilledRight", Origin::RefilledRight, false},
                      RoundTrip{"FoundCurrent", Origin::FoundCurrent, false},
                      RoundTrip{"FoundArchived", Origin::FoundArchived, true}),
    [](const ::testing::TestParamInfo<RoundTrip>& tested) { return std::string(tested.param.name); });

} // namespace
} // namespace corvalis::test
