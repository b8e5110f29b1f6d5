/*
 * Builds the route table and matches request paths against it. add compiles each pattern into
 * segments and groups routes of the same shape, so one Pattern holds every method of a path. match
 * tries each pattern and keeps the most literal one that fits, then picks the route for the method
 * or collects the methods the path allows. split_path and parse_id prepare the request side:
 * decoded segments and positive ids.
 */
#include "router.h"

#include "http/limits.h"
#include "http/query.h"

#include <cassert>
#include <limits>

namespace tavelo::http {

std::string_view method_name(Method method) {
    switch (method) {
    case Method::Get:
        return "GET";
    case Method::Post:
        return "POST";
    case Method::Put:
        return "PUT";
    case Method::Patch:
        return "PATCH";
    case Method::Delete:
        return "DELETE";
    }
    // This is reached only for a value outside the five enumerators.
    return "GET";
}

std::optional<Method> route_method(std::string_view name) {
    if (name == "GET" || name == "HEAD") {
        return Method::Get;
    }
    if (name == "POST") {
        return Method::Post;
    }
    if (name == "PUT") {
        return Method::Put;
    }
    if (name == "PATCH") {
        return Method::Patch;
    }
    if (name == "DELETE") {
        return Method::Delete;
    }
    return std::nullopt;
}

std::size_t body_limit(Body body) {
    return body == Body::Stream ? MAX_UPLOAD_BYTES : MAX_JSON_BODY_BYTES;
}

std::optional<std::vector<std::string>> split_path(std::string_view path) {
    // Segments are decoded only after splitting, so an encoded slash stays inside its segment;
    // "/a/b%20c" gives "a" and "b c".
    if (path.empty() || path.front() != '/') {
        return std::nullopt;
    }
    std::vector<std::string> segments;
    std::size_t start = 1;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        const std::string_view raw = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // An empty piece comes from a doubled slash, a trailing slash or the bare path "/", and
        // all of these are refused.
        if (raw.empty()) {
            return std::nullopt;
        }
        segments.push_back(percent_decode(raw));
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return segments;
}

std::optional<std::int64_t> parse_id(std::string_view segment) {
    if (segment.empty()) {
        return std::nullopt;
    }
    constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (const char c : segment) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const int digit = c - '0';
        // The bound is tested before multiplying, so value * 10 + digit never leaves the 64-bit
        // range; 9223372036854775808 is refused instead of wrapping.
        if (value > (MAX - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    // Zero, including "00", is not an id, while other leading zeros still parse: "007" is 7.
    if (value == 0) {
        return std::nullopt;
    }
    return value;
}

std::vector<Router::Segment> Router::compile(std::string_view pattern) {
    std::vector<Segment> segments;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = pattern.find('/', start);
        const std::string_view part = pattern.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        assert(!part.empty() && "route patterns have no leading, trailing or doubled '/'");
        if (part.front() == ':') {
            segments.push_back({{}, std::string(part.substr(1))});
        } else {
            segments.push_back({std::string(part), {}});
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return segments;
}

bool Router::same_shape(const std::vector<Segment>& a, const std::vector<Segment>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Two id segments are the same place whatever their names.
        if (a[i].literal != b[i].literal) {
            return false;
        }
    }
    return true;
}

// A route joins the first group of the same shape. The assert against a second route for one
// method holds only in builds where assert is active.
void Router::add(Route route) {
    std::vector<Segment> segments = compile(route.pattern);
    for (Pattern& pattern : m_patterns) {
        if (!same_shape(pattern.segments, segments)) {
            continue;
        }
        for ([[maybe_unused]] const Route& existing : pattern.routes) {
            assert(existing.method != route.method && "a route is registered twice");
        }
        pattern.routes.push_back(std::move(route));
        return;
    }
    Pattern pattern{std::move(segments), {}};
    pattern.routes.push_back(std::move(route));
    m_patterns.push_back(std::move(pattern));
}

RouteMatch Router::match(std::optional<Method> method,
                         const std::vector<std::string>& segments) const {
    const Pattern* best = nullptr;
    std::vector<PathParam> best_params;
    for (const Pattern& pattern : m_patterns) {
        // Literals compare exactly with the decoded segment, and an id place must hold a valid
        // parse_id value, so "users/abc" fails a ":id" place and the path may end as unknown.
        if (pattern.segments.size() != segments.size()) {
            continue;
        }
        std::vector<PathParam> params;
        bool matches = true;
        for (std::size_t i = 0; i < segments.size() && matches; ++i) {
            const Segment& want = pattern.segments[i];
            if (!want.literal.empty()) {
                matches = want.literal == segments[i];
            } else if (auto id = parse_id(segments[i])) {
                params.push_back({want.param, *id});
            } else {
                matches = false;
            }
        }
        if (!matches) {
            continue;
        }
        // Prefer the pattern that has a literal where the other has an id, at
        // the first segment where they differ.
        bool better = best == nullptr;
        // If "stock-documents/suggest-lots" and "stock-documents/:id" both match, they first
        // differ at index 1, where the literal wins in either registration order.
        for (std::size_t i = 0; !better && i < segments.size(); ++i) {
            const bool mine = !pattern.segments[i].literal.empty();
            const bool theirs = !best->segments[i].literal.empty();
            if (mine != theirs) {
                better = mine;
                break;
            }
        }
        if (better) {
            best = &pattern;
            best_params = std::move(params);
        }
    }

    RouteMatch result;
    if (best == nullptr) {
        return result;
    }
    // Routes are tried in registration order, and each method passed over is recorded, so a miss
    // leaves every method of the path in allowed.
    for (const Route& route : best->routes) {
        if (route.method == method) {
            result.outcome = RouteMatch::Outcome::Found;
            result.route = &route;
            result.params = std::move(best_params);
            return result;
        }
        result.allowed.push_back(route.method);
    }
    result.outcome = RouteMatch::Outcome::MethodNotAllowed;
    return result;
}

// The pointers point into m_patterns, so a later add can make them dangle.
std::vector<const Route*> Router::routes() const {
    std::vector<const Route*> out;
    for (const Pattern& pattern : m_patterns) {
        for (const Route& route : pattern.routes) {
            out.push_back(&route);
        }
    }
    return out;
}

} // namespace tavelo::http
