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

WaitLabel::WaitLabel(const QString& objectName, const QString& caption, std::initializer_list<QString> texts,
                     QWidget* parent)
    : QLabel(caption, parent), texts_(texts)
{
    setObjectName(objectName);
    texts_ << caption;
    keepPlaceWhenHidden(this);
    measureRoom();
}

void WaitLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        measureRoom();
}

void WaitLabel::measureRoom()
{
    ensurePolished();
    const QString shown = text();
    QSize room;
    for (const QString& candidate : std::as_const(texts_)) {
        setText(candidate);
        room = room.expandedTo(QLabel::sizeHint());
    }
    setText(shown);
    room_ = room;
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
