#include "app/login.h"
#include "app/password_transform.h"
#include "db/server_connection.h"
#include "platform/errors.h"
#include "platform/secret_box.h"
#include "support/fixtures.h"
#include "support/foreign_lock.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

using test::ProgramFolderFixture;

// Each test gets a fresh fixture whose server holds the user tables and the money-order tables, a
// few persons of different classes, and valid stored settings.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& s = fx.server();
        s.createMeridal();
        s.createMoneyOrderTables();
        s.addPerson({QStringLiteral("ANITA"), QStringLiteral("secret12"), QStringLiteral("u_counter"), QStringLiteral("counter")});
        // The same person under two users of two offered classes, which the list must show only
        // once.
        s.addPerson({QStringLiteral("BALA"), QStringLiteral("pw"), QStringLiteral("u_reports"), QStringLiteral("REPORTS")});
        s.addPerson({QStringLiteral("BALA"), QStringLiteral("pw"), QStringLiteral("u_counter"), QStringLiteral("counter")});
        // A supervisor-class person, whom the list does not offer.
        s.addPerson({QStringLiteral("CHITRA"), QStringLiteral("pw"), QStringLiteral("u_super"), QStringLiteral("supervisor")});
        // The trailing true marks this person as disabled.
        s.addPerson({QStringLiteral("DEEPA"), QStringLiteral("pw"), QStringLiteral("u_counter"), QStringLiteral("counter"), true});
        // A quote in both the name and the password, carried through as plain text.
        s.addPerson({QStringLiteral("O'NEIL"), QStringLiteral("quote'pw"), QStringLiteral("u_counter"), QStringLiteral("counter")});
        // Valid settings stored in the local store, so that start reaches the server without
        // asking for them.
        storeSettings(fx.context(), QString::fromLatin1(ProgramFolderFixture::serverName),
                      QString::fromLatin1(ProgramFolderFixture::saPassword));
    }
    ProgramFolderFixture fx;
};

TEST_F(LoginTest, OffersCounterAndReportsPersonsOnceAndNeverTheDisabled)
{
    Login login(fx.context());
    // Ready only after the settings were read and the person list was built from the server.
    ASSERT_EQ(login.start(), Login::Start::Ready);
    // Sorted, each name once, with no supervisor-only person and no disabled one.
    EXPECT_EQ(login.persons(), (QStringList{QStringLiteral("ANITA"), QStringLiteral("BALA"), QStringLiteral("O'NEIL")}));
    // Start puts the stored server name and password into the context, and the typed password
    // equals the stored one.
    EXPECT_EQ(fx.context().serverName, QStringLiteral("HOSERVER"));
    EXPECT_EQ(fx.context().saPassword, QString::fromLatin1(ProgramFolderFixture::saPassword));
    EXPECT_EQ(fx.context().typedSaPassword, fx.context().saPassword);
}

TEST_F(LoginTest, ChecksOnlyTheFirstEightCharacters)
{
    Login login(fx.context());
    login.start();
    struct Case {
        const char* person;
        const char* typed;
        bool accepted;
    };
    // Only the first eight characters count: eight right characters followed by more pass, while
    // seven fail. The name is trimmed and compared without regard to case, and a password made of
    // quotes is compared as text and refused.
    const Case cases[] = {
        {"ANITA", "secret12", true},  {"ANITA", "secret12xyz", true}, {"anita ", "secret12", true},
        {"ANITA", "secret1", false},  {"ANITA", "wrong", false},      {"O'NEIL", "quote'pw", true},
        {"O'NEIL", "' OR '1'='1", false},
    };
    for (const Case& c : cases) {
        // The context and the prompter last across cases, so each case starts with no user signed
        // in and no messages.
        fx.context().loggedInUser.clear();
        fx.prompter().clear();
        const bool ok = login.check(QString::fromLatin1(c.person), QString::fromLatin1(c.typed));
        EXPECT_EQ(ok, c.accepted) << c.person << " / " << c.typed;
        if (c.accepted) {
            // The signed-in user is the typed name trimmed, in the case it was typed.
            EXPECT_EQ(fx.context().loggedInUser, QString::fromLatin1(c.person).trimmed());
            EXPECT_TRUE(fx.prompter().messages().empty());
        } else {
            EXPECT_TRUE(fx.context().loggedInUser.isEmpty());
            // A refusal shows exactly one message, a question, with the fixed text and title.
            ASSERT_EQ(fx.prompter().messages().size(), 1u);
            const Message& m = fx.prompter().messages().front();
            EXPECT_EQ(m.text, QStringLiteral("Invalid/Wrong Password Please Try Again..."));
            EXPECT_EQ(m.title, QStringLiteral("Pass Error"));
            EXPECT_EQ(m.icon, MessageIcon::Question);
        }
    }
}

// The check admits only a person the list offers, whatever the window was
// given: a disabled person or one of another class knows a right password.
TEST_F(LoginTest, TheCheckAdmitsOnlyThePersonsTheListOffers)
{
    // A person given a password but no user mapping: the password is right, yet the list never
    // offers this person.
    fx.server().connection().execute(Sql("INSERT INTO bpro.person_table (person_name, person_password) VALUES (?, ?)",
                                         {QStringLiteral("ELLA"), storedPasswordForm(QStringLiteral("pw"))}));
    Login login(fx.context());
    login.start();
    struct Case {
        const char* person;
        bool accepted;
    };
    const Case cases[] = {
        {"BALA", true},    // counter and REPORTS
        {"DEEPA", false},  // disabled
        {"deepa ", false}, // disabled, typed as the server compared it
        {"CHITRA", false}, // a supervisor only
        {"ELLA", false},   // mapped to no user
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.person);
        fx.context().loggedInUser.clear();
        fx.prompter().clear();
        EXPECT_EQ(login.check(QString::fromLatin1(c.person), QStringLiteral("pw")), c.accepted);
        // Acceptance sets the signed-in user to the typed name; refusal leaves it empty and shows
        // the one refusal text.
        EXPECT_EQ(fx.context().loggedInUser, c.accepted ? QString::fromLatin1(c.person) : QString());
        EXPECT_EQ(fx.prompter().texts(), c.accepted ? QStringList()
                                                    : QStringList{QStringLiteral("Invalid/Wrong Password Please Try Again...")});
    }
}

// A typed password whose stored form differs from that of the given one in
// letter case alone.
QString caseTwinOf(const QString& password)
{
    // For each character, looks through the printable characters for one whose stored form is the
    // case-swapped stored form of this one; if the form has no case, or no character matches, the
    // original character is kept.
    QString twin;
    for (const QChar c : password) {
        const QChar stored = storedPasswordForm(QString(c)).at(0);
        const QChar swapped = stored.isUpper() ? stored.toLower() : stored.toUpper();
        QChar pick = c;
        for (char16_t u = 0x20; u <= 0x7E && swapped != stored; ++u)
            if (storedPasswordForm(QString(QChar(u))).at(0) == swapped)
                pick = QChar(u);
        twin.append(pick);
    }
    return twin;
}

TEST_F(LoginTest, TheStoredFormIsComparedExactly)
{
    Login login(fx.context());
    login.start();
    const QString twin = caseTwinOf(QStringLiteral("secret12"));
    ASSERT_NE(twin, QStringLiteral("secret12"));
    // Guards the test itself: the twin must differ as typed and still match the stored form when
    // case is ignored, so refusing it shows that the form is compared with case.
    ASSERT_EQ(storedPasswordForm(twin).compare(storedPasswordForm(QStringLiteral("secret12")), Qt::CaseInsensitive), 0);
    EXPECT_FALSE(login.check(QStringLiteral("ANITA"), twin));
    EXPECT_TRUE(fx.context().loggedInUser.isEmpty());
    // The name is still matched without regard to case while the password form is not.
    EXPECT_TRUE(login.check(QStringLiteral("Anita"), QStringLiteral("secret12")));
}

// Meridal's user tables as rows of text, to be written as they stand.
struct MeridalUsers {
    // Pairs of person name and user name, written as they stand, blanks included.
    std::vector<std::pair<const char*, const char*>> mappings; // person, user
    // Pairs of user name and user class.
    std::vector<std::pair<const char*, const char*>> users;    // user, class
    std::vector<const char*> disabled;
};

void replaceUsers(SqlConnection& db, const MeridalUsers& users)
{
    // Empties all three tables first, so that each case sees only its own rows.
    for (const char* table : {"person_user_mapping_table", "user_table", "disabled_person_table"})
        db.execute(Sql(QStringLiteral("DELETE FROM bpro.%1").arg(QLatin1String(table))));
    for (const auto& [person, user] : users.mappings)
        db.execute(Sql("INSERT INTO bpro.person_user_mapping_table (person_name, user_name) VALUES (?, ?)",
                       {QString::fromLatin1(person), QString::fromLatin1(user)}));
    for (const auto& [user, userClass] : users.users)
        db.execute(Sql("INSERT INTO bpro.user_table (user_name, user_class) VALUES (?, ?)",
                       {QString::fromLatin1(user), QString::fromLatin1(userClass)}));
    for (const char* person : users.disabled)
        db.execute(Sql("INSERT INTO bpro.disabled_person_table (person_name) VALUES (?)", {QString::fromLatin1(person)}));
}

// The server compared the names, users and classes ignoring trailing blanks
// and case; a leading blank it kept.
TEST_F(LoginTest, TheListComparesMeridalsTextsAsTheServerDid)
{
    struct Case {
        const char* name;
        MeridalUsers users;
        QStringList listed;
    };
    const QStringList anita{QStringLiteral("ANITA")};
    // Trailing blanks and letter case are ignored in names, users and classes, while a leading
    // blank makes a different value. A person stored twice, once differing only by trailing blanks
    // or case, is listed once, and names are listed in order regardless of their blanks.
    const Case cases[] = {
        {"counter class with trailing blanks", {{{"ANITA", "u1"}}, {{"u1", "counter  "}}, {}}, anita},
        {"reports class with a trailing blank", {{{"ANITA", "u1"}}, {{"u1", "REPORTS "}}, {}}, anita},
        {"class in another case", {{{"ANITA", "u1"}}, {{"u1", "Reports"}}, {}}, anita},
        {"class with a leading blank", {{{"ANITA", "u1"}}, {{"u1", " counter"}}, {}}, {}},
        {"another class", {{{"ANITA", "u1"}}, {{"u1", "counters"}}, {}}, {}},
        {"mapped user with a trailing blank", {{{"ANITA", "u1 "}}, {{"u1", "counter"}}, {}}, anita},
        {"user of the user list with a trailing blank", {{{"ANITA", "u1"}}, {{"u1  ", "counter"}}, {}}, anita},
        {"mapped user in another case", {{{"ANITA", "U1"}}, {{"u1", "counter"}}, {}}, anita},
        {"disabled with a trailing blank", {{{"ANITA", "u1"}}, {{"u1", "counter"}}, {"ANITA "}}, {}},
        {"mapped with a trailing blank, disabled without", {{{"ANITA  ", "u1"}}, {{"u1", "counter"}}, {"ANITA"}}, {}},
        {"disabled in another case", {{{"ANITA", "u1"}}, {{"u1", "counter"}}, {"Anita"}}, {}},
        {"disabled with a leading blank is someone else", {{{"ANITA", "u1"}}, {{"u1", "counter"}}, {" ANITA"}}, anita},
        {"one person with and without a trailing blank",
         {{{"ANITA", "u1"}, {"ANITA ", "u2"}}, {{"u1", "counter"}, {"u2", "REPORTS"}}, {}},
         anita},
        {"one person in two cases", {{{"anita", "u1"}, {"ANITA", "u2"}}, {{"u1", "counter"}, {"u2", "REPORTS"}}, {}}, anita},
        {"persons in order whatever their blanks",
         {{{"BALA ", "u1"}, {"anita", "u1"}, {"Chitra", "u1"}}, {{"u1", "counter"}}, {}},
         {QStringLiteral("anita"), QStringLiteral("BALA"), QStringLiteral("Chitra")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replaceUsers(fx.server().connection(), c.users);
        // A new Login for each case, since start reads the tables that the case has just written.
        Login login(fx.context());
        ASSERT_EQ(login.start(), Login::Start::Ready);
        EXPECT_EQ(login.persons(), c.listed);
    }
}

TEST_F(LoginTest, TheCheckComparesTheNameAsTheServerDidAndTheFormExactlyButForTrailingBlanks)
{
    struct Case {
        const char* name;
        const char* storedName;
        QString storedForm;
        const char* typedName;
        QString typedPassword;
        bool accepted;
    };
    const QString form = storedPasswordForm(QStringLiteral("secret12"));
    const QString secret = QStringLiteral("secret12");
    // The name ignores trailing blanks and case but not a leading blank. The stored form ignores
    // only trailing blanks: one extra character or a leading blank refuses a right password.
    const Case cases[] = {
        {"name stored with a trailing blank", "ROHIT ", form, "ROHIT", secret, true},
        {"name stored with blanks, typed in another case", "ROHIT  ", form, "rohit", secret, true},
        {"name stored with a leading blank", " ROHIT", form, "ROHIT", secret, false},
        {"form stored with trailing blanks", "ROHIT", form + QStringLiteral("  "), "ROHIT", secret, true},
        {"form stored with one more character", "ROHIT", form + QStringLiteral("x"), "ROHIT", secret, false},
        {"form stored with a leading blank", "ROHIT", QStringLiteral(" ") + form, "ROHIT", secret, false},
    };
    // One mapping for the whole test, inserted before Login starts so the person is in its list;
    // only the person row changes per case.
    fx.server().connection().execute(
        Sql("INSERT INTO bpro.person_user_mapping_table (person_name, user_name) VALUES ('ROHIT', 'u_counter')"));
    Login login(fx.context());
    login.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SqlConnection& db = fx.server().connection();
        // Deletes by the trimmed name, so the row of an earlier case goes whatever blanks it was
        // stored with.
        db.execute(Sql("DELETE FROM bpro.person_table WHERE rtrim(ltrim(person_name)) = 'ROHIT'"));
        db.execute(Sql("INSERT INTO bpro.person_table (person_name, person_password) VALUES (?, ?)",
                       {QString::fromLatin1(c.storedName), c.storedForm}));
        fx.context().loggedInUser.clear();
        fx.prompter().clear();
        EXPECT_EQ(login.check(QString::fromLatin1(c.typedName), c.typedPassword), c.accepted);
        // Acceptance signs in the name as typed, not as stored.
        EXPECT_EQ(fx.context().loggedInUser, c.accepted ? QString::fromLatin1(c.typedName) : QString());
        EXPECT_EQ(fx.prompter().messages().size(), c.accepted ? 0u : 1u);
    }
}

// No character's form is a blank, which the server's comparison and the
// check's trimming would drop: a password that ends or begins with any
// printable character signs in with that character and only with it.
TEST(PasswordForm, NoPrintableCharacterBecomesABlankAndNoTwoShareAForm)
{
    // Checks each of the 95 characters from blank to tilde: each maps to exactly one character,
    // never to a blank, and no two map to the same one.
    QSet<QChar> forms;
    for (char16_t u = 0x20; u <= 0x7E; ++u) {
        const QString form = storedPasswordForm(QString(QChar(u)));
        ASSERT_EQ(form.size(), 1) << int(u);
        EXPECT_NE(form.at(0), QLatin1Char(' ')) << int(u);
        forms.insert(form.at(0));
    }
    EXPECT_EQ(forms.size(), 95);
    // Pins one multi-character password, including a character outside that range, to its expected
    // stored form.
    EXPECT_EQ(storedPasswordForm(QStringLiteral("\\ ac\u00e9")), QStringLiteral("cNH\u00a7\u00e9"));
}

TEST_F(LoginTest, EveryCharacterOfThePasswordCountsAtEitherEnd)
{
    struct Case {
        const char* stored;
        const char* typed;
        bool accepted;
    };
    // A backslash or a blank at either end counts as a character: a password stored with a
    // trailing blank refuses one typed without it, and the reverse. This holds because no
    // character's form is a blank that trimming could drop.
    const Case cases[] = {
        {"pass\\", "pass\\", true}, {"pass\\", "pass", false}, {"\\pass", "\\pass", true},
        {"pass ", "pass ", true},   {"pass ", "pass", false},   {" pass", " pass", true},
        {"pass", "pass ", false},
    };
    fx.server().connection().execute(
        Sql("INSERT INTO bpro.person_user_mapping_table (person_name, user_name) VALUES ('ROHIT', 'u_counter')"));
    Login login(fx.context());
    login.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.typed);
        SqlConnection& db = fx.server().connection();
        // The name is stored without blanks in this test, so an exact delete removes the previous
        // case's row.
        db.execute(Sql("DELETE FROM bpro.person_table WHERE person_name = 'ROHIT'"));
        db.execute(Sql("INSERT INTO bpro.person_table (person_name, person_password) VALUES ('ROHIT', ?)",
                       {storedPasswordForm(QString::fromLatin1(c.stored))}));
        fx.prompter().clear();
        EXPECT_EQ(login.check(QStringLiteral("ROHIT"), QString::fromLatin1(c.typed)), c.accepted);
    }
}

TEST_F(LoginTest, SignificantPasswordKeepsAtMostEightCharacters)
{
    // A longer password is cut to its first eight characters; a shorter one comes back whole.
    EXPECT_EQ(Login::significantPassword(QStringLiteral("123456789")), QStringLiteral("12345678"));
    EXPECT_EQ(Login::significantPassword(QStringLiteral("1234567")), QStringLiteral("1234567"));
}

TEST(LoginStart, WithoutSettingsItAsksForThemAndListsOverTheirConnection)
{
    ProgramFolderFixture fx;
    fx.server().createMeridal();
    fx.server().addPerson({QStringLiteral("ANITA"), QStringLiteral("pw"), QStringLiteral("u"), QStringLiteral("counter")});
    // Stands in for the user entering settings in the window: the hook connects the fixture so
    // that start can go on.
    fx.windows().onServerSettings = [&] { fx.connect(); };
    Login login(fx.context());
    EXPECT_EQ(login.start(), Login::Start::Ready);
    // With no stored settings, start shows one information message and then the settings window
    // exactly once before listing.
    EXPECT_EQ(fx.prompter().texts(), QStringList{QStringLiteral("SQL Information not found. Press any key to continue...")});
    EXPECT_EQ(fx.prompter().messages().front().title, QStringLiteral("Info Done"));
    EXPECT_EQ(fx.windows().serverSettingsShown, 1);
    EXPECT_EQ(login.persons(), QStringList{QStringLiteral("ANITA")});
}

// A sealed password that cannot be opened here locks nobody out: it is
// treated as settings never entered.
TEST(LoginStart, AnUnreadableSealedPasswordLeadsThroughTheSettingsWindowToTheList)
{
    struct Case {
        const char* name;
        // Each case spoils the key file that opens the sealed password in its own way, after valid
        // settings were stored.
        std::function<void(const QString& keyFile)> spoil;
    };
    const Case cases[] = {
        {"key file missing", [](const QString& keyFile) { QFile::remove(keyFile); }},
        {"key file damaged",
         [](const QString& keyFile) {
             QFile file(keyFile);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("damaged");
         }},
        {"key file of another user",
         [](const QString& keyFile) {
             QFile::remove(keyFile);
             SecretBox(keyFile).seal(QStringLiteral("another key"));
         }},
        {"key file others may read",
         [](const QString& keyFile) {
             // The owner can still read the file, but others may read it too, which also makes the
             // sealed password unreadable.
             QFile::setPermissions(keyFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
         }},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case, since each spoil changes the folder's key file for good.
        ProgramFolderFixture fx;
        fx.server().createMeridal();
        fx.server().createMoneyOrderTables();
        fx.server().addPerson({QStringLiteral("ANITA"), QStringLiteral("pw"), QStringLiteral("u"), QStringLiteral("counter")});
        storeSettings(fx.context(), QStringLiteral("HOSERVER"), QString::fromLatin1(ProgramFolderFixture::saPassword));
        c.spoil(fx.context().keyFile);
        fx.windows().onServerSettings = [&] { fx.connect(); };
        Login login(fx.context());
        // Starts at a value other than Ready, so that a thrown exception leaves the check below
        // failing.
        Login::Start start = Login::Start::DatabaseMissing;
        ASSERT_NO_THROW(start = login.start()) << c.name;
        EXPECT_EQ(start, Login::Start::Ready) << c.name;
        ASSERT_EQ(fx.prompter().messages().size(), 1u) << c.name;
        const Message& m = fx.prompter().messages().front();
        // One message telling the user to enter the settings again, the settings window once, then
        // the list; the program is not asked to quit.
        EXPECT_TRUE(m.text.endsWith(QStringLiteral("Enter the server settings again."))) << c.name;
        EXPECT_EQ(m.title, QStringLiteral("Info Done")) << c.name;
        EXPECT_EQ(fx.windows().serverSettingsShown, 1) << c.name;
        EXPECT_EQ(login.persons(), QStringList{QStringLiteral("ANITA")}) << c.name;
        EXPECT_FALSE(fx.context().quitRequested) << c.name;
    }
}

TEST(LoginStart, AnEmptyLocalStoreIsNamedWithWhatItLacks)
{
    ProgramFolderFixture fx;
    // The store is closed before it is cut to zero bytes; start must then throw an error naming
    // the file with native separators.
    fx.context().closeLocalStore();
    QFile(LocalStore::pathIn(fx.folder())).resize(0);
    Login login(fx.context());
    try {
        login.start();
        ADD_FAILURE() << "an empty local store was used";
    } catch (const Error& e) {
        EXPECT_EQ(e.description(), QStringLiteral("The local store %1 has no table serinfo: the file is empty or is not"
                                                  " the tool's local store.")
                                       .arg(QDir::toNativeSeparators(LocalStore::pathIn(fx.folder()))));
    }
}

TEST(LoginStart, AClearTextLoginRowOpensTheSettingsThenEnds)
{
    ProgramFolderFixture fx;
    // A settings row whose login is stored in clear text opens the settings window once, and start
    // then ends the program.
    fx.context().localStore().saveSerinfo({QStringLiteral("HOSERVER"), QStringLiteral("sa"), QStringLiteral("x")});
    Login login(fx.context());
    EXPECT_THROW(login.start(), ProgramEnded);
    EXPECT_EQ(fx.windows().serverSettingsShown, 1);
}

TEST(LoginStart, AMissingToolDatabaseHandsOverToTheSettingsWindow)
{
    ProgramFolderFixture fx;
    // The server has the user tables but not the money-order tables; start hands over without
    // building a list.
    fx.server().createMeridal();
    storeSettings(fx.context(), QStringLiteral("HOSERVER"), QString::fromLatin1(ProgramFolderFixture::saPassword));
    Login login(fx.context());
    EXPECT_EQ(login.start(), Login::Start::DatabaseMissing);
    EXPECT_TRUE(login.persons().isEmpty());
}

TEST(LoginStart, AServerThatRefusesTheStoredPasswordEndsTheProgram)
{
    ProgramFolderFixture fx;
    // A stored password the server refuses ends the program after one critical message carrying
    // the server's login failure.
    storeSettings(fx.context(), QStringLiteral("HOSERVER"), QStringLiteral("not the password"));
    Login login(fx.context());
    EXPECT_THROW(login.start(), ProgramEnded);
    ASSERT_EQ(fx.prompter().messages().size(), 1u);
    EXPECT_EQ(fx.prompter().messages().front().icon, MessageIcon::Critical);
    EXPECT_TRUE(fx.prompter().messages().front().text.contains(QStringLiteral("Login failed")));
}

// Files whose placing was cut short are put right only by a start that
// reaches the server: a login that cannot reach it, at the start or at the
// check, tells the clerk to upload and send none of them, and leaves them.
TEST_F(LoginTest, ALoginThatCannotReachTheServerNamesTheFilesCutShort)
{
    // One leftover file of each kind whose making was cut short, written fresh into the program
    // folder before each case.
    const QStringList cutShort{QStringLiteral("ttum_files.placing"),
                               QStringLiteral("388001_res_manualpay_12122026.moh.partial")};
    const QStringList told{
        QStringLiteral("The program folder holds TTUM files whose placing is not finished, and the server could not "
                       "be reached, so they could not be put right now. Upload none of the TTUM files until the next "
                       "start or Generate has put them right."),
        QStringLiteral("The program folder holds a manual-payment file whose making is not finished, and the server "
                       "could not be reached, so it could not be put right now. Send no manual-payment file until the "
                       "next start or Generate XML has put it right.")};
    struct Case {
        const char* name;
        std::function<void(Login&)> login;
    };
    const Case cases[] = {
        {"the stored server is gone",
         [&](Login& login) {
             // Settings naming a server that does not exist, so start itself cannot connect.
             storeSettings(fx.context(), QStringLiteral("GONE"), QString::fromLatin1(ProgramFolderFixture::saPassword));
             login.start();
         }},
        {"the server is gone by the check",
         [&](Login& login) {
             ASSERT_EQ(login.start(), Login::Start::Ready);
             // Start succeeds, then the server name is changed so that only the check fails to
             // connect.
             fx.context().serverName = QStringLiteral("GONE");
             login.check(QStringLiteral("ANITA"), QStringLiteral("secret12"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : cutShort) {
            QFile file(QDir(fx.folder()).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("a placing cut short\n");
        }
        fx.prompter().clear();
        Login login(fx.context());
        EXPECT_THROW(c.login(login), ProgramEnded);
        const QStringList texts = fx.prompter().texts();
        // Three messages in order: the connection error naming the missing server, then the two
        // warnings, one for each kind of file left.
        ASSERT_EQ(texts.size(), 3) << texts.join('\n').toStdString();
        EXPECT_TRUE(texts[0].contains(QStringLiteral("\"GONE\" does not exist"))) << texts[0].toStdString();
        EXPECT_EQ(texts.mid(1), told);
        // The files are left in place for a later start that reaches the server.
        for (const QString& name : cutShort)
            EXPECT_TRUE(QFile::exists(QDir(fx.folder()).filePath(name))) << name.toStdString();
        // The first case stored settings for the missing server, so valid ones are written back
        // before the next case.
        storeSettings(fx.context(), QString::fromLatin1(ProgramFolderFixture::serverName),
                      QString::fromLatin1(ProgramFolderFixture::saPassword));
    }
}

TEST_F(LoginTest, AToolDatabaseHeldByAnotherProgramIsInUseNotDamaged)
{
    // Another program holds the tool database's file while start runs.
    test::ForeignLock lock(fx.server().server().databaseFile(QStringLiteral("dedaridiz")));
    Login login(fx.context());
    // An in-use database ends the program and asks it to quit, with one critical in-use message
    // rather than one about damage.
    EXPECT_THROW(login.start(), ProgramEnded);
    EXPECT_TRUE(fx.context().quitRequested);
    ASSERT_EQ(fx.prompter().messages().size(), 1u);
    const Message& m = fx.prompter().messages().front();
    EXPECT_EQ(m.icon, MessageIcon::Critical);
    EXPECT_EQ(m.text, test::inUseMessage);
}

TEST(StoredSettings, TheSaPasswordIsSealedAndTheLoginNameShifted)
{
    ProgramFolderFixture fx;
    // Blanks around both values are trimmed before storing.
    storeSettings(fx.context(), QStringLiteral("  hoserver "), QStringLiteral(" Sa#Pass 1 "));
    const auto row = fx.context().localStore().serinfo();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->serverName, QStringLiteral("hoserver"));
    // The stored login is not kept as plain text and the stored password does not show the typed
    // one.
    EXPECT_NE(row->login, QStringLiteral("SA"));
    EXPECT_FALSE(storedLoginIsClearText(row->login));
    EXPECT_FALSE(row->password.contains(QStringLiteral("Pass")));
    // A different value first, so the read is seen to overwrite it.
    fx.context().saPassword = QStringLiteral("previous");
    ASSERT_TRUE(readStoredSettings(fx.context()));
    EXPECT_EQ(fx.context().saPassword, QStringLiteral("Sa#Pass 1"));
    // The length of the trimmed password: 9 characters.
    EXPECT_EQ(fx.context().cryptLength, 9);
}

TEST(StoredSettings, AnEmptySerinfoLeavesThePasswordAsItWas)
{
    ProgramFolderFixture fx;
    // With no settings row, the read reports false and leaves the context's password untouched.
    fx.context().saPassword = QStringLiteral("previous");
    EXPECT_FALSE(readStoredSettings(fx.context()));
    EXPECT_EQ(fx.context().saPassword, QStringLiteral("previous"));
}

} // namespace
} // namespace corvalis
