#pragma once

#include "app/menu_state.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;

namespace corvalis {

struct AppContext;

// The main frame: a menu bar and nothing else. Every task opens modally
// over it, one at a time.
class LodgeMain : public QMainWindow {
    Q_OBJECT
public:
    using WindowOpener = std::function<void(AppContext&, QWidget* parent)>;

    explicit LodgeMain(AppContext& context, QWidget* parent = nullptr);

    // Each task window registers how it opens; an entry whose window is not
    // there is shown disabled.
    static QHash<QString, WindowOpener>& windowRegistry();

    // MDIForm_Load: the start-up checks, repairs and pending-work reports.
    void MDIForm_Load();
    void exit_Click();

    QAction* action(const QString& entry) const { return actions_.value(entry); }
    MenuState& menuState() { return menu_; }
    // Shows the enabled state of the menu entries.
    void applyMenuState();

private:
    void buildMenu();
    void openEntry(const QString& entry);
    AppContext& context_;
    MenuState menu_;
    QHash<QString, QAction*> actions_;
};

} // namespace corvalis
