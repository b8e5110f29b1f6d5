// The HTTP layer end to end: a real listener on a loopback port, driven by
// cpp-httplib's client and by raw sockets.
#include "health/routes.h"
#include "http/context.h"
#include "http/limits.h"
#include "http/server.h"
#include "http/test_support.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tavelo::http {
namespace {

using testing::RawConnection;

// Every handler fault, thrown or returned, must answer with exactly this body, so no internal
// detail reaches the client.
constexpr const char* GENERIC_500 = R"({"message":"Lỗi máy chủ, vui lòng thử lại"})";

// database_ok is captured by reference, so the health check reads the flag the test flips later;
// it must outlive the router. items/new is added after items/:id so the literal route must win
// without relying on order.
Router test_routes(std::atomic<bool>& database_ok) {
    Router router;
    health::add_routes(router, [&database_ok]() -> Result<void, Error> {
        if (!database_ok) {
            return unexpected(Error::internal("disk I/O error"));
        }
        return {};
    });
    router.add({.method = Method::Post,
                .pattern = "echo",
                .access = Access::public_route(),
                .handler = [](Context& ctx) -> Result<Reply, Error> {
                    // Replies with the number of top-level members in the parsed JSON object.
                    return Reply::json({{"members", ctx.body().size()}});
                },
                .body = Body::Json});
    router.add({.method = Method::Post,
                .pattern = "upload",
                .access = Access::public_route(),
                .handler = [](Context& ctx) -> Result<Reply, Error> {
                    std::size_t bytes = 0;
                    // The sink counts the bytes as they arrive and keeps reading by returning
                    // true; nothing is stored, so the size limit is the only bound that matters.
                    auto read = ctx.read_body([&](const char*, std::size_t n) {
                        bytes += n;
                        return true;
                    });
                    // A failed read, such as an over-long body, goes back as the read's own error
                    // so the dispatcher chooses the status.
                    if (!read) {
                        return unexpected(read.error());
                    }
                    return Reply::created({{"bytes", bytes}});
                },
                .body = Body::Stream});
    router.add(
        {.method = Method::Get,
         .pattern = "items/:id",
         .access = Access::public_route(),
         .handler = [](Context& ctx) -> Result<Reply, Error> {
             return Reply::json({{"id", ctx.id()}, {"q", ctx.query().get("q").value_or("")}});
         }});
    router.add({.method = Method::Get,
                .pattern = "items/new",
                .access = Access::public_route(),
                .handler = [](Context&) -> Result<Reply, Error> {
                    return Reply::json({{"new", true}});
                }});
    router.add({.method = Method::Delete,
                .pattern = "items/:id",
                .access = Access::public_route(),
                .handler = [](Context&) -> Result<Reply, Error> { return Reply::no_content(); }});
    router.add({.method = Method::Get,
                .pattern = "throws",
                .access = Access::public_route(),
                .handler = [](Context&) -> Result<Reply, Error> {
                    // The message looks like internal SQL and a file path, so the tests can check
                    // that it reaches the log and never the answer.
                    throw std::runtime_error(
                        "SELECT password_hash FROM users; /var/lib/tavelo/tavelo.db");
                }});
    router.add({.method = Method::Get,
                .pattern = "fails",
                .access = Access::public_route(),
                .handler = [](Context&) -> Result<Reply, Error> {
                    return unexpected(Error::internal(
                        "sqlite: step: no such table: usres (SELECT * FROM usres)"));
                }});
    router.add({.method = Method::Get,
                .pattern = "me",
                .access = Access::signed_in(),
                .handler = [](Context& ctx) -> Result<Reply, Error> {
                    // principal() is dereferenced without a check because the route is signed_in,
                    // so the gate has already accepted a token.
                    return Reply::json({{"username", ctx.principal()->username}});
                }});
    router.add({.method = Method::Post,
                .pattern = "rules",
                .access = Access::public_route(),
                .handler = [](Context&) -> Result<Reply, Error> {
                    // Two issues at body paths; the answer must list them in this order under
                    // "issues".
                    return unexpected(Error::invalid({{"lines.0.qty", "Số lượng phải lớn hơn 0"},
                                                      {"lines.2.unitPrice", "Số không hợp lệ"}}));
                },
                .body = Body::Json});
    return router;
}

// Only the exact token "good-token" is accepted. Any other token, including an empty one, is
// unauthenticated.
AccessGate test_gate() {
    AccessGate gate;
    gate.set_authenticator([](std::string_view token) -> Result<Principal, Error> {
        if (token != "good-token") {
            return unexpected(Error::unauthenticated());
        }
        return Principal{1, "kho1", "thu_kho"};
    });
    return gate;
}

class ServerTest : public ::testing::Test {
  protected:
    // The order matters: the sink needs the file, the dispatcher writes its problem lines to the
    // same sink as the server's access lines, and listen() starts only after a successful bind.
    // Port 0 lets the system choose a free port, read back from bind.
    void SetUp() override {
        m_log_file = std::tmpfile();
        ASSERT_NE(m_log_file, nullptr);
        m_log = std::make_unique<LogSink>(m_log_file);
        m_dispatcher = std::make_unique<Dispatcher>(
            test_routes(m_database_ok), test_gate(),
            [this](const std::string& line) { m_log->write_line(line); });
        m_server = std::make_unique<HttpServer>(*m_dispatcher, m_log.get());
        auto bound = m_server->bind("127.0.0.1", 0);
        ASSERT_TRUE(bound) << bound.error().message;
        m_port = *bound;
        // listen() blocks until stop(), so it runs on its own thread.
        m_thread = std::thread([this] { m_server->listen(); });
    }

    // The server is stopped before the file is closed, since access lines are written after each
    // answer is sent.
    void TearDown() override {
        stop_server();
        if (m_log_file != nullptr) {
            std::fclose(m_log_file);
        }
    }

    // Waits for the requests in flight, whose access lines are written after
    // their answers have been sent.
    void stop_server() {
        // Both checks allow a SetUp that failed partway, and a second call after a test has
        // already stopped the server.
        if (m_server) {
            m_server->stop();
        }
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    // Keep-alive makes the requests in one test share a connection, so a request that leaves the
    // stream out of step shows up in the next one.
    std::unique_ptr<httplib::Client> client() const {
        auto cli = std::make_unique<httplib::Client>("127.0.0.1", m_port);
        cli->set_read_timeout(30, 0);
        cli->set_keep_alive(true);
        // Paths and queries are sent exactly as the tests write them.
        cli->set_url_encode(false);
        return cli;
    }

    // Flushes, rewinds and reads the whole file each time, so every call returns everything logged
    // so far.
    std::string log_text() const {
        std::fflush(m_log_file);
        std::rewind(m_log_file);
        std::string text;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_log_file)) > 0) {
            text.append(buffer, n);
        }
        return text;
    }

    // Atomic because the health check reads it on a server worker thread while the test thread
    // writes it.
    std::atomic<bool> m_database_ok{true};
    std::FILE* m_log_file = nullptr;
    std::unique_ptr<LogSink> m_log;
    std::unique_ptr<Dispatcher> m_dispatcher;
    std::unique_ptr<HttpServer> m_server;
    std::thread m_thread;
    int m_port = 0;
};

// With exceptions off, bad JSON gives a discarded value instead of throwing, so a test can assert
// on it.
nlohmann::json parse(const std::string& body) {
    return nlohmann::json::parse(body, nullptr, false);
}

// head is 8 bytes and tail 2, so total must be at least 10; total 12 gives {"pad":"xx"}. The
// result is exactly total bytes long.
std::string json_body_of_size(std::size_t total) {
    const std::string head = R"({"pad":")";
    const std::string tail = R"("})";
    return head + std::string(total - head.size() - tail.size(), 'x') + tail;
}

// ---- routing ----

TEST_F(ServerTest, RoutesByPathAndMethod) {
    auto cli = client();
    struct Case {
        std::string method;
        std::string path;
        int status;
        std::string allow; // expected Allow header on 405
    };
    const Case cases[] = {
        {"GET", "/items/new", 200, ""},
        {"GET", "/items/12", 200, ""},
        {"DELETE", "/items/12", 204, ""},
        {"GET", "/items/abc", 404, ""},
        {"GET", "/items/0", 404, ""},
        {"GET", "/items/-3", 404, ""},
        {"GET", "/items/92233720368547758070", 404, ""},
        {"GET", "/nothing/here", 404, ""},
        {"GET", "/items/12/", 404, ""},
        {"PUT", "/items/12", 405, "GET, HEAD, DELETE, OPTIONS"},
        {"POST", "/health", 405, "GET, HEAD, OPTIONS"},
        {"TRACE", "/health", 405, "GET, HEAD, OPTIONS"},
    };
    // send() is used so that any method string, including PUT and TRACE, goes out as written.
    for (const Case& c : cases) {
        httplib::Request req;
        req.method = c.method;
        req.path = c.path;
        auto res = cli->send(req);
        ASSERT_TRUE(res) << c.method << " " << c.path;
        EXPECT_EQ(res->status, c.status) << c.method << " " << c.path;
        // The Allow header, which also lists HEAD and OPTIONS, is checked only where the case
        // gives one.
        if (!c.allow.empty()) {
            EXPECT_EQ(res->get_header_value("Allow"), c.allow) << c.path;
        }
        if (c.status >= 400) {
            const auto body = parse(res->body);
            ASSERT_TRUE(body.is_object()) << res->body;
            EXPECT_TRUE(body["message"].is_string());
        }
    }
    auto unknown = cli->Get("/nothing/here");
    EXPECT_EQ(parse(unknown->body)["message"], "Không tìm thấy đường dẫn yêu cầu");
    // The query value decodes "+" to a space and "%2B" to a plus, giving "a b+c"; the id comes
    // back as the number 12.
    auto by_id = cli->Get("/items/12?q=a+b%2Bc");
    EXPECT_EQ(parse(by_id->body), nlohmann::json({{"id", 12}, {"q", "a b+c"}}));
}

// ---- headers on every answer ----

void expect_common_headers(const httplib::Response& res, const std::string& what) {
    EXPECT_EQ(res.get_header_value("Access-Control-Allow-Origin"), "*") << what;
    EXPECT_EQ(res.get_header_value("Access-Control-Expose-Headers"), "Content-Disposition") << what;
    EXPECT_EQ(res.get_header_value("X-Content-Type-Options"), "nosniff") << what;
    // Content-Type is only expected with a body, so the empty 204 answer is checked for CORS
    // headers only.
    if (!res.body.empty()) {
        EXPECT_EQ(res.get_header_value("Content-Type"), "application/json; charset=utf-8") << what;
        EXPECT_FALSE(parse(res.body).is_discarded()) << what << ": " << res.body;
    }
}

TEST_F(ServerTest, EveryAnswerCarriesCorsAndJsonHeaders) {
    auto cli = client();
    expect_common_headers(*cli->Get("/health"), "200");
    expect_common_headers(*cli->Delete("/items/3"), "204");
    expect_common_headers(*cli->Get("/no/such"), "404");
    expect_common_headers(*cli->Put("/items/3", "{}", "application/json"), "405");
    expect_common_headers(*cli->Post("/echo", "{", "application/json"), "400");
    expect_common_headers(*cli->Get("/me"), "401");
    expect_common_headers(*cli->Post("/rules", "{}", "application/json"), "422");
    expect_common_headers(*cli->Get("/throws"), "500");
    // 3 MiB is over the JSON limit of the echo route, so this answers 413.
    expect_common_headers(
        *cli->Post("/echo", std::string(3 * 1024 * 1024, ' '), "application/json"), "413");

    // Answers the HTTP library gives by itself get the same shape.
    auto too_long = cli->Get("/" + std::string(9000, 'a'));
    ASSERT_TRUE(too_long);
    EXPECT_EQ(too_long->status, 414);
    expect_common_headers(*too_long, "414");
    EXPECT_EQ(parse(too_long->body)["message"], "Địa chỉ yêu cầu quá dài");

    // A raw socket can send an unknown protocol version, which the library refuses with 400. The
    // response headers are looked up by lowercase name.
    RawConnection raw(m_port);
    ASSERT_TRUE(raw.send("GET /health HTTP/9.9\r\n\r\n"));
    auto malformed = raw.read_response();
    ASSERT_TRUE(malformed);
    EXPECT_EQ(malformed->status, 400);
    EXPECT_EQ(malformed->headers["access-control-allow-origin"], "*");
    EXPECT_EQ(malformed->headers["content-type"], "application/json; charset=utf-8");
    EXPECT_EQ(parse(malformed->body)["message"], "Yêu cầu không hợp lệ");
}

TEST_F(ServerTest, PreflightOnAnyPath) {
    auto cli = client();
    // The preflight answer does not depend on routing: even an unknown path gets 204 with the CORS
    // headers and an empty body.
    for (const char* path : {"/health", "/items/5", "/no/such/path"}) {
        auto res = cli->Options(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 204) << path;
        EXPECT_TRUE(res->body.empty());
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*");
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Methods"),
                  "GET, POST, PATCH, PUT, DELETE, OPTIONS");
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Headers"),
                  "authorization, content-type");
        EXPECT_EQ(res->get_header_value("Access-Control-Max-Age"), "600");
    }
}

TEST_F(ServerTest, PathNearTheUriLimitIsRoutedNormally) {
    // The request line may be up to 8,192 bytes; a path just under it must be
    // answered like any other unknown path.
    auto res = client()->Get("/" + std::string(8100, 'b'));
    // A 404 here shows the path passed the library's length check and reached the dispatcher.
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
}

// ---- request bodies ----

TEST_F(ServerTest, UnreadableJsonIsA400) {
    auto cli = client();
    // Each body is unreadable in its own way: truncated, empty, a bad literal, an array, a bare
    // string, a trailing comma, and an invalid UTF-8 byte. Only a JSON object is accepted.
    const std::string bad_bodies[] = {
        "{", "", "nul", "[1, 2]", "\"text\"", "{\"a\": 1,}", "{\"a\": \"\xff\"}"};
    for (const std::string& body : bad_bodies) {
        auto res = cli->Post("/echo", body, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << body;
        EXPECT_EQ(parse(res->body)["message"], "Dữ liệu gửi lên không hợp lệ") << body;
    }
    // Two top-level members, so echo answers 2.
    auto good = cli->Post("/echo", R"({"a": 1, "b": [true]})", "application/json");
    EXPECT_EQ(good->status, 200);
    EXPECT_EQ(parse(good->body)["members"], 2);
}

TEST_F(ServerTest, ValidationAnswerCarriesIssuesOnBodyPaths) {
    auto res = client()->Post("/rules", "{}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 422);
    EXPECT_EQ(parse(res->body),
              nlohmann::json::parse(
                  R"({"message": "Dữ liệu chưa hợp lệ, vui lòng kiểm tra các ô được đánh dấu",
                                        "issues": [{"path": "lines.0.qty", "message": "Số lượng phải lớn hơn 0"},
                                                   {"path": "lines.2.unitPrice", "message": "Số không hợp lệ"}]})"));
}

TEST_F(ServerTest, JsonBodyLimitIsExactAndKeepsTheConnectionUsable) {
    struct Case {
        const char* what;
        std::size_t size;
        bool chunked;
        int status;
    };
    // Each size sits on one side of the limit, sent once with Content-Length and once chunked.
    const Case cases[] = {
        {"exactly 2 MiB", MAX_JSON_BODY_BYTES, false, 200},
        {"2 MiB + 1", MAX_JSON_BODY_BYTES + 1, false, 413},
        {"3 MiB", 3 * 1024 * 1024, false, 413},
        // A chunked body announces no length, so only counting the bytes as
        // they arrive can refuse it.
        {"chunked 2 MiB + 1", MAX_JSON_BODY_BYTES + 1, true, 413},
        {"chunked exactly 2 MiB", MAX_JSON_BODY_BYTES, true, 200},
    };
    for (const Case& c : cases) {
        const std::string body = json_body_of_size(c.size);
        // A fresh connection per case, so a case that leaves stray bytes cannot spoil the next
        // one.
        RawConnection raw(m_port);
        std::string head = "POST /echo HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n";
        if (c.chunked) {
            std::ostringstream chunked;
            // Chunks of 65,536 bytes with their sizes in hex; exactly 2 MiB, 2,097,152 bytes,
            // makes 32 chunks of size 10000.
            for (std::size_t at = 0; at < body.size(); at += 65536) {
                const std::string piece = body.substr(at, 65536);
                chunked << std::hex << piece.size() << "\r\n" << piece << "\r\n";
            }
            chunked << "0\r\n\r\n";
            ASSERT_TRUE(raw.send(head + "Transfer-Encoding: chunked\r\n\r\n" + chunked.str()))
                << c.what;
        } else {
            ASSERT_TRUE(raw.send(head + "Content-Length: " + std::to_string(body.size()) +
                                 "\r\n\r\n" + body))
                << c.what;
        }
        auto first = raw.read_response();
        ASSERT_TRUE(first) << c.what;
        EXPECT_EQ(first->status, c.status) << c.what;
        if (c.status == 413) {
            EXPECT_EQ(parse(first->body)["message"], "Dữ liệu gửi lên vượt quá giới hạn 2 MB")
                << c.what;
        }
        // A second request on the same connection shows whether the server
        // read exactly the body and nothing more.
        ASSERT_TRUE(raw.send("GET /items/new HTTP/1.1\r\nHost: t\r\n\r\n")) << c.what;
        auto second = raw.read_response();
        ASSERT_TRUE(second) << c.what;
        EXPECT_EQ(second->status, 200) << c.what;
        EXPECT_EQ(parse(second->body)["new"], true) << c.what;
    }
}

TEST_F(ServerTest, OverlongBodyAnnouncedWithExpectIsRefusedBeforeItIsSent) {
    RawConnection raw(m_port);
    // 3,145,728 bytes is 3 MiB, over the JSON limit, so the server answers 413 with Connection:
    // close and never asks for the body.
    ASSERT_TRUE(raw.send("POST /echo HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n"
                         "Content-Length: 3145728\r\nExpect: 100-continue\r\n\r\n"));
    auto res = raw.read_response();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
    EXPECT_EQ(res->headers["connection"], "close");
    EXPECT_EQ(parse(res->body)["message"], "Dữ liệu gửi lên vượt quá giới hạn 2 MB");

    RawConnection small(m_port);
    // A 2-byte body is allowed, so the server answers 100 Continue, reads "{}" and answers 200 on
    // the same connection.
    ASSERT_TRUE(small.send(
        "POST /echo HTTP/1.1\r\nHost: t\r\nContent-Length: 2\r\nExpect: 100-continue\r\n\r\n"));
    auto go_on = small.read_response();
    ASSERT_TRUE(go_on);
    EXPECT_EQ(go_on->status, 100);
    ASSERT_TRUE(small.send("{}"));
    auto done = small.read_response();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, 200);
}

TEST_F(ServerTest, StreamedRouteHasTheUploadLimit) {
    auto cli = client();
    // The streamed route's limit is above the JSON one, so 3 MiB is accepted and counted to the
    // byte.
    auto three_mib =
        cli->Post("/upload", std::string(3 * 1024 * 1024, 'u'), "application/octet-stream");
    ASSERT_TRUE(three_mib);
    EXPECT_EQ(three_mib->status, 201);
    EXPECT_EQ(parse(three_mib->body)["bytes"], 3 * 1024 * 1024);

    // MAX_UPLOAD_BYTES itself is accepted and one byte more is refused, so the limit is inclusive.
    auto exact =
        cli->Post("/upload", std::string(MAX_UPLOAD_BYTES, 'u'), "application/octet-stream");
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->status, 201);

    auto over =
        cli->Post("/upload", std::string(MAX_UPLOAD_BYTES + 1, 'u'), "application/octet-stream");
    ASSERT_TRUE(over);
    EXPECT_EQ(over->status, 413);
    EXPECT_EQ(parse(over->body)["message"], "Tệp gửi lên vượt quá giới hạn 20 MB");
}

TEST_F(ServerTest, BodilessPostIsAnEmptyBody) {
    // Without Content-Length and Transfer-Encoding a request has no body; the
    // server must answer at once instead of waiting for more bytes.
    RawConnection raw(m_port);
    // With no length header the body is empty: the handler counts 0 bytes and answers at once.
    ASSERT_TRUE(raw.send("POST /upload HTTP/1.1\r\nHost: t\r\n\r\n"));
    auto post = raw.read_response();
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 201);
    EXPECT_EQ(parse(post->body)["bytes"], 0);
    // The DELETE on the same connection shows that nothing after the header was taken as body.
    ASSERT_TRUE(raw.send("DELETE /items/4 HTTP/1.1\r\nHost: t\r\n\r\n"));
    auto del = raw.read_response();
    ASSERT_TRUE(del);
    EXPECT_EQ(del->status, 204);
}

TEST_F(ServerTest, RangeHeaderDoesNotCutJsonAnswers) {
    // A range of 0-3 would cut the JSON; the full body must come back and parse.
    auto res = client()->Get("/health", {{"Range", "bytes=0-3"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(parse(res->body)["ok"], true);
}

// ---- faults ----

TEST_F(ServerTest, HandlerFaultsAnswerAGeneric500AndServingGoesOn) {
    auto cli = client();
    // Each fault is followed by a health request on the same connection, so serving goes on after
    // a thrown exception as well as after a returned error.
    for (const char* path : {"/throws", "/fails"}) {
        auto res = cli->Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 500) << path;
        EXPECT_EQ(res->body, GENERIC_500) << path;
        // The internal text must not leak through any header either.
        for (const auto& [name, value] : res->headers) {
            EXPECT_EQ(value.find("SELECT"), std::string::npos) << name;
        }
        auto next = cli->Get("/health");
        ASSERT_TRUE(next);
        EXPECT_EQ(next->status, 200);
    }
    // The operator still learns what happened, from the server's log.
    const std::string log = log_text();
    // The log line holds the method, the path and the exception or error text.
    EXPECT_NE(log.find("GET /throws: unexpected exception: SELECT password_hash"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("GET /fails: sqlite: step: no such table"), std::string::npos) << log;
}

// ---- access ----

TEST_F(ServerTest, SignedInRoutesNeedAnAcceptedBearerToken) {
    auto cli = client();
    struct Case {
        httplib::Headers headers;
        int status;
    };
    // The empty "Bearer " token and a wrong token are refused; the header name matches whatever
    // its case.
    const Case cases[] = {
        {{}, 401},
        {{{"Authorization", "Bearer "}}, 401},
        {{{"Authorization", "Bearer wrong"}}, 401},
        {{{"authorization", "Bearer good-token"}}, 200},
        {{{"Authorization", "Bearer good-token"}}, 200},
    };
    for (const Case& c : cases) {
        auto res = cli->Get("/me", c.headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        if (c.status == 401) {
            EXPECT_EQ(parse(res->body)["message"], "Phiên đăng nhập đã hết hạn");
        } else {
            EXPECT_EQ(parse(res->body)["username"], "kho1");
        }
    }
}

TEST_F(ServerTest, AccessLogHasOneLinePerRequestWithoutQueryOrToken) {
    auto cli = client();
    // The query and the bearer token must be kept out of the access line.
    ASSERT_TRUE(cli->Get("/items/5?q=secret-word", {{"Authorization", "Bearer tok-123"}}));
    ASSERT_TRUE(cli->Get("/no/such"));
    // Stopping waits for the requests in flight, so both access lines are written before the log
    // is read.
    stop_server();
    const std::string log = log_text();
    // A line holds a UTC timestamp, the client address, the method, the path without its query,
    // the status and the duration in milliseconds to one decimal.
    const std::regex line(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ 127\.0\.0\.1 GET /items/5 200 \d+\.\dms)");
    EXPECT_TRUE(std::regex_search(log, line)) << log;
    EXPECT_NE(log.find(" GET /no/such 404 "), std::string::npos) << log;
    EXPECT_EQ(log.find("secret-word"), std::string::npos) << log;
    EXPECT_EQ(log.find("tok-123"), std::string::npos) << log;
}

// ---- health ----

TEST_F(ServerTest, HealthSaysWhetherTheDatabaseCanBeUsed) {
    auto cli = client();
    auto ok = cli->Get("/health");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    const auto body = parse(ok->body);
    EXPECT_EQ(body["ok"], true);
    EXPECT_EQ(body["version"], "1.0.1");
    EXPECT_TRUE(std::regex_match(body["time"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));

    // The flag makes the health check fail, so the next request gets 503 with ok set to false and
    // a message.
    m_database_ok = false;
    auto down = cli->Get("/health");
    ASSERT_TRUE(down);
    EXPECT_EQ(down->status, 503);
    EXPECT_EQ(parse(down->body)["ok"], false);
    EXPECT_TRUE(parse(down->body)["message"].is_string());
}

// Regression: a stop that came before the library's accept loop had started
// was ignored, so the listener (and whoever joined it) waited for ever.
TEST(HttpServerStop, StopBeforeOrWhileTheListenerStartsIsNotLost) {
    std::atomic<bool> database_ok{true};
    // The dispatcher outlives every server built from it in this test, and each server runs with
    // no log sink.
    const Dispatcher dispatcher(test_routes(database_ok), test_gate());
    {
        HttpServer server(dispatcher, nullptr);
        ASSERT_TRUE(server.bind("127.0.0.1", 0));
        // stop() before listen() must make listen() return at once, and return true.
        server.stop();
        EXPECT_TRUE(server.listen());
    }
    // Starting the listener thread and calling stop() straight away races the two; repeating it 20
    // times tries several interleavings, and a lost stop would make join() wait for ever.
    for (int i = 0; i < 20; ++i) {
        HttpServer server(dispatcher, nullptr);
        ASSERT_TRUE(server.bind("127.0.0.1", 0));
        std::thread listener([&server] { server.listen(); });
        server.stop();
        listener.join();
    }
}

} // namespace
} // namespace tavelo::http
