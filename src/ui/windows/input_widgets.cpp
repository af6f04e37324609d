#include "ui/windows/input_widgets.h"

#include "platform/prompter.h"
#include "platform/sql_values.h"
#include "ui/input.h"
#include "ui/typed_date.h"
#include "ui/windows/key_policy.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QValidator>

#include <optional>
#include <utility>

namespace corvalis {

namespace {

using typeddate::Part;

// A date field that takes the date typed, as typed.
//
// Tab and Shift+Tab leave the field for the next or the previous control, as
// the tool's date fields always did; until something is typed, the arrow keys
// walk day, month and year and step them, and a click selects the part it
// lands in.
//
// The characters typed are kept as they come, and read once, whole, when
// the clerk is done: on Tab, Enter, a click elsewhere in the window or any
// other move of the focus to another control. Read part by part as they were
// typed, a day typed first would be fitted to the month shown at that
// moment, before its own month is typed. The reading is the one rule of
// typeddate::read: a whole date is that date wherever the typing began, a
// part typed alone replaces that part, and a date that does not exist or
// lies outside the field's range is refused with a message that names what
// was typed; the field then keeps its earlier date and the focus, its day
// selected for the next try.
class DateField final : public QDateEdit {
public:
    DateField(const QDate& date, Prompter& prompter, QWidget* parent)
        : QDateEdit(date, parent), prompter_(prompter), guard_(new TypingGuard(this))
    {
        // The date changes when the typing is read, never on the way.
        setKeyboardTracking(false);
        // Its menu would paste past the reading.
        setContextMenuPolicy(Qt::NoContextMenu);
        lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
        lineEdit()->installEventFilter(this);
    }

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            return keyPressed(static_cast<QKeyEvent*>(event));
        case QEvent::FocusIn: {
            const bool handled = QDateEdit::event(event);
            // Back from a message box or another window, or given the focus
            // by the window itself, the field is ready for a date typed.
            if (!typing_ && !lineEdit()->hasSelectedText()
                && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
                selectDay();
            return handled;
        }
        case QEvent::Wheel:
            if (typing_)
                return true;
            break;
        case QEvent::Hide:
            // A window closed in the middle of the typing takes nothing.
            dropTyping();
            break;
        default:
            break;
        }
        return QDateEdit::event(event);
    }

    // A click in the date selects the part it lands in, as the office's date
    // fields do: the digits typed next go into that part. A drag keeps the
    // text it selects; a click among characters being typed places the
    // cursor there.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease && !typing_ && hasFocus()
            && !lineEdit()->hasSelectedText())
            setSelectedSection(sectionOf(partAt(lineEdit()->cursorPosition())));
        return QDateEdit::eventFilter(watched, event);
    }

private:
    // While characters are typed, takes the typing before anything leaves the
    // field or reads its date: it watches the whole application, ahead of
    // every filter of the window's own.
    class TypingGuard final : public QObject {
    public:
        explicit TypingGuard(DateField* field) : QObject(field), field_(field) {}

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override { return field_->guard(watched, event); }

    private:
        DateField* field_;
    };

    enum class Tell { AtOnce, Later };

    bool keyPressed(QKeyEvent* key)
    {
        if (isTab(*key)) {
            // The date edit's own step would go to its next section first.
            QWidget::focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (!typing_) {
            if (!startsTyping(*key))
                return QDateEdit::event(key);
            beginTyping(*key);
        }
        if (isDateCharacter(key->text()) || isEditingKey(*key)) {
            // Straight to the text, past the date edit's part-by-part reading.
            static_cast<QObject*>(lineEdit())->event(key);
            return true;
        }
        if (keys::isEnter(*key))
            return QDateEdit::event(key);
        if (key->key() == Qt::Key_Escape) {
            // The window's to decide.
            key->ignore();
            return false;
        }
        // Letters and the steps of the arrows have no place in a date typed.
        return true;
    }

    static bool isTab(const QKeyEvent& key)
    {
        return (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)
               && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    }

    static bool isDateCharacter(const QString& typed)
    {
        return typed.size() == 1 && (QStringLiteral("0123456789/-. ").contains(typed.at(0)));
    }

    static bool isEditingKey(const QKeyEvent& key)
    {
        switch (key.key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return key.matches(QKeySequence::Paste) || key.matches(QKeySequence::SelectAll);
        }
    }

    static bool startsTyping(const QKeyEvent& key)
    {
        return isDateCharacter(key.text()) || key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete
               || key.matches(QKeySequence::Paste);
    }

    // A character typed or pasted begins a new text; Backspace and Delete
    // edit the date shown.
    void beginTyping(const QKeyEvent& key)
    {
        const bool editsTheDate = key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete;
        QLineEdit& text = *lineEdit();
        typingFrom_ = editsTheDate ? Part::Day
                                   : partAt(text.hasSelectedText() ? text.selectionStart() : text.cursorPosition());
        typing_ = true;
        // The date edit reads its text at each change and each move of the
        // cursor, fitting it as it goes: it hears nothing until the reading.
        text.blockSignals(true);
        validator_ = text.validator();
        text.setValidator(nullptr);
        if (!editsTheDate)
            text.clear();
        watchTheApplication();
    }

    void endTyping()
    {
        typing_ = false;
        lineEdit()->setValidator(validator_);
        lineEdit()->blockSignals(false);
        watchTheApplication();
    }

    // The guard watches while characters are typed or a refusal is yet to
    // be said.
    void watchTheApplication()
    {
        if (typing_ || refusalPending_)
            qApp->installEventFilter(guard_);
        else
            qApp->removeEventFilter(guard_);
    }

    void dropTyping()
    {
        if (!typing_)
            return;
        endTyping();
        setDate(date());
    }

    // Reads what was typed: the date typed is the field's date, or it is
    // refused, said so (at once, or once the event under way is done) and
    // the field shows its earlier date. Returns whether it was taken.
    bool takeTyping(Tell tell)
    {
        if (!typing_)
            return true;
        const QDate earlier = date();
        const typeddate::Reading reading =
            typeddate::read(lineEdit()->text(), typingFrom_, earlier, minimumDate(), maximumDate());
        endTyping();
        setDate(reading.taken() ? reading.date : earlier);
        selectDay();
        if (reading.taken())
            return true;
        refuse(reading.refusal, tell);
        return false;
    }

    // The refusal under the window's title; the field keeps the focus, its
    // day selected for the date typed next.
    void refuse(const QString& why, Tell tell)
    {
        const auto say = [this, why] {
            refusalPending_ = false;
            watchTheApplication();
            prompter_.info(why, window()->windowTitle());
            // Given back as after any message box, not as a move of the
            // clerk's to the field.
            setFocus(Qt::ActiveWindowFocusReason);
            selectDay();
        };
        if (tell == Tell::AtOnce) {
            say();
            return;
        }
        refusalPending_ = true;
        watchTheApplication();
        QTimer::singleShot(0, this, say);
    }

    bool guard(QObject* watched, QEvent* event)
    {
        // Until the refusal is said, the click or the key that set off the
        // reading, and any after it, go nowhere.
        if (refusalPending_) {
            // Accepted, a key's shortcut override keeps its button's Alt key
            // from pressing the button.
            const bool keyHere = watched == this
                                 && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride);
            if (keyHere)
                event->accept();
            return keyHere || (isMouseButton(*event) && inThisWindow(watched));
        }
        if (!typing_)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto& key = static_cast<const QKeyEvent&>(*event);
            if (watched == this && (isTab(key) || keys::isEnter(key)))
                return !takeTyping(Tell::AtOnce);
            return false;
        }
        case QEvent::ShortcutOverride: {
            // A button's Alt key reads the field's date: the typing first.
            auto& key = static_cast<QKeyEvent&>(*event);
            if (watched != this || !(key.modifiers() & (Qt::AltModifier | Qt::ControlModifier)) || isEditingKey(key)
                || isModifierKey(key))
                return false;
            if (takeTyping(Tell::Later))
                return false;
            key.accept();
            return true;
        }
        case QEvent::FocusOut: {
            if (watched != this)
                return false;
            // Another window or a message box over this one: the typing
            // goes on when the focus comes back.
            if (!isFieldFocusMove(static_cast<QFocusEvent*>(event)->reason()))
                return true;
            return !takeTyping(Tell::Later);
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A click among the characters typed places the cursor; any
            // other click in the window reads them first: its button, or the
            // calendar's arrow, acts on the date taken.
            if (watched == lineEdit() || !inThisWindow(watched))
                return false;
            return !takeTyping(Tell::Later);
        default:
            return false;
        }
    }

    static bool isModifierKey(const QKeyEvent& key)
    {
        switch (key.key()) {
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Control:
        case Qt::Key_Shift:
        case Qt::Key_Meta:
            return true;
        default:
            return false;
        }
    }

    static bool isMouseButton(const QEvent& event)
    {
        return event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonRelease
               || event.type() == QEvent::MouseButtonDblClick;
    }

    bool inThisWindow(QObject* watched) const
    {
        return watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window();
    }

    void selectDay() { setSelectedSection(QDateTimeEdit::DaySection); }

    // The part of the shown date at a place in its text: its characters and
    // the place right after them.
    Part partAt(int position) const
    {
        const QString format = displayFormat();
        std::optional<Part> last;
        for (qsizetype from = 0, to = 0; from < format.size(); from = to) {
            const QChar letter = format.at(from);
            for (to = from; to < format.size() && format.at(to) == letter;)
                ++to;
            const std::optional<Part> part = letter == QLatin1Char('d')   ? std::optional(Part::Day)
                                             : letter == QLatin1Char('M') ? std::optional(Part::Month)
                                             : letter == QLatin1Char('y') ? std::optional(Part::Year)
                                                                          : std::nullopt;
            if (!part)
                continue;
            last = part;
            if (position <= to)
                return *part;
        }
        return last.value_or(Part::Day);
    }

    static Section sectionOf(Part part)
    {
        switch (part) {
        case Part::Day:
            return QDateTimeEdit::DaySection;
        case Part::Month:
            return QDateTimeEdit::MonthSection;
        case Part::Year:
            break;
        }
        return QDateTimeEdit::YearSection;
    }

    Prompter& prompter_;
    TypingGuard* guard_;
    bool typing_ = false;
    Part typingFrom_ = Part::Day;
    const QValidator* validator_ = nullptr;
    bool refusalPending_ = false;
};

} // namespace

QDateEdit* datePicker(const QString& objectName, const QDate& date, Prompter& prompter, QWidget* parent)
{
    auto* picker = new DateField(date, prompter, parent);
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
