#pragma once

#include <QString>
#include <vector>

namespace corvalis {

struct AppContext;

struct MenuEntry {
    QString name;    // `cbsoffice`
    QString caption; // "Mapping CBS Office"
};

// A top-level item of the menu bar: a menu of entries, or one entry alone.
struct MenuItem {
    QString name;
    QString caption;
    std::vector<MenuEntry> entries; // empty for ServerInfo and Exit
};

// The menu bar of the main frame, left to right, as the users know it.
const std::vector<MenuItem>& mainMenu();

// Exit: warns while Finacle credits are not posted, then the program ends in
// every case.
void exitCheck(AppContext& context);

} // namespace corvalis
