/*
 * Reads and checks members of JSON request bodies, turns scaled integers back into decimal text,
 * and builds case-insensitive keys. Each read_* function takes a value and its path, and returns
 * the cleaned value or nullopt after adding one issue under that path. A caller can therefore read
 * every member first and report all problems together. member() yields a shared null for a missing
 * key or a non-object, so readers treat absent and null alike. case_key lowers only the Latin
 * letters that lower_code_point handles, and keeps accents.
 */
#include "catalog/body.h"

#include "common/text.h"
#include "core/decimal.h"

namespace tavelo::catalog {

namespace {

// Returned by reference from member(), so a missing key still yields a reference that outlives the
// call.
const nlohmann::json NULL_JSON;

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): "ấ" is three bytes but
// counts as one. Every other byte counts as one, so malformed input is still counted.
std::size_t char_count(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

} // namespace

const nlohmann::json& member(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) {
        return NULL_JSON;
    }
    auto it = object.find(key);
    return it == object.end() ? NULL_JSON : *it;
}

// A non-string value becomes an empty code and fails. Otherwise the code is trimmed and ASCII
// letters are upper-cased, so " ab-1 " becomes "AB-1". Only 1 to 30 characters from A–Z, 0–9, '.',
// '_' and '-' are kept, so any non-ASCII byte fails the check.
std::optional<std::string> read_code(const nlohmann::json& value, std::string_view path,
                                     IssueList& issues) {
    std::string code;
    if (value.is_string()) {
        code = std::string(trim_white_space(value.get_ref<const std::string&>()));
    }
    for (char& c : code) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    bool valid = !code.empty() && code.size() <= 30;
    for (char c : code) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '_' || c == '-';
        valid = valid && allowed;
    }
    if (!valid) {
        issues.add(std::string(path), std::string(CODE_RULE_MESSAGE));
        return std::nullopt;
    }
    return code;
}

std::optional<std::string> read_name(const nlohmann::json& value, std::string_view path,
                                     std::string_view empty_message, IssueList& issues) {
    // A non-string, null or whitespace-only value gets the caller's empty message. The 500 limit
    // is counted in characters after trimming.
    if (!value.is_string() || trim_white_space(value.get_ref<const std::string&>()).empty()) {
        issues.add(std::string(path), std::string(empty_message));
        return std::nullopt;
    }
    const std::string_view name = trim_white_space(value.get_ref<const std::string&>());
    if (char_count(name) > 500) {
        issues.add(std::string(path), "Tối đa 500 ký tự");
        return std::nullopt;
    }
    return std::string(name);
}

std::optional<OptionalText> read_optional_text(const nlohmann::json& value, std::string_view path,
                                               IssueList& issues, std::size_t max_chars) {
    // Null and whitespace-only strings both give an empty OptionalText with no issue. A max_chars
    // of 0 means no limit. Length is checked on the trimmed text.
    if (value.is_null()) {
        return OptionalText{};
    }
    if (!value.is_string()) {
        issues.add(std::string(path), std::string(VALUE_MESSAGE));
        return std::nullopt;
    }
    const std::string_view text = trim_white_space(value.get_ref<const std::string&>());
    if (max_chars != 0 && char_count(text) > max_chars) {
        issues.add(std::string(path), "Tối đa " + std::to_string(max_chars) + " ký tự");
        return std::nullopt;
    }
    if (text.empty()) {
        return OptionalText{};
    }
    return OptionalText{std::string(text)};
}

std::optional<bool> read_bool(const nlohmann::json& value, std::string_view path,
                              IssueList& issues) {
    if (!value.is_boolean()) {
        issues.add(std::string(path), std::string(VALUE_MESSAGE));
        return std::nullopt;
    }
    return value.get<bool>();
}

std::optional<OptionalId> read_optional_id(const nlohmann::json& value, std::string_view path,
                                           IssueList& issues) {
    if (value.is_null()) {
        return OptionalId{};
    }
    // Only JSON integers of at least 1 pass. Zero, negative numbers, strings and fractional
    // numbers are refused; null was already accepted as "no id".
    if (!value.is_number_integer() || value.get<std::int64_t>() < 1) {
        issues.add(std::string(path), std::string(VALUE_MESSAGE));
        return std::nullopt;
    }
    return OptionalId{value.get<std::int64_t>()};
}

std::optional<OptionalScaled> read_decimal(const nlohmann::json& value, std::string_view path,
                                           int scale, IssueList& issues) {
    // Null means "no value". Strings and whole numbers go through Decimal::parse_wire; other types
    // are refused.
    if (value.is_null()) {
        return OptionalScaled{};
    }
    std::string text;
    if (value.is_string()) {
        text = value.get<std::string>();
    } else if (value.is_number_unsigned() || value.is_number_integer()) {
        // Whole JSON numbers are harmless to accept; fractional ones would
        // already have passed through binary floating point, so they are not.
        text = value.dump();
    } else {
        issues.add(std::string(path), std::string(NUMBER_MESSAGE));
        return std::nullopt;
    }
    auto decimal = Decimal::parse_wire(text);
    if (!decimal) {
        issues.add(std::string(path), std::string(NUMBER_MESSAGE));
        return std::nullopt;
    }
    auto scaled = decimal->to_scaled(scale);
    if (!scaled) {
        // Too many decimals gets a message naming the scale, for example "Tối đa 2 chữ số thập
        // phân" for scale 2. Every other conversion failure gets NUMBER_MESSAGE.
        if (scaled.error() == DecimalError::TooManyDecimals) {
            issues.add(std::string(path),
                       "Tối đa " + std::to_string(scale) + " chữ số thập phân");
        } else {
            issues.add(std::string(path), std::string(NUMBER_MESSAGE));
        }
        return std::nullopt;
    }
    return OptionalScaled{*scaled};
}

std::string scaled_text(std::int64_t value, int scale) {
    return Decimal::from_scaled(value, scale).to_string();
}

// A missing value becomes JSON null. A present one is sent as a string, so the decimal text is not
// turned into a JSON number.
nlohmann::json scaled_json(std::optional<std::int64_t> value, int scale) {
    if (!value) {
        return nullptr;
    }
    return scaled_text(*value, scale);
}

bool looks_like_email(std::string_view text) {
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0 || text.find('@', at + 1) != std::string_view::npos) {
        return false;
    }
    const std::string_view domain = text.substr(at + 1);
    const std::size_t dot = domain.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == domain.size()) {
        return false;
    }
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            return false;
        }
    }
    return true;
}

// Looser than looks_like_email: no dot is needed, but '@' may be at neither end. White space is
// checked per code point with is_white_space, so it also covers non-ASCII spaces.
bool looks_like_name_at_domain(std::string_view text) {
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == text.size() ||
        text.find('@', at + 1) != std::string_view::npos) {
        return false;
    }
    std::size_t next = 0;
    while (next < text.size()) {
        const auto cp = read_code_point(text, next);
        if (cp && is_white_space(*cp)) {
            return false;
        }
    }
    return true;
}

} // namespace tavelo::catalog

namespace tavelo::catalog {

namespace {

// Upper-case ASCII letters get +32. Latin-1 À–Þ get +0x20, except 0xD7, which is the × sign. In
// the two paired ranges, even code points are capitals and gain 1: Đ (U+0110) becomes đ (U+0111),
// and Ạ (U+1EA0) becomes ạ. The listed U-letters and Ơ, Ư also gain 1, and all other code points
// are kept.
char32_t lower_code_point(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') {
        return cp + 32;
    }
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) {
        return cp + 0x20;
    }
    // Latin Extended-A (Ă, Đ, Ĩ, Ũ, …) and Latin Extended Additional (Ạ … Ỹ)
    // pair each capital with the small letter right after it.
    if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x1EA0 && cp <= 0x1EF9)) {
        return (cp % 2 == 0) ? cp + 1 : cp;
    }
    if (cp == 0x168 || cp == 0x16A || cp == 0x16C || cp == 0x16E || cp == 0x170 ||
        cp == 0x172) {
        return cp + 1;
    }
    if (cp == 0x1A0 || cp == 0x1AF) {
        return cp + 1; // Ơ, Ư
    }
    return cp;
}

} // namespace

// Folds case only, so "ĐỨC" becomes "đức" and accents stay. A byte that does not decode is copied
// as it stands.
std::string case_key(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        const auto cp = read_code_point(text, at);
        if (!cp) {
            out += text[start];
            continue;
        }
        append_utf8(out, lower_code_point(*cp));
    }
    return out;
}

} // namespace tavelo::catalog
