#pragma once

#include "platform/progress.h"

#include <QLabel>
#include <QSize>
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace corvalis {

// The words most windows show while they work, and those of the long tasks.
inline const QString processingPleaseWait = QStringLiteral("Processing please wait...");
inline const QString hugeTimePleaseWait = QStringLiteral("This Process will take huge time please wait...");

// Keeps a control's place in its window's layout while it is hidden, so
// that showing it later moves nothing around it.
void keepPlaceWhenHidden(QWidget* control);

// Gives a label room for the widest and tallest of `texts` and its own text,
// in the font it has now, so that its text changing among them moves
// nothing around it.
void keepRoomFor(QLabel* label, const QStringList& texts);

// A label that tells what a window is busy with. It keeps one place in the
// window, shown or hidden, empty or full, room enough for the longest of the
// texts it is made for: showing it, hiding it or changing its text moves
// nothing, least of all a button under the pointer. The busy helpers below
// take no other label, so a window cannot show one that pushes its controls.
class WaitLabel final : public QLabel {
    Q_OBJECT
public:
    // `caption`: the text it holds as the window is made; `texts`: the others
    // it will show. A text longer than all of them is cut, never given room.
    WaitLabel(const QString& objectName, const QString& caption, std::initializer_list<QString> texts,
              QWidget* parent);

    QSize sizeHint() const override { return room_; }
    QSize minimumSizeHint() const override { return room_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void measureRoom();

    QStringList texts_;
    QSize room_;
};

// Shows `text` in the label and paints it at once: the work that follows
// runs without the event loop, so a label only updated would stay blank
// until the work ends.
void showBusy(WaitLabel* label, const QString& text = processingPleaseWait);

// Shows the wait label for as long as it lives and hides it again however
// the work ends: done, refused with a message, or failed.
class BusyLabel {
public:
    explicit BusyLabel(WaitLabel* label, const QString& text = processingPleaseWait);
    ~BusyLabel();
    BusyLabel(const BusyLabel&) = delete;
    BusyLabel& operator=(const BusyLabel&) = delete;

private:
    WaitLabel* label_;
};

// A window's wait label as the progress of the task it runs.
class LabelProgress final : public Progress {
public:
    explicit LabelProgress(WaitLabel* label) : label_(label) {}
    void show(const QString& text) override { showBusy(label_, text); }
    void clear() override;
    void hide() override;

private:
    WaitLabel* label_;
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
