/*
 * Builds the main frame's menu bar from mainMenu. An action is enabled only when the frame's own
 * MenuState allows it and an opener is registered under its name. Choosing an entry runs
 * exit_Click for exit and otherwise the registered opener, then refreshes the menu, all inside
 * runHandler. MDIForm_Load runs the start-up sequence against menu_.
 */
#include "app/windows/lodge_main.h"

#include "app/main_menu.h"
#include "app/startup_sequence.h"
#include "app/windows/gui_support.h"
#include "db/app_context.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace corvalis {

QHash<QString, LodgeMain::WindowOpener>& LodgeMain::windowRegistry()
{
    // A function-local static gives one registry, shared by every frame and created on first use.
    static QHash<QString, WindowOpener> registry;
    return registry;
}

LodgeMain::LodgeMain(AppContext& context, QWidget* parent) : QMainWindow(parent), context_(context)
{
    setObjectName(QStringLiteral("LodgeMain"));
    setWindowTitle(QStringLiteral("Tool for Creation of HTTUM data for Dazod Payment"));
    resize(900, 600);
    buildMenu();
    applyMenuState();
}

void LodgeMain::buildMenu()
{
    QMenuBar* bar = menuBar();
    // The object name and the hash key are the same name, which openEntry and applyMenuState look
    // up.
    const auto addAction = [this](QAction* action, const QString& name) {
        action->setObjectName(name);
        actions_.insert(name, action);
        connect(action, &QAction::triggered, this, [this, name] { openEntry(name); });
    };
    for (const MenuItem& item : mainMenu()) {
        // An item without entries becomes an action directly on the bar.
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
        it.value()->setEnabled(menu_.isEnabled(it.key()) && windowRegistry().contains(it.key()));
}

void LodgeMain::openEntry(const QString& entry)
{
    runHandler(context_, [&] {
        if (entry == QLatin1String("exit")) {
            exit_Click();
            return;
        }
        const auto opener = windowRegistry().value(entry);
        if (opener)
            opener(context_, this);
        // The refresh runs even when no opener was found, since an opened window may have changed
        // menu_.
        applyMenuState();
    });
}

void LodgeMain::MDIForm_Load()
{
    runHandler(context_, [this] { runStartup(context_, menu_); });
    // This runs outside runHandler, so the menu shows the state reached even when the start-up
    // failed.
    applyMenuState();
}

void LodgeMain::exit_Click() { exitCheck(context_); }

} // namespace corvalis
