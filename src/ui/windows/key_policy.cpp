#include "ui/windows/key_policy.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

namespace corvalis::keys {

namespace {

// Qt's own dialogs keep the keys their users know.
bool isStandardDialog(const QObject* dialog)
{
    return qobject_cast<const QMessageBox*>(dialog) || qobject_cast<const QFileDialog*>(dialog)
        || qobject_cast<const QInputDialog*>(dialog) || qobject_cast<const QProgressDialog*>(dialog);
}

// Key events travel from the focused widget up to its window; the rules
// look at each stop on the way before the widget itself does.
class KeyPolicy final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            // No button becomes its window's default, so Enter that no field
            // takes presses nothing and still reaches a window that handles
            // Enter itself.
            if (auto* button = qobject_cast<QPushButton*>(receiver); button && !isStandardDialog(button->window()))
                button->setAutoDefault(false);
            return false;
        }
        if (event->type() != QEvent::KeyPress || !receiver->isWidgetType())
            return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (isEnter(key)) {
            auto* button = qobject_cast<QPushButton*>(receiver);
            if (!button)
                return false;
            if (button->isEnabled() && !key.isAutoRepeat())
                button->click();
            return true;
        }
        if (key.key() == Qt::Key_Escape)
            return qobject_cast<QDialog*>(receiver) && !isStandardDialog(receiver);
        return false;
    }
};

class EnterAction final : public QObject {
public:
    EnterAction(QWidget* field, std::function<void()> action) : QObject(field), action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !isEnter(static_cast<const QKeyEvent&>(*event)))
            return false;
        if (auto* picker = qobject_cast<QAbstractSpinBox*>(watched))
            picker->interpretText();
        action_();
        return true;
    }

private:
    std::function<void()> action_;
};

class KeyAction final : public QObject {
public:
    enum class Keys { All, CharactersButEnter };
    KeyAction(QWidget* field, Keys keys, std::function<void()> action)
        : QObject(field), keys_(keys), action_(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (keys_ == Keys::All || typesOtherThanEnter(key))
            action_();
        return false;
    }

private:
    static bool typesOtherThanEnter(const QKeyEvent& key)
    {
        return !key.text().isEmpty() && !isEnter(key) && key.key() != Qt::Key_Tab && key.key() != Qt::Key_Backtab;
    }

    Keys keys_;
    std::function<void()> action_;
};

class WindowKeys final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() != QEvent::KeyPress || !holdsTheFocusItself(window))
            return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (isEnter(key)) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &tab);
            return true;
        }
        const QString upper = key.text().toUpper();
        if (upper == key.text())
            return false;
        QKeyEvent upperCase(key.type(), key.key(), key.modifiers(), upper, key.isAutoRepeat(), key.count());
        QCoreApplication::sendEvent(window, &upperCase);
        return true;
    }

private:
    // Keys that a field did not take also travel up to the window: those
    // are not the window's own.
    static bool holdsTheFocusItself(QWidget* window)
    {
        QWidget* focus = QApplication::focusWidget();
        return focus == nullptr || focus == window;
    }
};

// An editable pick list holds the focus itself and hands the keys typed in it
// straight to its line edit, past any filter set there: a key rule meant for
// the line edit must be set on the list to be run at all.
QWidget* keyReceiver(QWidget* field)
{
    auto* list = qobject_cast<QComboBox*>(field->parentWidget());
    return list && list->lineEdit() == field ? list : field;
}

} // namespace

void installKeyPolicy()
{
    static const char* const installed = "corvalisKeyPolicy";
    if (!qApp || qApp->property(installed).toBool())
        return;
    qApp->installEventFilter(new KeyPolicy(qApp));
    qApp->setProperty(installed, true);
}

bool isEnter(const QKeyEvent& event) { return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter; }

void onEnter(QWidget* field, std::function<void()> action)
{
    field = keyReceiver(field);
    field->installEventFilter(new EnterAction(field, std::move(action)));
}

void enterMovesFocus(QWidget* field, QWidget* next)
{
    onEnter(field, [next] { next->setFocus(); });
}

void enterMovesFocusAlong(std::initializer_list<QWidget*> chain)
{
    QWidget* previous = nullptr;
    for (QWidget* widget : chain) {
        if (previous)
            enterMovesFocus(previous, widget);
        previous = widget;
    }
}

} // namespace corvalis::keys

namespace corvalis::keys {

void onKeyDown(QWidget* field, std::function<void()> action)
{
    field = keyReceiver(field);
    field->installEventFilter(new KeyAction(field, KeyAction::Keys::All, std::move(action)));
}

void onOtherCharacter(QWidget* field, std::function<void()> action)
{
    field = keyReceiver(field);
    field->installEventFilter(new KeyAction(field, KeyAction::Keys::CharactersButEnter, std::move(action)));
}

void windowKeys(QWidget* window) { window->installEventFilter(new WindowKeys(window)); }

} // namespace corvalis::keys
