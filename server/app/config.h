#pragma once
// The server's settings, from the command line and the environment.
#include "core/result.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavelo::app {

struct Config {
    std::string host = "127.0.0.1";
    int port = 3000;
    /// Holds the database and, later, attachment files.
    std::filesystem::path data_dir;
    std::filesystem::path db_path;
    /// Load demonstration data into an empty database.
    bool demo = false;
    /// The first administrator's password, from TAVELO_ADMIN_PASSWORD.
    std::optional<std::string> admin_password;
    /// A sign-in session unused for this long ends (--session-idle-days).
    std::chrono::seconds session_idle_limit{30LL * 24 * 60 * 60};
};

inline constexpr int MAX_SESSION_IDLE_DAYS = 3650;

/// The environment variables the server reads, gathered once so that parsing
/// can be tested without touching the real environment.
struct Environment {
    std::optional<std::string> xdg_data_home;
    std::optional<std::string> home;
    std::optional<std::string> admin_password;

    /// Reads the process environment. TAVELO_ADMIN_PASSWORD is removed from
    /// it afterwards, so that no child process inherits the password.
    static Environment from_process();
};

struct CommandLine {
    enum class Action { Run, ShowHelp };
    Action action = Action::Run;
    Config config;
};

/// Parses the arguments after the program name. The error is a one-line
/// explanation for the console.
Result<CommandLine, std::string> parse_command_line(std::span<const std::string_view> args,
                                                    const Environment& env);

std::string usage_text();

/// "http://127.0.0.1:3000", with brackets around an IPv6 host.
std::string listen_url(const std::string& host, int port);

} // namespace tavelo::app
