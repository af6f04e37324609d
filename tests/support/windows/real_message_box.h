#pragma once

// The message box the tool shows, for window tests that must see what a
// clerk sees when it closes: the focus given back by the window system, not
// left where a scripted answer leaves it.

#include "platform/prompter.h"
#include "ui/windows/gui_support.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace corvalis::test {

// Shows `message` in a real message box and closes it with Enter once it is
// up, the key going where the keyboard sends it. The window that was active
// is made active again once the code that showed the message has run on, as
// a window manager does; the test platform alone leaves no window active.
inline void showAndCloseWithEnter(const Message& message)
{
    const QPointer<QWidget> active = QApplication::activeWindow();
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box) << "no message box is up";
        QWidget* target = QApplication::focusWidget() && QApplication::focusWidget()->window() == box
                              ? QApplication::focusWidget()
                              : box;
        QTest::keyClick(target, Qt::Key_Return);
    });
    MessageBoxPrompter().show(message);
    QTimer::singleShot(0, [active] {
        if (active)
            active->activateWindow();
    });
}

} // namespace corvalis::test
