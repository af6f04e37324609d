#include "app/windows/gui_support.h"
#include "app/windows/lodge_main.h"
#include "app/main_menu.h"
#include "app/windows/task_windows.h"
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

TEST(MainFrameMenu, OnlyEntriesWithARegisteredWindowAreUsable)
{
    ProgramFolderFixture fx;
    LodgeMain frame(fx.context());
    EXPECT_TRUE(taskWindowFor(QStringLiteral("ServerInfo")));
    EXPECT_TRUE(shownEnabled(frame, "ServerInfo"));
    EXPECT_TRUE(shownEnabled(frame, "exit"));
    // A task whose window nobody has registered yet, while there is one.
    QString unregistered;
    for (const MenuItem& item : mainMenu())
        for (const MenuEntry& entry : item.entries)
            if (unregistered.isEmpty() && !entry.window.isEmpty() && !taskWindowFor(entry.name))
                unregistered = entry.name;
    if (unregistered.isEmpty())
        return;
    EXPECT_TRUE(fx.context().menu.isEnabled(unregistered));
    EXPECT_FALSE(frame.action(unregistered)->isEnabled());
}

// The office mapping task enables entries while the frame is shown; the
// frame follows without a restart.
TEST(MainFrameMenu, TheFrameShowsEveryChangeOfTheMenuStateAtOnce)
{
    ProgramFolderFixture fx;
    LodgeMain frame(fx.context());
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
