/*
 * Turns a parsed Request into a Response. It answers OPTIONS preflights, matches the route, runs
 * the AccessGate, reads a JSON body or hands a stream reader to the handler, and maps errors to
 * JSON error bodies. handle wraps dispatch so exceptions become 500s, then drains any unread body
 * or marks the connection to close. body_limit_for repeats the route lookup so a caller can pick a
 * size limit.
 */
#include "dispatcher.h"

#include "http/access_log.h"
#include "http/cors.h"
#include "http/error_body.h"
#include "http/limits.h"
#include "http/reply.h"

#include <charconv>
#include <exception>

namespace tavelo::http {

namespace {

struct Target {
    std::string_view path;
    std::string_view query;
};

// Drops a fragment, then splits at the first '?': "/a/b?x=1#f" gives path "/a/b" and query "x=1".
Target split_target(std::string_view target) {
    if (const std::size_t hash = target.find('#'); hash != std::string_view::npos) {
        target = target.substr(0, hash);
    }
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos) {
        return {target, {}};
    }
    return {target.substr(0, mark), target.substr(mark + 1)};
}

// Content-Length counts only when it is all digits; "12abc" or a missing header gives nullopt, and
// the size is then judged only from the bytes read.
std::optional<std::uint64_t> declared_length(const Headers& headers) {
    auto it = headers.find(std::string_view("Content-Length"));
    if (it == headers.end()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const std::string& text = it->second;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Each GET is followed by HEAD and OPTIONS ends the list, since OPTIONS is answered on every path.
std::string allow_header(const std::vector<Method>& methods) {
    std::string out;
    for (const Method m : methods) {
        out += method_name(m);
        out += ", ";
        if (m == Method::Get) {
            out += "HEAD, ";
        }
    }
    out += "OPTIONS";
    return out;
}

// A limit above MAX_JSON_BODY_BYTES is taken as the upload limit and gets the upload message; any
// other limit gets the JSON message.
Error too_large(std::size_t limit) {
    return Error::too_large(std::string(limit > MAX_JSON_BODY_BYTES ? UPLOAD_TOO_LARGE_MESSAGE
                                                                    : JSON_TOO_LARGE_MESSAGE));
}

} // namespace

/// Tracks the request body so that every request leaves the connection at the
/// start of the next one: a body nobody asked for is read and dropped, and a
/// body that could not be read to its end closes the connection.
class Dispatcher::BodyState {
  public:
    BodyState(const BodyReader& reader, const Headers& headers)
        : m_reader(reader), m_headers(headers) {}

    /// Reads the body, passing bytes to `keep` while the total stays within
    /// `limit`. Past the limit the rest is read and dropped (up to
    /// MAX_DRAINED_BYTES) and the result is TooLarge.
    Result<void, Error> read(std::size_t limit, const BodySink& keep) {
        // A second read, or a request without a body reader, reads nothing and counts as finished.
        if (m_state != State::Unread || !m_reader) {
            m_state = State::Done;
            return {};
        }
        const auto declared = declared_length(m_headers);
        // A declared length over the limit marks the body oversized at once, so no byte reaches
        // keep.
        bool over = declared && *declared > limit;
        std::uint64_t total = 0;
        const BodyStatus status = m_reader([&](const char* data, std::size_t size) {
            total += size;
            if (!over && total > limit) {
                over = true;
            }
            if (over) {
                // Once oversized, bytes are dropped, and returning false past MAX_DRAINED_BYTES
                // stops an unbounded read. With limit 1000, chunks of 600 and 600 keep the first,
                // drop the second and end TooLarge.
                return total <= MAX_DRAINED_BYTES;
            }
            return keep(data, size);
        });
        if (status == BodyStatus::TooLarge) {
            // The library read and dropped the whole body itself.
            m_state = State::Done;
            return unexpected(too_large(limit));
        }
        if (status == BodyStatus::Failed) {
            // A failed read leaves the connection mid-body, so Broken makes finish close it; an
            // overflow seen before the failure still reports TooLarge.
            m_state = State::Broken;
            if (over) {
                return unexpected(too_large(limit));
            }
            return unexpected(Error::bad_request({}));
        }
        m_state = State::Done;
        if (over) {
            return unexpected(too_large(limit));
        }
        return {};
    }

    /// Drops whatever body is left. False when the connection must close.
    bool finish() {
        // Drains a body the route never read, so the next request on the connection starts at its
        // own first byte.
        if (m_state == State::Unread) {
            (void)read(MAX_DRAINED_BYTES, [](const char*, std::size_t) { return true; });
        }
        return m_state != State::Broken;
    }

  private:
    enum class State { Unread, Done, Broken };
    const BodyReader& m_reader;
    const Headers& m_headers;
    State m_state = State::Unread;
};

Response Dispatcher::handle(Request& request) const {
    // BodyState holds references to the request's reader and headers, so it must not outlive the
    // request.
    BodyState body(request.body, request.headers);
    Response response;
    try {
        response = dispatch(request, body);
    } catch (const std::exception& e) {
        log_problem(request, std::string("unexpected exception: ") + e.what());
        response = internal_error_response();
    } catch (...) {
        log_problem(request, "unexpected exception of unknown type");
        response = internal_error_response();
    }
    // This runs after the catch blocks too, so a handler that threw before reading its body still
    // leaves the connection either drained or marked to close.
    if (!body.finish()) {
        response.close_connection = true;
    }
    return response;
}

Response Dispatcher::dispatch(Request& request, BodyState& body) const {
    // OPTIONS is answered before routing and access checks, so a preflight works on every path
    // without a token.
    if (request.method == "OPTIONS") {
        Response preflight;
        preflight.status = 204;
        for (const auto& [name, value] : PREFLIGHT_HEADERS) {
            preflight.headers.emplace_back(name, value);
        }
        return preflight;
    }

    const Target target = split_target(request.target);
    const auto segments = split_path(target.path);
    if (!segments) {
        return error_response(Error::not_found(std::string(UNKNOWN_PATH_MESSAGE)), request);
    }
    RouteMatch match = m_router.match(route_method(request.method), *segments);
    if (match.outcome == RouteMatch::Outcome::UnknownPath) {
        return error_response(Error::not_found(std::string(UNKNOWN_PATH_MESSAGE)), request);
    }
    if (match.outcome == RouteMatch::Outcome::MethodNotAllowed) {
        Error e;
        e.kind = ErrorKind::MethodNotAllowed;
        e.message = std::string(default_message(ErrorKind::MethodNotAllowed));
        Response response = error_response(e, request);
        response.headers.emplace_back("Allow", allow_header(match.allowed));
        return response;
    }
    const Route& route = *match.route;

    std::optional<std::string_view> authorization;
    if (auto it = request.headers.find(std::string_view("Authorization"));
        it != request.headers.end()) {
        authorization = it->second;
    }
    // Access is checked before the body is read, so a refused request never has its body parsed;
    // finish still drains it.
    auto principal = m_gate.check(route.access, authorization);
    if (!principal) {
        return error_response(principal.error(), request);
    }

    Context::Parts parts;
    parts.method = request.method;
    parts.path = std::string(target.path);
    parts.query = QueryParams::parse(target.query);
    parts.params = std::move(match.params);
    parts.headers = &request.headers;
    parts.client_address = request.client_address;
    parts.principal = std::move(*principal);

    if (route.body == Body::Json) {
        std::string text;
        auto read = body.read(MAX_JSON_BODY_BYTES, [&](const char* data, std::size_t size) {
            text.append(data, size);
            return true;
        });
        if (!read) {
            return error_response(read.error(), request);
        }
        // Passing false turns parse errors into a discarded value, which is checked below instead
        // of throwing.
        parts.body = nlohmann::json::parse(text, nullptr, false);
        // Every JSON body of this server is an object; anything else cannot
        // be read as a request.
        if (parts.body.is_discarded() || !parts.body.is_object()) {
            return error_response(Error::bad_request(std::string(UNREADABLE_JSON_MESSAGE)),
                                  request);
        }
    } else if (route.body == Body::Stream) {
        // The lambda captures body by reference; it is valid only while dispatch runs, which
        // covers the handler call.
        parts.stream = [&body](const BodySink& sink) { return body.read(MAX_UPLOAD_BYTES, sink); };
    }

    Context context(std::move(parts));
    auto reply = route.handler(context);
    if (!reply) {
        return error_response(reply.error(), request);
    }
    Response response;
    response.status = reply->status;
    response.content_type = std::move(reply->content_type);
    response.body = std::move(reply->body);
    response.headers = std::move(reply->headers);
    return response;
}

Response Dispatcher::error_response(const Error& error, const Request& request) const {
    // Only internal errors that carry detail are logged, together with the request's method and
    // path.
    if (error.kind == ErrorKind::Internal && !error.detail.empty()) {
        log_problem(request, error.detail);
    }
    Response response;
    response.status = http_status(error.kind);
    response.content_type = std::string(JSON_CONTENT_TYPE);
    response.body = to_json_text(error_body(error));
    return response;
}

Response Dispatcher::internal_error_response() {
    Response response;
    response.status = 500;
    response.content_type = std::string(JSON_CONTENT_TYPE);
    response.body = to_json_text(error_body(Error::internal({})));
    return response;
}

void Dispatcher::log_problem(const Request& request, const std::string& what) const {
    if (!m_problems) {
        return;
    }
    const std::string_view path = split_target(request.target).path;
    // Method and path come from the client, so both are escaped before reaching the problem log;
    // the query string is left out.
    m_problems(escape_log_text(request.method) + " " + escape_log_text(path) + ": " + what);
}

// Unknown paths and unmatched methods fall back to the JSON limit.
std::size_t Dispatcher::body_limit_for(const std::string& method, const std::string& target) const {
    const auto segments = split_path(split_target(target).path);
    if (!segments) {
        return MAX_JSON_BODY_BYTES;
    }
    const RouteMatch match = m_router.match(route_method(method), *segments);
    if (match.outcome != RouteMatch::Outcome::Found) {
        return MAX_JSON_BODY_BYTES;
    }
    return body_limit(match.route->body);
}

} // namespace tavelo::http
