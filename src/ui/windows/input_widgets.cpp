#include "ui/windows/input_widgets.h"

#include "ui/input.h"
#include "ui/windows/key_policy.h"

#include <QComboBox>
#include <QDateEdit>

namespace corvalis {

QDateEdit* datePicker(const QString& objectName, const QDate& date, QWidget* parent)
{
    auto* picker = new QDateEdit(date, parent);
    picker->setObjectName(objectName);
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    picker->setCalendarPopup(true);
    return picker;
}

QComboBox* pickList(const QString& objectName, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(objectName);
    list->setEditable(false);
    return list;
}

void checkChoiceOnEnter(QComboBox* list, Prompter& prompter, const QString& blankMessage, const QString& title,
                        std::function<void()> chosen)
{
    keys::onEnter(list, [list, &prompter, blankMessage, title, chosen = std::move(chosen)] {
        if (input::confirmChoice(prompter, list->currentText(), blankMessage, title)) {
            chosen();
            return;
        }
        list->setEnabled(true);
        list->setFocus();
    });
}

} // namespace corvalis
