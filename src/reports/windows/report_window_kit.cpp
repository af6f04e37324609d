#include "reports/windows/report_window_kit.h"

#include "platform/clock.h"
#include "ui/windows/input_widgets.h"
#include "ui/windows/key_policy.h"

#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace corvalis {

QGroupBox* orderFrame(QWidget* parent, std::initializer_list<QRadioButton**> options, const QStringList& captions)
{
    auto* frame = new QGroupBox(QStringLiteral("Order By"), parent);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* layout = new QVBoxLayout(frame);
    int n = 0;
    for (QRadioButton** option : options) {
        *option = new QRadioButton(captions.value(n), frame);
        (*option)->setObjectName(QStringLiteral("Option%1").arg(n + 1));
        layout->addWidget(*option);
        ++n;
    }
    if (options.size() > 0)
        (**options.begin())->setChecked(true);
    return frame;
}

} // namespace corvalis

namespace corvalis {

PeriodPickers::PeriodPickers(QDateEdit* from, QDateEdit* to, QPushButton* ok, const Clock& clock, QObject* parent)
    : QObject(parent), from_(from), to_(to), ok_(ok), clock_(clock)
{
    from_->installEventFilter(this);
    to_->installEventFilter(this);
    keys::onEnter(from_, [this] { fromEnter(); });
    keys::onEnter(to_, [this] { toEnter(); });
}

void PeriodPickers::load()
{
    from_->setDate(clock_.today());
    to_->setDate(clock_.today());
    // The window opens with the focus in From: its first arrival there.
    from_->setMaximumDate(clock_.today());
}

void PeriodPickers::fromGotFocus()
{
    from_->setMaximumDate(clock_.today());
    from_->setDate(clock_.today());
}

void PeriodPickers::fromEnter()
{
    to_->setDate(from_->date());
    to_->setFocus();
}

void PeriodPickers::toGotFocus() { to_->setMaximumDate(clock_.today()); }

void PeriodPickers::toEnter()
{
    ok_->setEnabled(true);
    ok_->setFocus();
}

bool PeriodPickers::eventFilter(QObject* watched, QEvent* event)
{
    // The focus that comes back when the calendar closes is no new visit to
    // the field: taken for one, the day just picked would go back to today.
    if (event->type() == QEvent::FocusIn && isFieldFocusMove(static_cast<QFocusEvent*>(event)->reason())) {
        if (watched == from_)
            fromGotFocus();
        else if (watched == to_)
            toGotFocus();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace corvalis
