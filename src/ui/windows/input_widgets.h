#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <initializer_list>

class QComboBox;
class QDateEdit;
class QWidget;

namespace corvalis {

class Prompter;

// A date picker showing dd/mm/yyyy, with a calendar to drop down.
QDateEdit* datePicker(const QString& objectName, const QDate& date, QWidget* parent);

// A drop-down list the user can only pick from, never type into.
QComboBox* pickList(const QString& objectName, QWidget* parent);

// Enter in a pick list: a blank choice shows `blankMessage` under `title` and
// leaves the list usable with the focus in it; a choice runs `chosen`.
void checkChoiceOnEnter(QComboBox* list, Prompter& prompter, const QString& blankMessage, const QString& title,
                        std::function<void()> chosen);

// Runs `action` when the focus leaves `field` for another field of its window
// (not for a message box or the field's own drop-down), unless it goes to
// one of `except`.
void whenFocusLeaves(QWidget* field, std::function<void()> action, std::initializer_list<QWidget*> except = {});

} // namespace corvalis
