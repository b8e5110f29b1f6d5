/*
 * Runs the whole server inside the test process. It sets up a temporary database with migrations,
 * a first administrator with a known password, and session and user services on a clock the test
 * controls. It also builds the router, the access gate, and an HTTP server on a free loopback port
 * served by a background thread. Tests talk to it over real HTTP through call, and use helpers
 * that sign in, create users, or change the database directly without going through the API. The
 * constructor's order matters: each object receives references to those built before it.
 */
#include "test_app.h"

#include "auth/first_admin.h"
#include "db/migrations.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sstream>

namespace tavelo::app::testing {

namespace {

// Stops the test at once when the harness itself cannot be set up.
template <class T> T& need(Result<T, Error>& result, const char* what) {
    if (!result) {
        ADD_FAILURE() << what << ": " << result.error().message << " " << result.error().detail;
        std::abort();
    }
    return *result;
}

} // namespace

TestApp::TestApp(TestAppOptions options) {
    // Hashing must be ready before the first administrator's password is hashed.
    if (!auth::init_password_hashing()) {
        std::abort();
    }
    auto db = db::Database::open(m_dir.file("tavelo.db"));
    m_db = std::move(need(db, "open the database"));
    auto migrated = db::migrate(*m_db, db::embedded_migrations());
    need(migrated, "migrate");
    auto admin = auth::ensure_first_admin(*m_db, std::string(ADMIN_PASSWORD), TEST_PASSWORD_COST);
    need(admin, "create the first administrator");
    auto admin_id = m_db->read([](db::Connection& conn) {
        return conn.scalar("SELECT id FROM users WHERE username = 'admin'");
    });
    m_admin_id = need(admin_id, "find the administrator");

    // Every service reads time from m_clock, so a test can move time without waiting.
    const Now now = [this] { return m_clock.now(); };
    auth::SessionOptions session_options;
    session_options.idle_limit = options.idle_limit;
    session_options.throttle = options.throttle;
    session_options.password_cost = TEST_PASSWORD_COST;
    session_options.now = now;
    auto sessions = auth::SessionService::create(*m_db, session_options);
    m_sessions = std::move(need(sessions, "start the sessions"));
    m_users = std::make_unique<auth::UsersService>(*m_db, TEST_PASSWORD_COST, now);
    // Services holds references to the database and both services, so those must outlive it and
    // everything built from it.
    m_services = std::make_unique<Services>(Services{*m_db, *m_sessions, *m_users});

    // The access log goes to a temporary file that log_text reads back.
    m_log_file = std::tmpfile();
    m_log = std::make_unique<http::LogSink>(m_log_file);
    m_dispatcher = std::make_unique<http::Dispatcher>(
        build_router(*m_services), build_access_gate(*m_services),
        [this](const std::string& line) { m_log->write_line(line); });
    m_server = std::make_unique<http::HttpServer>(*m_dispatcher, m_log.get());
    // Port 0 lets the system choose a free port; bind returns the one actually used.
    auto port = m_server->bind("127.0.0.1", 0);
    m_port = need(port, "bind a loopback port");
    m_thread = std::thread([this] { m_server->listen(); });
}

// The server stops before the log file is closed, so its thread no longer writes to a closed file.
TestApp::~TestApp() {
    stop();
    if (m_log_file != nullptr) {
        std::fclose(m_log_file);
    }
}

void TestApp::stop() {
    if (m_server) {
        m_server->stop();
    }
    // A second stop finds the thread no longer joinable and skips the join.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

Answer TestApp::call(const std::string& method, const std::string& path,
                     const std::optional<nlohmann::json>& body,
                     const std::optional<std::string>& token) {
    HeaderList headers;
    if (token) {
        headers.emplace_back("authorization", "Bearer " + *token);
    }
    return call_with_headers(method, path, body, headers);
}

Answer TestApp::call_with_headers(const std::string& method, const std::string& path,
                                  const std::optional<nlohmann::json>& body,
                                  const HeaderList& headers) {
    httplib::Client client("127.0.0.1", m_port);
    client.set_read_timeout(30, 0);
    // Turns off httplib's URL encoding so the path is sent exactly as the test wrote it.
    client.set_url_encode(false);
    httplib::Request request;
    request.method = method;
    request.path = path;
    for (const auto& [name, value] : headers) {
        request.headers.emplace(name, value);
    }
    if (body) {
        request.body = body->dump();
        request.set_header("Content-Type", "application/json");
    }
    auto result = client.send(request);
    Answer answer;
    if (!result) {
        ADD_FAILURE() << method << " " << path << ": no answer ("
                      << httplib::to_string(result.error()) << ")";
        return answer;
    }
    answer.status = result->status;
    answer.text = result->body;
    if (!answer.text.empty()) {
        // Parsing without exceptions: a body that is not JSON leaves body null while text keeps
        // the raw bytes.
        answer.body = nlohmann::json::parse(answer.text, nullptr, false);
        if (answer.body.is_discarded()) {
            answer.body = nullptr;
        }
    }
    return answer;
}

Answer TestApp::sign_in(const std::string& login, const std::string& password) {
    return call("POST", "/auth/login", nlohmann::json{{"login", login}, {"password", password}});
}

std::string TestApp::token(const std::string& login, const std::string& password) {
    const Answer answer = sign_in(login, password);
    if (answer.status != 200 || !answer.body.is_object() || !answer.body["token"].is_string()) {
        ADD_FAILURE() << "sign-in as " << login << " refused: " << answer.status << " "
                      << answer.text;
        return {};
    }
    return answer.body["token"].get<std::string>();
}

// Opened once, directly through the session service without signing in, and reused for later
// calls.
std::string TestApp::admin_token() {
    if (!m_admin_token) {
        m_admin_token = session_for(m_admin_id);
    }
    return *m_admin_token;
}

std::int64_t TestApp::add_user(const std::string& username, const std::string& role,
                               const std::string& password,
                               const std::optional<std::string>& email) {
    nlohmann::json body = {{"username", username},
                           {"fullName", "Người dùng " + username},
                           {"password", password},
                           {"role", role}};
    if (email) {
        body["email"] = *email;
    }
    const Answer answer = call("POST", "/users", body, admin_token());
    if (answer.status != 201) {
        ADD_FAILURE() << "creating " << username << " refused: " << answer.status << " "
                      << answer.text;
        // 0 stands for a refused creation; the failure is already recorded.
        return 0;
    }
    return answer.body["id"].get<std::int64_t>();
}

std::string TestApp::session_for(std::int64_t user_id) {
    auto token = m_sessions->open_session(user_id);
    if (!token) {
        ADD_FAILURE() << "cannot open a session: " << token.error().detail;
        return {};
    }
    return *token;
}

void TestApp::force_role(std::int64_t user_id, const std::string& role) {
    // Check constraints are turned off so a role the schema would reject can be stored. They are
    // turned back on even when the update fails.
    auto done = m_db->with_writer([&](db::Connection& conn) -> Result<void, Error> {
        if (auto off = conn.exec("PRAGMA ignore_check_constraints = ON"); !off) {
            return off;
        }
        auto updated = conn.run("UPDATE users SET role = ? WHERE id = ?", role, user_id);
        (void)conn.exec("PRAGMA ignore_check_constraints = OFF");
        return updated;
    });
    EXPECT_TRUE(done) << done.error().detail;
}

void TestApp::force_active(std::int64_t user_id, bool active) {
    auto done = m_db->write([&](db::Connection& conn) {
        return conn.run("UPDATE users SET is_active = ? WHERE id = ?", active ? 1 : 0, user_id);
    });
    EXPECT_TRUE(done) << done.error().detail;
}

std::int64_t TestApp::session_count(std::int64_t user_id) {
    auto count = m_db->read([&](db::Connection& conn) {
        return conn.scalar("SELECT count(*) FROM sessions WHERE user_id = ?", user_id);
    });
    EXPECT_TRUE(count);
    // -1 when the count could not be read.
    return count.value_or(-1);
}

std::string TestApp::log_text() {
    // Flushing pushes buffered lines into the file, and rewinding lets the read start at its
    // beginning.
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

std::string TestApp::stored_bytes() {
    std::string all;
    // Reads only the top level of the test folder, not subfolders, so a test can check that a
    // secret was not stored.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.path())) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        all += content.str();
    }
    return all;
}

} // namespace tavelo::app::testing
