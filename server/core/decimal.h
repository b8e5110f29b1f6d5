#pragma once
// Exact decimal numbers for quantities, factors, prices and money.
//
// A value is sign × coefficient × 10^exponent with a coefficient of at most
// twenty decimal digits. Every arithmetic result is rounded once, to twenty
// significant digits, half away from zero. No binary floating point is used
// anywhere, so the same inputs always give the same digits on every machine.
#include "core/result.h"

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace tavelo {

/// Why a decimal operation failed. Each kind has a stable short code.
enum class DecimalError {
    Syntax,          ///< "syntax": the text is not a plain decimal number
    TooManyDigits,   ///< "too_many_digits": the value needs more than 20 significant digits
    Overflow,        ///< "overflow": the magnitude is above the supported range
    Underflow,       ///< "underflow": a non-zero magnitude is below the supported range
    DivisionByZero,  ///< "division_by_zero"
    InvalidScale,    ///< "invalid_scale": a decimals or scale argument outside 0..18
    TooManyDecimals, ///< "too_many_decimals": more fractional digits than the scale holds
    OutOfRange,      ///< "out_of_range": the scaled value does not fit a 64-bit integer
};

/// The stable short code of an error, e.g. "too_many_digits".
std::string_view decimal_error_code(DecimalError error);
/// A short English sentence for logs.
std::string_view decimal_error_text(DecimalError error);

template <class T> using DecimalResult = Result<T, DecimalError>;

class Decimal {
  public:
    __extension__ using Coefficient = unsigned __int128;

    /// Significant digits kept by every result.
    static constexpr int MAX_DIGITS = 20;
    /// Bounds of the adjusted exponent (the power of ten of the leading digit)
    /// of any non-zero value. Figures in this business stay below 10^20, so the
    /// bounds leave ample room while keeping every intermediate small.
    static constexpr int MAX_ADJUSTED_EXPONENT = 60;
    static constexpr int MIN_ADJUSTED_EXPONENT = -60;
    /// Largest number of decimals accepted by round(), to_scaled() and from_scaled().
    static constexpr int MAX_SCALE = 18;

    /// Zero.
    constexpr Decimal() = default;

    /// Reads a decimal as it arrives from outside: after trimming ASCII white
    /// space, one or more digits, optionally "." and one or more digits.
    /// Signs, exponents, commas and inner spaces are refused. Leading zeros and
    /// trailing fractional zeros do not count towards the 20 digits, so any text
    /// whose value is exact in 20 significant digits is accepted.
    static DecimalResult<Decimal> parse_wire(std::string_view text);
    /// Like parse_wire(), but also accepts one leading "-" (stored values, tests).
    static DecimalResult<Decimal> parse(std::string_view text);
    static Decimal from_int(std::int64_t value);
    /// The value `value` × 10^-scale; `scale` must lie in 0..MAX_SCALE.
    static Decimal from_scaled(std::int64_t value, int scale);

    /// Canonical text: no exponent, no trailing fractional zeros, no bare point,
    /// "-" only for non-zero negative values ("0", "12.5", "-0.0001").
    std::string to_string() const;
    /// The value × 10^scale as an integer. Refuses (never rounds) a value with
    /// more decimals than `scale`, and one whose scaled form exceeds int64.
    DecimalResult<std::int64_t> to_scaled(int scale) const;

    DecimalResult<Decimal> add(const Decimal& other) const;
    DecimalResult<Decimal> subtract(const Decimal& other) const;
    DecimalResult<Decimal> multiply(const Decimal& other) const;
    DecimalResult<Decimal> divide(const Decimal& divisor) const;
    /// Rounds to `decimals` fractional digits (0..MAX_SCALE), half away from
    /// zero. Fails when the result would need more than 20 significant digits
    /// counting the kept decimals, e.g. a 20-digit integer rounded to 2 decimals.
    DecimalResult<Decimal> round(int decimals) const;

    /// -1, 0 or 1. Values compare by value: 1.50 equals 1.5.
    int compare(const Decimal& other) const;
    // Every value has exactly one representation (no trailing zeros in the
    // coefficient, zero is positive with exponent 0), so member-wise equality
    // is equality by value.
    friend bool operator==(const Decimal&, const Decimal&) = default;
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
        return a.compare(b) <=> 0;
    }

    bool is_zero() const { return m_coefficient == 0; }
    bool is_negative() const { return m_negative; }
    /// Number of fractional digits of the canonical text ("12.50" gives 1).
    int decimals() const { return m_exponent < 0 ? -m_exponent : 0; }
    /// Number of significant digits (0 for zero).
    int significant_digits() const;
    /// True when |value| < 10^max_integer_digits, i.e. the integer part has at
    /// most that many digits.
    bool fits(int max_integer_digits) const;
    Decimal negate() const;
    Decimal abs() const;

  private:
    constexpr Decimal(Coefficient coefficient, int exponent, bool negative)
        : m_coefficient(coefficient), m_exponent(exponent), m_negative(negative) {}
    static DecimalResult<Decimal> parse_plain(std::string_view text, bool allow_minus);
    static DecimalResult<Decimal> finish(Coefficient coefficient, std::int64_t exponent,
                                         bool negative);
    static DecimalResult<Decimal> add_signed(const Decimal& a, const Decimal& b, bool b_negative);

    Coefficient m_coefficient = 0;
    std::int32_t m_exponent = 0;
    bool m_negative = false;
};

std::ostream& operator<<(std::ostream& out, const Decimal& value);
std::ostream& operator<<(std::ostream& out, DecimalError error);

} // namespace tavelo
