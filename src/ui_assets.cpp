/*
 * Maps a request path onto a packed interface file and picks a MIME type by extension. Resolution
 * cuts the query and fragment, percent-decodes, and splits into segments, dropping empty and "."
 * ones and refusing "..". It then joins them with single slashes and asks the caller's exists
 * callback. A missing file without an extension falls back to the start page. A missing file with
 * an extension, or any decode or ".." failure, gives the default NotFound lookup.
 */
#include "ui_assets.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace tavelo {

namespace {

// Searched in order with a case-insensitive comparison, so the first entry matching the extension
// wins.
constexpr std::array<std::pair<std::string_view, std::string_view>, 25> MIME_TYPES{{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"cjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"wasm", "application/wasm"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"ico", "image/x-icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"txt", "text/plain"},
    {"xml", "application/xml"},
    {"pdf", "application/pdf"},
}};

constexpr std::string_view DEFAULT_MIME_TYPE = "application/octet-stream";

// Only ASCII letters change, so bytes of UTF-8 text pass through unchanged.
char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The extension is what follows the last dot of the last segment. A leading
// dot (".hidden") names the file rather than starting an extension.
std::string_view extension_of(std::string_view file_name) {
    // For "assets.v2/readme" the base is "readme", so a dot in a folder name gives no extension.
    // For "index.js.map" the extension is "map".
    const auto slash = file_name.rfind('/');
    const auto base = slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
    const auto dot = base.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return {};
    }
    return base.substr(dot + 1);
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = ascii_lower(c);
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // An escape needs two more characters. In "/trailing%2" the "%" sits at index 9 of 11, and
        // 9 + 2 = 11 reaches the size, so the path is refused.
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = hex_value(text[i + 1]);
        const int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // For example, "%20" gives 2 * 16 + 0 = 32, a space. Decoding runs before splitting, so
        // "%2e%2e" becomes ".." and is refused later. A decoded NUL byte refuses the whole path.
        const char decoded = static_cast<char>(high * 16 + low);
        if (decoded == '\0') {
            return std::nullopt;
        }
        out += decoded;
        i += 2;
    }
    return out;
}

// Splits a decoded path into its segments. Empty and "." segments carry no
// meaning and are dropped; ".." would climb out of the interface root, which
// no request of the page needs, so it makes the whole path invalid.
std::optional<std::vector<std::string_view>> segments_of(std::string_view path) {
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    // Using "<=" lets a trailing "/" or an empty path yield one last empty segment, which is
    // dropped. Then start passes the size and the loop ends.
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const auto segment = path.substr(start, end - start);
        if (segment == "..") {
            return std::nullopt;
        }
        if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    return segments;
}

} // namespace

std::string_view mime_type_for(std::string_view file_name) {
    const auto extension = extension_of(file_name);
    for (const auto& [known, mime] : MIME_TYPES) {
        if (equals_ignoring_case(extension, known)) {
            return mime;
        }
    }
    return DEFAULT_MIME_TYPE;
}

AssetLookup resolve_asset(std::string_view request_path,
                          const std::function<bool(std::string_view)>& exists) {
    // The query and fragment are cut before decoding, so an escaped "%3F" stays part of the file
    // name.
    const auto cut = request_path.find_first_of("?#");
    if (cut != std::string_view::npos) {
        request_path = request_path.substr(0, cut);
    }
    const auto decoded = percent_decode(request_path);
    if (!decoded) {
        return {};
    }
    const auto segments = segments_of(*decoded);
    if (!segments) {
        return {};
    }
    // Nothing left after dropping segments, as for "", "/" or "/./", means the root.
    if (segments->empty()) {
        return {AssetLookup::Status::Found, std::string(START_PAGE)};
    }

    std::string file;
    for (const auto segment : *segments) {
        if (!file.empty()) {
            file += '/';
        }
        file += segment;
    }
    if (exists(file)) {
        return {AssetLookup::Status::Found, std::move(file)};
    }
    // "/kho/" joins to "kho", which has no extension and falls back to the start page.
    // "/favicon.png" has one and is not found.
    if (extension_of(file).empty()) {
        return {AssetLookup::Status::Found, std::string(START_PAGE)};
    }
    return {};
}

} // namespace tavelo
