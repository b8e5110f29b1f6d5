// The request rules against real HTTP servers on loopback.
#include "net/http_client.h"

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tavelo::net {
namespace {

using namespace std::chrono_literals;

// One request as the server received it. authorization stays nullopt when the header was absent,
// so a test can tell a missing header from an empty one.
struct Seen {
    std::string path;
    std::string query;
    std::optional<std::string> authorization;
    std::string content_type;
    std::string body;
    std::string method;
};

// A loopback server whose requests are recorded; the test adds its routes.
class TestServer {
  public:
    TestServer() {
        // Recorded before the route answers, so a request is on the list by
        // the time the client has its answer.
        m_server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            std::lock_guard lock(m_mutex);
            // The query is cut from the raw target rather than taken from httplib's parsed params,
            // so tests see the exact order and encoding the client sent.
            Seen seen{req.path,     raw_query(req.target),
                      std::nullopt, req.get_header_value("Content-Type"),
                      req.body,     req.method};
            if (req.has_header("Authorization")) {
                seen.authorization = req.get_header_value("Authorization");
            }
            m_seen.push_back(std::move(seen));
            // Unhandled lets routing continue to the test's route; this hook only records.
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }
    // Stopping here joins the listener thread; destroying a still-joinable std::thread would
    // terminate the program.
    ~TestServer() { stop(); }

    httplib::Server& routes() { return m_server; }

    void start() {
        // bind_to_any_port picks a free loopback port, which url() reports.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits until the listener is accepting, so the first request cannot arrive before the
        // server is up.
        while (!m_server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The joinable check makes a second call, such as the one from the destructor after an
    // explicit stop, do nothing.
    void stop() {
        if (m_thread.joinable()) {
            m_server.stop();
            m_thread.join();
        }
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::vector<Seen> seen() {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

  private:
    // Example: "/json?all=true&q=a+b" gives "all=true&q=a+b", and a target without '?' gives "".
    static std::string raw_query(const std::string& target) {
        const auto mark = target.find('?');
        return mark == std::string::npos ? std::string() : target.substr(mark + 1);
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
};

// Each test gets a fresh server with the same routes. They cover success, non-JSON, 401, error
// statuses with and without a message, size, a stalled answer, an upload and two redirects.
class HttpClient : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& r = server.routes();
        r.Get("/json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"rows":[],"total":0})", "application/json");
        });
        r.Get("/not-json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>ok</html>", "text/html");
        });
        r.Get("/expired", [](const httplib::Request&, httplib::Response& res) {
            res.status = 401;
            res.set_content(R"({"message":"Phiên đăng nhập đã hết hạn"})", "application/json");
        });
        r.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content(R"({"message":"Hết chỗ trong kho"})", "application/json");
        });
        r.Get("/empty-message", [](const httplib::Request&, httplib::Response& res) {
            res.status = 409;
            res.set_content(R"({"message":""})", "application/json");
        });
        r.Get("/gateway", [](const httplib::Request&, httplib::Response& res) {
            res.status = 502;
            res.set_content("<html><body>Bad Gateway</body></html>", "text/html");
        });
        r.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "application/octet-stream");
        });
        // Holds the answer for up to ten seconds or until TearDown releases it, so the client's
        // time limit ends the exchange before the route does.
        r.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(m_release_mutex);
            m_release.wait_for(lock, 10s, [this] { return m_released; });
            res.set_content("{}", "application/json");
        });
        r.Post("/upload", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(R"({"size":)" + std::to_string(req.body.size()) + "}",
                            "application/json");
        });
        // A relative redirect stays on the same origin.
        r.Get("/old",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/json"); });
        r.Get("/away", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(m_release_mutex);
            // The target is read under the mutex because a test sets it from its own thread while
            // the server runs.
            res.set_redirect(m_away_target);
        });
        server.start();
    }

    void TearDown() override {
        {
            // The stalled /silent handler is released before stopping; otherwise stop could wait
            // up to ten seconds for it.
            std::lock_guard lock(m_release_mutex);
            m_released = true;
        }
        m_release.notify_all();
        server.stop();
    }

    // Builds a GET to this fixture's server, with the token "tok" unless another is given.
    Request get(const std::string& path, std::string token = "tok") {
        Request request;
        request.api_url = server.url();
        request.path = path;
        request.token = std::move(token);
        return request;
    }

    TestServer server;
    std::mutex m_release_mutex;
    std::condition_variable m_release;
    bool m_released = false;
    std::string m_away_target;
};

// The error expected for a non-success status other than 401.
CommandError server_error(std::uint16_t status, std::string message) {
    return {ErrorKind::Server, status, std::move(message)};
}

TEST_F(HttpClient, SendsTheSortedQueryAndTheBearerTokenEvenWhenEmpty) {
    auto request = get("/json", "");
    // Extra trailing slashes on the address must not change the path: "///" plus "/json" still
    // arrives as "/json".
    request.api_url = server.url() + "///";
    // The pairs are given as q then all; the expectation below needs them sorted by name, with the
    // space encoded as '+'.
    request.query = {{"q", "a b"}, {"all", "true"}};
    const auto answer = send(request);
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(json_body(*answer).value(), nlohmann::json::parse(R"({"rows":[],"total":0})"));

    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/json");
    EXPECT_EQ(seen[0].query, "all=true&q=a+b");
    // The server's parser drops the trailing space; the exact bytes are
    // checked below.
    EXPECT_EQ(seen[0].authorization, "Bearer");
}

// Reads one request's head from a plain socket and answers "{}", so that the
// exact bytes the client sent can be inspected.
std::string raw_request_head(const std::function<void(const std::string& url)>& client) {
    // A bare socket shows the exact bytes, including the trailing space after "Bearer" that
    // httplib's server drops.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The zeroed port lets the kernel choose one, and getsockname reads the chosen port back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        // An empty head makes the caller's find checks fail, so a set-up failure still shows as a
        // test failure.
        return {};
    }
    std::string head;
    std::thread serve([&] {
        // Exactly one connection is accepted, so the client must send one request.
        const int connection = ::accept(listener, nullptr, nullptr);
        char buffer[1024];
        // Reads only until the blank line that ends the head; no body is awaited.
        while (head.find("\r\n\r\n") == std::string::npos) {
            const auto got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) {
                break;
            }
            head.append(buffer, static_cast<std::size_t>(got));
        }
        const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
            "Connection: close\r\n\r\n{}";
        ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
        ::close(connection);
    });
    // The client runs on this thread while the serving thread answers; join waits until that
    // answer has been written.
    client("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    serve.join();
    ::close(listener);
    return head;
}

TEST(HttpClientBytes, AnEmptyTokenStillSendsTheBearerHeader) {
    // The token is left empty and the path has no leading slash, which must still be sent as
    // "/stock".
    const auto head = raw_request_head([](const std::string& url) {
        Request request;
        request.api_url = url;
        request.path = "stock";
        EXPECT_TRUE(send(request));
    });
    EXPECT_NE(head.find("GET /stock HTTP/1.1\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nAuthorization: Bearer \r\n"), std::string::npos) << head;
}

TEST_F(HttpClient, SendsABodyWithItsType) {
    auto request = get("/upload");
    request.method = "POST";
    // Six bytes with embedded NULs; the explicit length keeps them, and the route's size echo
    // shows all six arrived.
    request.body = std::string("\x00\x01scan", 6);
    request.content_type = "application/octet-stream";
    const auto answer = send(request);
    ASSERT_TRUE(answer);
    EXPECT_EQ(json_body(*answer).value()["size"], 6);
    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].content_type, "application/octet-stream");
    EXPECT_EQ(seen[0].authorization, "Bearer tok");
}

// /nowhere has no route, so httplib's own 404 is classified like any other status.
TEST_F(HttpClient, ClassifiesTheAnswers) {
    // A 401 carries no status and an empty message, even though the /expired body has a message.
    const CommandError unauthorized{ErrorKind::Unauthorized, std::nullopt, ""};
    const struct {
        const char* path;
        CommandError error;
    } cases[] = {
        {"/expired", unauthorized},
        {"/broken", server_error(500, "Hết chỗ trong kho")},
        {"/empty-message", server_error(409, "Lỗi máy chủ (409)")},
        {"/gateway", server_error(502, "Lỗi máy chủ (502)")},
        {"/nowhere", server_error(404, "Lỗi máy chủ (404)")},
    };
    for (const auto& c : cases) {
        const auto answer = send(get(c.path));
        ASSERT_FALSE(answer) << c.path;
        EXPECT_EQ(answer.error(), c.error) << c.path;
    }
}

TEST_F(HttpClient, ASuccessThatIsNotJsonIsADataError) {
    const auto answer = send(get("/not-json"));
    ASSERT_TRUE(answer);
    const auto body = json_body(*answer);
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error(),
              (CommandError{ErrorKind::Data, std::nullopt, "Dữ liệu máy chủ trả về không hợp lệ"}));
}

TEST_F(HttpClient, AnAnswerAboveTheSizeLimitIsRefused) {
    auto request = get("/big");
    // A 4096-byte body against a 1024-byte limit fails; with the limit at exactly 4096 it passes,
    // so the limit is inclusive.
    request.max_answer_bytes = 1024;
    const auto answer = send(request);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind, ErrorKind::Data);
    request.max_answer_bytes = 4096;
    EXPECT_TRUE(send(request));
}

TEST_F(HttpClient, NoAnswerWithinTheTimeLimitIsANetworkError) {
    auto request = get("/silent");
    // 300 ms against a route that waits up to ten seconds; the 3 s bound shows the limit, not the
    // route, ended the call.
    request.time_limit = 300ms;
    const auto started = std::chrono::steady_clock::now();
    const auto answer = send(request);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(),
              (CommandError{ErrorKind::Network, std::nullopt, "Không kết nối được máy chủ"}));
    EXPECT_LT(took, 3s);
}

TEST_F(HttpClient, ARefusedConnectionIsANetworkError) {
    TestServer gone;
    gone.start();
    const std::string url = gone.url();
    // The stopped server leaves a loopback port with nothing listening on it.
    gone.stop();
    Request request;
    request.api_url = url;
    request.path = "/json";
    const auto answer = send(request);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind, ErrorKind::Network);
    EXPECT_EQ(answer.error().message, "Không kết nối được máy chủ");
}

TEST_F(HttpClient, AnUnusableAddressIsADataErrorAndNothingIsSent) {
    auto request = get("/json");
    // The ftp scheme is refused before connecting; the empty seen list shows nothing reached the
    // server.
    request.api_url = "ftp://127.0.0.1/";
    const auto answer = send(request);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(),
              (CommandError{ErrorKind::Data, std::nullopt, "Địa chỉ máy chủ không hợp lệ"}));
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(HttpClient, FollowsARedirectWithinTheSameOriginWithTheToken) {
    const auto answer = send(get("/old"));
    ASSERT_TRUE(answer) << answer.error().message;
    const auto seen = server.seen();
    // Two requests arrive, /old and then /json, and the followed one carries the token again.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].path, "/json");
    EXPECT_EQ(seen[1].authorization, "Bearer tok");
}

TEST_F(HttpClient, NeverCarriesTheTokenToAnotherOrigin) {
    TestServer other;
    other.routes().Get("/landing", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    });
    other.start();
    {
        std::lock_guard lock(m_release_mutex);
        // Another port on the same host is another origin.
        m_away_target = other.url() + "/landing";
    }

    const auto answer = send(get("/away", "secret-token"));
    ASSERT_FALSE(answer);
    // The cross-origin redirect itself becomes the error, keeping its 302 status.
    EXPECT_EQ(answer.error(), server_error(302, "Lỗi máy chủ (302)"));
    // This holds whether the other server got nothing or got a request without the token.
    for (const auto& seen : other.seen()) {
        EXPECT_NE(seen.authorization, "Bearer secret-token");
    }
}

} // namespace
} // namespace tavelo::net
