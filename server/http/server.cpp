#include "server.h"

#include "http/cors.h"
#include "http/error_body.h"
#include "http/limits.h"
#include "http/reply.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <sys/socket.h>
#include <thread>

namespace tavelo::http {

namespace {

using Clock = std::chrono::steady_clock;

// Each connection is served start to finish on one worker thread, so the start
// of the request being served can live in a thread-local.
thread_local std::optional<Clock::time_point> t_request_start;

Headers copy_headers(const httplib::Request& req) {
    Headers headers;
    for (const auto& [name, value] : req.headers) {
        // The library adds the peer address as pseudo-headers; they are not
        // part of what the client sent.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
            name == "LOCAL_PORT") {
            continue;
        }
        headers.emplace(name, value);
    }
    return headers;
}

std::optional<std::uint64_t> content_length(const httplib::Request& req) {
    if (!req.has_header("Content-Length")) {
        return std::nullopt;
    }
    const std::string text = req.get_header_value("Content-Length");
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

void copy_response(const Response& from, httplib::Response& to) {
    to.status = from.status;
    for (const auto& [name, value] : from.headers) {
        to.set_header(name, value);
    }
    if (!from.content_type.empty()) {
        to.set_content(from.body, from.content_type);
    }
    if (from.close_connection) {
        to.set_header("Connection", "close");
    }
}

void write_json_error(httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    res.set_content(to_json_text({{"message", message}}), std::string(JSON_CONTENT_TYPE));
}

// cpp-httplib 0.11 gets two points of request framing wrong, and both are
// repaired here, before it reads the body:
//  - A request with neither Content-Length nor Transfer-Encoding has no body,
//    but the library then reads until the client closes the connection, so a
//    bodiless POST would hang until the read timeout.
//  - It applies Range headers to every answer, which would cut a JSON answer
//    into an unreadable piece.
// The Request object is the library's own non-const local, so writing to it
// through the const reference it hands out is well defined.
void repair_request(const httplib::Request& const_req) {
    auto& req = const_cast<httplib::Request&>(const_req);
    if (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding")) {
        req.set_header("Content-Length", "0");
    }
    req.ranges.clear();
}

} // namespace

class HttpServer::Impl : public httplib::Server {
  public:
    Impl(const Dispatcher& dispatcher, LogSink* log) : m_dispatcher(dispatcher), m_log(log) {
        new_task_queue = [] { return new httplib::ThreadPool(WORKER_THREADS); };
        set_payload_max_length(MAX_UPLOAD_BYTES);
        set_read_timeout(READ_TIMEOUT);
        set_write_timeout(WRITE_TIMEOUT);
        set_keep_alive_timeout(KEEP_ALIVE_TIMEOUT.count());
        set_keep_alive_max_count(KEEP_ALIVE_MAX_REQUESTS);
        // Without TCP_NODELAY a keep-alive client waits for the delayed ACK on
        // every answer, about 40 ms, which caps one connection at a few dozen
        // requests per second.
        set_tcp_nodelay(true);
        set_socket_options([](socket_t sock) {
            // SO_REUSEADDR lets a restarted server bind while old connections
            // linger in TIME_WAIT. The library's default also sets
            // SO_REUSEPORT, which would let a second server bind the same
            // port silently instead of failing with "address in use".
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        });
        install_handlers();
    }

    Result<int, Error> bind(const std::string& host, int port) {
        errno = 0;
        const int bound =
            port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
        if (bound < 0) {
            const int cause = errno;
            Error e = Error::internal({});
            e.message = "cannot listen on " + host + ":" + std::to_string(port) +
                        (cause != 0 ? std::string(": ") + std::strerror(cause) : std::string());
            return unexpected(std::move(e));
        }
        // The library listens with a backlog of 5, which drops connection
        // attempts when many clients connect at once; listening again on the
        // same socket raises it.
        ::listen(svr_sock_, LISTEN_BACKLOG);
        return bound;
    }

  private:
    void install_handlers() {
        set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            t_request_start = Clock::now();
            repair_request(req);
            if (req.method == "GET" || req.method == "HEAD" || req.method == "OPTIONS" ||
                req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
                req.method == "DELETE") {
                return HandlerResponse::Unhandled;
            }
            // The library has no handlers for the other methods it parses
            // (TRACE, CONNECT); the dispatcher answers them with 404 or 405.
            Request request = make_request(req);
            Response response = m_dispatcher.handle(request);
            // Whatever body such a request carries is never read.
            response.close_connection = true;
            copy_response(response, res);
            return HandlerResponse::Handled;
        });

        auto plain = [this](const httplib::Request& req, httplib::Response& res) {
            Request request = make_request(req);
            copy_response(m_dispatcher.handle(request), res);
        };
        auto with_body = [this](const httplib::Request& req, httplib::Response& res,
                                const httplib::ContentReader& content_reader) {
            Request request = make_request(req);
            request.body = [&](const BodySink& sink) {
                auto forward = [&](const char* data, std::size_t size) { return sink(data, size); };
                const bool ok =
                    req.is_multipart_form_data()
                        ? content_reader([](const httplib::MultipartFormData&) { return true; },
                                         forward)
                        : content_reader(forward);
                if (ok) {
                    return BodyStatus::Complete;
                }
                return res.status == 413 ? BodyStatus::TooLarge : BodyStatus::Failed;
            };
            copy_response(m_dispatcher.handle(request), res);
        };
        // Every path reaches the dispatcher, which does the real routing.
        const std::string any = "[\\s\\S]*";
        Get(any, plain);
        Options(any, plain);
        Post(any, with_body);
        Put(any, with_body);
        Patch(any, with_body);
        Delete(any, with_body);

        // An over-long body announced with "Expect: 100-continue" is refused
        // before the client sends it.
        set_expect_100_continue_handler([this](const httplib::Request& req,
                                               httplib::Response& res) {
            t_request_start = Clock::now();
            const auto declared = content_length(req);
            const std::size_t limit = m_dispatcher.body_limit_for(req.method, req.target);
            if (declared && *declared > limit) {
                write_json_error(res, 413,
                                 std::string(limit > MAX_JSON_BODY_BYTES ? UPLOAD_TOO_LARGE_MESSAGE
                                                                         : JSON_TOO_LARGE_MESSAGE));
                // This answer bypasses the library's own length header.
                res.set_header("Content-Length", std::to_string(res.body.size()));
                res.set_header("Connection", "close");
                return 413;
            }
            return 100;
        });

        // The library's own refusals (malformed request, URI too long, ...)
        // get the same JSON body as every other error.
        set_error_handler(HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) {
                return HandlerResponse::Unhandled;
            }
            write_json_error(res, res.status, library_status_message(res.status));
            return HandlerResponse::Handled;
        }));

        // The last resort for a fault outside the dispatcher's own catch.
        set_exception_handler(
            [this](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
                std::string what = "unexpected exception of unknown type";
                try {
                    std::rethrow_exception(ep);
                } catch (const std::exception& e) {
                    what = std::string("unexpected exception: ") + e.what();
                } catch (...) {
                }
                if (m_log != nullptr) {
                    const std::string_view target = req.target;
                    m_log->write_line(escape_log_text(req.method) + " " +
                                      escape_log_text(target.substr(0, target.find('?'))) + ": " +
                                      what);
                }
                res.headers.clear();
                copy_response(Dispatcher::internal_error_response(), res);
            });

        set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
            for (const auto& [name, value] : ALWAYS_HEADERS) {
                if (!res.has_header(std::string(name))) {
                    res.set_header(std::string(name), std::string(value));
                }
            }
            if (res.get_header_value("Connection") == "close") {
                res.headers.erase("Keep-Alive");
            }
        });

        set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            std::optional<Clock::duration> duration;
            if (t_request_start) {
                duration = Clock::now() - *t_request_start;
                t_request_start.reset();
            }
            if (m_log == nullptr) {
                return;
            }
            m_log->write_line(format_access_line({std::chrono::system_clock::now(), req.remote_addr,
                                                  req.method, req.target, res.status, duration}));
        });
    }

    Request make_request(const httplib::Request& req) const {
        Request request;
        request.method = req.method;
        request.target = req.target;
        request.headers = copy_headers(req);
        request.client_address = req.remote_addr;
        return request;
    }

    const Dispatcher& m_dispatcher;
    LogSink* m_log;
};

HttpServer::HttpServer(const Dispatcher& dispatcher, LogSink* log)
    : m_impl(std::make_unique<Impl>(dispatcher, log)) {}

HttpServer::~HttpServer() = default;

Result<int, Error> HttpServer::bind(const std::string& host, int port) {
    return m_impl->bind(host, port);
}

bool HttpServer::listen() {
    m_listening = true;
    if (m_stop_requested) {
        m_listening = false;
        return true;
    }
    const bool served = m_impl->listen_after_bind();
    m_listening = false;
    return served;
}

void HttpServer::stop() {
    m_stop_requested = true;
    // Either listen() has not passed its check yet and will see the request,
    // or it has, and the accept loop is about to run: wait for it (or for a
    // failed start) so that the library's stop is not lost.
    while (m_listening && !m_impl->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_impl->stop();
}

} // namespace tavelo::http
