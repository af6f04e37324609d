#pragma once

#include "platform/sql_values.h"

#include <QDate>
#include <QString>
#include <QVariantList>

namespace corvalis::transfer {

// The credits prepared on one day: PreparedDate holds the day at midnight,
// tested as the half-open range of the day so that an index serves it.
class StagingDay {
public:
    explicit StagingDay(const QDate& day) : range_(sqlvalue::dayRange(day)), day_(day) {}

    // "(t.PreparedDate >= ? AND t.PreparedDate < ?)" for the row `alias`.
    QString condition(const QString& alias) const
    {
        return QStringLiteral("(%1.PreparedDate >= ? AND %1.PreparedDate < ?)").arg(alias);
    }
    QVariantList binds() const { return {range_.from, range_.until}; }
    // The day at midnight, as PreparedDate and DateUpd store it.
    QString midnight() const { return range_.from; }
    // The start of the next day: "on or before the day" is "before this".
    QString nextDay() const { return range_.until; }
    const QDate& day() const { return day_; }

private:
    sqlvalue::DayRange range_;
    QDate day_;
};

} // namespace corvalis::transfer
