#pragma once
// Folding text for search: lower case, Vietnamese accents removed and "đ"
// turned into "d", so that "Nguyễn Văn Đức" is found by "nguyen van duc" and
// by "ĐỨC" alike. SQLite's lower() and LIKE fold ASCII letters only.
#include <string>
#include <string_view>

namespace tavelo {

/// The search form of a text. Letters outside Vietnamese and ASCII are kept
/// as they are; combining accent marks (text typed in decomposed form) are
/// dropped. Bytes that are not valid UTF-8 are kept unchanged.
std::string fold_for_search(std::string_view text);

/// Whether `needle` occurs in `haystack` once both are folded. An empty
/// needle matches everything.
bool folded_contains(std::string_view haystack, std::string_view needle);

} // namespace tavelo
