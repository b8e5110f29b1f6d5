/*
 * Decides whether a link may be handed to the system to open, answering the link with its scheme
 * lowercased, or nothing. Any control byte, space or DEL rejects it. The scheme before the first
 * colon must start with a letter and hold only scheme characters. Only mailto and tel with a
 * non-empty rest, and http or https with "//" and an origin found by net::origin_of, are accepted.
 */
#include "url_opener.h"

#include "net/address.h"

namespace tavelo {

namespace {

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_scheme_char(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) {
        return letter;
    }
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

} // namespace

std::optional<std::string> external_url_to_open(std::string_view url) {
    for (const char c : url) {
        // The cast to unsigned char keeps bytes above 0x7F, such as UTF-8 text, from reading as
        // negative and being rejected.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            return std::nullopt;
        }
    }
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return std::nullopt;
    }
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        if (!is_scheme_char(url[i], i == 0)) {
            return std::nullopt;
        }
        scheme.push_back(ascii_lower(url[i]));
    }
    const auto rest = url.substr(colon + 1);
    if (scheme == "mailto" || scheme == "tel") {
        if (rest.empty()) {
            return std::nullopt;
        }
        return scheme + ":" + std::string(rest);
    }
    if (scheme == "http" || scheme == "https") {
        // The web address must be complete: two slashes and a host.
        if (!rest.starts_with("//") || net::origin_of(std::string(url)).empty()) {
            return std::nullopt;
        }
        return scheme + ":" + std::string(rest);
    }
    return std::nullopt;
}

} // namespace tavelo
