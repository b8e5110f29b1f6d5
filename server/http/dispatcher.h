#pragma once
// Turns one request into one response: route lookup, the access check, body
// limits, the handler call, and error → status. It holds no type of the HTTP
// library; http/server.cpp adapts it to sockets.
#include "http/access.h"
#include "http/context.h"
#include "http/router.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tavelo::http {

struct Request {
    std::string method; // as sent, e.g. "GET"
    std::string target; // path and query as sent, e.g. "/products?q=a+b"
    Headers headers;
    std::string client_address;
    /// Null when the request cannot carry a body (GET, OPTIONS, ...).
    BodyReader body;
};

struct Response {
    int status = 200;
    std::string content_type;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    /// The body was not read to its end, so the connection cannot carry
    /// another request.
    bool close_connection = false;
};

/// Receives one line about a failure the client only sees as a generic 500.
using ProblemLog = std::function<void(const std::string& line)>;

class Dispatcher {
  public:
    Dispatcher(Router router, AccessGate gate, ProblemLog problems = nullptr)
        : m_router(std::move(router)), m_gate(std::move(gate)), m_problems(std::move(problems)) {}

    /// Never throws: a handler fault becomes a generic 500 and is logged.
    Response handle(Request& request) const;

    /// The body size the route of a request accepts, so that an over-long
    /// body can be refused before it is sent (Expect: 100-continue).
    std::size_t body_limit_for(const std::string& method, const std::string& target) const;

    /// The answer for a failure outside any handler, e.g. an exception caught
    /// by the HTTP library.
    static Response internal_error_response();

    const Router& router() const { return m_router; }

  private:
    class BodyState;
    Response dispatch(Request& request, BodyState& body) const;
    Response error_response(const Error& error, const Request& request) const;
    void log_problem(const Request& request, const std::string& what) const;

    Router m_router;
    AccessGate m_gate;
    ProblemLog m_problems;
};

} // namespace tavelo::http
