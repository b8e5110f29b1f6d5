/*
 * Starts the server process: it blocks the shutdown signals, readies password hashing, the
 * embedded permission policy, the data folder and the migrated database, makes sure a first
 * administrator exists, optionally loads the demonstration catalog, then joins sessions, users,
 * router and access gate into a dispatcher and serves until a signal comes or the listener ends.
 * Each setup step that fails ends run with status 1 and one line on the error stream, and no later
 * step runs. The signal watcher lives only around listen, so its thread is stopped and joined
 * before run returns.
 */
#include "app.h"

#include "app/routes.h"
#include "auth/first_admin.h"
#include "auth/password.h"
#include "auth/session_service.h"
#include "auth/users_service.h"
#include "catalog/demo.h"
#include "db/database.h"
#include "db/migrations.h"
#include "http/access_log.h"
#include "http/dispatcher.h"
#include "http/server.h"
#include "policy/permissions.h"

#include <atomic>
#include <filesystem>
#include <pthread.h>
#include <signal.h>
#include <sodium.h>
#include <string>
#include <system_error>
#include <thread>

namespace tavelo::app {

namespace {

void say(std::FILE* stream, const std::string& line) {
    std::fprintf(stream, "%s\n", line.c_str());
    std::fflush(stream);
}

int fail(std::FILE* err, const std::string& message) {
    say(err, "tavelo-server: " + message);
    return 1;
}

// Prefers the message meant for people and falls back to the detail when the message is empty.
std::string describe(const Error& error) {
    return error.message.empty() ? error.detail : error.message;
}

Result<void, std::string> prepare_data_dir(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        return unexpected("cannot use data folder " + dir.string() + ": " + ec.message());
    }
    // Also refuses a path that already exists as something other than a folder, which creating the
    // folders alone may not report.
    if (!std::filesystem::is_directory(dir, ec)) {
        return unexpected("cannot use data folder " + dir.string() + ": it is not a folder");
    }
    return {};
}

/// Waits for SIGINT or SIGTERM on a thread of its own and stops the server.
/// The signals are blocked in every other thread, so they arrive here rather
/// than interrupting a worker in the middle of a request.
class SignalWatcher {
  public:
    explicit SignalWatcher(http::HttpServer& server, std::FILE* err)
        : m_server(server), m_err(err) {
        m_thread = std::thread([this] { watch(); });
    }
    ~SignalWatcher() {
        // Set before the wake-up signal, so watch takes that signal as the watcher's own shutdown
        // and neither prints nor stops the server a second time.
        m_finished = true;
        // Wake the watcher if no signal came (the listener ended by itself).
        pthread_kill(m_thread.native_handle(), SIGTERM);
        m_thread.join();
    }
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    static void block_in_this_thread() {
        sigset_t set = signals();
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
    }

  private:
    static sigset_t signals() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        return set;
    }

    void watch() {
        const sigset_t set = signals();
        int signal_number = 0;
        // sigwait can take the signal only because it is blocked in every thread. It returns on
        // the first SIGINT or SIGTERM, so the watcher handles exactly one signal and then its
        // thread ends.
        sigwait(&set, &signal_number);
        if (!m_finished) {
            say(m_err, "tavelo-server: stopping");
            m_server.stop();
        }
    }

    http::HttpServer& m_server;
    std::FILE* m_err;
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

} // namespace

int run(const Config& config, std::FILE* out, std::FILE* err) {
    // Before any thread exists, so that every thread inherits the mask.
    SignalWatcher::block_in_this_thread();
    // A client that disconnects while its answer is written must not end the
    // process.
    signal(SIGPIPE, SIG_IGN);

    if (auto ready = auth::init_password_hashing(); !ready) {
        return fail(err, describe(ready.error()));
    }
    if (auto policy = policy::check_embedded(); !policy) {
        return fail(err, policy.error());
    }
    if (auto dir = prepare_data_dir(config.data_dir); !dir) {
        return fail(err, dir.error());
    }
    auto database = db::Database::open(config.db_path.string());
    if (!database) {
        return fail(err, "cannot open database " + config.db_path.string() + ": " +
                             database.error().detail);
    }
    db::Database& db = **database;
    if (auto migrated = db::migrate(db, db::embedded_migrations()); !migrated) {
        return fail(err, describe(migrated.error()));
    }

    auto admin = auth::ensure_first_admin(db, config.admin_password);
    if (!admin) {
        return fail(err, "cannot create the first administrator: " + describe(admin.error()));
    }
    if (admin->outcome == auth::FirstAdmin::Outcome::CreatedWithGenerated) {
        // The only place the password ever appears. It is not stored in clear
        // and not written to the log.
        say(out, "Tài khoản quản trị: admin — mật khẩu (chỉ hiện một lần này, hãy ghi lại): " +
                     admin->generated_password);
        // Wipes the generated password from memory once it has been printed, so the clear text
        // does not stay in the string's buffer.
        sodium_memzero(admin->generated_password.data(), admin->generated_password.size());
    } else if (admin->outcome == auth::FirstAdmin::Outcome::CreatedWithGiven) {
        say(out, "Tài khoản quản trị: admin — mật khẩu lấy từ TAVELO_ADMIN_PASSWORD");
    } else if (config.admin_password) {
        say(err, "tavelo-server: TAVELO_ADMIN_PASSWORD is ignored because accounts already exist");
    }
    if (config.demo) {
        auto demo = catalog::load_demo_catalog(db);
        if (!demo) {
            return fail(err, "cannot load the demonstration data: " + describe(demo.error()));
        }
        // The outcome tells whether the demonstration data went in; an existing catalog is left as
        // it is and the run goes on.
        say(err, *demo == catalog::DemoOutcome::Loaded
                     ? "tavelo-server: --demo: demonstration catalog loaded"
                     : "tavelo-server: --demo: the catalog is not empty, nothing loaded");
    }

    auth::SessionOptions session_options;
    session_options.idle_limit = config.session_idle_limit;
    auto sessions = auth::SessionService::create(db, session_options);
    if (!sessions) {
        return fail(err, describe(sessions.error()));
    }
    auth::UsersService users(db, auth::PasswordCost::standard(), system_now);

    http::LogSink log(err);
    Services services{db, **sessions, users};
    // The log lambda holds log by reference; log is declared before the dispatcher and server, so
    // it outlives both.
    const http::Dispatcher dispatcher(build_router(services), build_access_gate(services),
                                      [&log](const std::string& line) { log.write_line(line); });
    http::HttpServer server(dispatcher, &log);
    auto port = server.bind(config.host, config.port);
    if (!port) {
        return fail(err, describe(port.error()));
    }
    // The address shown uses the port that bind reports, not the configured one.
    say(out, "tavelo-server: listening on " + listen_url(config.host, *port));

    bool served = false;
    {
        SignalWatcher watcher(server, err);
        served = server.listen();
    }
    if (!served) {
        return fail(err, "the listener failed");
    }
    return 0;
}

} // namespace tavelo::app
