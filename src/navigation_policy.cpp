/*
 * Decides which addresses the web view may load. It compares the URL's prefix with the built-in
 * origin, folding case for ASCII letters only, then requires that the origin end right there.
 * Frames also accept blob: URLs of that origin, data: URLs and two about: pages.
 */
#include "navigation_policy.h"

#include "builtin_origin.h"

#include <string>

namespace tavelo {

namespace {

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only A–Z are folded, so bytes of UTF-8 text must match exactly.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (ascii_lower(text[i]) != ascii_lower(prefix[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

bool is_builtin_url(std::string_view url) {
    // The origin must match exactly: "tavelo://app.other/" or
    // "tavelo://app@other/" name another host, and a port is never used.
    const std::string prefix = std::string(BUILTIN_ORIGIN);
    if (!starts_with_ignoring_case(url, prefix)) {
        return false;
    }
    const auto rest = url.substr(prefix.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool may_load_top_level(std::string_view url) {
    return is_builtin_url(url);
}

bool may_load_in_frame(std::string_view url) {
    if (is_builtin_url(url)) {
        return true;
    }
    if (starts_with_ignoring_case(url, "blob:")) {
        return is_builtin_url(url.substr(5));
    }
    // The about: pages must match exactly, so "about:blank#x" and "ABOUT:BLANK" are refused, while
    // "DATA:" is accepted because that prefix check ignores case.
    return starts_with_ignoring_case(url, "data:") || url == "about:blank" || url == "about:srcdoc";
}

} // namespace tavelo
