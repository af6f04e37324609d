#pragma once

#include "platform/progress.h"

#include <QString>

class QLabel;

namespace corvalis {

// The words most windows show while they work.
inline const QString processingPleaseWait = QStringLiteral("Processing please wait...");

// Shows `text` in the label and paints it at once: the work that follows
// runs without the event loop, so a label only updated would stay blank
// until the work ends.
void showBusy(QLabel* label, const QString& text = processingPleaseWait);

// The label keeps its place in the window while hidden, room enough for the
// longest text it will show, so that showing it moves nothing, least of all a
// button under the pointer.
void reserveRoom(QLabel* label, const QString& longestText);

// Shows the wait label for as long as it lives and hides it again however
// the work ends: done, refused with a message, or failed.
class BusyLabel {
public:
    explicit BusyLabel(QLabel* label, const QString& text = processingPleaseWait);
    ~BusyLabel();
    BusyLabel(const BusyLabel&) = delete;
    BusyLabel& operator=(const BusyLabel&) = delete;

private:
    QLabel* label_;
};

// A window's wait label as the progress of the task it runs.
class LabelProgress final : public Progress {
public:
    explicit LabelProgress(QLabel* label) : label_(label) {}
    void show(const QString& text) override { showBusy(label_, text); }
    void clear() override;
    void hide() override;

private:
    QLabel* label_;
};

// The wait pointer for as long as it lives.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

} // namespace corvalis
