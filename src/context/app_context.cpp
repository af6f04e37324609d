/*
 * Constructs the run-time state shared for the whole run. It holds the lazily opened local store,
 * a checked accessor for the shared connection and the call that ends the program.
 */
#include "context/app_context.h"

#include "platform/errors.h"

namespace corvalis {

AppContext::AppContext(QString folder, const Clock& clk, Prompter& prompt, const LocaleInfo& loc, WindowHost& host,
                       QString secretKeyFile)
    : programFolder(std::move(folder)), clock(clk), prompter(prompt), locale(loc), windows(host),
      keyFile(std::move(secretKeyFile))
{
}

LocalStore& AppContext::localStore()
{
    // Opened once and reused after that. closeLocalStore resets it, so the next call opens the
    // file again.
    if (!store_)
        store_ = LocalStore::open(programFolder);
    return *store_;
}

SqlConnection& AppContext::connection()
{
    // With no open connection this throws an Error rather than dereferencing null.
    if (!serverConnection)
        throw Error(QStringLiteral("Operation is not allowed when the object is closed."));
    return *serverConnection;
}

void AppContext::endProgram()
{
    // The flag is set before the throw, so code that catches ProgramEnded, and openTaskWindow
    // after exec, can still see the request.
    quitRequested = true;
    throw ProgramEnded();
}

} // namespace corvalis
