#pragma once

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace corvalis {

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

    constexpr Money operator+(Money o) const { return Money(paise_ + o.paise_); }
    constexpr Money operator-(Money o) const { return Money(paise_ - o.paise_); }
    constexpr Money& operator+=(Money o) { paise_ += o.paise_; return *this; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t paise) : paise_(paise) {}
    std::int64_t paise_ = 0;
};

} // namespace corvalis
