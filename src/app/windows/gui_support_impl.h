/*
 * Runs a handler so that its failures end the program: ProgramEnded ends it silently, and any
 * other Error is shown first.
 */
#pragma once

#include "db/app_context.h"
#include "platform/errors.h"

namespace corvalis {

template <class Handler>
void runHandler(AppContext& context, Handler&& handler)
{
    try {
        handler();
    } catch (const ProgramEnded&) {
        endApplication(context);
    } catch (const Error& e) {
        context.prompter.critical(e.description());
        endApplication(context);
    }
}

} // namespace corvalis
