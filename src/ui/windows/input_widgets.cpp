#include "ui/windows/input_widgets.h"

#include "platform/sql_values.h"
#include "ui/input.h"
#include "ui/windows/key_policy.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace corvalis {

namespace {

// Tab and Shift+Tab leave the field for the next or the previous control, as
// the tool's date fields always did; typing, the separator and the arrow keys
// still move between day, month and year.
class DateField final : public QDateEdit {
public:
    DateField(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {}

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto& key = static_cast<const QKeyEvent&>(*event);
            const bool tab = key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
            if (tab && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                // The date edit's own step would go to its next section first.
                QWidget::focusNextPrevChild(key.key() == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier));
                return true;
            }
        }
        return QDateEdit::event(event);
    }
};

} // namespace

QDateEdit* datePicker(const QString& objectName, const QDate& date, QWidget* parent)
{
    auto* picker = new DateField(date, parent);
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

bool isKeyOrMouseMove(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason;
}

class FocusLeaveFilter final : public QObject {
public:
    FocusLeaveFilter(QWidget* field, std::function<void()> action, std::initializer_list<QWidget*> except,
                     FocusLeaveCheck check)
        : QObject(field), field_(field), action_(std::move(action)), except_(except), check_(check)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::FocusOut)
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (check_ == FocusLeaveCheck::AtOnce) {
            if (isFieldFocusMove(reason) && leftForAnotherField())
                action_();
        } else if (isKeyOrMouseMove(reason)) {
            QTimer::singleShot(0, this, [this] {
                if (leftForAnotherField())
                    action_();
            });
        }
        return false;
    }

private:
    // A window closing or being torn down moves the focus nowhere in it.
    bool leftForAnotherField() const
    {
        QWidget* next = QApplication::focusWidget();
        return next && next != field_ && next->window() == field_->window() && field_->isVisible()
               && !except_.contains(next);
    }

    QWidget* field_;
    std::function<void()> action_;
    QList<QWidget*> except_;
    FocusLeaveCheck check_;
};

} // namespace

void whenFocusLeaves(QWidget* field, std::function<void()> action, std::initializer_list<QWidget*> except,
                     FocusLeaveCheck check)
{
    field->installEventFilter(new FocusLeaveFilter(field, std::move(action), except, check));
}

} // namespace corvalis
