#pragma once
// The whole server in-process for tests: a fresh database in a temporary
// folder, the real routes and access gate, a listener on a loopback port, a
// clock the test moves by hand, and the access log kept in memory. Passwords
// are hashed at a tiny test-only cost so that tests can make many accounts;
// the server binary always uses the standard cost.
#include "app/routes.h"
#include "auth/password.h"
#include "auth/session_service.h"
#include "auth/users_service.h"
#include "db/database.h"
#include "db/test_dir.h"
#include "http/access_log.h"
#include "http/dispatcher.h"
#include "http/server.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavelo::app::testing {

/// The first administrator's password in every test server.
inline constexpr const char* ADMIN_PASSWORD = "Quản-trị-Kho 2026";
/// The password add_user gives when the test names none.
inline constexpr const char* USER_PASSWORD = "mật-khẩu-thử 01";

/// The smallest Argon2id cost libsodium accepts. For tests only.
inline constexpr auth::PasswordCost TEST_PASSWORD_COST{1, 8 * 1024};

class FakeClock {
  public:
    TimePoint now() const { return TimePoint(std::chrono::seconds(m_seconds.load())); }
    void advance(std::chrono::seconds by) { m_seconds += by.count(); }

  private:
    std::atomic<std::int64_t> m_seconds{1'767'571'200}; // 2026-01-05T00:00:00Z
};

struct Answer {
    int status = 0;
    nlohmann::json body; // null when the body is empty or not JSON
    std::string text;
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct TestAppOptions {
    auth::ThrottleLimits throttle;
    std::chrono::seconds idle_limit = auth::DEFAULT_SESSION_IDLE_LIMIT;
};

class TestApp {
  public:
    explicit TestApp(TestAppOptions options = {});
    ~TestApp();
    TestApp(const TestApp&) = delete;
    TestApp& operator=(const TestApp&) = delete;

    /// Sends one request. `token`, when given, goes in "authorization: Bearer".
    Answer call(const std::string& method, const std::string& path,
                const std::optional<nlohmann::json>& body = std::nullopt,
                const std::optional<std::string>& token = std::nullopt);
    /// Sends one request with exactly these headers.
    Answer call_with_headers(const std::string& method, const std::string& path,
                             const std::optional<nlohmann::json>& body, const HeaderList& headers);

    Answer sign_in(const std::string& login, const std::string& password);
    /// Signs in and returns the token; fails the test when refused.
    std::string token(const std::string& login, const std::string& password);
    /// A token of the first administrator.
    std::string admin_token();
    std::int64_t admin_id() const { return m_admin_id; }

    /// Creates an account through POST users as the administrator; returns
    /// its id, or 0 (with a test failure) when refused.
    std::int64_t add_user(const std::string& username, const std::string& role,
                          const std::string& password = USER_PASSWORD,
                          const std::optional<std::string>& email = std::nullopt);
    /// A session opened directly, without a password check.
    std::string session_for(std::int64_t user_id);
    /// Stores a role the users table would otherwise refuse (a role outside
    /// the known ones), as an old or hand-edited database might hold.
    void force_role(std::int64_t user_id, const std::string& role);
    /// Sets the active flag directly, without revoking sessions.
    void force_active(std::int64_t user_id, bool active);
    std::int64_t session_count(std::int64_t user_id);

    FakeClock& clock() { return m_clock; }
    db::Database& database() { return *m_db; }
    auth::UsersService& users() { return *m_users; }
    const http::Router& router() const { return m_dispatcher->router(); }

    /// Stops the listener and waits for the requests in flight, whose access
    /// lines are written after their answers were sent.
    void stop();
    /// Everything written to the access and problem log so far.
    std::string log_text();
    /// Every byte of every file in the data folder (database and WAL).
    std::string stored_bytes();

  private:
    tavelo::testing::TestDir m_dir;
    FakeClock m_clock;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<auth::SessionService> m_sessions;
    std::unique_ptr<auth::UsersService> m_users;
    std::unique_ptr<Services> m_services;
    std::FILE* m_log_file = nullptr;
    std::unique_ptr<http::LogSink> m_log;
    std::unique_ptr<http::Dispatcher> m_dispatcher;
    std::unique_ptr<http::HttpServer> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::int64_t m_admin_id = 0;
    std::optional<std::string> m_admin_token;
};

} // namespace tavelo::app::testing
