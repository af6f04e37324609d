#pragma once

#include "context/actions.h"
#include "context/app_context.h"
#include "platform/errors.h"

namespace corvalis {

template <class Handler>
void runHandler(AppContext& context, Handler&& handler)
{
    try {
        handler();
    } catch (const ProgramEnded&) {
        endApplication(context);
    } catch (const DatabaseInUse& e) {
        // Not a fault of the tool or of its data: another copy or program
        // held the database, nothing was done, and the clerk may try again
        // from the window as it stands.
        reportFailure(context, titles::utility, e);
    } catch (const Error& e) {
        context.prompter.critical(e.description());
        endApplication(context);
    }
}

template <class Handler>
bool runReportingHandler(AppContext& context, const QString& title, Handler&& handler, const FailureText& text)
{
    bool completed = false;
    runHandler(context, [&] { completed = runReportingErrors(context, title, handler, text); });
    return completed;
}

template <class Handler>
bool runReportingHandler(AppContext& context, Handler&& handler)
{
    return runReportingHandler(context, titles::utility, std::forward<Handler>(handler));
}

} // namespace corvalis
