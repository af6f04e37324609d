#pragma once

#include "platform/progress.h"

#include <QStringList>

namespace corvalis::test {

// Records what a task showed, in order: the shown texts as they are,
// "<clear>" and "<hide>" for the other two calls.
class RecordingProgress final : public Progress {
public:
    void show(const QString& text) override { events.append(text); }
    void clear() override { events.append(QStringLiteral("<clear>")); }
    void hide() override { events.append(QStringLiteral("<hide>")); }
    QStringList events;
};

} // namespace corvalis::test
