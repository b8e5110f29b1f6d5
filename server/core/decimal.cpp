// Reading, writing, comparing and scaling decimals. The arithmetic lives in
// decimal_arithmetic.cpp.
#include "core/decimal.h"

#include "core/decimal_detail.h"

#include <cassert>
#include <ostream>

namespace tavelo {

using decimal_detail::digit_count;
using decimal_detail::fits_u64;
using decimal_detail::POW10;
using decimal_detail::u128;

// A short machine-readable code per error, which operator<< prints; a value outside the
// enumerators gives "unknown".
std::string_view decimal_error_code(DecimalError error) {
    switch (error) {
    case DecimalError::Syntax:
        return "syntax";
    case DecimalError::TooManyDigits:
        return "too_many_digits";
    case DecimalError::Overflow:
        return "overflow";
    case DecimalError::Underflow:
        return "underflow";
    case DecimalError::DivisionByZero:
        return "division_by_zero";
    case DecimalError::InvalidScale:
        return "invalid_scale";
    case DecimalError::TooManyDecimals:
        return "too_many_decimals";
    case DecimalError::OutOfRange:
        return "out_of_range";
    }
    return "unknown";
}

// English text per error; a value outside the enumerators gives a generic text.
std::string_view decimal_error_text(DecimalError error) {
    switch (error) {
    case DecimalError::Syntax:
        return "not a plain decimal number";
    case DecimalError::TooManyDigits:
        return "more than 20 significant digits";
    case DecimalError::Overflow:
        return "number too large";
    case DecimalError::Underflow:
        return "number too small";
    case DecimalError::DivisionByZero:
        return "division by zero";
    case DecimalError::InvalidScale:
        return "number of decimals outside 0 to 18";
    case DecimalError::TooManyDecimals:
        return "more decimals than allowed";
    case DecimalError::OutOfRange:
        return "number outside the storable range";
    }
    return "unknown decimal error";
}

namespace {

bool is_ascii_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Only the six ASCII white-space characters are trimmed, so a no-break space at either end makes
// parse_plain report Syntax.
std::string_view trim_ascii(std::string_view text) {
    while (!text.empty() && is_ascii_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_ascii_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Collects the significant digits of a decimal text. Zeros after the last
// non-zero digit are only counted (`pending_zeros`), so that trailing zeros
// never count against the digit limit; they become exponent when they stand
// in the integer part and vanish when they stand in the fraction.
struct DigitCollector {
    // The significant digits so far, without the zeros still pending after the last non-zero
    // digit.
    u128 coefficient = 0;
    // How many digits coefficient holds, including zeros that fell between non-zero digits.
    int digits = 0;
    std::int64_t pending_zeros = 0;
    // Set once a non-zero digit would exceed MAX_DIGITS; every later digit is then ignored.
    bool too_many = false;

    void take(char c) {
        const int digit = c - '0';
        if (too_many) {
            return;
        }
        // Leading zeros are dropped entirely while coefficient is still 0, so "007" counts one
        // digit.
        if (digit == 0) {
            if (coefficient != 0) {
                ++pending_zeros;
            }
            return;
        }
        // A non-zero digit makes the pending zeros significant. After "1" with two pending zeros,
        // taking 5 needs 4 digits and gives 1 * 1000 + 5 = 1005.
        const std::int64_t needed = digits + pending_zeros + 1;
        if (needed > Decimal::MAX_DIGITS) {
            too_many = true;
            return;
        }
        coefficient = coefficient * POW10[pending_zeros + 1] + static_cast<unsigned>(digit);
        digits = static_cast<int>(needed);
        pending_zeros = 0;
    }
};

// Writes the digits of v at `out` and returns how many were written.
int write_digits(u128 v, char* out) {
    // A u128 has at most 39 decimal digits, so 40 characters always suffice.
    char reversed[40];
    int n = 0;
    if (!fits_u64(v)) {
        // Peel off the low 19 digits so that the rest converts in 64-bit steps.
        auto low = static_cast<std::uint64_t>(v % POW10[19]);
        v /= POW10[19];
        // Exactly 19 digits are written here, zeros included, because the high part continues
        // above them.
        for (int i = 0; i < 19; ++i) {
            reversed[n++] = static_cast<char>('0' + low % 10);
            low /= 10;
        }
    }
    auto small = static_cast<std::uint64_t>(v);
    do {
        reversed[n++] = static_cast<char>('0' + small % 10);
        small /= 10;
    } while (small != 0);
    for (int i = 0; i < n; ++i) {
        out[i] = reversed[n - 1 - i];
    }
    return n;
}

} // namespace

// Accepts optional ASCII white space, then a minus only when allow_minus, then one or more digits,
// optionally followed by a dot and one or more digits. There is no plus sign or exponent. Trailing
// zeros are not kept: "12.500" gives coefficient 125 and exponent 3 - ... that is, pending 2 minus
// 3 fraction digits, so exponent -1, meaning 12.5.
DecimalResult<Decimal> Decimal::parse_plain(std::string_view text, bool allow_minus) {
    text = trim_ascii(text);
    bool negative = false;
    if (allow_minus && !text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    DigitCollector collector;
    std::size_t i = 0;
    while (i < text.size() && is_digit(text[i])) {
        collector.take(text[i++]);
    }
    // No leading digit: ".5", "-" and empty text are syntax errors.
    if (i == 0) {
        return unexpected(DecimalError::Syntax);
    }
    std::int64_t fraction_digits = 0;
    if (i < text.size()) {
        if (text[i] != '.') {
            return unexpected(DecimalError::Syntax);
        }
        ++i;
        while (i < text.size() && is_digit(text[i])) {
            collector.take(text[i++]);
            ++fraction_digits;
        }
        // A dot must be followed by digits, and nothing may follow them: "5." and "5.2x" fail.
        if (fraction_digits == 0 || i != text.size()) {
            return unexpected(DecimalError::Syntax);
        }
    }
    // Tested after the syntax checks, so malformed text reports Syntax even if it also has too
    // many digits.
    if (collector.too_many) {
        return unexpected(DecimalError::TooManyDigits);
    }
    // Any all-zero text, such as "-0.00", gives Decimal{}, and the minus is dropped.
    if (collector.coefficient == 0) {
        return Decimal{};
    }
    // Pending zeros count as exponent; fraction digits subtract from it. For "1200" the
    // coefficient is 12, the exponent 2 and the adjusted exponent 2 + 2 - 1 = 3, which is the
    // power of ten of the leading digit.
    const std::int64_t exponent = collector.pending_zeros - fraction_digits;
    const std::int64_t adjusted = exponent + collector.digits - 1;
    // The bounds apply to the leading digit's position, whatever number of digits follows it.
    if (adjusted > MAX_ADJUSTED_EXPONENT) {
        return unexpected(DecimalError::Overflow);
    }
    if (adjusted < MIN_ADJUSTED_EXPONENT) {
        return unexpected(DecimalError::Underflow);
    }
    return Decimal(collector.coefficient, static_cast<int>(exponent), negative);
}

DecimalResult<Decimal> Decimal::parse_wire(std::string_view text) {
    return parse_plain(text, false);
}

DecimalResult<Decimal> Decimal::parse(std::string_view text) {
    return parse_plain(text, true);
}

Decimal Decimal::from_int(std::int64_t value) {
    return from_scaled(value, 0);
}

// Reads value as a count of 10^-scale units: from_scaled(12345, 2) is 123.45.
Decimal Decimal::from_scaled(std::int64_t value, int scale) {
    // The caller must pass a scale from 0 to MAX_SCALE; the assert checks this only in builds
    // without NDEBUG.
    assert(scale >= 0 && scale <= MAX_SCALE);
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps INT64_MIN exact.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    if (magnitude == 0) {
        return Decimal{};
    }
    u128 coefficient = magnitude;
    std::int64_t exponent = -scale;
    decimal_detail::strip_trailing_zeros(coefficient, exponent);
    return Decimal(coefficient, static_cast<int>(exponent), negative);
}

// Always plain notation, never an exponent. Coefficient 125 gives "12500" with exponent 2, "12.5"
// with exponent -1 and "0.0125" with exponent -4.
std::string Decimal::to_string() const {
    // The longest text is a sign, "0.", 59 zeros and 20 digits.
    char buffer[128];
    char* out = buffer;
    if (m_negative) {
        *out++ = '-';
    }
    char digits[40];
    const int count = write_digits(m_coefficient, digits);
    if (m_exponent >= 0) {
        for (int i = 0; i < count; ++i) {
            *out++ = digits[i];
        }
        for (int i = 0; i < m_exponent; ++i) {
            *out++ = '0';
        }
    } else if (count > -m_exponent) {
        const int integer_digits = count + m_exponent;
        for (int i = 0; i < count; ++i) {
            if (i == integer_digits) {
                *out++ = '.';
            }
            *out++ = digits[i];
        }
    } else {
        *out++ = '0';
        *out++ = '.';
        for (int i = 0; i < -m_exponent - count; ++i) {
            *out++ = '0';
        }
        for (int i = 0; i < count; ++i) {
            *out++ = digits[i];
        }
    }
    return std::string(buffer, out);
}

// The inverse of from_scaled. It fails rather than rounding: 12.5 at scale 2 has shift 1 and gives
// 125 * 10 = 1250, while at scale 0 it is TooManyDecimals.
DecimalResult<std::int64_t> Decimal::to_scaled(int scale) const {
    if (scale < 0 || scale > MAX_SCALE) {
        return unexpected(DecimalError::InvalidScale);
    }
    if (is_zero()) {
        return std::int64_t{0};
    }
    if (m_exponent < -scale) {
        return unexpected(DecimalError::TooManyDecimals);
    }
    const int shift = m_exponent + scale;
    if (digit_count(m_coefficient) + shift > 19) {
        // Twenty digits or more always exceed int64, whose limit has 19.
        return unexpected(DecimalError::OutOfRange);
    }
    const u128 magnitude = m_coefficient * POW10[shift];
    // A negative result may reach one past INT64_MAX in magnitude, which is INT64_MIN.
    const u128 limit = static_cast<u128>(INT64_MAX) + (m_negative ? 1 : 0);
    if (magnitude > limit) {
        return unexpected(DecimalError::OutOfRange);
    }
    const auto bits = static_cast<std::uint64_t>(magnitude);
    // C++20 defines the unsigned-to-signed conversion as modular, which keeps INT64_MIN exact.
    return static_cast<std::int64_t>(m_negative ? 0 - bits : bits);
}

int Decimal::significant_digits() const {
    return is_zero() ? 0 : digit_count(m_coefficient);
}

// Whether the integer part has fewer than max_integer_digits digits. 999.5 has adjusted exponent
// -1 + 4 - 1 = 2, so it fits 3 but not 2. Any value below 1 has a negative adjusted exponent and
// fits.
bool Decimal::fits(int max_integer_digits) const {
    if (is_zero()) {
        return true;
    }
    const int adjusted = m_exponent + digit_count(m_coefficient) - 1;
    return adjusted < max_integer_digits;
}

// Zero is returned as it is rather than with its sign flipped.
Decimal Decimal::negate() const {
    if (is_zero()) {
        return *this;
    }
    return Decimal(m_coefficient, m_exponent, !m_negative);
}

Decimal Decimal::abs() const {
    return Decimal(m_coefficient, m_exponent, false);
}

// Returns -1, 0 or 1. Signs decide first, then the leading digit's position, and only equal
// positions compare digits. 1.25 (125, exponent -2) against 1.3 (13, exponent -1) pads 13 to 130,
// and 125 < 130 gives -1.
int Decimal::compare(const Decimal& other) const {
    if (m_negative != other.m_negative) {
        return m_negative ? -1 : 1;
    }
    int magnitude = 0;
    if (is_zero() || other.is_zero()) {
        magnitude = is_zero() ? (other.is_zero() ? 0 : -1) : 1;
    } else {
        const int digits = digit_count(m_coefficient);
        const int other_digits = digit_count(other.m_coefficient);
        const int adjusted = m_exponent + digits - 1;
        const int other_adjusted = other.m_exponent + other_digits - 1;
        if (adjusted != other_adjusted) {
            magnitude = adjusted < other_adjusted ? -1 : 1;
        } else {
            // Same leading position: pad the shorter coefficient to the longer
            // one. Both stay within 20 digits.
            u128 left = m_coefficient;
            u128 right = other.m_coefficient;
            if (digits < other_digits) {
                left *= POW10[other_digits - digits];
            } else {
                right *= POW10[digits - other_digits];
            }
            magnitude = left < right ? -1 : (left > right ? 1 : 0);
        }
    }
    // For two negatives the larger magnitude is the smaller value, so the order flips.
    return m_negative ? -magnitude : magnitude;
}

std::ostream& operator<<(std::ostream& out, const Decimal& value) {
    return out << value.to_string();
}

// Prints the short code, such as "overflow", so test failures show which error occurred.
std::ostream& operator<<(std::ostream& out, DecimalError error) {
    return out << decimal_error_code(error);
}

} // namespace tavelo
