#include "text_fold.h"

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace tavelo {

namespace {

// Reads one UTF-8 code point at `at`, advancing it. Nothing (and one byte
// consumed) when the bytes there are not a well-formed sequence.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        ++at;
        return std::nullopt;
    }
    if (at + length > text.size()) {
        ++at;
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if ((byte & 0xC0) != 0x80) {
            ++at;
            return std::nullopt;
        }
        value = (value << 6) | (byte & 0x3F);
    }
    at += length;
    return value;
}

// Every accented Vietnamese letter, by the plain letter it folds to, in both
// cases.
const std::unordered_map<char32_t, char>& accent_table() {
    static const std::unordered_map<char32_t, char> table = [] {
        const std::array<std::pair<char, std::string_view>, 7> groups = {{
            {'a', "àáảãạăằắẳẵặâầấẩẫậÀÁẢÃẠĂẰẮẲẴẶÂẦẤẨẪẬ"},
            {'e', "èéẻẽẹêềếểễệÈÉẺẼẸÊỀẾỂỄỆ"},
            {'i', "ìíỉĩịÌÍỈĨỊ"},
            {'o', "òóỏõọôồốổỗộơờớởỡợÒÓỎÕỌÔỒỐỔỖỘƠỜỚỞỠỢ"},
            {'u', "ùúủũụưừứửữựÙÚỦŨỤƯỪỨỬỮỰ"},
            {'y', "ỳýỷỹỵỲÝỶỸỴ"},
            {'d', "đĐ"},
        }};
        std::unordered_map<char32_t, char> out;
        for (const auto& [plain, letters] : groups) {
            std::size_t at = 0;
            while (at < letters.size()) {
                if (const auto cp = next_code_point(letters, at)) {
                    out.emplace(*cp, plain);
                }
            }
        }
        return out;
    }();
    return table;
}

bool is_combining_mark(char32_t cp) {
    return cp >= 0x0300 && cp <= 0x036F;
}

} // namespace

std::string fold_for_search(std::string_view text) {
    const auto& table = accent_table();
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        const auto cp = next_code_point(text, at);
        if (!cp) {
            out += text[start];
            continue;
        }
        if (*cp < 0x80) {
            const char c = static_cast<char>(*cp);
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        } else if (auto it = table.find(*cp); it != table.end()) {
            out += it->second;
        } else if (!is_combining_mark(*cp)) {
            out.append(text.substr(start, at - start));
        }
    }
    return out;
}

bool folded_contains(std::string_view haystack, std::string_view needle) {
    return fold_for_search(haystack).find(fold_for_search(needle)) != std::string::npos;
}

} // namespace tavelo
