/*
 * Refuses a blank choice from a pick-only list with an information message and lets any real
 * choice through silently.
 */
#include "ui/input.h"

#include "platform/prompter.h"

namespace corvalis::input {

bool confirmChoice(Prompter& prompter, const QString& choice, const QString& blankMessage, const QString& title)
{
    if (!choice.trimmed().isEmpty())
        return true;
    prompter.info(blankMessage, title);
    return false;
}

} // namespace corvalis::input
