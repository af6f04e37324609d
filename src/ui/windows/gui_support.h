#pragma once

#include "context/actions.h"
#include "platform/prompter.h"

#include <QChar>
#include <QProxyStyle>
#include <QString>

class QWidget;
class QLineEdit;
class QPushButton;

namespace corvalis {

struct AppContext;

// The application's own title, shown by a message box given none.
inline const QString applicationTitle = QStringLiteral("Corvalis");

// Message boxes of the tool: QMessageBox with the message's title and icon.
class MessageBoxPrompter final : public Prompter {
public:
    MessageAnswer show(const Message& message) override;
};

// Shows typed characters as a fixed mask character ("#" or "*"), as the
// password boxes of the tool always have.
class MaskCharacterStyle final : public QProxyStyle {
public:
    explicit MaskCharacterStyle(QChar mask) : mask_(mask) {}
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    QChar mask_;
};
void maskPasswordBox(QLineEdit* box, QChar mask);

// A push button that is never a window's default: Enter presses it only when
// it has the focus (ui/windows/key_policy.h), and moves the focus from field
// to field elsewhere.
QPushButton* plainButton(const QString& caption, const QString& objectName, QWidget* parent);

// Ends the application: every window closes and the event loop, when it
// runs, returns.
void endApplication(AppContext& context);

// Runs a window's handler. The end of the program and an error nothing else
// handled end the application, the error shown first, as the tool always did.
// A database held by another copy or program past the wait is said so, and
// the window stays as it was for the clerk to try again.
template <class Handler>
void runHandler(AppContext& context, Handler&& handler);

// Runs a task or report window's handler that reports its failures and goes
// on (runReportingErrors): the error is shown under the title, the window
// stays usable; the end of the program still ends the application. Returns
// whether the handler ran to its end.
template <class Handler>
bool runReportingHandler(AppContext& context, const QString& title, Handler&& handler,
                         const FailureText& text = failure_text::description);
// The same under "Meridal - Utility".
template <class Handler>
bool runReportingHandler(AppContext& context, Handler&& handler);

} // namespace corvalis

#include "ui/windows/gui_support_impl.h"
