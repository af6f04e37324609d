#pragma once

// Keys as a clerk types them, for window tests: a press and its release
// sent where the focus is, travelling up to the window as real keys do.

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace corvalis::test {

// `text` is what the key types, for the widgets that read it.
inline void press(QWidget* widget, int key, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &up);
}

inline void pressEnter(QWidget* widget) { press(widget, Qt::Key_Return); }

} // namespace corvalis::test
