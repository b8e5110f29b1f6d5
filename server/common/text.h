#pragma once
// Small UTF-8 text helpers shared by every layer: reading code points and
// trimming white space the way the interface does before it sends a text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavelo {

/// Reads the code point that starts at `at` and moves `at` past it. Nothing
/// (and `at` moved by one byte) when the bytes there are not well-formed
/// UTF-8: a stray continuation byte, a cut-off sequence, an overlong form, a
/// surrogate or a value beyond U+10FFFF. `at` must be inside `text`.
std::optional<char32_t> read_code_point(std::string_view text, std::size_t& at);

/// Appends the UTF-8 bytes of a code point (at most U+10FFFF, no surrogate).
void append_utf8(std::string& out, char32_t cp);

/// Whether a code point is white space as the interface's trimming counts it:
/// TAB, LF, VT, FF, CR, every space separator (U+0020, U+00A0, U+1680,
/// U+2000–U+200A, U+202F, U+205F, U+3000), U+2028, U+2029 and U+FEFF.
bool is_white_space(char32_t cp);

/// The text without white space (see is_white_space) at either end. Bytes
/// that are not well-formed UTF-8 are never white space.
std::string_view trim_white_space(std::string_view text);

} // namespace tavelo
