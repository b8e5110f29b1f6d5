#pragma once
// Contract terms documents: the small rich-text trees (paragraphs, bold,
// italic, underline, hard breaks, nested bullet lists) that the company keeps
// as its default terms and that orders carry. Every accepted document is
// stored in one normal form, so that two documents that mean the same are
// the same text, and is checked against the editor's limits first.
#include "core/result.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tavelo::admin {

inline constexpr std::string_view TERMS_NESTING_MESSAGE = "Danh sách lồng tối đa 4 cấp";
inline constexpr std::string_view TERMS_LIST_ITEM_MESSAGE =
    "Mục danh sách phải bắt đầu bằng đoạn văn";
inline constexpr std::string_view TERMS_INVALID_MESSAGE = "Nội dung điều khoản không hợp lệ";
inline constexpr std::string_view TERMS_TOO_LONG_MESSAGE = "Nội dung điều khoản quá dài";

/// Bullet lists nest at most this deep; a list directly in the document is level 1.
inline constexpr int MAX_TERMS_LIST_LEVEL = 4;
/// No node sits deeper than this below the document, which is depth 0.
inline constexpr int MAX_TERMS_DEPTH = 12;
/// The compact JSON text of the normal form, counted in UTF-16 code units as
/// the interface counts it.
inline constexpr std::size_t MAX_TERMS_LENGTH = 65'536;

/// Checks a document and gives its normal form as compact JSON text, with
/// members in the order type, text, marks, content; or the message of the
/// first check it fails. The checks run in a fixed order: nesting, then
/// structure (a list item starts with a paragraph; anything else malformed
/// is simply invalid), then length.
Result<std::string, std::string_view> normalize_terms(const nlohmann::json& document);

/// The length of UTF-8 text in UTF-16 code units: one per code point, two
/// for those outside the basic plane.
std::size_t utf16_length(std::string_view utf8);

} // namespace tavelo::admin
