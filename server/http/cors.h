#pragma once
// Cross-origin rules. The interface runs in a web view (and, during
// development, a browser tab) whose origin is not the server's, and sends no
// cookies, so every origin may call; the bearer token is what protects data.
#include <string_view>
#include <utility>

namespace tavelo::http {

using HeaderPair = std::pair<std::string_view, std::string_view>;

/// On every answer, errors included.
inline constexpr HeaderPair ALWAYS_HEADERS[] = {
    {"Access-Control-Allow-Origin", "*"},
    {"Access-Control-Expose-Headers", "Content-Disposition"},
    {"X-Content-Type-Options", "nosniff"},
};

/// On the 204 answer to OPTIONS, on any path.
inline constexpr HeaderPair PREFLIGHT_HEADERS[] = {
    {"Access-Control-Allow-Methods", "GET, POST, PATCH, PUT, DELETE, OPTIONS"},
    {"Access-Control-Allow-Headers", "authorization, content-type"},
    {"Access-Control-Max-Age", "600"},
};

} // namespace tavelo::http
