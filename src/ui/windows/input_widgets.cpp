#include "ui/windows/input_widgets.h"

#include "platform/sql_values.h"
#include "ui/input.h"
#include "ui/windows/key_policy.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <optional>
#include <utility>

namespace corvalis {

namespace {

// Tab and Shift+Tab leave the field for the next or the previous control, as
// the tool's date fields always did; typing, the separator and the arrow keys
// still move between day, month and year.
//
// A part that can take no further digit (a day of two digits, or of one from
// 4 to 9) moves on to the next part by itself; a clerk who goes on to type
// the separator means that same move, so a separator typed right after such
// a move is taken as it, not as a second move: digits with or without
// separators give the date typed. A dash, a dot or a blank typed between the
// parts is taken as the separator.
//
// The window's earliest and latest dates hold for the date typed, not for
// each part on its way: typed day first, 30/11 under a latest date of 12/12
// passes through 30/12. So while the clerk types, the field takes any date,
// and the window's range comes back, bringing a date outside it to its
// nearest bound, before the typed date is read: as the focus leaves, on
// Enter, and on a click (the calendar offers the window's range).
class DateField final : public QDateEdit {
public:
    DateField(const QDate& date, QWidget* parent) : QDateEdit(date, parent), rangeGuard_(new RangeGuard(this))
    {
        lineEdit()->installEventFilter(this);
    }

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            return keyPressed(static_cast<QKeyEvent*>(event));
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::MouseButtonPress:
            movedByItself_ = false;
            break;
        default:
            break;
        }
        return QDateEdit::event(event);
    }

    // A click in the date selects the part it lands in, as the office's date
    // fields do: the digits typed next replace that part and go on to the
    // next, as after Tab into the field. Without it the cursor stands among
    // the part's digits, and a part that is full takes no digit. A drag
    // keeps the text it selects.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease && hasFocus()
            && !lineEdit()->hasSelectedText() && currentSection() != NoSection)
            setSelectedSection(currentSection());
        return QDateEdit::eventFilter(watched, event);
    }

private:
    // Brings the window's range back before the window's own handlers on the
    // field read the date: it is put first among the field's filters each
    // time the range is opened.
    class RangeGuard final : public QObject {
    public:
        explicit RangeGuard(DateField* field) : QObject(field), field_(field) {}
        void putFirst() { field_->installEventFilter(this); }

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            const bool takesTheDate = event->type() == QEvent::FocusOut || event->type() == QEvent::MouseButtonPress
                                      || (event->type() == QEvent::KeyPress
                                          && keys::isEnter(static_cast<const QKeyEvent&>(*event)));
            if (takesTheDate)
                field_->closeRange();
            return false;
        }

    private:
        DateField* field_;
    };

    struct Range {
        QDate earliest;
        QDate latest;
    };

    bool keyPressed(QKeyEvent* key)
    {
        const bool movedByItself = std::exchange(movedByItself_, false);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // The date edit's own step would go to its next section first.
            QWidget::focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (isSeparator(key->text())) {
            if (movedByItself)
                return true;
            openRange();
            const QString separator = fieldSeparator();
            QKeyEvent asTheSeparator(QEvent::KeyPress, separator.at(0).unicode(), key->modifiers(), separator,
                                     key->isAutoRepeat(), key->count());
            return QDateEdit::event(&asTheSeparator);
        }
        const bool digit = isDigit(key->text());
        if (digit)
            openRange();
        const Section before = currentSection();
        const bool handled = QDateEdit::event(key);
        movedByItself_ = digit && currentSection() != before;
        return handled;
    }

    // Before the first character typed, while the text is still the date's.
    void openRange()
    {
        if (windowRange_)
            return;
        windowRange_ = Range{minimumDate(), maximumDate()};
        clearMinimumDate();
        clearMaximumDate();
        openedRange_ = Range{minimumDate(), maximumDate()};
        rangeGuard_->putFirst();
    }

    void closeRange()
    {
        if (!windowRange_)
            return;
        const Range range = *std::exchange(windowRange_, std::nullopt);
        interpretText();
        // A range the window set meanwhile is the window's.
        if (minimumDate() == openedRange_.earliest && maximumDate() == openedRange_.latest)
            setDateRange(range.earliest, range.latest);
    }

    static bool isDigit(const QString& typed) { return typed.size() == 1 && typed.at(0).isDigit(); }

    static bool isSeparator(const QString& typed)
    {
        return typed.size() == 1 && QStringLiteral("/-. ").contains(typed.at(0));
    }

    // The character between the parts of the displayed date.
    QString fieldSeparator() const
    {
        for (const QChar c : displayFormat())
            if (!c.isLetter())
                return QString(c);
        return QStringLiteral("/");
    }

    RangeGuard* rangeGuard_;
    std::optional<Range> windowRange_;
    Range openedRange_;
    bool movedByItself_ = false;
};

} // namespace

QDateEdit* datePicker(const QString& objectName, const QDate& date, QWidget* parent)
{
    auto* picker = new DateField(date, parent);
    picker->setObjectName(objectName);
    picker->setDisplayFormat(sqlvalue::displayDateFormat());
    picker->setCalendarPopup(true);
    return picker;
}

QComboBox* pickList(const QString& objectName, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(objectName);
    list->setEditable(false);
    return list;
}

void checkChoiceOnEnter(QComboBox* list, Prompter& prompter, const QString& blankMessage, const QString& title,
                        std::function<void()> chosen)
{
    keys::onEnter(list, [list, &prompter, blankMessage, title, chosen = std::move(chosen)] {
        if (input::confirmChoice(prompter, list->currentText(), blankMessage, title)) {
            chosen();
            return;
        }
        list->setEnabled(true);
        list->setFocus();
    });
}

bool isFieldFocusMove(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

namespace {

bool isKeyOrMouseMove(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason;
}

class FocusLeaveFilter final : public QObject {
public:
    FocusLeaveFilter(QWidget* field, std::function<void()> action, std::initializer_list<QWidget*> except,
                     FocusLeaveCheck check)
        : QObject(field), field_(field), action_(std::move(action)), except_(except), check_(check)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::FocusOut)
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (check_ == FocusLeaveCheck::AtOnce) {
            if (isFieldFocusMove(reason) && leftForAnotherField())
                action_();
        } else if (isKeyOrMouseMove(reason)) {
            QTimer::singleShot(0, this, [this] {
                if (leftForAnotherField())
                    action_();
            });
        }
        return false;
    }

private:
    // A window closing or being torn down moves the focus nowhere in it.
    bool leftForAnotherField() const
    {
        QWidget* next = QApplication::focusWidget();
        return next && next != field_ && next->window() == field_->window() && field_->isVisible()
               && !except_.contains(next);
    }

    QWidget* field_;
    std::function<void()> action_;
    QList<QWidget*> except_;
    FocusLeaveCheck check_;
};

} // namespace

void whenFocusLeaves(QWidget* field, std::function<void()> action, std::initializer_list<QWidget*> except,
                     FocusLeaveCheck check)
{
    field->installEventFilter(new FocusLeaveFilter(field, std::move(action), except, check));
}

} // namespace corvalis
