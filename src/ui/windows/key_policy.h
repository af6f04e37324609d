#pragma once

#include <QString>
#include <functional>
#include <initializer_list>

class QKeyEvent;
class QWidget;

namespace corvalis::keys {

// The tool's key rules, set once on the application for every window:
// - Enter on a focused push button presses that button;
// - no window has a default button, so Enter that no field acts on presses
//   nothing (Enter in the viewer's report, in a box without a handler); a
//   window that handles Enter itself (keyPressEvent) still gets it;
// - Esc closes no window.
// Message boxes and the file dialog keep their own keys. Windows need not do
// anything: plain QPushButtons and QDialogs follow the rules. A window must
// not make a button its default (setDefault, setAutoDefault after it is
// shown). A report shown in a read-only text with Print and Back buttons is
// thus safe as it is: Enter in the text prints nothing, Enter on a focused
// Print prints once, Esc leaves it open.
void installKeyPolicy();

// The Return key or the keypad's Enter.
bool isEnter(const QKeyEvent& event);

// Enter in `field` runs `action` in place of the field's own handling
// (a date being typed into a picker is taken first). The key rules below
// take an editable pick list's line edit for the list, which holds the
// focus and gets the keys typed in it.
void onEnter(QWidget* field, std::function<void()> action);

// Enter in `field` puts the focus on `next`: the next field, or the action
// button, which a second Enter then presses.
void enterMovesFocus(QWidget* field, QWidget* next);
// The same along a chain: each widget's Enter moves to the one after it.
void enterMovesFocusAlong(std::initializer_list<QWidget*> chain);

// Every key pressed in `field` first runs `action`; the field then takes
// the key as usual.
void onKeyDown(QWidget* field, std::function<void()> action);
// Every character typed in `field` but Enter first runs `action` (keys that
// type nothing, as arrows, Tab or Shift, do not count); the field then takes
// the character as usual.
void onOtherCharacter(QWidget* field, std::function<void()> action);

// The keys of a window itself, for the moments it holds the focus and no
// field of it does: a typed character is taken in upper case, and Enter
// moves the focus to the next field as Tab would. Keys typed in its fields
// are theirs alone.
void windowKeys(QWidget* window);

} // namespace corvalis::keys
