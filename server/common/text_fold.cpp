#include "text_fold.h"

#include "text.h"

#include <algorithm>
#include <iterator>

namespace tavelo {

namespace {

// A run of consecutive code points that fold to the same plain text.
struct LatinFold {
    char32_t first;
    char32_t last;
    std::string_view plain;
};

// Sorted by code point. The three Latin blocks group their letters by base
// letter, capital and small mixed, so a handful of runs covers each; the
// multiplication and division signs (U+00D7, U+00F7) and the small delta
// (U+1E9F) are not letters of the Latin alphabet and stay as they are.
constexpr LatinFold LATIN_FOLDS[] = {
    // Latin-1 Supplement.
    {0x00C0, 0x00C5, "a"},
    {0x00C6, 0x00C6, "ae"},
    {0x00C7, 0x00C7, "c"},
    {0x00C8, 0x00CB, "e"},
    {0x00CC, 0x00CF, "i"},
    {0x00D0, 0x00D0, "d"},
    {0x00D1, 0x00D1, "n"},
    {0x00D2, 0x00D6, "o"},
    {0x00D8, 0x00D8, "o"},
    {0x00D9, 0x00DC, "u"},
    {0x00DD, 0x00DD, "y"},
    {0x00DE, 0x00DE, "th"},
    {0x00DF, 0x00DF, "ss"},
    {0x00E0, 0x00E5, "a"},
    {0x00E6, 0x00E6, "ae"},
    {0x00E7, 0x00E7, "c"},
    {0x00E8, 0x00EB, "e"},
    {0x00EC, 0x00EF, "i"},
    {0x00F0, 0x00F0, "d"},
    {0x00F1, 0x00F1, "n"},
    {0x00F2, 0x00F6, "o"},
    {0x00F8, 0x00F8, "o"},
    {0x00F9, 0x00FC, "u"},
    {0x00FD, 0x00FD, "y"},
    {0x00FE, 0x00FE, "th"},
    {0x00FF, 0x00FF, "y"},
    // Latin Extended-A: Ă, Đ, Ĩ and Ũ are Vietnamese; the letters with a
    // stroke (Ħ, Ł, Ŧ), the ligatures (Ĳ, Œ) and the kra fold to the letters
    // they are read as.
    {0x0100, 0x0105, "a"},
    {0x0106, 0x010D, "c"},
    {0x010E, 0x0111, "d"},
    {0x0112, 0x011B, "e"},
    {0x011C, 0x0123, "g"},
    {0x0124, 0x0127, "h"},
    {0x0128, 0x0131, "i"},
    {0x0132, 0x0133, "ij"},
    {0x0134, 0x0135, "j"},
    {0x0136, 0x0138, "k"},
    {0x0139, 0x0142, "l"},
    {0x0143, 0x014B, "n"},
    {0x014C, 0x0151, "o"},
    {0x0152, 0x0153, "oe"},
    {0x0154, 0x0159, "r"},
    {0x015A, 0x0161, "s"},
    {0x0162, 0x0167, "t"},
    {0x0168, 0x0173, "u"},
    {0x0174, 0x0175, "w"},
    {0x0176, 0x0178, "y"},
    {0x0179, 0x017E, "z"},
    {0x017F, 0x017F, "s"},
    // Ơ, ơ, Ư, ư from Latin Extended-B, which Vietnamese needs.
    {0x01A0, 0x01A1, "o"},
    {0x01AF, 0x01B0, "u"},
    // Latin Extended Additional: dotted, ringed and hooked letters, and from
    // U+1EA0 the Vietnamese letters with tone marks.
    {0x1E00, 0x1E01, "a"},
    {0x1E02, 0x1E07, "b"},
    {0x1E08, 0x1E09, "c"},
    {0x1E0A, 0x1E13, "d"},
    {0x1E14, 0x1E1D, "e"},
    {0x1E1E, 0x1E1F, "f"},
    {0x1E20, 0x1E21, "g"},
    {0x1E22, 0x1E2B, "h"},
    {0x1E2C, 0x1E2F, "i"},
    {0x1E30, 0x1E35, "k"},
    {0x1E36, 0x1E3D, "l"},
    {0x1E3E, 0x1E43, "m"},
    {0x1E44, 0x1E4B, "n"},
    {0x1E4C, 0x1E53, "o"},
    {0x1E54, 0x1E57, "p"},
    {0x1E58, 0x1E5F, "r"},
    {0x1E60, 0x1E69, "s"},
    {0x1E6A, 0x1E71, "t"},
    {0x1E72, 0x1E7B, "u"},
    {0x1E7C, 0x1E7F, "v"},
    {0x1E80, 0x1E89, "w"},
    {0x1E8A, 0x1E8D, "x"},
    {0x1E8E, 0x1E8F, "y"},
    {0x1E90, 0x1E95, "z"},
    {0x1E96, 0x1E96, "h"},
    {0x1E97, 0x1E97, "t"},
    {0x1E98, 0x1E98, "w"},
    {0x1E99, 0x1E99, "y"},
    {0x1E9A, 0x1E9A, "a"},
    {0x1E9B, 0x1E9D, "s"},
    {0x1E9E, 0x1E9E, "ss"},
    {0x1EA0, 0x1EB7, "a"},
    {0x1EB8, 0x1EC7, "e"},
    {0x1EC8, 0x1ECB, "i"},
    {0x1ECC, 0x1EE3, "o"},
    {0x1EE4, 0x1EF1, "u"},
    {0x1EF2, 0x1EF9, "y"},
    {0x1EFA, 0x1EFB, "ll"},
    {0x1EFC, 0x1EFD, "v"},
    {0x1EFE, 0x1EFF, "y"},
};

// The plain text a Latin letter folds to, or nothing for any other code point.
std::string_view latin_fold(char32_t cp) {
    const auto after =
        std::upper_bound(std::begin(LATIN_FOLDS), std::end(LATIN_FOLDS), cp,
                         [](char32_t value, const LatinFold& run) { return value < run.first; });
    if (after == std::begin(LATIN_FOLDS)) {
        return {};
    }
    const LatinFold& run = *std::prev(after);
    return cp <= run.last ? run.plain : std::string_view();
}

// The small letter of a Greek or Cyrillic capital; other code points as they
// are. Accents of these scripts are kept: only letter case is ignored.
char32_t lower_greek_cyrillic(char32_t cp) {
    if (cp == 0x0386) {
        return 0x03AC; // Ά
    }
    if (cp >= 0x0388 && cp <= 0x038A) {
        return cp + 0x25; // Έ Ή Ί
    }
    if (cp == 0x038C) {
        return 0x03CC; // Ό
    }
    if (cp == 0x038E || cp == 0x038F) {
        return cp + 0x3F; // Ύ Ώ
    }
    if (cp >= 0x0391 && cp <= 0x03AB && cp != 0x03A2) {
        return cp + 0x20; // Α … Ω, Ϊ, Ϋ
    }
    if (cp >= 0x0400 && cp <= 0x040F) {
        return cp + 0x50; // Ѐ … Џ
    }
    if (cp >= 0x0410 && cp <= 0x042F) {
        return cp + 0x20; // А … Я
    }
    return cp;
}

bool is_combining_mark(char32_t cp) {
    return cp >= 0x0300 && cp <= 0x036F;
}

} // namespace

std::string fold_for_search(std::string_view text) {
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
        if (*cp < 0x80) {
            const char c = static_cast<char>(*cp);
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        } else if (const std::string_view plain = latin_fold(*cp); !plain.empty()) {
            out += plain;
        } else if (is_combining_mark(*cp)) {
            continue;
        } else if (const char32_t lower = lower_greek_cyrillic(*cp); lower != *cp) {
            append_utf8(out, lower);
        } else {
            out.append(text.substr(start, at - start));
        }
    }
    return out;
}

bool folded_contains(std::string_view haystack, std::string_view needle) {
    return fold_for_search(haystack).find(fold_for_search(needle)) != std::string::npos;
}

} // namespace tavelo
