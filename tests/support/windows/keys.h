#pragma once

// Keys as a clerk types them, for window tests. A keyboard sends every key
// to the widget that holds the focus (to an open popup first), never to a
// widget of the test's choosing; from there the key travels up to the
// window as real keys do. A test that means a key for a field puts the
// focus there first, as a click would, and the key goes wherever the focus
// then is: into an editable pick list, not into its line edit.

#include "support/windows/mouse.h"

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace corvalis::test {

// Where the keyboard sends a key now.
inline QWidget* keyboardTarget()
{
    if (QWidget* grabber = QWidget::keyboardGrabber())
        return grabber;
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

// The widget that takes the focus when `field` is given it.
inline QWidget* focusTaker(QWidget* field)
{
    while (field->focusProxy())
        field = field->focusProxy();
    return field;
}

// Shows the field's window, active, and puts the focus in the field as a
// click into it would; a field that cannot take it fails the test.
inline void focusOn(QWidget* field)
{
    QWidget* window = field->window();
    if (!window->isVisible() || QApplication::activeWindow() != window)
        showActive(window);
    if (QApplication::focusWidget() != focusTaker(field))
        field->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), focusTaker(field))
        << (field->objectName().isEmpty() ? "the field" : qPrintable(field->objectName()))
        << " did not take the focus";
}

// A press and its release where the keyboard sends them. `text` is what the
// key types, for the widgets that read it.
inline void press(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = keyboardTarget();
    ASSERT_TRUE(target) << "no widget holds the focus: the key goes nowhere";
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &down);
    // The press may have moved the focus; the release goes where it now is.
    if (QWidget* now = keyboardTarget())
        target = now;
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &up);
}

inline void pressEnter() { press(Qt::Key_Return); }

// Each character as the key that types it, where the keyboard sends it.
inline void type(const QString& text)
{
    for (const QChar c : text) {
        const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
        press(key, QString(c), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

// The focus put in `field`, then the key.
inline void pressIn(QWidget* field, int key, const QString& text = {},
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    focusOn(field);
    press(key, text, modifiers);
}

inline void pressEnterIn(QWidget* field) { pressIn(field, Qt::Key_Return); }

inline void typeIn(QWidget* field, const QString& text)
{
    focusOn(field);
    type(text);
}

} // namespace corvalis::test
