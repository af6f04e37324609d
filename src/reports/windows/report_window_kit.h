#pragma once

#include <QStringList>
#include <initializer_list>

class QGroupBox;
class QRadioButton;
class QWidget;

namespace corvalis {

// The "Order By" frame of the report windows: one option button per
// caption, named Option1, Option2, ... in order, the first one chosen.
QGroupBox* orderFrame(QWidget* parent, std::initializer_list<QRadioButton**> options, const QStringList& captions);

} // namespace corvalis

#include <QObject>

class QDateEdit;
class QPushButton;

namespace corvalis {

class Clock;

// The standard period pickers of the report windows: both start at today;
// From offers no later day from the opening on, and goes back to today
// whenever the user moves to it (not when its own calendar closes); Enter in
// From copies its date into To and moves there; To offers no day after today;
// Enter in To enables OK and moves there. A later day typed is refused by
// the field, by name. No check compares the two dates: From after To leaves
// no day between them, and the report is empty.
class PeriodPickers final : public QObject {
    Q_OBJECT
public:
    PeriodPickers(QDateEdit* from, QDateEdit* to, QPushButton* ok, const Clock& clock, QObject* parent);

    void load();
    void fromGotFocus();
    void fromEnter();
    void toGotFocus();
    void toEnter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDateEdit* from_;
    QDateEdit* to_;
    QPushButton* ok_;
    const Clock& clock_;
};

} // namespace corvalis
