#pragma once
// Small text helpers shared by the shell's modules.
#include <string_view>

namespace tavelo {

/// The text without ASCII white space (space, tab, line ends, form feed,
/// vertical tab) at both ends.
constexpr std::string_view trim_ascii_space(std::string_view text) {
    constexpr std::string_view SPACE = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(SPACE);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(SPACE);
    return text.substr(first, last - first + 1);
}

} // namespace tavelo
