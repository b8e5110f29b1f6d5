#pragma once
// The name → handler table behind the page's bridge, the decoding of the
// argument objects, and the one last-resort catch of the shell: a handler
// fault becomes a generic error for the page and the shell keeps running.
#include "core/result.h"
#include "platform/platform.h"
#include "tasks.h"

#include <cstddef>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tavelo {

/// A command's argument object, read key by key. Every reader checks the
/// value's type (and size) and answers a text describing the mismatch.
class Args {
  public:
    /// The page's argument text; anything but a JSON object is refused.
    static Result<Args> parse(std::string_view json_text);

    /// A required text of at most max_bytes bytes of UTF-8.
    Result<std::string> text(std::string_view key, std::size_t max_bytes) const;
    /// A required JSON object, returned as it came.
    Result<nlohmann::json> object(std::string_view key) const;
    /// A required event channel made by the page's createEventChannel;
    /// answers the channel's name for Platform::emit_event.
    Result<std::string> channel(std::string_view key) const;

  private:
    explicit Args(nlohmann::json object) : m_object(std::move(object)) {}
    Result<const nlohmann::json*> member(std::string_view key) const;

    nlohmann::json m_object;
};

/// A command receives its decoded arguments and answers exactly once through
/// the Reply, now or later.
using CommandHandler = std::function<void(const Args& args, platform::Reply reply)>;

/// Where a command's handler runs. Commands that answer at once run on the
/// calling (window) thread; the others run as tasks on the pool.
enum class Runs { OnCallingThread, AsTask };

class CommandTable {
  public:
    /// Tasks go to the runner; without one (in tests) they run inline.
    explicit CommandTable(TaskRunner* tasks = nullptr) : m_tasks(tasks) {}

    /// Registers a handler. A name registered twice keeps the later handler.
    void add(std::string name, Runs runs, CommandHandler handler);

    /// Answers one call from the page. Never throws.
    void dispatch(const platform::BridgeRequest& request,
                  const platform::Reply& reply) const noexcept;

    /// Runs long file work of a command on the blocking-work thread, under
    /// the same last-resort catch as the command itself.
    void run_blocking(std::function<void()> work, platform::Reply reply) const;

  private:
    struct Entry {
        Runs runs;
        CommandHandler handler;
    };

    std::map<std::string, Entry, std::less<>> m_commands;
    TaskRunner* m_tasks;
};

/// The error text of a call to a command the shell does not have.
std::string unknown_command_error(const std::string& name);

/// The error text that replaces any unexpected failure inside a handler.
inline constexpr const char* INTERNAL_ERROR_MESSAGE = "Đã có lỗi xảy ra";

/// The answer of the commands that later versions of the program fill in.
inline constexpr const char* NOT_AVAILABLE_MESSAGE = "Chức năng này chưa có trong phiên bản này";

/// The largest server address, token or URL a command accepts.
inline constexpr std::size_t MAX_TEXT_ARGUMENT_BYTES = 16 * 1024;

/// A text error answer for the page.
platform::BridgeAnswer text_error(std::string_view message);

/// Registers every command of the shell, working through the platform.
void register_commands(CommandTable& table, platform::Platform& platform);

} // namespace tavelo
