#pragma once

#include <QString>

namespace corvalis {

class Prompter;

namespace input {

// The Enter check of a pick-only list: a choice that is blank after trimming
// is refused with `blankMessage` (information icon, under `title`, the
// application's title when empty) and false is returned; a real choice
// returns true and shows nothing.
bool confirmChoice(Prompter& prompter, const QString& choice, const QString& blankMessage, const QString& title);

} // namespace input
} // namespace corvalis
