#pragma once
// The route table. A route is a method, a pattern of literal segments and
// `:name` id segments ("stock-documents/:id/attach-order"), the access it
// requires, the kind of body it takes and its handler.
#include "common/error.h"
#include "core/result.h"
#include "http/access.h"
#include "http/reply.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavelo::http {

class Context;

enum class Method { Get, Post, Put, Patch, Delete };

std::string_view method_name(Method method);
/// GET, POST, PUT, PATCH and DELETE; HEAD is answered as GET.
std::optional<Method> route_method(std::string_view name);

enum class Body {
    None,   // a body, if one is sent, is read and ignored (up to the JSON limit)
    Json,   // a JSON object of at most MAX_JSON_BODY_BYTES, parsed before the handler runs
    Stream, // read by the handler itself, up to MAX_UPLOAD_BYTES
};

/// The body size a route accepts.
std::size_t body_limit(Body body);

using Handler = std::function<Result<Reply, Error>(Context&)>;

struct Route {
    Method method;
    std::string pattern;
    /// Required: Access has no default, so a route without one does not compile.
    Access access;
    Handler handler;
    Body body = Body::None;
};

/// An id segment of a matched path, by the name its pattern gave it.
struct PathParam {
    std::string name;
    std::int64_t value;
};

struct RouteMatch {
    enum class Outcome { Found, UnknownPath, MethodNotAllowed };
    Outcome outcome = Outcome::UnknownPath;
    const Route* route = nullptr;
    std::vector<PathParam> params;
    /// For MethodNotAllowed: the methods the path does route.
    std::vector<Method> allowed;
};

/// Splits a request path ("/a/b%20c") into decoded segments. Nothing when the
/// path does not start with "/" or has an empty segment ("//", a trailing "/").
std::optional<std::vector<std::string>> split_path(std::string_view path);

/// An id segment: decimal digits for a value from 1 to the largest 64-bit
/// integer. Anything else is not an id, so the path is unknown (404).
std::optional<std::int64_t> parse_id(std::string_view segment);

class Router {
  public:
    /// Registers a route. Two routes with the same method and the same
    /// pattern shape are a programming error.
    void add(Route route);

    /// Finds the route for a method and path segments. Where several
    /// patterns match, the one with a literal segment at the first place where
    /// they differ wins, so "stock-documents/suggest-lots" beats
    /// "stock-documents/:id".
    /// A method the router does not handle at all (nullopt) finds the path
    /// but no route, so a known path answers 405 to it.
    RouteMatch match(std::optional<Method> method, const std::vector<std::string>& segments) const;

    /// Every registered route, in registration order within each path shape;
    /// for checks that must cover all of them (the authorisation matrix).
    std::vector<const Route*> routes() const;

  private:
    struct Segment {
        std::string literal; // empty for an id segment
        std::string param;   // the id's name, without ':'
    };
    struct Pattern {
        std::vector<Segment> segments;
        std::vector<Route> routes;
    };
    static std::vector<Segment> compile(std::string_view pattern);
    static bool same_shape(const std::vector<Segment>& a, const std::vector<Segment>& b);

    std::vector<Pattern> m_patterns;
};

} // namespace tavelo::http
