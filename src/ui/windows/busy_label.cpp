/*
 * Sizes a wait label once for the longest of its texts, so that showing, hiding or changing it
 * never shifts the layout, and shows busy text at once through scoped guards. roomForTexts
 * measures each text by setting it in turn; WaitLabel stores that size and reports it as its size
 * hints.
 */
#include "ui/windows/busy_label.h"

#include <QApplication>
#include <QEvent>

namespace corvalis {

void keepPlaceWhenHidden(QWidget* control)
{
    QSizePolicy policy = control->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    control->setSizePolicy(policy);
}

namespace {

// The room the label's own size hint asks for the largest of the texts.
QSize roomForTexts(QLabel& label, const QStringList& texts)
{
    // Polished first so that the size is measured in the style and font the label will show with.
    label.ensurePolished();
    const QString shown = label.text();
    QSize room;
    for (const QString& candidate : texts) {
        label.setText(candidate);
        // Qualified call: WaitLabel overrides sizeHint to return the stored room, which would
        // measure nothing.
        room = room.expandedTo(label.QLabel::sizeHint());
    }
    label.setText(shown);
    return room;
}

} // namespace

void keepRoomFor(QLabel* label, const QStringList& texts)
{
    QStringList all = texts;
    all << label->text();
    label->setMinimumSize(roomForTexts(*label, all));
}

WaitLabel::WaitLabel(const QString& objectName, const QString& caption, std::initializer_list<QString> texts,
                     QWidget* parent)
    : QLabel(caption, parent), texts_(texts)
{
    setObjectName(objectName);
    // The caption joins the texts so the room covers it too.
    texts_ << caption;
    keepPlaceWhenHidden(this);
    measureRoom();
}

void WaitLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // The room changes with the font, so it is measured again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        measureRoom();
}

void WaitLabel::measureRoom()
{
    room_ = roomForTexts(*this, texts_);
    // Tells the layout the hints changed.
    updateGeometry();
}

void showBusy(WaitLabel* label, const QString& text)
{
    label->setText(text);
    label->show();
    // Only the label is painted, nothing else handled.
    label->repaint();
}

BusyLabel::BusyLabel(WaitLabel* label, const QString& text) : label_(label) { showBusy(label_, text); }

BusyLabel::~BusyLabel() { label_->hide(); }

void LabelProgress::clear()
{
    label_->clear();
    label_->repaint();
}

void LabelProgress::hide() { label_->hide(); }

BusyPointer::BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }

BusyPointer::~BusyPointer() { QApplication::restoreOverrideCursor(); }

} // namespace corvalis
