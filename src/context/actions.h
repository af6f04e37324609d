#pragma once

#include "context/app_context.h"
#include "platform/errors.h"

#include <QString>
#include <functional>

namespace corvalis {

// How a failed action's message reads, made from the error's own description
// and the statement the action built last (empty when it built none).
using FailureText = std::function<QString(const QString& description, const QString& statement)>;

namespace failure_text {
// The error's own description alone: what most handlers show.
QString description(const QString& description, const QString& statement);
// The description directly followed by the statement built last.
QString descriptionThenStatement(const QString& description, const QString& statement);
// The statement built last directly followed by the description.
QString statementThenDescription(const QString& description, const QString& statement);
} // namespace failure_text

// The statement an action had built last: the one that failed, or the last
// one the shared connection ran when the failure was not a statement's.
QString lastStatementOf(const AppContext& context, const Error& error);

// The message a failed action shows: `text` made from the error, except for
// a database another program or copy of the tool held locked past the
// wait, and a file that could not be written. The first says so, that the
// step was not done and that it changed nothing (DatabaseInUse::message(),
// the same wherever it is met); the second names the file and the
// system's reason. No statement or advice of the action's own goes with
// either: neither the statement nor the data is at fault.
QString failureMessage(const AppContext& context, const Error& error,
                       const FailureText& text = failure_text::description);

// Shows a failed action's message with the critical icon under the title.
void reportFailure(AppContext& context, const QString& title, const Error& error,
                   const FailureText& text = failure_text::description);

// Runs one user action that reports its failure and goes on: an error is
// shown under the title and the action stops where it failed, while the
// window that started it stays usable. The end of the program is not a
// failure and passes through to the window. Returns whether the action ran
// to its end.
template <class Action>
bool runReportingErrors(AppContext& context, const QString& title, Action&& action,
                        const FailureText& text = failure_text::description)
{
    try {
        action();
        return true;
    } catch (const Error& error) {
        reportFailure(context, title, error, text);
        return false;
    }
}

// The same under the tool's usual title for caught errors, "Meridal - Utility".
template <class Action>
bool runReportingErrors(AppContext& context, Action&& action)
{
    return runReportingErrors(context, titles::utility, std::forward<Action>(action));
}

} // namespace corvalis
