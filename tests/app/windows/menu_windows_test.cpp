#include "ui/windows/gui_support.h"
#include "app/windows/main_frame.h"
#include "app/main_menu.h"
#include "app/startup_pending.h"
#include "app/windows/task_windows.h"
#include "context/menu_state.h"
#include "db/server_connection.h"
#include "support/fixtures.h"

#include <QAction>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

using test::ProgramFolderFixture;

bool shownEnabled(const LodgeMain& frame, const char* entry)
{
    return frame.action(QString::fromLatin1(entry))->isEnabled();
}

// The names as the menu bar holds them, left to right.
QStringList namesInTheMenu()
{
    QStringList names;
    for (const MenuItem& item : mainMenu()) {
        if (item.entries.empty())
            names << item.name;
        for (const MenuEntry& entry : item.entries)
            names << entry.name;
    }
    return names;
}

// The names sorted and joined, so that a failure shows them as text.
std::string sorted(QStringList names)
{
    names.sort();
    return names.join(QLatin1Char(' ')).toStdString();
}

TEST(MenuEntryNames, EveryNameTheCodeUsesIsOneTheMenuHolds)
{
    const QStringList inMenu = namesInTheMenu();
    QStringList constants;
    for (QLatin1StringView name : menu::entries)
        constants << name;
    EXPECT_EQ(constants.join(QLatin1Char(' ')).toStdString(), inMenu.join(QLatin1Char(' ')).toStdString())
        << "the list beside the constants and the menu differ";

    // Every entry but the frame's own Exit opens a window, and no window is
    // registered under a name the menu lacks.
    QStringList withAWindow = inMenu;
    withAWindow.removeOne(QString(menu::exit));
    EXPECT_EQ(sorted(entriesWithAWindow()), sorted(withAWindow));

    for (const QStringList& used : {headOfficeEntries(), startup::dayRoadEntries()})
        for (const QString& name : used)
            EXPECT_TRUE(inMenu.contains(name)) << name.toStdString();
}

TEST(MenuEntryNames, AMenuStateRefusesANameTheMenuDoesNotHoldAndChangesNothing)
{
    const char* const unknown[] = {
        "pdata",      // the case differs
        "Pdata ",     // a trailing blank
        "",
        "Tools",      // a menu, not an entry
        "Exit",
    };
    for (const char* name : unknown) {
        SCOPED_TRACE(name);
        MenuState state;
        int told = 0;
        state.setListener([&told] { ++told; });
        EXPECT_THROW(state.isEnabled(QString::fromLatin1(name)), Error);
        EXPECT_THROW(state.setEnabled(QString::fromLatin1(name), false), Error);
        EXPECT_THROW(state.setEnabled(QStringList{menu::Pdata, QString::fromLatin1(name)}, false), Error);
        EXPECT_TRUE(state.isEnabled(menu::Pdata)) << "a refused list changes none of its names";
        EXPECT_EQ(told, 0);
    }
}

// A Load that decides against its window (Backup-Restore away from the
// server) leaves the menu nothing to show.
TEST(TaskWindows, ALoadThatDecidesAgainstTheWindowShowsNone)
{
    ProgramFolderFixture fx;
    storeSettings(fx.context(), QString::fromLatin1(ProgramFolderFixture::serverName),
                  QString::fromLatin1(ProgramFolderFixture::saPassword));
    fx.connect();
    fx.locale() = FixedLocaleInfo(QStringLiteral("dd/MM/yyyy"), QStringLiteral("counter-pc"));
    EXPECT_FALSE(taskWindowFor(menu::Bakres)(fx.context(), nullptr));
    EXPECT_EQ(fx.prompter().texts().last(), QStringLiteral("This option will work only in server, Hence exits.."));
}

// The office mapping task enables entries while the frame is shown; the
// frame follows without a restart.
TEST(MainFrameMenu, TheFrameShowsEveryChangeOfTheMenuStateAtOnce)
{
    ProgramFolderFixture fx;
    LodgeMain frame(fx.context());
    EXPECT_TRUE(shownEnabled(frame, "ServerInfo"));
    EXPECT_TRUE(shownEnabled(frame, "exit")) << "Exit has no window of its own and is usable all the same";
    fx.context().menu.setEnabled(QStringList{QStringLiteral("ServerInfo"), QStringLiteral("exit")}, false);
    EXPECT_FALSE(shownEnabled(frame, "ServerInfo"));
    EXPECT_FALSE(shownEnabled(frame, "exit"));
    fx.context().menu.setEnabled(QStringLiteral("ServerInfo"), true);
    EXPECT_TRUE(shownEnabled(frame, "ServerInfo"));
    EXPECT_FALSE(shownEnabled(frame, "exit"));
}

TEST(MainFrameMenu, AClosedFrameNoLongerListens)
{
    ProgramFolderFixture fx;
    {
        LodgeMain frame(fx.context());
    }
    fx.context().menu.setEnabled(QStringLiteral("ServerInfo"), false); // must not reach the closed frame
    EXPECT_FALSE(fx.context().menu.isEnabled(QStringLiteral("ServerInfo")));
}

TEST(ReportingHandler, AFailureIsShownAndTheWindowStaysUsable)
{
    ProgramFolderFixture fx;
    const bool completed = runReportingHandler(fx.context(), QStringLiteral("Info Data"),
                                               [] { throw Error(QStringLiteral("Disk full")); });
    EXPECT_FALSE(completed);
    EXPECT_FALSE(fx.context().quitRequested);
    EXPECT_EQ(fx.prompter().texts(), QStringList{QStringLiteral("Disk full")});
    EXPECT_EQ(fx.prompter().messages()[0].title, QStringLiteral("Info Data"));
}

TEST(ReportingHandler, TheEndOfTheProgramStillEndsIt)
{
    ProgramFolderFixture fx;
    EXPECT_FALSE(runReportingHandler(fx.context(), [&] { fx.context().endProgram(); }));
    EXPECT_TRUE(fx.context().quitRequested);
    EXPECT_TRUE(fx.prompter().messages().empty());
}

} // namespace
} // namespace corvalis
