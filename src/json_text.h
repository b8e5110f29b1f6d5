#pragma once
// Small helpers for the JSON texts that cross the page bridge.
#include <string>
#include <string_view>

namespace tavelo {

/// The text as a JSON string literal. Invalid UTF-8 is replaced rather than
/// rejected, since an error message must always reach the page.
std::string json_string(std::string_view text);

} // namespace tavelo
