// Every command the page can call, with its arguments, where it runs and
// what it answers.
#include "commands.h"
#include "install.h"
#include "json_text.h"
#include "page_scripts.h"
#include "server_address.h"
#include "url_opener.h"

#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace tavelo {

using platform::BridgeAnswer;
using platform::Platform;
using platform::Reply;
using platform::ResizeEdge;

namespace {

/// The session token's key in the system's credential store.
constexpr const char* SESSION_TOKEN_KEY = "tk.token";

// A command that succeeds with nothing to return answers the JSON literal null.
BridgeAnswer null_answer() {
    return BridgeAnswer::ok("null");
}

// Folds a Result<void> into one answer: null on success, the error's text otherwise.
BridgeAnswer answer_of(const Result<void>& done) {
    return done ? null_answer() : text_error(done.error());
}

// Exact, case-sensitive match against the fixed edge names. "north" or an empty string gives
// nullopt.
std::optional<ResizeEdge> resize_edge(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, ResizeEdge>, 8> EDGES{{
        {"North", ResizeEdge::North},
        {"South", ResizeEdge::South},
        {"East", ResizeEdge::East},
        {"West", ResizeEdge::West},
        {"NorthEast", ResizeEdge::NorthEast},
        {"NorthWest", ResizeEdge::NorthWest},
        {"SouthEast", ResizeEdge::SouthEast},
        {"SouthWest", ResizeEdge::SouthWest},
    }};
    for (const auto& [edge_name, edge] : EDGES) {
        if (edge_name == name) {
            return edge;
        }
    }
    return std::nullopt;
}

void register_window_commands(CommandTable& table, Platform& platform) {
    // Turns a no-argument Platform member function into a command handler. The handler ignores its
    // arguments and answers null or the member's error text.
    const auto window_op = [&platform](Result<void> (Platform::*op)()) {
        // Captures platform by reference, so the Platform must outlive every handler registered in
        // the table.
        return [&platform, op](const Args&, Reply reply) { reply(answer_of((platform.*op)())); };
    };
    table.add("window_minimize", Runs::OnCallingThread, window_op(&Platform::minimize_window));
    table.add("window_toggle_maximize", Runs::OnCallingThread,
              window_op(&Platform::toggle_maximize_window));
    table.add("window_close", Runs::OnCallingThread, window_op(&Platform::close_window));
    table.add("window_start_drag", Runs::OnCallingThread, window_op(&Platform::start_window_move));
    // The flag arrives as a Result<bool>. It becomes the JSON literal true or false, or an error
    // text.
    table.add("window_is_maximized", Runs::OnCallingThread, [&platform](const Args&, Reply reply) {
        const auto maximized = platform.is_window_maximized();
        reply(maximized ? BridgeAnswer::ok(*maximized ? "true" : "false")
                        : text_error(maximized.error()));
    });
    table.add("window_start_resize", Runs::OnCallingThread,
              [&platform](const Args& args, Reply reply) {
                  // The limit of 16 fits every edge name, the longest being nine characters.
                  const auto direction = args.text("direction", 16);
                  if (!direction) {
                      reply(text_error(direction.error()));
                      return;
                  }
                  const auto edge = resize_edge(*direction);
                  if (!edge) {
                      // The error repeats the rejected text, so the page shows what it sent.
                      reply(text_error("Hướng đổi cỡ cửa sổ không hợp lệ: " + *direction));
                      return;
                  }
                  reply(answer_of(platform.start_window_resize(*edge)));
              });
}

void register_page_services(CommandTable& table, Platform& platform) {
    table.add("print_page", Runs::OnCallingThread,
              [&platform](const Args&, Reply reply) { reply(answer_of(platform.print_page())); });
    // The URL is handed to the platform only after external_url_to_open accepts it. Otherwise the
    // page gets a fixed refusal without the URL.
    table.add(OPEN_EXTERNAL_COMMAND, Runs::OnCallingThread,
              [&platform](const Args& args, Reply reply) {
                  const auto url = args.text("url", MAX_TEXT_ARGUMENT_BYTES);
                  if (!url) {
                      reply(text_error(url.error()));
                      return;
                  }
                  auto openable = external_url_to_open(*url);
                  if (!openable) {
                      reply(text_error("Không mở địa chỉ này bằng ứng dụng ngoài"));
                      return;
                  }
                  // The answer is sent from the platform's completion callback, so it may come
                  // after the handler returns. reply is captured by value to stay valid until
                  // then.
                  platform.open_with_default_app(
                      std::move(*openable), [reply](Result<void> done) { reply(answer_of(done)); });
              });
}

void register_server_address(CommandTable& table, Platform& platform) {
    // Any failure to find the folders answers null, the same as when no address was ever saved.
    table.add("get_api_url", Runs::OnCallingThread, [&platform](const Args&, Reply reply) {
        const auto folders = platform.known_folders();
        const auto url = folders ? read_api_url(folders->roaming_data) : std::nullopt;
        reply(BridgeAnswer::ok(url ? json_string(*url) : "null"));
    });
    table.add("set_api_url", Runs::OnCallingThread, [&platform](const Args& args, Reply reply) {
        const auto url = args.text("url", MAX_TEXT_ARGUMENT_BYTES);
        if (!url) {
            reply(text_error(url.error()));
            return;
        }
        // Unlike get_api_url, a missing folder here is reported, because the address could not be
        // saved.
        const auto folders = platform.known_folders();
        if (!folders) {
            reply(text_error(folders.error()));
            return;
        }
        reply(answer_of(write_api_url(folders->roaming_data, *url)));
    });
}

void register_install(CommandTable& table, Platform& platform) {
    table.add("app_install_kind", Runs::OnCallingThread, [&platform](const Args&, Reply reply) {
        // A copy that cannot tell where it runs from answers "installed", as
        // the page does for a failed call: offering to install a copy that may
        // already be installed is the worse mistake.
        const auto executable = platform.executable_path();
        // If the executable path cannot be read, the kind falls back to Installed.
        const auto kind = executable ? install_kind(*executable) : InstallKind::Installed;
        reply(BridgeAnswer::ok(json_string(install_kind_code(kind))));
    });
}

// The token only ever passes through here on its way between the page and
// the credential store; it is never written anywhere else or put into an
// error text.
void register_session_token(CommandTable& table, Platform& platform) {
    // The result nests an optional inside a Result. A read failure becomes an error text, no
    // stored token answers null, and a token answers as a JSON string.
    table.add("session_token_get", Runs::AsTask, [&platform](const Args&, Reply reply) {
        const auto token = platform.read_secret(SESSION_TOKEN_KEY);
        if (!token) {
            reply(text_error(token.error()));
            return;
        }
        reply(BridgeAnswer::ok(*token ? json_string(**token) : "null"));
    });
    // The token is checked against the same size cap as other text arguments before it is stored
    // under SESSION_TOKEN_KEY.
    table.add("session_token_set", Runs::AsTask, [&platform](const Args& args, Reply reply) {
        const auto token = args.text("token", MAX_TEXT_ARGUMENT_BYTES);
        if (!token) {
            reply(text_error(token.error()));
            return;
        }
        reply(answer_of(platform.store_secret(SESSION_TOKEN_KEY, *token)));
    });
    // Takes no arguments and answers null once the stored entry is erased.
    table.add("session_token_clear", Runs::AsTask, [&platform](const Args&, Reply reply) {
        reply(answer_of(platform.erase_secret(SESSION_TOKEN_KEY)));
    });
}

// Commands whose features come with later versions. They check their
// arguments like the finished ones will and then say plainly that the
// feature is missing, so that nothing looks done when it is not.
void register_later_commands(CommandTable& table) {
    // The check runs first, then the plain refusal.
    const auto not_available = [](std::function<Result<void>(const Args&)> check) {
        // The argument check wins. export_xlsx without "request" gets the argument error; with it,
        // the page gets NOT_AVAILABLE_MESSAGE.
        return [check = std::move(check)](const Args& args, Reply reply) {
            if (const auto checked = check(args); !checked) {
                reply(text_error(checked.error()));
                return;
            }
            reply(text_error(NOT_AVAILABLE_MESSAGE));
        };
    };
    // For commands with no arguments to check, so they always reach the refusal.
    const auto no_arguments = [](const Args&) -> Result<void> { return {}; };
    // The key is copied into the returned closure, so it stays valid after the temporary string
    // given at registration is gone.
    const auto channel = [](std::string key) {
        return [key](const Args& args) -> Result<void> {
            const auto value = args.channel(key);
            return value ? Result<void>() : unexpected(value.error());
        };
    };
    // Same as channel, but requires the argument to be an object.
    const auto object = [](std::string key) {
        return [key](const Args& args) -> Result<void> {
            const auto value = args.object(key);
            return value ? Result<void>() : unexpected(value.error());
        };
    };
    // Each later command names the argument it will need: a channel for portable_install, an
    // object for the others.
    table.add("portable_install", Runs::AsTask, not_available(channel("onEvent")));
    table.add("attachment_pick_files", Runs::AsTask, not_available(no_arguments));
    table.add("export_xlsx", Runs::AsTask, not_available(object("request")));
    table.add("attachment_upload", Runs::AsTask, not_available(object("req")));
    table.add("attachment_download", Runs::AsTask, not_available(object("req")));
    table.add("attachment_open", Runs::AsTask, not_available(object("req")));
}

} // namespace

// Fills one table with every command group, all using the same platform reference.
void register_commands(CommandTable& table, Platform& platform) {
    register_window_commands(table, platform);
    register_page_services(table, platform);
    register_server_address(table, platform);
    register_install(table, platform);
    register_session_token(table, platform);
    register_later_commands(table);
}

} // namespace tavelo
