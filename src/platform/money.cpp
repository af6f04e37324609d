/*
 * Parses and formats rupee amounts held as 64-bit paise, and exact 128-bit totals of them. Money
 * and MoneyTotal both format through amountText on WidePaise, so an amount and a wider total print
 * alike. decimalDigits writes digits into a buffer the caller owns. Money's + and - throw
 * MoneyOverflow rather than wrap. A MoneyTotal becomes a Money again only when it lies in int64
 * range.
 */
#include "platform/money.h"

#include <QRegularExpression>
#include <limits>

namespace corvalis {

std::optional<Money> Money::parse(const QString& text)
{
    // The pattern is an optional sign, rupee digits, then an optional point with at most two
    // decimals. A third decimal fails the match, and "5." matches with empty decimals.
    static const QRegularExpression form(QStringLiteral(R"(^\s*([+-]?)(\d*)(?:\.(\d{0,2}))?\s*$)"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString whole = m.captured(2);
    const QString decimals = m.captured(3);
    // A lone sign or "." has no digits and is refused, while "5." is taken as 500 paise.
    if (whole.isEmpty() && decimals.isEmpty())
        return std::nullopt;
    // 16 digits times 100 stay under int64's limit, so the multiplication cannot overflow. A
    // 17-digit whole part is refused.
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

using Wide = WidePaise;
__extension__ typedef unsigned __int128 WideMagnitude;

enum class Form { Fixed2, Dotted, Plain };

// The magnitude is taken unsigned, so the most negative value has one.
WideMagnitude magnitudeOf(Wide value) { return value < 0 ? WideMagnitude(0) - WideMagnitude(value) : WideMagnitude(value); }

// The decimal digits of a whole number, without a sign.
QLatin1String decimalDigits(WideMagnitude value, char (&room)[48])
{
    // Digits are written backwards from the buffer's end. 48 chars hold the 39 digits of the
    // largest 128-bit magnitude.
    char* first = room + sizeof room;
    // Most values fit 64 bits, whose division is the cheaper.
    while (value > std::numeric_limits<std::uint64_t>::max()) {
        *--first = char('0' + int(value % 10));
        value /= 10;
    }
    std::uint64_t narrow = std::uint64_t(value);
    // The do-while writes "0" for a zero value.
    do {
        *--first = char('0' + int(narrow % 10));
        narrow /= 10;
    } while (narrow > 0);
    return QLatin1String(first, room + sizeof room - first);
}

// Every form of an amount, of any width: the sign, the rupees, the point
// and the paise as the form wants them.
QString amountText(Wide paise, Form form)
{
    const WideMagnitude magnitude = magnitudeOf(paise);
    const int cents = int(magnitude % 100);
    char room[48];
    QString out = paise < 0 ? QStringLiteral("-") : QString();
    // Dotted drops the rupee digits below one rupee: 50 paise gives ".50", and -5 gives "-.05".
    if (!(form == Form::Dotted && magnitude < 100))
        out += decimalDigits(magnitude / 100, room);
    const QChar tens(u'0' + cents / 10), units(u'0' + cents % 10);
    switch (form) {
    case Form::Fixed2:
    case Form::Dotted:
        return out + QLatin1Char('.') + tens + units;
    case Form::Plain:
        if (cents == 0)
            return out;
        // Plain form: 150050 gives "1500.5", 150005 gives "1500.05", and 150000 gives "1500".
        return cents % 10 == 0 ? out + QLatin1Char('.') + tens : out + QLatin1Char('.') + tens + units;
    }
    return out;
}

// Halves away from zero.
Wide wholeRupeesOf(Wide paise) { return paise < 0 ? -((-paise + 50) / 100) : (paise + 50) / 100; }

} // namespace

QString Money::fixed2() const { return amountText(paise_, Form::Fixed2); }

QString Money::dotted() const { return amountText(paise_, Form::Dotted); }

QString Money::plain() const { return amountText(paise_, Form::Plain); }

// Examples: 250 paise gives (250 + 50) / 100 = 3, -250 gives -3, and 249 gives 2. The result
// always fits int64 after the division by 100.
std::int64_t Money::wholeRupees() const { return std::int64_t(wholeRupeesOf(paise_)); }

Money Money::operator+(Money o) const
{
    std::int64_t sum = 0;
    // The builtin reports a result that would wrap. The message shows both operands in fixed2
    // form.
    if (__builtin_add_overflow(paise_, o.paise_, &sum))
        throw MoneyOverflow(QStringLiteral("The sum of %1 and %2 is wider than an amount.").arg(fixed2(), o.fixed2()));
    return Money(sum);
}

Money Money::operator-(Money o) const
{
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(paise_, o.paise_, &difference))
        throw MoneyOverflow(
            QStringLiteral("The difference of %1 and %2 is wider than an amount.").arg(fixed2(), o.fixed2()));
    return Money(difference);
}

std::optional<MoneyTotal> MoneyTotal::fromPaiseText(QStringView digits)
{
    // Only a leading "-" is taken; a "+" or a space fails the digit check below. "-" alone leaves
    // no digits and is refused.
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits = digits.sliced(1);
    // 36 digits are far inside the 128 bits, and past any sum of amounts.
    if (digits.isEmpty() || digits.size() > 36)
        return std::nullopt;
    Wide paise = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        paise = paise * 10 + (c.unicode() - u'0');
    }
    MoneyTotal total;
    total.paise_ = negative ? -paise : paise;
    return total;
}

QString MoneyTotal::paiseText() const
{
    char room[48];
    return (paise_ < 0 ? QStringLiteral("-") : QString()) + decimalDigits(magnitudeOf(paise_), room);
}

std::optional<Money> MoneyTotal::money() const
{
    // The check compares on 128 bits, so a total outside int64 gives nothing instead of being
    // truncated.
    if (paise_ < std::numeric_limits<std::int64_t>::min() || paise_ > std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    return Money::fromPaise(std::int64_t(paise_));
}

QString MoneyTotal::fixed2() const { return amountText(paise_, Form::Fixed2); }

QString MoneyTotal::dotted() const { return amountText(paise_, Form::Dotted); }

QString MoneyTotal::plain() const { return amountText(paise_, Form::Plain); }

QString MoneyTotal::wholeRupees() const
{
    // Whole rupees are the plain form of as many hundreds of paise.
    MoneyTotal rupees;
    // 12345 paise rounds to 123 rupees, is held as 12300 paise, and prints as "123".
    rupees.paise_ = wholeRupeesOf(paise_) * 100;
    return rupees.plain();
}

} // namespace corvalis
