#pragma once

#include <QString>

namespace corvalis {

// What a long task tells the user while it runs. The task's logic owns the
// calls; its window shows them in its wait label, painted before the next
// step's work begins (one thread: nothing is painted while the work runs),
// and tests record them.
class Progress {
public:
    virtual ~Progress() = default;
    // Shows `text` ("Processing please wait...") before the work it announces.
    virtual void show(const QString& text) = 0;
    // Empties what is shown; the label stays where it is.
    virtual void clear() = 0;
    // Takes the label away.
    virtual void hide() = 0;
};

// For a task run where nobody watches.
class NoProgress final : public Progress {
public:
    void show(const QString&) override {}
    void clear() override {}
    void hide() override {}
};

} // namespace corvalis
