#pragma once

#include <QPixmap>

namespace corvalis {

// The small mark the tool's windows carry (their Image1).
QPixmap logoPixmap();

} // namespace corvalis
