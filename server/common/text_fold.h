#pragma once
// Folding text for search: lower case, accents removed and "đ" turned into
// "d", so that "Nguyễn Văn Đức" is found by "nguyen van duc" and by "ĐỨC"
// alike, and "MÜLLER" by "muller". SQLite's lower() and LIKE fold ASCII
// letters only.
#include <string>
#include <string_view>

namespace tavelo {

/// The search form of a text. Every letter of Latin-1 Supplement, Latin
/// Extended-A and Latin Extended Additional, and the Vietnamese "ơ" and "ư",
/// becomes its plain lower-case ASCII letter or letters ("ß" gives "ss", "æ"
/// "ae", "þ" "th", "ð" and "đ" "d"); A–Z and the Greek and Cyrillic capitals
/// are lowered; combining accent marks (text typed in decomposed form) are
/// dropped. Other characters, and bytes that are not valid UTF-8, are kept
/// unchanged. Folding a folded text changes nothing.
std::string fold_for_search(std::string_view text);

/// Whether `needle` occurs in `haystack` once both are folded. An empty
/// needle matches everything.
bool folded_contains(std::string_view haystack, std::string_view needle);

} // namespace tavelo
