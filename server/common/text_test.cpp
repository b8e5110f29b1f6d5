#include "common/text.h"

#include <gtest/gtest.h>

namespace tavelo {
namespace {

TEST(Text, TrimStripsEveryWhiteSpaceTheInterfaceStrips) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"  CF-01\t\r\n", "CF-01"},
        {"\v\fKho\v\f", "Kho"},
        // A code pasted with a no-break space after it, and a byte order mark.
        {"CF-01\xc2\xa0", "CF-01"},
        {"\xef\xbb\xbf"
         "CF-01",
         "CF-01"},
        // En quad … hair space, narrow no-break, medium mathematical,
        // ideographic and Ogham spaces, line and paragraph separators.
        {"\xe2\x80\x80\xe2\x80\x8a"
         "a b"
         "\xe2\x80\xaf\xe2\x81\x9f\xe3\x80\x80\xe1\x9a\x80\xe2\x80\xa8\xe2\x80\xa9",
         "a b"},
        // Only white space, of several kinds, is empty.
        {"\xc2\xa0\xc2\xa0 \xe3\x80\x80", ""},
        {"", ""},
        // Inner white space stays.
        {"Cà phê\xc2\xa0sữa", "Cà phê\xc2\xa0sữa"},
        // Letters that end in the same bytes as a space are not spaces:
        // "à" is C3 A0.
        {"Bà", "Bà"},
        {"\xc2\xa0"
         "Bà\xc2\xa0",
         "Bà"},
        // Neither are the zero-width space, NEL, or broken bytes (a lone C2,
        // and A0 without its lead byte).
        {"\xe2\x80\x8b"
         "a\xc2\x85",
         "\xe2\x80\x8b"
         "a\xc2\x85"},
        {"a\xc2", "a\xc2"},
        {"\xa0"
         "a",
         "\xa0"
         "a"},
        // An overlong encoding of a space is not a space.
        {"a\xc0\xa0", "a\xc0\xa0"},
    };
    for (const auto& [input, trimmed] : cases) {
        EXPECT_EQ(trim_white_space(input), trimmed) << input;
    }
}

TEST(Text, ReadsOnlyWellFormedCodePoints) {
    const struct {
        std::string_view bytes;
        std::optional<char32_t> cp;
        std::size_t next;
    } cases[] = {
        {"a", U'a', 1},
        {"đ", U'đ', 2},
        {"ễ", U'ễ', 3},
        {"\xf0\x9f\x93\xa6", U'\U0001F4E6', 4},
        {"\xc0\xaf", std::nullopt, 1},         // overlong "/"
        {"\xed\xa0\x80", std::nullopt, 1},     // a surrogate
        {"\xf4\x90\x80\x80", std::nullopt, 1}, // beyond U+10FFFF
        {"\xe1\xbb", std::nullopt, 1},         // cut short
        {"\x80", std::nullopt, 1},
    };
    for (const auto& c : cases) {
        std::size_t at = 0;
        EXPECT_EQ(read_code_point(c.bytes, at), c.cp) << c.bytes;
        EXPECT_EQ(at, c.next) << c.bytes;
    }
}

} // namespace
} // namespace tavelo
