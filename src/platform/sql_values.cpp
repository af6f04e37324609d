#include "platform/sql_values.h"

#include "platform/errors.h"

#include <QUuid>
#include <cmath>

namespace corvalis::sqlvalue {

namespace {
// A function, not a namespace-level constant, so other files' static
// initialisers can already use the forms.
QString storedFormat() { return QStringLiteral("yyyy-MM-dd HH:mm:ss"); }
}

QString dateTime(const QDateTime& at) { return at.toString(storedFormat()); }

QString dateTime(const QDate& day) { return dateTime(QDateTime(day, QTime(0, 0))); }

std::optional<QDateTime> parseDateTime(const QString& stored)
{
    QDateTime at = QDateTime::fromString(stored, storedFormat());
    if (!at.isValid()) {
        const QDate day = QDate::fromString(stored, QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            return std::nullopt;
        at = QDateTime(day, QTime(0, 0));
    }
    return at;
}

DayRange dayRange(const QDate& day) { return {dateTime(day), dateTime(day.addDays(1))}; }

QString guid(const QString& anyForm)
{
    const QUuid id(anyForm.trimmed());
    if (id.isNull())
        return {};
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString newGuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

QString rightTrimmed(const QString& value)
{
    qsizetype end = value.size();
    while (end > 0 && value.at(end - 1) == QLatin1Char(' '))
        --end;
    return value.left(end);
}

QString displayDateFormat() { return QStringLiteral("dd/MM/yyyy"); }

QString displayDate(const QDate& day) { return day.toString(displayDateFormat()); }

QDate parseDisplayDate(const QString& text) { return QDate::fromString(text.trimmed(), displayDateFormat()); }

bool isWholeNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

std::optional<Money> money(const QVariant& stored)
{
    if (stored.isNull() || !stored.isValid())
        return std::nullopt;
    if (isWholeNumber(stored))
        return Money::fromPaise(stored.toLongLong());
    switch (stored.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // An expression over money columns may come back as a real.
        const double paise = stored.toDouble();
        if (std::isfinite(paise) && paise == std::trunc(paise))
            return Money::fromPaise(std::llround(paise));
        break;
    }
    default:
        break;
    }
    throw Error(QStringLiteral("\"%1\" is not a stored amount.").arg(stored.toString()));
}

QString wholeRupees(const QString& paiseExpression)
{
    // SQLite's integer division truncates toward zero, so the half is
    // added on the amount's own side of zero.
    return QStringLiteral("CASE WHEN %1 >= 0 THEN (%1 + 50) / 100 ELSE (%1 - 50) / 100 END").arg(paiseExpression);
}

QString likeLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace corvalis::sqlvalue
