/*
 * Builds the main frame over the MenuState held in the AppContext. The constructor registers a
 * listener that re-applies that state to the actions, and the destructor removes it. An action is
 * enabled when the state allows it and it is exit or taskWindowFor finds a window for it.
 * openEntry hands every entry except exit to openTaskWindow. loadThenShow runs the start-up and
 * shows the frame only if no end was requested.
 */
#include "app/windows/main_frame.h"

#include "app/main_menu.h"
#include "app/startup_sequence.h"
#include "ui/windows/gui_support.h"
#include "app/windows/task_windows.h"
#include "context/app_context.h"
#include "context/menu_entries.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace corvalis {

LodgeMain::LodgeMain(AppContext& context, QWidget* parent) : QMainWindow(parent), context_(context)
{
    setObjectName(QStringLiteral("LodgeMain"));
    setWindowTitle(QStringLiteral("Tool for Creation of HTTUM data for Dazod Payment"));
    resize(900, 600);
    buildMenu();
    applyMenuState();
    // The listener is registered after the first direct applyMenuState.
    context_.menu.setListener([this] { applyMenuState(); });
}

// The listener captures this, so clearing it keeps the context from calling into a destroyed
// frame.
LodgeMain::~LodgeMain() { context_.menu.setListener({}); }

MenuState& LodgeMain::menuState() { return context_.menu; }

void LodgeMain::buildMenu()
{
    QMenuBar* bar = menuBar();
    const auto addAction = [this](QAction* action, const QString& name) {
        action->setObjectName(name);
        actions_.insert(name, action);
        connect(action, &QAction::triggered, this, [this, name] { openEntry(name); });
    };
    for (const MenuItem& item : mainMenu()) {
        if (item.entries.empty()) {
            addAction(bar->addAction(item.caption), item.name);
            continue;
        }
        QMenu* menu = bar->addMenu(item.caption);
        menu->setObjectName(item.name);
        for (const MenuEntry& entry : item.entries)
            addAction(menu->addAction(entry.caption), entry.name);
    }
}

void LodgeMain::applyMenuState()
{
    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it)
        it.value()->setEnabled(context_.menu.isEnabled(it.key())
                               && (it.key() == menu::exit || taskWindowFor(it.key())));
}

void LodgeMain::openEntry(const QString& entry)
{
    runHandler(context_, [&] {
        if (entry == menu::exit)
            exit_Click();
        else
            openTaskWindow(context_, entry, this);
    });
}

void LodgeMain::MDIForm_Load()
{
    // There is no explicit refresh here; this relies on the listener set in the constructor.
    runHandler(context_, [this] { runStartup(context_, context_.menu); });
}

bool LodgeMain::loadThenShow()
{
    MDIForm_Load();
    // A start-up that ended the program returns false, and run then leaves before the event loop
    // starts.
    if (context_.quitRequested)
        return false;
    show();
    return true;
}

void LodgeMain::exit_Click() { exitCheck(context_); }

} // namespace corvalis
