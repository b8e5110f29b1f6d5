#pragma once
// Integer helpers behind Decimal: powers of ten, digit counts, trailing-zero
// removal and a 256-bit product for the rare multiplication whose exact
// result does not fit 128 bits. Only decimal*.cpp include this header.
#include <array>
#include <cstdint>

namespace tavelo::decimal_detail {

__extension__ using u128 = unsigned __int128;

inline constexpr int MAX_POW10 = 38; // 10^38 is the largest power of ten below 2^128

inline constexpr std::array<u128, MAX_POW10 + 1> POW10 = [] {
    std::array<u128, MAX_POW10 + 1> table{};
    table[0] = 1;
    for (int i = 1; i <= MAX_POW10; ++i) {
        table[i] = table[i - 1] * 10;
    }
    return table;
}();

inline bool fits_u64(u128 v) {
    return (v >> 64) == 0;
}

/// Decimal digits of v; 1 for zero.
inline int digit_count(u128 v) {
    if (fits_u64(v)) {
        const auto small = static_cast<std::uint64_t>(v);
        // bits × log10(2) estimates the digit count to within one; one table
        // comparison settles it without a loop.
        const int bits = 64 - __builtin_clzll(small | 1);
        const int guess = (bits * 1233) >> 12;
        return guess + 1 - (small < static_cast<std::uint64_t>(POW10[guess]));
    }
    int digits = 20; // every value of 2^64 or more has at least 20 digits
    while (digits <= MAX_POW10 && v >= POW10[digits]) {
        ++digits;
    }
    return digits;
}

/// v mod 10 without a 128-bit division: 2^64 ≡ 6 (mod 10).
inline unsigned last_digit(u128 v) {
    const auto high = static_cast<std::uint64_t>(v >> 64);
    const auto low = static_cast<std::uint64_t>(v);
    return static_cast<unsigned>((high % 10 * 6 + low % 10) % 10);
}

/// Moves trailing zeros of a non-zero coefficient into the exponent.
inline void strip_trailing_zeros(u128& coefficient, std::int64_t& exponent) {
    if (coefficient == 0) {
        return;
    }
    while (!fits_u64(coefficient)) {
        if (last_digit(coefficient) != 0) {
            return;
        }
        coefficient /= 10;
        ++exponent;
    }
    auto small = static_cast<std::uint64_t>(coefficient);
    while (small % 10 == 0) {
        small /= 10;
        ++exponent;
    }
    coefficient = small;
}

/// An unsigned 256-bit number, least significant limb first.
struct Wide {
    std::array<std::uint64_t, 4> limb{};
};

inline Wide multiply_wide(u128 a, u128 b) {
    const auto a0 = static_cast<std::uint64_t>(a);
    const auto a1 = static_cast<std::uint64_t>(a >> 64);
    const auto b0 = static_cast<std::uint64_t>(b);
    const auto b1 = static_cast<std::uint64_t>(b >> 64);
    const u128 p00 = static_cast<u128>(a0) * b0;
    const u128 p01 = static_cast<u128>(a0) * b1;
    const u128 p10 = static_cast<u128>(a1) * b0;
    const u128 p11 = static_cast<u128>(a1) * b1;
    const u128 middle =
        (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
    const u128 high = (middle >> 64) + (p01 >> 64) + (p10 >> 64) + p11;
    Wide out;
    out.limb[0] = static_cast<std::uint64_t>(p00);
    out.limb[1] = static_cast<std::uint64_t>(middle);
    out.limb[2] = static_cast<std::uint64_t>(high);
    out.limb[3] = static_cast<std::uint64_t>(high >> 64);
    return out;
}

inline bool fits_u128(const Wide& w) {
    return w.limb[2] == 0 && w.limb[3] == 0;
}

inline u128 low_u128(const Wide& w) {
    return (static_cast<u128>(w.limb[1]) << 64) | w.limb[0];
}

/// floor(w / divisor). The caller guarantees that the quotient fits 128 bits.
inline u128 divide_wide(const Wide& w, std::uint64_t divisor) {
    std::array<std::uint64_t, 4> quotient{};
    u128 remainder = 0;
    for (int i = 3; i >= 0; --i) {
        const u128 current = (remainder << 64) | w.limb[i];
        quotient[i] = static_cast<std::uint64_t>(current / divisor);
        remainder = current % divisor;
    }
    return (static_cast<u128>(quotient[1]) << 64) | quotient[0];
}

} // namespace tavelo::decimal_detail
