/*
 * Qt helpers for the tool's windows: messages shown in a QMessageBox, a proxy style that sets the
 * password mask character, buttons that are never a default, and ending the application.
 */
#include "ui/windows/gui_support.h"

#include "context/app_context.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace corvalis {

namespace {
QMessageBox::Icon iconOf(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    // None, and any value not listed, gives no icon.
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

MessageAnswer MessageBoxPrompter::show(const Message& message)
{
    // An empty title falls back to applicationTitle; YesNo shows Yes and No, anything else Ok
    // alone.
    QMessageBox box(iconOf(message.icon), message.title.isEmpty() ? applicationTitle : message.title, message.text,
                    message.buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    QApplication::activeWindow());
    const int answer = box.exec();
    // An Ok-only message answers Ok however the box was closed.
    if (message.buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    // Any answer but Yes, such as closing the box, counts as No.
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

int MaskCharacterStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                  QStyleHintReturn* returnData) const
{
    if (hint == SH_LineEdit_PasswordCharacter)
        return mask_.unicode();
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void maskPasswordBox(QLineEdit* box, QChar mask)
{
    auto* style = new MaskCharacterStyle(mask);
    // Parented to the box, the style is deleted with it.
    style->setParent(box);
    box->setStyle(style);
    box->setEchoMode(QLineEdit::Password);
}

QPushButton* plainButton(const QString& caption, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

void endApplication(AppContext& context)
{
    // The flag is set before the windows close, so their close handling can see that the
    // application is quitting.
    context.quitRequested = true;
    for (QWidget* window : QApplication::topLevelWidgets())
        window->close();
    QCoreApplication::exit(0);
}

} // namespace corvalis
