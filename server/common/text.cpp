/*
 * Decodes and encodes UTF-8 one code point at a time and trims white space from both ends of a
 * text. On any failure read_code_point moves past a single byte, so a forward scan can copy the
 * bad byte as it is and carry on. trim_white_space uses it from the front. From the back, it first
 * finds where the last sequence starts.
 */
#include "text.h"

namespace tavelo {

std::optional<char32_t> read_code_point(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    // C0 and C1 could only begin overlong two-byte forms, so two-byte leads start at C2. Leads
    // from F5 up fall to the else branch and are rejected.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        ++at;
        return std::nullopt;
    }
    // A sequence cut off by the end of the text fails without reading past it: E1 BB at the end
    // needs 3 bytes but only 2 remain.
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
    // An overlong form could smuggle a space or a slash past a byte-wise
    // check, and surrogates are not characters; neither is UTF-8.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++at;
        return std::nullopt;
    }
    at += length;
    return value;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool is_white_space(char32_t cp) {
    if (cp < 0x80) {
        return cp == ' ' || (cp >= 0x09 && cp <= 0x0D);
    }
    return cp == 0x00A0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 ||
           cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
}

std::string_view trim_white_space(std::string_view text) {
    while (!text.empty()) {
        std::size_t at = 0;
        const auto cp = read_code_point(text, at);
        if (!cp || !is_white_space(*cp)) {
            break;
        }
        text.remove_prefix(at);
    }
    while (!text.empty()) {
        // The last code point starts at the last byte that is not a
        // continuation byte, at most four bytes from the end.
        std::size_t start = text.size() - 1;
        // Stepping back stops after at most three continuation bytes. For "Bà" ending in C3 A0,
        // start lands on C3, which decodes to "à" and not a space.
        while (start > 0 && text.size() - start < 4 &&
               (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
            --start;
        }
        std::size_t at = start;
        const auto cp = read_code_point(text, at);
        // The decoded sequence must end exactly at the end of the text; otherwise the trailing
        // bytes are not one complete code point and trimming stops there.
        if (!cp || at != text.size() || !is_white_space(*cp)) {
            break;
        }
        text.remove_suffix(text.size() - start);
    }
    return text;
}

} // namespace tavelo
