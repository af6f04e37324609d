#include "ui/windows/busy_label.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>

namespace corvalis {

namespace {
// A window does not grow by itself for wrapped text: once a label appears
// the others would share its height and lose lines. It grows instead, never
// shrinks.
void makeRoom(QWidget* window)
{
    QLayout* layout = window->layout();
    if (!layout || !layout->hasHeightForWidth())
        return;
    layout->activate();
    const int needed = layout->totalHeightForWidth(window->width());
    if (needed > window->height())
        window->resize(window->width(), needed);
}
} // namespace

void showBusy(QLabel* label, const QString& text)
{
    label->setText(text);
    label->show();
    // A label shown or grown takes its place now, not at the next turn of
    // the event loop; then only the label is painted, nothing else handled.
    if (QWidget* parent = label->parentWidget(); parent && parent->layout())
        parent->layout()->activate();
    makeRoom(label->window());
    label->repaint();
}

void reserveRoom(QLabel* label, const QString& longestText)
{
    const QString text = label->text();
    label->setText(longestText);
    label->setMinimumSize(label->sizeHint().expandedTo(label->minimumSizeHint()));
    label->setText(text);
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
}

BusyLabel::BusyLabel(QLabel* label, const QString& text) : label_(label) { showBusy(label_, text); }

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
