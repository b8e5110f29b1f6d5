/*
 * Sends one request to the API server with libcurl and turns the outcome into an Answer or a
 * CommandError. send builds the URL, a fresh easy handle and the header list, then loops over
 * hops. Each pass calls perform with automatic redirects off and the time left before one shared
 * deadline. It then returns the body, reports unauthorized, follows a same-origin redirect or
 * builds a server error, depending on the status. BodyBuffer collects the body through on_body and
 * stops the transfer before max_answer_bytes would be passed.
 */
#include "net/http_client.h"

#include <algorithm>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace tavelo::net {

namespace {

struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// curl_global_init must run once before handles are used; call_once makes concurrent first callers
// wait for that single run.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CommandError network_error() {
    return {ErrorKind::Network, std::nullopt, MESSAGE_NO_CONNECTION};
}

CommandError data_error() {
    return {ErrorKind::Data, std::nullopt, MESSAGE_INVALID_DATA};
}

// limit is the most bytes the body may hold. overflowed records that on_body stopped the transfer,
// so send can tell a too-large body from a network failure.
struct BodyBuffer {
    std::string text;
    std::size_t limit = 0;
    bool overflowed = false;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& buffer = *static_cast<BodyBuffer*>(user);
    const std::size_t length = size * count;
    // With a limit of 1000 and 900 bytes stored, a 200-byte chunk trips this check and is dropped
    // whole; none of it is kept.
    if (buffer.text.size() + length > buffer.limit) {
        buffer.overflowed = true;
        return 0; // Aborts the transfer.
    }
    buffer.text.append(data, length);
    return length;
}

// Only these five codes count as redirects; 300 and 304 take the ordinary error path.
bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Browsers and HTTP clients alike repeat a redirected POST as a GET for 301,
// 302 and 303; only 307 and 308 keep the method and the body.
bool keeps_method(long status) {
    return status == 307 || status == 308;
}

// One hop's result: libcurl's code, the status (0 when no response came), the redirect target
// libcurl computed, and the body.
struct Hop {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string redirect_to;
    BodyBuffer body;
};

Hop perform(CURL* curl, const std::string& url, const std::string& method,
            const std::optional<std::string>& body, curl_slist* headers,
            std::chrono::milliseconds remaining, std::size_t max_bytes) {
    Hop hop;
    hop.body.limit = max_bytes;
    // Reset clears the previous hop's options, such as a custom method or POST fields, so a hop
    // switched to GET sends no body.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Stops libcurl from using signals for timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // send follows redirects itself after checking the target's origin; libcurl only reports the
    // target.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // An empty string accepts every encoding libcurl supports and decodes the body, so the size
    // limit applies to decoded bytes.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    // The timeout covers the whole hop and is kept at 1 ms or more, since 0 would mean no timeout
    // at all.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max<long long>(1, remaining.count())));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &hop.body);
    if (method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (body) {
        // libcurl does not copy POSTFIELDS; body is send's own optional, which lives through the
        // perform. The explicit size lets the body contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }

    hop.code = curl_easy_perform(curl);
    // The status stays 0 when no response arrived, which send reports as a network error.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &hop.status);
    char* location = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
        location != nullptr) {
        // Copied because the pointer belongs to the handle and is no longer valid after the next
        // reset.
        hop.redirect_to = location;
    }
    return hop;
}

} // namespace

// A JSON object with a non-empty string "message" supplies the text. Anything else, including
// invalid JSON or an empty body, gives the generic text with the status, for example 503 gives
// "Lỗi máy chủ (503)".
CommandError error_for_status(int status, std::string_view body) {
    // With false as the third argument, parse returns a discarded value instead of throwing, so
    // is_object is false for bad JSON.
    const auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_object()) {
        const auto found = parsed.find("message");
        if (found != parsed.end() && found->is_string() &&
            !found->get_ref<const std::string&>().empty()) {
            return {ErrorKind::Server, static_cast<std::uint16_t>(status),
                    found->get<std::string>()};
        }
    }
    return {ErrorKind::Server, static_cast<std::uint16_t>(status),
            "Lỗi máy chủ (" + std::to_string(status) + ")"};
}

// Invalid JSON becomes the data error instead of an exception.
Result<nlohmann::json, CommandError> json_body(const Answer& answer) {
    auto parsed = nlohmann::json::parse(answer.body, nullptr, false);
    if (parsed.is_discarded()) {
        return unexpected(data_error());
    }
    return parsed;
}

Result<Answer, CommandError> send(const Request& request) {
    auto url = request_url(request.api_url, request.path, request.query);
    if (!url) {
        return unexpected(url.error());
    }
    init_curl_once();
    // A new client for every call: nothing (connections, cookies, TLS
    // sessions) is shared between two commands.
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) {
        return unexpected(network_error());
    }

    // An empty token still produces the header, with nothing after "Bearer ".
    const std::string authorization = "Authorization: Bearer " + request.token;
    curl_slist* list = curl_slist_append(nullptr, authorization.c_str());
    if (request.body && !request.content_type.empty()) {
        const std::string type = "Content-Type: " + request.content_type;
        list = curl_slist_append(list, type.c_str());
    }
    // libcurl would otherwise announce "Expect: 100-continue" for large
    // bodies and wait for the server's go-ahead.
    list = curl_slist_append(list, "Expect:");
    // The list must live until send returns, because libcurl reads it during every perform.
    std::unique_ptr<curl_slist, HeaderListDeleter> headers(list);

    // One deadline covers every hop: with a 10 s limit and a first hop taking 4 s, the second hop
    // gets about 6 s.
    const auto deadline = std::chrono::steady_clock::now() + request.time_limit;
    // Fixed from the first URL, so each redirect is compared with the starting origin, not with
    // the previous hop.
    const std::string origin = origin_of(*url);
    std::string current = *url;
    std::string method = request.method;
    std::optional<std::string> body = request.body;

    // redirects counts the hops already followed; once it reaches MAX_REDIRECTS, a further
    // redirect ends as a server error carrying its status.
    for (int redirects = 0;; ++redirects) {
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0) {
            return unexpected(network_error());
        }
        Hop hop = perform(curl.get(), current, method, body, headers.get(), remaining,
                          request.max_answer_bytes);
        if (hop.status == 0) {
            return unexpected(network_error());
        }
        const int status = static_cast<int>(hop.status);
        // Overflow is checked before hop.code because stopping the transfer in on_body also makes
        // libcurl fail; a too-large body is a data error, not a network one.
        if (status >= 200 && status <= 299) {
            if (hop.body.overflowed) {
                return unexpected(data_error());
            }
            if (hop.code != CURLE_OK) {
                return unexpected(network_error());
            }
            return Answer{status, std::move(hop.body.text)};
        }
        if (status == 401) {
            // A 401 ends the call whatever the body says, with no status and no message.
            return unexpected(CommandError{ErrorKind::Unauthorized, std::nullopt, {}});
        }
        // The bearer token may only ever go back to the origin it was meant
        // for, so only a redirect within that origin is followed.
        if (is_redirect(status) && !hop.redirect_to.empty() && redirects < MAX_REDIRECTS &&
            origin_of(hop.redirect_to) == origin) {
            current = hop.redirect_to;
            // A POST answered with 302 is repeated as a GET without a body; after 307 the POST and
            // its body are sent again unchanged.
            if (!keeps_method(status) && method != "GET" && method != "HEAD") {
                method = "GET";
                body.reset();
            }
            continue;
        }
        // When the body was cut short or the transfer failed, an empty text is passed, so only the
        // generic message with the status is used.
        const bool body_read = hop.code == CURLE_OK && !hop.body.overflowed;
        return unexpected(error_for_status(status, body_read ? hop.body.text : std::string()));
    }
}

} // namespace tavelo::net
