#pragma once

#include <QDate>
#include <QString>
#include <Qt>
#include <functional>
#include <initializer_list>

class QComboBox;
class QDateEdit;
class QWidget;

namespace corvalis {

class Prompter;

// A date picker showing dd/mm/yyyy, with a calendar to drop down. Tab and
// Shift+Tab move to the next or previous control of the window; the arrow
// keys move between day, month and year. A date typed is read whole when the
// field is left or Enter is pressed (ui/typed_date.h): taken as typed, or
// refused through `prompter` under the window's title, the field keeping its
// earlier date and the focus.
QDateEdit* datePicker(const QString& objectName, const QDate& date, Prompter& prompter, QWidget* parent);

// A drop-down list the user can only pick from, never type into.
QComboBox* pickList(const QString& objectName, QWidget* parent);

// Enter in a pick list: a blank choice shows `blankMessage` under `title` and
// leaves the list usable with the focus in it; a choice runs `chosen`.
void checkChoiceOnEnter(QComboBox* list, Prompter& prompter, const QString& blankMessage, const QString& title,
                        std::function<void()> chosen);

// Whether a focus change is the user's own move to or from a field. The
// focus that comes back when a message box, another window or a popup closes
// (a calendar or a list picked from with the mouse) is none: a field that
// reacts to it would undo what was just picked.
bool isFieldFocusMove(Qt::FocusReason reason);

// When a field's leaving is checked.
enum class FocusLeaveCheck {
    // As the focus goes: for an action that only enables or moves on.
    AtOnce,
    // Once the move has settled, and only for a move by key or mouse, not for
    // the window's own setFocus: for an action that may show a message or
    // take the focus back, which in the middle of a mouse press would swallow
    // the click.
    Deferred,
};

// Runs `action` when the focus leaves `field` for another field of its window
// (not for a message box or the field's own drop-down), unless it goes to
// one of `except`.
void whenFocusLeaves(QWidget* field, std::function<void()> action, std::initializer_list<QWidget*> except = {},
                     FocusLeaveCheck check = FocusLeaveCheck::AtOnce);

} // namespace corvalis
