#pragma once

#include <QString>

namespace corvalis {

enum class MessageIcon { None, Information, Question, Exclamation, Critical };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

struct Message {
    QString text;
    QString title; // empty: the application's title
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

// Every message box of the tool goes through here: the windows show a
// QMessageBox, tests script the answers and record the texts.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual MessageAnswer show(const Message& message) = 0;

    void info(const QString& text, const QString& title = {})
    {
        show({text, title, MessageIcon::Information, MessageButtons::Ok});
    }
    void critical(const QString& text, const QString& title = {})
    {
        show({text, title, MessageIcon::Critical, MessageButtons::Ok});
    }
    bool askYesNo(const QString& text, const QString& title, MessageIcon icon = MessageIcon::Question)
    {
        return show({text, title, icon, MessageButtons::YesNo}) == MessageAnswer::Yes;
    }
};

} // namespace corvalis
