#include "ui/windows/input_widgets.h"

#include "platform/sql_values.h"
#include "ui/input.h"
#include "ui/windows/key_policy.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>

namespace corvalis {

QDateEdit* datePicker(const QString& objectName, const QDate& date, QWidget* parent)
{
    auto* picker = new QDateEdit(date, parent);
    picker->setObjectName(objectName);
    picker->setDisplayFormat(sqlvalue::displayDateFormat());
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

bool isFieldFocusMove(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

namespace {

class FocusLeaveFilter final : public QObject {
public:
    FocusLeaveFilter(QWidget* field, std::function<void()> action, std::initializer_list<QWidget*> except)
        : QObject(field), action_(std::move(action)), except_(except)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusOut)
            return false;
        if (!isFieldFocusMove(static_cast<QFocusEvent*>(event)->reason()))
            return false;
        // A window closing or being torn down moves the focus nowhere in it.
        auto* field = static_cast<QWidget*>(watched);
        QWidget* next = QApplication::focusWidget();
        if (!next || next == field || next->window() != field->window() || !field->isVisible()
            || except_.contains(next))
            return false;
        action_();
        return false;
    }

private:
    std::function<void()> action_;
    QList<QWidget*> except_;
};

} // namespace

void whenFocusLeaves(QWidget* field, std::function<void()> action, std::initializer_list<QWidget*> except)
{
    field->installEventFilter(new FocusLeaveFilter(field, std::move(action), except));
}

} // namespace corvalis
