/*
 * Builds the URLs of the shell's requests and compares origins. request_url joins the trimmed
 * address, the path and the form-encoded query as plain strings. It then uses libcurl's URL parser
 * only to judge whether the result is an absolute http or https URL with a host; the joined text
 * is returned as it was built. origin_of parses with the same parser to read scheme, host and
 * port. The small wrappers release libcurl's handle and strings on every return path.
 */
#include "net/address.h"

#include <curl/curl.h>
#include <memory>

namespace tavelo::net {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// '~' is not in this set, so it becomes "%7E".
bool stays_unencoded(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
           c == '-' || c == '.' || c == '_';
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Owns one string from curl_url_get; copying is deleted so curl_free runs exactly once per string.
struct CurlString {
    char* text = nullptr;
    CurlString() = default;
    CurlString(const CurlString&) = delete;
    CurlString& operator=(const CurlString&) = delete;
    ~CurlString() { curl_free(text); }
};

std::string lower_ascii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Answers nullopt both when the call fails and when it yields no text, so callers cannot tell an
// absent part from an error.
std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
    CurlString value;
    if (curl_url_get(url, part, &value.text, flags) != CURLUE_OK || value.text == nullptr) {
        return std::nullopt;
    }
    return std::string(value.text);
}

} // namespace

std::string form_encode(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (stays_unencoded(c)) {
            out.push_back(ch);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            // Each byte splits into its high and low four bits: "é", the bytes 0xC3 0xA9, becomes
            // "%C3%A9".
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 0x0F]);
        }
    }
    return out;
}

std::string query_string(const Query& query) {
    std::string out;
    for (const auto& [key, value] : query) {
        if (!out.empty()) {
            out.push_back('&');
        }
        out += form_encode(key);
        out.push_back('=');
        out += form_encode(value);
    }
    return out;
}

Result<std::string, CommandError> request_url(std::string_view api_url, std::string_view path,
                                              const Query& query) {
    std::string_view base = trim(api_url);
    while (!base.empty() && base.back() == '/') {
        base.remove_suffix(1);
    }
    while (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
    }
    std::string url(base);
    if (!path.empty()) {
        url += '/';
        url += path;
    }
    if (!query.empty()) {
        url += '?';
        url += query_string(query);
    }

    // Every rejection below answers this same error.
    const CommandError invalid{ErrorKind::Data, std::nullopt, MESSAGE_INVALID_ADDRESS};
    UrlHandle parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return unexpected(invalid);
    }
    const auto scheme = url_part(parsed.get(), CURLUPART_SCHEME);
    const auto host = url_part(parsed.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty()) {
        return unexpected(invalid);
    }
    const std::string lowered = lower_ascii(*scheme);
    if (lowered != "http" && lowered != "https") {
        return unexpected(invalid);
    }
    return url;
}

std::string origin_of(const std::string& url) {
    UrlHandle parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return {};
    }
    const auto scheme = url_part(parsed.get(), CURLUPART_SCHEME);
    const auto host = url_part(parsed.get(), CURLUPART_HOST);
    const auto port = url_part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || !port) {
        return {};
    }
    return lower_ascii(*scheme) + "://" + lower_ascii(*host) + ":" + *port;
}

} // namespace tavelo::net
