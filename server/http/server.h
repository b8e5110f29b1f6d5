#pragma once
// The HTTP listener: cpp-httplib underneath, with this server's limits, CORS
// headers, error bodies, access log and exception handler around the
// Dispatcher. The library's types stay inside server.cpp.
#include "common/error.h"
#include "core/result.h"
#include "http/access_log.h"
#include "http/dispatcher.h"

#include <atomic>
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
    /// False when the listener failed. Returns at once when stop() came first.
    bool listen();

    /// Stops accepting connections; safe from any thread, also before or
    /// while listen() is starting.
    void stop();

  private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
    // The library ignores a stop that arrives before its accept loop runs,
    // so stop() and listen() tell each other where they are.
    std::atomic<bool> m_stop_requested{false};
    std::atomic<bool> m_listening{false};
};

} // namespace tavelo::http
