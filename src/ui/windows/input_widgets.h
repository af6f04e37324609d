#pragma once

#include <QDate>
#include <QString>
#include <functional>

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

} // namespace corvalis
