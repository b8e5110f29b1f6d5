// Runs the real tavelo-server binary, as an operator or a test tool would.
#include "db/test_dir.h"

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <poll.h>
#include <regex>
#include <signal.h>
#include <sqlite3.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using tavelo::testing::TestDir;
using namespace std::chrono_literals;

// Guards against a hung child; none of the tests measures time with it.
constexpr auto PATIENCE = 30s;

// Starts the server binary in a child process with exactly the given arguments and environment,
// since execve passes no inherited variables. It captures stdout and stderr through pipes, and
// lets a test wait for printed lines, send signals and collect the exit code.
class ServerProcess {
  public:
    ServerProcess(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        int out[2];
        int err[2];
        if (pipe(out) != 0 || pipe(err) != 0) {
            return;
        }
        // In the child, both pipe write ends replace stdout and stderr. The argument list starts
        // with the binary's own path and, like the environment list, ends with the null pointer
        // that execve requires.
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            close(out[0]);
            close(err[0]);
            std::vector<char*> argv{const_cast<char*>(TAVELO_SERVER_BINARY)};
            for (const auto& a : args) {
                argv.push_back(const_cast<char*>(a.c_str()));
            }
            argv.push_back(nullptr);
            std::vector<char*> envp;
            for (const auto& e : env) {
                envp.push_back(const_cast<char*>(e.c_str()));
            }
            envp.push_back(nullptr);
            execve(TAVELO_SERVER_BINARY, argv.data(), envp.data());
            // Reached only when execve fails. _exit skips the test process's atexit handlers and
            // stdio flushing, which the forked copy must not run. The parent then sees exit code
            // 127.
            _exit(127);
        }
        // The parent must drop its copies of the write ends. Otherwise a read would never see
        // end-of-file after the child exits, because a writer would still be open.
        close(out[1]);
        close(err[1]);
        m_out = out[0];
        m_err = err[0];
    }

    // A child that was never reaped (no recorded status) is killed and then waited for, so it
    // leaves no zombie. A child reaped by wait_exit is left alone.
    ~ServerProcess() {
        if (m_pid > 0 && !m_status) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) {
            close(m_out);
        }
        if (m_err >= 0) {
            close(m_err);
        }
    }

    /// Reads stdout until a line matching `pattern` arrives; returns the
    /// match, or nothing when the process ended or went quiet first.
    std::optional<std::smatch> wait_for_line(const std::regex& pattern) {
        // Scanning starts at m_scanned, so each line is tested only once across calls and lines
        // before it are never revisited. Callers must therefore ask for lines in the order the
        // server prints them.
        const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        for (;;) {
            std::size_t newline;
            while ((newline = m_out_text.find('\n', m_scanned)) != std::string::npos) {
                // The line is kept in a member because the returned smatch points into the string
                // it searched. A local string would leave the match dangling once this function
                // returns.
                m_line = m_out_text.substr(m_scanned, newline - m_scanned);
                m_scanned = newline + 1;
                std::smatch match;
                if (std::regex_search(m_line, match, pattern)) {
                    return match;
                }
            }
            // Waits up to 200 ms per round for more output. read_some returns false at
            // end-of-file, meaning the child closed stdout, so no matching line can come any more.
            if (std::chrono::steady_clock::now() > deadline || !read_some(m_out, m_out_text, 200)) {
                return std::nullopt;
            }
        }
    }

    /// Sends a signal and waits for the exit code.
    std::optional<int> stop(int signal_number) {
        kill(m_pid, signal_number);
        return wait_exit();
    }

    // Polls without blocking every 10 ms until PATIENCE runs out. A normal exit gives its status;
    // death by a signal gives 128 plus the signal number, as shells report it, so SIGKILL (9)
    // gives 137. On timeout m_status stays empty, so the destructor kills the child.
    std::optional<int> wait_exit() {
        const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                drain();
                return m_status;
            }
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

    const std::string& out() const { return m_out_text; }
    const std::string& err() const { return m_err_text; }

  private:
    // Returns true when the timeout passes with nothing to read, so only end-of-file (read returns
    // 0) or a read error ends a caller's loop.
    static bool read_some(int fd, std::string& into, int timeout_ms) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, timeout_ms);
        if (ready == 0) {
            return true; // nothing yet; the caller checks its deadline
        }
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    // First takes whatever is ready without waiting. The blocking reads afterwards end at
    // end-of-file, which arrives once the exited child's write ends are gone.
    void drain() {
        while (read_some(m_out, m_out_text, 0) && poll_has_data(m_out)) {
        }
        while (read_some(m_err, m_err_text, 0) && poll_has_data(m_err)) {
        }
        // After exit the pipes hold everything that was written.
        char buffer[4096];
        ssize_t n;
        while ((n = read(m_out, buffer, sizeof buffer)) > 0) {
            m_out_text.append(buffer, static_cast<std::size_t>(n));
        }
        while ((n = read(m_err, buffer, sizeof buffer)) > 0) {
            m_err_text.append(buffer, static_cast<std::size_t>(n));
        }
    }

    static bool poll_has_data(int fd) {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_out_text;
    std::string m_err_text;
    std::string m_line;
    // Offset in m_out_text of the first byte that wait_for_line has not yet split into a line.
    std::size_t m_scanned = 0;
    std::optional<int> m_status;
};

// HOME points inside the test folder, so a default data folder would land there. XDG_DATA_HOME and
// TAVELO_ADMIN_PASSWORD are absent, so the server generates and prints a password.
std::vector<std::string> base_env(const TestDir& dir) {
    return {"HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"};
}

// The captured group is the real port. Tests pass port 0 and learn the chosen port from this line.
const std::regex LISTENING(R"(^tavelo-server: listening on http://127\.0\.0\.1:(\d+)$)");
// Captures the printed password: exactly 20 characters from the digits 2 to 9 and ASCII letters.
const std::regex ADMIN_PASSWORD(R"(^Tài khoản quản trị: admin — .*: ([2-9a-zA-Z]{20})$)");

// Joins the bytes of every regular file under the folder, recursively, so a test can check that a
// secret appears in no stored file.
std::string file_bytes(const std::filesystem::path& dir) {
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            all += content.str();
        }
    }
    return all;
}

TEST(ServerBinary, HelpAndBadArguments) {
    TestDir dir;
    ServerProcess help({"--help"}, base_env(dir));
    EXPECT_EQ(help.wait_exit(), 0);
    EXPECT_NE(help.out().find("--listen HOST:PORT"), std::string::npos) << help.out();
    EXPECT_NE(help.out().find("TAVELO_ADMIN_PASSWORD"), std::string::npos);

    // --port is not an option; an unknown option must exit with code 2 rather than 1.
    ServerProcess bad({"--port", "3000"}, base_env(dir));
    EXPECT_EQ(bad.wait_exit(), 2);
    EXPECT_NE(bad.err().find("unknown option"), std::string::npos) << bad.err();
}

TEST(ServerBinary, UnusableDataFolderStopsTheStart) {
    TestDir dir;
    std::ofstream(dir.file("plain-file")) << "x";
    // The data folder would have to be created inside a regular file, which cannot succeed.
    ServerProcess server({"--listen", "127.0.0.1:0", "--data", dir.file("plain-file") + "/data"},
                         base_env(dir));
    const auto code = server.wait_exit();
    ASSERT_TRUE(code);
    EXPECT_NE(*code, 0);
    EXPECT_NE(server.err().find("cannot use data folder"), std::string::npos) << server.err();
}

TEST(ServerBinary, TakenPortStopsTheStart) {
    // The blocking socket allows port sharing; the server must not, or two
    // servers would silently split the same port between them.
    const int blocker = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(blocker, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    setsockopt(blocker, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is zero from value-initialisation, so the kernel picks a free loopback port;
    // getsockname then reads it back.
    ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(blocker, 1), 0);
    socklen_t len = sizeof addr;
    getsockname(blocker, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string port = std::to_string(ntohs(addr.sin_port));

    TestDir dir;
    ServerProcess server({"--listen", "127.0.0.1:" + port, "--data", dir.file("data")},
                         base_env(dir));
    const auto code = server.wait_exit();
    // Closed only after the server has exited, so the port stays taken for the whole start
    // attempt.
    close(blocker);
    ASSERT_TRUE(code);
    EXPECT_NE(*code, 0);
    EXPECT_NE(server.err().find("cannot listen on 127.0.0.1:" + port), std::string::npos)
        << server.err();
    EXPECT_NE(server.err().find("in use"), std::string::npos) << server.err();
}

TEST(ServerBinary, FirstStartServesAndStopsCleanly) {
    TestDir dir;
    const std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--data", dir.file("data")};
    std::string password;
    {
        ServerProcess server(args, base_env(dir));
        auto admin = server.wait_for_line(ADMIN_PASSWORD);
        ASSERT_TRUE(admin) << server.out();
        // The password line is read before the listening line because wait_for_line scans only
        // forward.
        password = (*admin)[1];
        auto listening = server.wait_for_line(LISTENING);
        ASSERT_TRUE(listening) << server.out();

        httplib::Client cli("127.0.0.1", std::stoi((*listening)[1]));
        auto health = cli.Get("/health");
        ASSERT_TRUE(health);
        EXPECT_EQ(health->status, 200);
        EXPECT_EQ(nlohmann::json::parse(health->body)["ok"], true);

        // The printed password signs in; the token works until sign-out.
        const nlohmann::json login = {{"login", " Admin "}, {"password", password}};
        auto signed_in = cli.Post("/auth/login", login.dump(), "application/json");
        ASSERT_TRUE(signed_in);
        ASSERT_EQ(signed_in->status, 200) << signed_in->body;
        const std::string token = nlohmann::json::parse(signed_in->body)["token"];
        const httplib::Headers bearer = {{"Authorization", "Bearer " + token}};
        auto me = cli.Get("/auth/me", bearer);
        ASSERT_TRUE(me);
        EXPECT_EQ(nlohmann::json::parse(me->body)["role"], "admin");
        EXPECT_EQ(cli.Post("/auth/logout", bearer, "", "application/json")->status, 204);
        EXPECT_EQ(cli.Get("/auth/me", bearer)->status, 401);

        // A clean SIGTERM stop must give exit code 0. The access log on stderr must show the
        // health request but neither the password nor the token.
        EXPECT_EQ(server.stop(SIGTERM), 0);
        EXPECT_NE(server.err().find(" GET /health 200 "), std::string::npos) << server.err();
        EXPECT_EQ(server.err().find(password), std::string::npos);
        EXPECT_EQ(server.err().find(token), std::string::npos);
        EXPECT_EQ(file_bytes(dir.path() / "data").find(token), std::string::npos);
    }
    EXPECT_EQ(file_bytes(dir.path() / "data").find(password), std::string::npos);
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "data" / "tavelo.db"));

    // The second start finds the administrator and prints no password.
    ServerProcess again(args, base_env(dir));
    ASSERT_TRUE(again.wait_for_line(LISTENING)) << again.out() << again.err();
    EXPECT_EQ(again.stop(SIGINT), 0);
    EXPECT_EQ(again.out().find("Tài khoản quản trị"), std::string::npos) << again.out();
}

TEST(ServerBinary, ShortAdminPasswordAndNewerDatabaseAreRefused) {
    TestDir dir;
    const std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--data", dir.file("data")};
    auto env = base_env(dir);
    // "short" has 5 characters, below the 8-character minimum.
    env.push_back("TAVELO_ADMIN_PASSWORD=short");
    ServerProcess short_password(args, env);
    const auto refused = short_password.wait_exit();
    ASSERT_TRUE(refused);
    EXPECT_NE(*refused, 0);
    EXPECT_NE(short_password.err().find("at least 8 characters"), std::string::npos)
        << short_password.err();

    // Mark the database as written by a future version of the server.
    sqlite3* raw = nullptr;
    // This open only works because the refused start had already created the database and its
    // schema_migrations table; otherwise the insert fails.
    ASSERT_EQ(sqlite3_open((dir.path() / "data" / "tavelo.db").c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "INSERT INTO schema_migrations VALUES (999, '0999_future', 'x')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    ServerProcess newer(args, base_env(dir));
    const auto code = newer.wait_exit();
    ASSERT_TRUE(code);
    EXPECT_NE(*code, 0);
    EXPECT_NE(newer.err().find("newer server"), std::string::npos) << newer.err();
}

} // namespace
