#pragma once
// Reading the members of a write body into stored values, with the messages
// the forms show under their fields. Each reader adds an issue on the
// member's path and answers nothing when the value is unusable, so a decoder
// can check every member before it gives up.
#include "common/issues.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tavelo::catalog {

inline constexpr std::string_view CODE_RULE_MESSAGE = "Mã 1–30 ký tự: chữ, số, . _ -";
inline constexpr std::string_view NUMBER_MESSAGE = "Số không hợp lệ";
inline constexpr std::string_view VALUE_MESSAGE = "Giá trị không hợp lệ";
inline constexpr std::string_view DUPLICATE_CODE_MESSAGE = "Mã đã tồn tại";

// Every text below is trimmed of white space as the interface trims it
// (trim_white_space in common/text.h), no-break and other Unicode spaces
// included, so that what the form accepted is what the server checks.

/// A record code: trimmed and upper-cased, then 1–30 of A–Z, 0–9, ".", "_", "-".
std::optional<std::string> read_code(const nlohmann::json& value, std::string_view path,
                                     IssueList& issues);

/// A required name: a text that is not empty once trimmed.
std::optional<std::string> read_name(const nlohmann::json& value, std::string_view path,
                                     std::string_view empty_message, IssueList& issues);

/// An optional text: null, or a text stored trimmed; an empty one becomes
/// null. `max_chars` of zero means no limit.
struct OptionalText {
    std::optional<std::string> value;
};
std::optional<OptionalText> read_optional_text(const nlohmann::json& value, std::string_view path,
                                               IssueList& issues, std::size_t max_chars = 0);

std::optional<bool> read_bool(const nlohmann::json& value, std::string_view path,
                              IssueList& issues);

/// An id or null. A missing/null one gives an engaged optional holding nothing.
struct OptionalId {
    std::optional<std::int64_t> value;
};
std::optional<OptionalId> read_optional_id(const nlohmann::json& value, std::string_view path,
                                           IssueList& issues);

/// A decimal as text ("12.5"), stored scaled by 10^scale. Refuses signs,
/// commas and the like with "Số không hợp lệ" and more decimals than the
/// column keeps with "Tối đa N chữ số thập phân". Null gives an engaged
/// optional holding nothing.
struct OptionalScaled {
    std::optional<std::int64_t> value;
};
std::optional<OptionalScaled> read_decimal(const nlohmann::json& value, std::string_view path,
                                           int scale, IssueList& issues);

/// The canonical decimal text of a scaled integer.
std::string scaled_text(std::int64_t value, int scale);
/// The same, or null.
nlohmann::json scaled_json(std::optional<std::int64_t> value, int scale);

/// Whether a text has the shape name@domain.tld, as the company record's
/// address must.
bool looks_like_email(std::string_view text);

/// Whether a text has the shape name@domain: one "@" with something on each
/// side and no white space anywhere. This is what a browser's e-mail field
/// lets through ("a@b" included), so a partner's address the form accepted
/// is never refused here.
bool looks_like_name_at_domain(std::string_view text);

/// The member of an object, or null when it is absent.
const nlohmann::json& member(const nlohmann::json& object, std::string_view key);

} // namespace tavelo::catalog

namespace tavelo::catalog {

/// A text in lower case, for the Latin letters Vietnamese uses (accents
/// kept): "HỘP" and "hộp" give the same key, "Can" and "Cân" do not.
std::string case_key(std::string_view text);

} // namespace tavelo::catalog
