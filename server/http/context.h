#pragma once
// Everything a handler may know about its request. It holds no type of the
// HTTP library, so routes can be exercised through the Dispatcher without a
// socket.
#include "common/error.h"
#include "core/result.h"
#include "http/access.h"
#include "http/query.h"
#include "http/router.h"

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::http {

/// Compares header names without regard to letter case, as HTTP requires.
struct CaseInsensitiveLess {
    bool operator()(std::string_view a, std::string_view b) const;
    using is_transparent = void;
};
using Headers = std::multimap<std::string, std::string, CaseInsensitiveLess>;

/// Receives body bytes as they arrive; returning false stops the reading.
using BodySink = std::function<bool(const char* data, std::size_t size)>;

/// How reading a body ended.
enum class BodyStatus {
    Complete,
    TooLarge, // refused by the HTTP library's own limit, before reading
    Failed,   // the connection broke, timed out, or the framing was wrong
};

/// Feeds a request body to a sink, once.
using BodyReader = std::function<BodyStatus(const BodySink& sink)>;

class Context {
  public:
    struct Parts {
        std::string method;
        std::string path;
        QueryParams query;
        std::vector<PathParam> params;
        const Headers* headers = nullptr;
        std::string client_address;
        std::optional<Principal> principal;
        nlohmann::json body;
        /// Only for Body::Stream routes.
        std::function<Result<void, Error>(const BodySink&)> stream;
    };
    explicit Context(Parts parts) : m(std::move(parts)) {}

    /// The method as sent ("HEAD" reaches GET handlers).
    const std::string& method() const { return m.method; }
    /// The path as sent, without the query string.
    const std::string& path() const { return m.path; }
    const QueryParams& query() const { return m.query; }

    /// The `:id` segment of the path.
    std::int64_t id() const { return path_id("id"); }
    /// A named id segment; the router has already checked it is a valid id.
    std::int64_t path_id(std::string_view name) const;

    /// The parsed JSON object of a Body::Json route.
    const nlohmann::json& body() const { return m.body; }

    /// Reads the body of a Body::Stream route in pieces, refusing it with
    /// TooLarge past MAX_UPLOAD_BYTES. Can be called once.
    Result<void, Error> read_body(const BodySink& sink);

    std::optional<std::string> header(std::string_view name) const;
    /// The peer address of the connection.
    const std::string& client_address() const { return m.client_address; }
    /// The signed-in user; null on public routes.
    const Principal* principal() const { return m.principal ? &*m.principal : nullptr; }

  private:
    Parts m;
};

} // namespace tavelo::http
