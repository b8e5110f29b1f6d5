#pragma once
// The HTTP listener: cpp-httplib underneath, with this server's limits, CORS
// headers, error bodies, access log and exception handler around the
// Dispatcher. The library's types stay inside server.cpp.
#include "common/error.h"
#include "core/result.h"
#include "http/access_log.h"
#include "http/dispatcher.h"

#include <memory>
#include <string>

namespace tavelo::http {

class HttpServer {
  public:
    /// `log` receives the access lines and the problem lines; it may be null.
    HttpServer(const Dispatcher& dispatcher, LogSink* log);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    /// Binds the listening socket. Port 0 takes any free port. Returns the
    /// port bound.
    Result<int, Error> bind(const std::string& host, int port);

    /// Serves until stop() is called, then waits for the requests in flight.
    /// False when the listener failed.
    bool listen();

    /// Stops accepting connections; safe from any thread.
    void stop();

  private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace tavelo::http
