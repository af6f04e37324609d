#pragma once

#include "context/menu_state.h"

#include <QHash>
#include <QMainWindow>

class QAction;

namespace corvalis {

struct AppContext;

// The main frame: a menu bar and nothing else. Every task opens modally
// over it, one at a time.
class LodgeMain : public QMainWindow {
    Q_OBJECT
public:
    explicit LodgeMain(AppContext& context, QWidget* parent = nullptr);
    ~LodgeMain() override;

    // MDIForm_Load: the start-up checks, repairs and pending-work reports.
    void MDIForm_Load();
    // Loads the frame, then shows it unless its start-up ended the program:
    // a refusal is never seen over an empty frame. Returns whether it shows.
    bool loadThenShow();
    void exit_Click();

    QAction* action(const QString& entry) const { return actions_.value(entry); }
    MenuState& menuState();
    // Shows the enabled state of the menu entries: an entry is usable when
    // the menu state allows it and a window is registered for it
    // (task_windows.cpp); Exit is the frame's own.
    void applyMenuState();

private:
    void buildMenu();
    void openEntry(const QString& entry);
    AppContext& context_;
    QHash<QString, QAction*> actions_;
};

} // namespace corvalis
