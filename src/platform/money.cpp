#include "platform/money.h"

#include <QRegularExpression>
#include <cstdlib>

namespace corvalis {

std::optional<Money> Money::parse(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(R"(^\s*([+-]?)(\d*)(?:\.(\d{0,2}))?\s*$)"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString whole = m.captured(2);
    const QString decimals = m.captured(3);
    if (whole.isEmpty() && decimals.isEmpty())
        return std::nullopt;
    if (whole.size() > 16)
        return std::nullopt;
    std::int64_t paise = whole.isEmpty() ? 0 : whole.toLongLong() * 100;
    if (!decimals.isEmpty())
        paise += decimals.size() == 1 ? decimals.toInt() * 10 : decimals.toInt();
    if (m.captured(1) == QLatin1String("-"))
        paise = -paise;
    return Money(paise);
}

namespace {
QString sign(std::int64_t paise) { return paise < 0 ? QStringLiteral("-") : QString(); }
QString twoDigits(std::int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
}

QString Money::fixed2() const
{
    const std::int64_t a = std::llabs(paise_);
    return sign(paise_) + QString::number(a / 100) + QLatin1Char('.') + twoDigits(a % 100);
}

QString Money::dotted() const
{
    const std::int64_t a = std::llabs(paise_);
    const QString rupees = a / 100 == 0 ? QString() : QString::number(a / 100);
    return sign(paise_) + rupees + QLatin1Char('.') + twoDigits(a % 100);
}

QString Money::plain() const
{
    const std::int64_t a = std::llabs(paise_);
    QString out = sign(paise_) + QString::number(a / 100);
    const std::int64_t cents = a % 100;
    if (cents == 0)
        return out;
    if (cents % 10 == 0)
        return out + QLatin1Char('.') + QString::number(cents / 10);
    return out + QLatin1Char('.') + twoDigits(cents);
}

std::int64_t Money::wholeRupees() const
{
    const std::int64_t rupees = (std::llabs(paise_) + 50) / 100;
    return paise_ < 0 ? -rupees : rupees;
}

} // namespace corvalis
