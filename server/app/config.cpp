/*
 * Turns the argument list and a snapshot of environment variables into a Config.
 * parse_command_line reads options left to right, taking each value either after "=" or from the
 * next argument. It stops at the first error or at --help. After the loop it picks the data folder
 * from --data or from XDG_DATA_HOME and HOME, the database path from --db or the data folder, and
 * copies the administrator password from the snapshot. listen_url formats the chosen address for
 * display.
 */
#include "config.h"

#include <charconv>
#include <cstdlib>

namespace tavelo::app {

namespace {

// Keeps unset (nullopt) apart from set but empty (empty string).
std::optional<std::string> env_value(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

// Splits at the last colon so an IPv6 host keeps its inner colons. For example, "[::1]:0" gives
// host "::1" and port 0. from_chars must consume the whole port text, so "80x" fails, and an empty
// host such as ":3000" fails. Config is changed only on success.
Result<void, std::string> parse_listen(std::string_view text, Config& config) {
    const std::string bad =
        "--listen expects HOST:PORT, e.g. 127.0.0.1:3000, not \"" + std::string(text) + "\"";
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        return unexpected(bad);
    }
    std::string_view host = text.substr(0, colon);
    const std::string_view port_text = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    int port = -1;
    auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    if (host.empty() || port_text.empty() || ec != std::errc() ||
        end != port_text.data() + port_text.size() || port < 0 || port > 65535) {
        return unexpected(bad);
    }
    config.host = std::string(host);
    config.port = port;
    return {};
}

// Tries an absolute XDG_DATA_HOME first, then HOME/.local/share, and fails only when neither can
// be used.
Result<std::filesystem::path, std::string> default_data_dir(const Environment& env) {
    // Relative values are ignored, as the XDG base directory rules say.
    if (env.xdg_data_home && !env.xdg_data_home->empty() && env.xdg_data_home->front() == '/') {
        return std::filesystem::path(*env.xdg_data_home) / "tavelo-server";
    }
    if (env.home && !env.home->empty()) {
        return std::filesystem::path(*env.home) / ".local" / "share" / "tavelo-server";
    }
    return unexpected(std::string("no data folder: HOME is not set, so pass --data DIR"));
}

} // namespace

Environment Environment::from_process() {
    Environment env;
    env.xdg_data_home = env_value("XDG_DATA_HOME");
    env.home = env_value("HOME");
    env.admin_password = env_value("TAVELO_ADMIN_PASSWORD");
    unsetenv("TAVELO_ADMIN_PASSWORD");
    return env;
}

Result<CommandLine, std::string> parse_command_line(std::span<const std::string_view> args,
                                                    const Environment& env) {
    CommandLine line;
    std::optional<std::filesystem::path> data_dir;
    std::optional<std::filesystem::path> db_path;

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::optional<std::string_view> inline_value;
        // Only arguments starting with "--" are split at "=", into a name and an inline value.
        if (const std::size_t eq = arg.find('=');
            arg.starts_with("--") && eq != std::string_view::npos) {
            inline_value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        // Returns the inline value, or takes the next argument and advances i past it so the loop
        // does not read it again as an option.
        auto value = [&]() -> Result<std::string_view, std::string> {
            if (inline_value) {
                return *inline_value;
            }
            if (i + 1 >= args.size()) {
                return unexpected(std::string(arg) + " needs a value");
            }
            return args[++i];
        };

        // Help returns at once and ignores later arguments, but an error in an earlier argument
        // has already been returned.
        if (arg == "--help" || arg == "-h") {
            line.action = CommandLine::Action::ShowHelp;
            return line;
        }
        // "--demo=x" falls through to the unknown-option error, since --demo takes no value.
        if (arg == "--demo" && !inline_value) {
            line.config.demo = true;
        } else if (arg == "--listen") {
            auto v = value();
            if (!v) {
                return unexpected(v.error());
            }
            if (auto parsed = parse_listen(*v, line.config); !parsed) {
                return unexpected(parsed.error());
            }
        } else if (arg == "--session-idle-days") {
            auto v = value();
            if (!v) {
                return unexpected(v.error());
            }
            int days = 0;
            auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), days);
            // Accepts 1 to 3650 only; a value such as "1.5" leaves ".5" unconsumed and fails. For
            // example, 7 days becomes 604800 seconds.
            if (v->empty() || ec != std::errc() || end != v->data() + v->size() || days < 1 ||
                days > MAX_SESSION_IDLE_DAYS) {
                return unexpected("--session-idle-days expects a whole number of days from 1 to " +
                                  std::to_string(MAX_SESSION_IDLE_DAYS) + ", not \"" +
                                  std::string(*v) + "\"");
            }
            line.config.session_idle_limit =
                std::chrono::seconds(std::int64_t{days} * 24 * 60 * 60);
        } else if (arg == "--data" || arg == "--db") {
            auto v = value();
            if (!v) {
                return unexpected(v.error());
            }
            if (v->empty()) {
                return unexpected(std::string(arg) + " needs a non-empty path");
            }
            (arg == "--data" ? data_dir : db_path) = std::filesystem::path(*v);
        } else {
            // Quotes the argument as given, including any "=value".
            return unexpected("unknown option \"" + std::string(args[i]) + "\"; see --help");
        }
    }

    // With --data given, HOME is not needed, so the server can start with an empty environment.
    if (data_dir) {
        line.config.data_dir = *data_dir;
    } else {
        auto fallback = default_data_dir(env);
        if (!fallback) {
            return unexpected(fallback.error());
        }
        line.config.data_dir = *fallback;
    }
    line.config.db_path = db_path ? *db_path : line.config.data_dir / "tavelo.db";
    line.config.admin_password = env.admin_password;
    return line;
}

std::string usage_text() {
    return "Usage: tavelo-server [options]\n"
           "\n"
           "Serves the Warehouse API over HTTP.\n"
           "\n"
           "Options:\n"
           "  --listen HOST:PORT  address to listen on (default 127.0.0.1:3000; port 0 picks a "
           "free port)\n"
           "  --data DIR          data folder for the database and files\n"
           "                      (default $XDG_DATA_HOME/tavelo-server or "
           "~/.local/share/tavelo-server)\n"
           "  --db PATH           database file (default DIR/tavelo.db)\n"
           "  --demo              load demonstration data into an empty database\n"
           "  --session-idle-days N\n"
           "                      sign-in sessions unused for N days end (default 30)\n"
           "  --help              show this text\n"
           "\n"
           "Environment:\n"
           "  TAVELO_ADMIN_PASSWORD  password of the first administrator, \"admin\", created on "
           "the\n"
           "                         first start; at least 8 characters. When it is not set, a "
           "random\n"
           "                         password is generated and printed once.\n";
}

std::string listen_url(const std::string& host, int port) {
    const bool v6 = host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

} // namespace tavelo::app
