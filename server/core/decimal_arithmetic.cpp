// Addition, subtraction, multiplication, division and rounding of decimals.
//
// Each operation first forms its result exactly, or at least exactly enough
// that its first 21 significant digits are right, and then rounds once in
// finish(). Rounding half away from zero looks only at the first dropped
// digit (5 or more rounds up), so digits below it never matter; that is what
// lets the intermediates stay within 128 bits in almost every case.
#include "core/decimal.h"
#include "core/decimal_detail.h"

#include <algorithm>

namespace tavelo {

using decimal_detail::digit_count;
using decimal_detail::fits_u64;
using decimal_detail::POW10;
using decimal_detail::u128;

DecimalResult<Decimal> Decimal::finish(u128 coefficient, std::int64_t exponent, bool negative) {
    if (coefficient == 0) {
        return Decimal{};
    }
    const int digits = digit_count(coefficient);
    // A result below the range is refused even when rounding would lift it to
    // the smallest allowed magnitude: the exact value is what is out of range.
    if (exponent + digits - 1 < MIN_ADJUSTED_EXPONENT) {
        return unexpected(DecimalError::Underflow);
    }
    if (digits > MAX_DIGITS) {
        const int dropped = digits - MAX_DIGITS;
        // Keep one digit more than needed; that digit decides the rounding.
        u128 kept = dropped > 1 ? coefficient / POW10[dropped - 1] : coefficient;
        const unsigned rounding_digit = decimal_detail::last_digit(kept);
        kept /= 10;
        if (rounding_digit >= 5) {
            ++kept;
        }
        exponent += dropped;
        if (kept == POW10[MAX_DIGITS]) {
            kept = POW10[MAX_DIGITS - 1];
            ++exponent;
        }
        coefficient = kept;
    }
    decimal_detail::strip_trailing_zeros(coefficient, exponent);
    if (exponent + digit_count(coefficient) - 1 > MAX_ADJUSTED_EXPONENT) {
        return unexpected(DecimalError::Overflow);
    }
    return Decimal(coefficient, static_cast<int>(exponent), negative);
}

DecimalResult<Decimal> Decimal::add_signed(const Decimal& a, const Decimal& b, bool b_negative) {
    if (b.is_zero()) {
        return a;
    }
    if (a.is_zero()) {
        return Decimal(b.m_coefficient, b.m_exponent, b_negative);
    }
    // `high` is the operand with the larger exponent.
    const bool a_is_high = a.m_exponent >= b.m_exponent;
    const Decimal& high = a_is_high ? a : b;
    const Decimal& low = a_is_high ? b : a;
    const bool high_negative = a_is_high ? a.m_negative : b_negative;
    const bool low_negative = a_is_high ? b_negative : a.m_negative;

    const std::int64_t gap = static_cast<std::int64_t>(high.m_exponent) - low.m_exponent;
    u128 high_aligned = 0;
    u128 low_aligned = 0;
    std::int64_t exponent = 0;
    if (gap <= 18) {
        // Both fit side by side in 128 bits: 10^20 × 10^18 < 2^128.
        high_aligned = high.m_coefficient * POW10[gap];
        low_aligned = low.m_coefficient;
        exponent = low.m_exponent;
    } else {
        // `low` lies far below the leading digit A of `high`; the result keeps
        // 20 digits from position A or A-1 down, and the digit that decides the
        // rounding sits at A-21 or above. Digits of `low` below A-22 can only
        // matter through whether they are non-zero (a sum carries nothing from
        // them, a difference borrows one), so they collapse into one sticky
        // unit at A-23. That keeps both aligned values below 10^24.
        const std::int64_t leading = high.m_exponent + digit_count(high.m_coefficient) - 1;
        exponent = std::max<std::int64_t>(low.m_exponent, leading - 23);
        high_aligned = high.m_coefficient * POW10[high.m_exponent - exponent];
        if (exponent == low.m_exponent) {
            low_aligned = low.m_coefficient;
        } else {
            const std::int64_t shift = leading - 22 - low.m_exponent;
            if (shift >= digit_count(low.m_coefficient)) {
                low_aligned = 1;
            } else {
                const u128 unit = POW10[shift];
                const u128 above = low.m_coefficient / unit;
                const bool below_is_nonzero = low.m_coefficient - above * unit != 0;
                low_aligned = above * 10 + (below_is_nonzero ? 1 : 0);
            }
        }
    }
    if (high_negative == low_negative) {
        return finish(high_aligned + low_aligned, exponent, high_negative);
    }
    if (high_aligned >= low_aligned) {
        return finish(high_aligned - low_aligned, exponent, high_negative);
    }
    return finish(low_aligned - high_aligned, exponent, low_negative);
}

DecimalResult<Decimal> Decimal::add(const Decimal& other) const {
    return add_signed(*this, other, other.m_negative);
}

DecimalResult<Decimal> Decimal::subtract(const Decimal& other) const {
    return add_signed(*this, other, !other.m_negative && !other.is_zero());
}

DecimalResult<Decimal> Decimal::multiply(const Decimal& other) const {
    if (is_zero() || other.is_zero()) {
        return Decimal{};
    }
    const bool negative = m_negative != other.m_negative;
    const std::int64_t exponent = static_cast<std::int64_t>(m_exponent) + other.m_exponent;
    if (fits_u64(m_coefficient) && fits_u64(other.m_coefficient)) {
        return finish(m_coefficient * other.m_coefficient, exponent, negative);
    }
    // Two 20-digit coefficients make up to 40 digits, more than 128 bits hold.
    // Such a product has at least 39 digits; dropping 18 of them leaves 21 or
    // 22, all exact, which is everything the rounding looks at.
    const decimal_detail::Wide product =
        decimal_detail::multiply_wide(m_coefficient, other.m_coefficient);
    if (decimal_detail::fits_u128(product)) {
        return finish(decimal_detail::low_u128(product), exponent, negative);
    }
    const u128 truncated =
        decimal_detail::divide_wide(product, static_cast<std::uint64_t>(POW10[18]));
    return finish(truncated, exponent + 18, negative);
}

DecimalResult<Decimal> Decimal::divide(const Decimal& divisor) const {
    if (divisor.is_zero()) {
        return unexpected(DecimalError::DivisionByZero);
    }
    if (is_zero()) {
        return Decimal{};
    }
    const bool negative = m_negative != divisor.m_negative;
    const u128 numerator = m_coefficient;
    const u128 denominator = divisor.m_coefficient;
    // Scale the numerator so that the integer quotient has 21 or 22 digits:
    // its truncated digits are exact, and the 21st decides the rounding, ties
    // included.
    const int scale = 21 + digit_count(denominator) - digit_count(numerator);
    const std::int64_t exponent =
        static_cast<std::int64_t>(m_exponent) - divisor.m_exponent - scale;
    u128 quotient = 0;
    if (digit_count(numerator) + scale <= decimal_detail::MAX_POW10) {
        quotient = numerator * POW10[scale] / denominator;
    } else {
        // Long division in steps of 18 digits: the remainder stays below the
        // 20-digit denominator, so remainder × 10^18 fits 128 bits.
        quotient = numerator / denominator;
        u128 remainder = numerator - quotient * denominator;
        for (int left = scale; left > 0;) {
            const int step = std::min(left, 18);
            remainder *= POW10[step];
            const u128 part = remainder / denominator;
            remainder -= part * denominator;
            quotient = quotient * POW10[step] + part;
            left -= step;
        }
    }
    return finish(quotient, exponent, negative);
}

DecimalResult<Decimal> Decimal::round(int decimals) const {
    if (decimals < 0 || decimals > MAX_SCALE) {
        return unexpected(DecimalError::InvalidScale);
    }
    if (is_zero()) {
        return Decimal{};
    }
    const int target = -decimals;
    const int digits = digit_count(m_coefficient);
    if (m_exponent >= target) {
        // Nothing is dropped, but the result counts its padding zeros up to
        // the requested decimals: 12345678901234567890 to 2 decimals would
        // need 22 digits.
        if (digits + (m_exponent - target) > MAX_DIGITS) {
            return unexpected(DecimalError::TooManyDigits);
        }
        return *this;
    }
    const int dropped = target - m_exponent;
    if (dropped > digits) {
        return Decimal{};
    }
    u128 kept = dropped > 1 ? m_coefficient / POW10[dropped - 1] : m_coefficient;
    const unsigned rounding_digit = decimal_detail::last_digit(kept);
    kept /= 10;
    if (rounding_digit >= 5) {
        ++kept;
    }
    if (kept == 0) {
        return Decimal{};
    }
    std::int64_t exponent = target;
    decimal_detail::strip_trailing_zeros(kept, exponent);
    return Decimal(kept, static_cast<int>(exponent), m_negative);
}

} // namespace tavelo
