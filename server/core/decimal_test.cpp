// Boundary cases of the decimal type. Random agreement with Python's decimal
// module is checked separately by decimal_differential.py; these tables pin
// the cases a plausible wrong implementation gets wrong first.
#include "core/decimal.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

namespace tavelo {
namespace {

// Plain text of 10^exponent, e.g. ten_to(3) == "1000", ten_to(-2) == "0.01".
std::string ten_to(int exponent) {
    // Exponents of zero or more take this branch; ten_to(0) appends no zeros and gives "1".
    if (exponent >= 0) {
        return "1" + std::string(static_cast<std::size_t>(exponent), '0');
    }
    // For -2, -exponent-1 is 1, so one zero goes between "0." and the final "1", giving "0.01";
    // ten_to(-1) gives "0.1".
    return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + "1";
}

// A bad operand counts as a non-fatal failure that names the text, and the test goes on with a
// default Decimal so the remaining rows are still checked.
Decimal dec(const std::string& text) {
    auto parsed = Decimal::parse(text);
    EXPECT_TRUE(parsed) << "cannot parse test operand " << text;
    return parsed.value_or(Decimal{});
}

// What an operation should give: canonical text or an error kind.
using Expected = std::variant<std::string, DecimalError>;

// Prints the way decimal_oracle does: "ERR " with the error's short code, the Decimal's canonical
// text, or an integer in decimal. A mismatch then shows up as a readable string difference.
template <class T> std::string describe(const DecimalResult<T>& result) {
    if (!result) {
        return "ERR " + std::string(decimal_error_code(result.error()));
    }
    // if constexpr picks the branch at compile time, so to_string is called as a member only on
    // Decimal; integer results such as to_scaled's go through std::to_string.
    if constexpr (std::is_same_v<T, Decimal>) {
        return result->to_string();
    } else {
        return std::to_string(*result);
    }
}

// Gives an expectation the same text as the result overload, so a single string comparison checks
// both the value and the error kind.
std::string describe(const Expected& expected) {
    if (const auto* error = std::get_if<DecimalError>(&expected)) {
        return "ERR " + std::string(decimal_error_code(*error));
    }
    return std::get<std::string>(expected);
}

TEST(DecimalParse, WireAcceptsPlainDecimalsAndWritesThemCanonically) {
    // Leading zeros, trailing fractional zeros and surrounding ASCII white space all disappear
    // from the canonical text; ten_to(60) and ten_to(-60) are the outermost powers of ten
    // accepted, and the next test refuses 61 and -61.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0", "0"},
        {"000", "0"},
        {"0.000", "0"},
        {"8", "8"},
        {"  12.50 ", "12.5"},
        {"\t8\r\n", "8"},
        {"\v\f1250000\n", "1250000"},
        {"007.0100", "7.01"},
        {"0.0001", "0.0001"},
        {"12345678901234567890", "12345678901234567890"},
        {"0.00012345678901234567890", "0.0001234567890123456789"},
        // Exact in 20 digits although written with more.
        {"1.000000000000000000000", "1"},
        {"100000000000000000000", "100000000000000000000"},
        {"000000000000000000000000000012345678901234567890.000000000000", "12345678901234567890"},
        {ten_to(60), ten_to(60)},
        {ten_to(-60), ten_to(-60)},
    };
    for (const auto& [input, canonical] : cases) {
        EXPECT_EQ(describe(Decimal::parse_wire(input)), canonical) << "input '" << input << "'";
    }
}

TEST(DecimalParse, WireRefusesAnythingButAPlainUnsignedDecimal) {
    // Each row pins the error kind, not just failure; "0.000123456789012345678901" has 21 digits
    // from its first nonzero digit to its last, one over the limit, so it gives TooManyDigits
    // rather than Syntax.
    const std::vector<std::pair<std::string, DecimalError>> cases = {
        {"", DecimalError::Syntax},
        {"   ", DecimalError::Syntax},
        {"1e5", DecimalError::Syntax},
        {"1E5", DecimalError::Syntax},
        {"2,5", DecimalError::Syntax},
        {" 1 2", DecimalError::Syntax},
        {"-1", DecimalError::Syntax},
        {"+1", DecimalError::Syntax},
        {"5.", DecimalError::Syntax},
        {".5", DecimalError::Syntax},
        {"1..2", DecimalError::Syntax},
        {"1.2.3", DecimalError::Syntax},
        {"1.5x", DecimalError::Syntax},
        {"1\xc2\xa0", DecimalError::Syntax}, // a no-break space is not ASCII white space
        {std::string("1\0", 2), DecimalError::Syntax},
        {"123456789012345678901", DecimalError::TooManyDigits},
        {"1.00000000000000000001", DecimalError::TooManyDigits},
        {"0.000123456789012345678901", DecimalError::TooManyDigits},
        // A syntax fault is reported even when the digits are also too many.
        {"123456789012345678901x", DecimalError::Syntax},
        {ten_to(61), DecimalError::Overflow},
        {ten_to(-61), DecimalError::Underflow},
    };
    for (const auto& [input, error] : cases) {
        const auto parsed = Decimal::parse_wire(input);
        // Wrapping the error in Expected sends both sides through describe, so each prints as "ERR
        // code".
        EXPECT_EQ(describe(parsed), describe(Expected{error})) << "input '" << input << "'";
    }
}

TEST(DecimalParse, InternalParseAcceptsOneLeadingMinus) {
    const std::vector<std::pair<std::string, Expected>> cases = {
        {"-1.50", "-1.5"},
        {" -0.0001 ", "-0.0001"},
        {"-0", "0"},
        {"-0.000", "0"},
        {"--1", DecimalError::Syntax},
        {"- 1", DecimalError::Syntax},
        {"1-", DecimalError::Syntax},
        {"-", DecimalError::Syntax},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(describe(Decimal::parse(input)), describe(expected)) << "input '" << input << "'";
    }
    // "-0" already matches "0" as text above; this checks that the value itself carries no sign,
    // not only its printed form.
    EXPECT_FALSE(Decimal::parse("-0")->is_negative());
}

// One arithmetic row: an operator character, two operand texts parsed with dec, and the canonical
// text or error expected.
struct BinaryCase {
    char op;
    std::string a;
    std::string b;
    Expected expected;
};

// Any character other than '+', '-' or '*' divides, so the table marks division with '/'.
DecimalResult<Decimal> apply(char op, const Decimal& a, const Decimal& b) {
    switch (op) {
    case '+':
        return a.add(b);
    case '-':
        return a.subtract(b);
    case '*':
        return a.multiply(b);
    default:
        return a.divide(b);
    }
}

TEST(DecimalArithmetic, RoundsOnceToTwentyDigitsHalfAwayFromZero) {
    // Each result is rounded from the exact value. For 1 minus
    // 0.0000000000000000000050000000000000000001, the exact 0.99999999999999999999|4999… keeps its
    // 20 nines. Subtracting 0.000000000000000000005 instead leaves 0.999999999999999999995, whose
    // dropped 5 is a tie and carries to "1". For 2/3, the 21st digit 6 rounds the last kept 6 up
    // to 7.
    const std::vector<BinaryCase> cases = {
        {'+', "12.5", "3", "15.5"},
        {'-', "3", "12.5", "-9.5"},
        {'-', "1.50", "1.5", "0"},
        {'*', "12.5", "0.083333", "1.0416625"},
        {'/', "12.5", "0.083333", "150.0006000024000096"},
        // Carries at the 20-digit limit.
        {'+', "99999999999999999999", "1", "100000000000000000000"},
        {'+', "99999999999999999999", "0.5", "100000000000000000000"},
        {'+', "99999999999999999999", "0.4", "99999999999999999999"},
        {'-', "-99999999999999999999", "0.5", "-100000000000000000000"},
        {'*', "11111111111111111111", "9", "99999999999999999999"},
        {'*', "12345678901234567890", "10", "123456789012345678900"},
        {'*', "99999999999999999999", "99999999999999999999",
         "9999999999999999999800000000000000000000"},
        // Exact ties: the 21st digit is 5 and nothing follows it.
        {'*', "20000000000000000001", "5", "100000000000000000010"},
        {'*', "-20000000000000000001", "5", "-100000000000000000010"},
        {'/', "30000000000000000001", "2", "15000000000000000001"},
        {'/', "-30000000000000000001", "2", "-15000000000000000001"},
        // Repeating quotients round on their 21st digit.
        {'/', "1", "3", "0.33333333333333333333"},
        {'/', "2", "3", "0.66666666666666666667"},
        {'/', "1", "7", "0.14285714285714285714"},
        // Operands far apart: the small one's low digits still borrow.
        {'-', "1", "0.0000000000000000000050000000000000000001", "0.99999999999999999999"},
        {'-', "1", "0.000000000000000000005", "1"},
        {'+', "12345678901234567890", "0.000000000000000000000000000001", "12345678901234567890"},
        {'-', ten_to(40), "0.000001", ten_to(40)},
        // Limits of the range and division by zero.
        {'*', ten_to(60), "10", DecimalError::Overflow},
        {'+', "9999999999999999999900000000000000000000000000000000000000000",
         "50000000000000000000000000000000000000000", DecimalError::Overflow},
        {'/', ten_to(-60), "10", DecimalError::Underflow},
        {'*', "0.00000000000000000000000000000031622776601683793320",
         "0.00000000000000000000000000000031622776601683793320", DecimalError::Underflow},
        {'*', ten_to(-40), ten_to(-20), ten_to(-60)},
        {'*', ten_to(60), "0", "0"},
        {'/', "5", "0", DecimalError::DivisionByZero},
        {'/', "0", "0", DecimalError::DivisionByZero},
        {'/', "0", "5", "0"},
    };
    // If an operand fails to parse, the row can report both dec's message and a mismatch.
    for (const auto& c : cases) {
        EXPECT_EQ(describe(apply(c.op, dec(c.a), dec(c.b))), describe(c.expected))
            << c.a << ' ' << c.op << ' ' << c.b;
    }
}

TEST(DecimalRound, RoundsToDecimalsHalfAwayFromZero) {
    // For 9.9995 kept to 3 decimals, the dropped 5 carries through all the nines to 10.000,
    // printed "10"; -0.0004 rounds to -0.000 and prints "0" with no sign. "12345678901234567890"
    // with one decimal would need 21 digits. Scales 0 through 18 are accepted here; 19 and -1 are
    // refused.
    const std::vector<std::tuple<std::string, int, Expected>> cases = {
        {"0.5", 0, "1"},
        {"-0.5", 0, "-1"},
        {"2.5", 0, "3"},
        {"-2.5", 0, "-3"},
        {"0.0005", 3, "0.001"},
        {"-0.0005", 3, "-0.001"},
        {"0.00049", 3, "0"},
        {"-0.0004", 3, "0"},
        {"9.9995", 3, "10"},
        {"1.2345", 4, "1.2345"},
        {"0.000000000000000000005", 18, "0"},
        {"9999999999999999999.5", 0, "10000000000000000000"},
        // The kept decimals count towards the 20 digits, as quantize does.
        {"12345678901234567890", 0, "12345678901234567890"},
        {"12345678901234567890", 1, DecimalError::TooManyDigits},
        {"1234567890123456789.5", 1, "1234567890123456789.5"},
        {"1234567890123456789.5", 2, DecimalError::TooManyDigits},
        {"1.5", 19, DecimalError::InvalidScale},
        {"1.5", -1, DecimalError::InvalidScale},
    };
    for (const auto& [input, decimals, expected] : cases) {
        EXPECT_EQ(describe(dec(input).round(decimals)), describe(expected))
            << input << " to " << decimals << " decimals";
    }
}

TEST(DecimalCompare, ComparesByValueWhateverTheScale) {
    // Each row: a < b < c.
    const std::vector<std::vector<std::string>> ascending = {
        {"-2", "-1", "0"},
        {"-0.0001", "0", "0.0001"},
        {"99.999", "100", "100.0000000000000001"},
        {"99999999999999999999", "100000000000000000000", ten_to(60)},
        {ten_to(-60), "0.0000000000000000000012", "1"},
    };
    // Each neighbouring pair is checked with operator< and with compare in both directions, so
    // compare must give -1 and 1 for the same pair.
    for (const auto& row : ascending) {
        for (std::size_t i = 0; i + 1 < row.size(); ++i) {
            const Decimal low = dec(row[i]);
            const Decimal high = dec(row[i + 1]);
            EXPECT_TRUE(low < high) << row[i] << " < " << row[i + 1];
            EXPECT_EQ(low.compare(high), -1);
            EXPECT_EQ(high.compare(low), 1);
        }
    }
    // These pairs differ only in scale, leading zeros or a signed zero; operator== and compare
    // must both call them equal.
    const std::vector<std::pair<std::string, std::string>> equal = {
        {"1.50", "1.5"}, {"-0", "0.000"}, {"100", "100.000"}, {"0012", "12"}};
    for (const auto& [a, b] : equal) {
        EXPECT_TRUE(dec(a) == dec(b)) << a << " == " << b;
        EXPECT_EQ(dec(a).compare(dec(b)), 0);
    }
}

TEST(DecimalScaled, RoundTripsThroughScaledIntegers) {
    constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();
    // to_scaled(scale) gives the value times 10^scale as an int64; for example,
    // "922337203685477.5807" at scale 4 is 9223372036854775807, the int64 maximum, and
    // "-9.223372036854775808" at 18 is the minimum.
    const std::vector<std::tuple<std::string, int, std::int64_t>> cases = {
        {"12.5", 4, 125000},
        {"0.083333", 6, 83333},
        {"125000", 2, 12500000},
        {"12.5", 2, 1250},
        {"-3", 0, -3},
        {"0", 4, 0},
        {"9223372036854775807", 0, MAX},
        {"-9223372036854775808", 0, MIN},
        {"922337203685477.5807", 4, MAX},
        {"-9.223372036854775808", 18, MIN},
    };
    for (const auto& [text, scale, scaled] : cases) {
        EXPECT_EQ(describe(dec(text).to_scaled(scale)), std::to_string(scaled))
            << text << " at scale " << scale;
        // == compares by value, so the round trip need not give back the same scale as the parsed
        // text.
        EXPECT_EQ(Decimal::from_scaled(scaled, scale), dec(text));
    }
}

TEST(DecimalScaled, RefusesInsteadOfRounding) {
    // No row is rounded or clamped. "1.23456" at scale 4 would have to drop its final 6, so it
    // gives TooManyDecimals. "1000000000000000" at scale 4 is 10^19, above the int64 maximum of
    // about 9.22×10^18, so it gives OutOfRange.
    const std::vector<std::tuple<std::string, int, DecimalError>> cases = {
        {"1.23456", 4, DecimalError::TooManyDecimals},
        {"0.001", 2, DecimalError::TooManyDecimals},
        {"9223372036854775808", 0, DecimalError::OutOfRange},
        {"-9223372036854775809", 0, DecimalError::OutOfRange},
        {"1000000000000000", 4, DecimalError::OutOfRange},
        {"100000000000000000000", 0, DecimalError::OutOfRange},
        {ten_to(60), 2, DecimalError::OutOfRange},
        {"1", 19, DecimalError::InvalidScale},
        {"1", -1, DecimalError::InvalidScale},
    };
    for (const auto& [text, scale, error] : cases) {
        EXPECT_EQ(describe(dec(text).to_scaled(scale)), describe(Expected{error}))
            << text << " at scale " << scale;
    }
}

TEST(DecimalShape, ReportsDecimalsRangeAndSign) {
    // decimals() counts the places left after trailing zeros are dropped, so "12.50" reports 1.
    EXPECT_EQ(dec("12.50").decimals(), 1);
    EXPECT_EQ(dec("1250000").decimals(), 0);
    EXPECT_EQ(dec("-0.0001").decimals(), 4);
    // As these rows check, fits(n) accepts magnitudes below 10^n, whatever the sign or fraction:
    // 99999.9999 fits in 5, 100000 does not, and 0.5 fits in 0.
    EXPECT_TRUE(dec("99999.9999").fits(5));
    EXPECT_FALSE(dec("100000").fits(5));
    EXPECT_TRUE(dec("-99999").fits(5));
    EXPECT_TRUE(dec("0.5").fits(0));
    EXPECT_TRUE(dec("0").fits(0));
    EXPECT_EQ(dec("2.5").negate().to_string(), "-2.5");
    EXPECT_EQ(dec("-2.5").abs().to_string(), "2.5");
    // Negating zero still reports no sign, just as parsing "-0" does.
    EXPECT_FALSE(dec("0").negate().is_negative());
    // Leading zeros are not counted, so 0.000123 has 3 significant digits.
    EXPECT_EQ(dec("0.000123").significant_digits(), 3);
}

} // namespace
} // namespace tavelo
