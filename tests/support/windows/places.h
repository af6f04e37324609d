#pragma once

// Where the controls of a window lie, for window tests: what a clerk's
// pointer aims at must stay where it was aimed.

#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <map>

namespace corvalis::test {

// A control's place in its window's own coordinates.
inline QRect placeInWindow(const QWidget& control)
{
    return QRect(control.mapTo(control.window(), QPoint(0, 0)), control.size());
}

// The window's own size and the place of every control in it, shown or not.
using Places = std::map<const QWidget*, QRect>;

inline Places placesIn(const QWidget& window)
{
    Places places{{&window, QRect(QPoint(0, 0), window.size())}};
    for (const QWidget* control : window.findChildren<QWidget*>())
        if (control->window() == &window)
            places[control] = placeInWindow(*control);
    return places;
}

// The controls whose place differs between two looks at one window, by name.
inline QStringList movedBetween(const Places& before, const Places& after)
{
    QStringList moved;
    for (const auto& [control, place] : after) {
        const auto was = before.find(control);
        if (was != before.end() && was->second == place)
            continue;
        QString name = control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                                        : control->objectName();
        if (was != before.end())
            name += QStringLiteral(" (%1,%2 %3x%4 to %5,%6 %7x%8)")
                        .arg(was->second.x()).arg(was->second.y()).arg(was->second.width()).arg(was->second.height())
                        .arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
        moved << name;
    }
    return moved;
}

} // namespace corvalis::test
