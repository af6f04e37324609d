#pragma once

#include "platform/errors.h"

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace corvalis {

// A sum or difference of amounts that leaves the range of an amount: it is
// refused rather than wrapped round into another amount.
class MoneyOverflow : public Error {
public:
    using Error::Error;
};

// An amount of rupees held as whole paise, so sums are exact. Every money
// and decimal column is stored as INTEGER paise in this scale.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromPaise(std::int64_t paise) { return Money(paise); }
    // Accepts "1500", "1500.5", "-0.05", ".50", " 12.00 ". Returns nothing for
    // text that is not an amount or has more than two decimals.
    static std::optional<Money> parse(const QString& text);

    constexpr std::int64_t paise() const { return paise_; }

    // "1500.00", "0.50": two decimals, no grouping.
    QString fixed2() const;
    // "1500.00", ".50": two decimals, no leading zero below one rupee.
    QString dotted() const;
    // As the server returns it: trailing zero decimals dropped ("1500", "1500.5").
    QString plain() const;
    // Rounded to whole rupees, halves away from zero, as the server converts
    // money to an integer. sqlvalue::wholeRupees is the same rule in SQL.
    std::int64_t wholeRupees() const;

    // Throw MoneyOverflow when the result is no amount. A total of many
    // amounts is a MoneyTotal, which holds every such sum.
    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money& operator+=(Money o) { return *this = *this + o; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t paise) : paise_(paise) {}
    std::int64_t paise_ = 0;
};

// Paise of any total: the 128-bit integer of GCC and Clang.
__extension__ typedef __int128 WidePaise;

// The exact total of any number of amounts, for the totals files and
// reports print: its 128 bits of paise hold the sum of more amounts than
// any table holds rows, so a total past an amount's range is still exact,
// and is printed whole in the same forms as an amount.
class MoneyTotal {
public:
    constexpr MoneyTotal() = default;
    constexpr MoneyTotal(Money amount) : paise_(amount.paise()) {}
    // The decimal text of a whole number of paise, "-" allowed: how the
    // server hands back a sum wider than an integer (sqlvalue::moneyTotal).
    static std::optional<MoneyTotal> fromPaiseText(QStringView digits);
    QString paiseText() const;

    MoneyTotal& operator+=(const MoneyTotal& o)
    {
        paise_ += o.paise_;
        return *this;
    }
    friend MoneyTotal operator+(MoneyTotal a, const MoneyTotal& b) { return a += b; }
    constexpr auto operator<=>(const MoneyTotal&) const = default;

    // The total as an amount; nothing when it is wider than one.
    std::optional<Money> money() const;
    bool isNegative() const { return paise_ < 0; }
    // The forms of Money, of any width.
    QString fixed2() const;
    QString dotted() const;
    QString plain() const;
    QString wholeRupees() const;

private:
    WidePaise paise_ = 0;
};

} // namespace corvalis
