#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace corvalis {

struct AppContext;

// Makes the window of a menu entry for one run of that entry, ready to be
// shown modally over the frame. It may run the window's Load; a window whose
// Load decides not to open returns nullptr.
using TaskWindowFactory = std::function<std::unique_ptr<QDialog>(AppContext&, QWidget* parent)>;

// The window registered for a menu entry (menu::cbsoffice, ...);
// empty when the entry has none yet, and then the frame shows it disabled.
TaskWindowFactory taskWindowFor(const QString& entry);

// Every entry a window is registered for, in no particular order.
QStringList entriesWithAWindow();

// Shows the entry's window modally over the parent and returns when it
// closes. The end of the program asked for inside it unwinds the caller too.
void openTaskWindow(AppContext& context, const QString& entry, QWidget* parent);

} // namespace corvalis
