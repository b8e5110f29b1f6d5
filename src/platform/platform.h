#pragma once
// The one interface between the shell and the machine it runs on. Everything
// the shell needs from the operating system, the window system or the web
// engine goes through here, so that the rest of the shell stays free of
// toolkit types and a backend for another system can be added beside the GTK
// one without touching the core.
#include "result.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace tavelo::platform {

struct Size {
    int width = 0;
    int height = 0;
};

enum class Decorations { System, None };
enum class Resizable { No, Yes };

/// How the main window looks when it first appears. It is always shown and
/// given the focus at start.
struct WindowSettings {
    std::string label;
    std::string title;
    Size inner_size;
    Size min_inner_size;
    Decorations decorations = Decorations::None;
    Resizable resizable = Resizable::Yes;
};

/// Who the running program is, as the desktop and test automation see it.
struct AppIdentity {
    std::string name;
    std::string identifier;
    std::string executable_name;
    int version_major = 0;
    int version_minor = 0;
    int version_patch = 0;
};

/// Per-user folders. Both data folders are already joined with the
/// application identifier.
struct KnownFolders {
    std::filesystem::path roaming_data;
    std::filesystem::path local_data;
    std::filesystem::path temporary;
};

enum class DeveloperTools { Disabled, Enabled };

/// Automation lets a WebDriver session drive the main web view. It is only
/// ever switched on for end-to-end tests.
enum class Automation { Off, On };

struct RunOptions {
    WindowSettings window;
    /// Sent as the Content-Security-Policy header with every built-in file.
    std::string content_security_policy;
    DeveloperTools developer_tools = DeveloperTools::Disabled;
    Automation automation = Automation::Off;
};

/// One call from the page: a command name and its argument object as JSON
/// text, exactly as the page sent them.
struct BridgeRequest {
    std::string command;
    std::string args_json;
};

/// The answer to one call. Both outcomes carry JSON text: a result value, or
/// an error value (a JSON string for a plain message, an object for a
/// structured error).
struct BridgeAnswer {
    enum class Outcome { Ok, Error };
    Outcome outcome = Outcome::Ok;
    std::string json;

    static BridgeAnswer ok(std::string json) { return {Outcome::Ok, std::move(json)}; }
    static BridgeAnswer error(std::string json) { return {Outcome::Error, std::move(json)}; }
};

/// Where the platform delivers an answer to the page. Implemented by each
/// backend; the core only sees it through Reply.
class ReplySink {
  public:
    virtual ~ReplySink() = default;
    /// Called at most once, from any thread. The backend hands the answer to
    /// the page on the interface thread.
    virtual void deliver(BridgeAnswer answer) = 0;
};

/// The page waits on every call, so a call that is never answered would hang
/// it. If every copy of a Reply is dropped unanswered, this error goes back.
inline constexpr const char* UNANSWERED_CALL_ERROR = "\"Lệnh đã kết thúc mà không trả lời\"";

/// Completes one bridge call. Copies share one answer: the first call wins
/// and later calls are ignored, so a handler cannot answer twice by mistake.
class Reply {
  public:
    explicit Reply(std::shared_ptr<ReplySink> sink)
        : m_state(std::make_shared<State>(std::move(sink))) {}

    void operator()(BridgeAnswer answer) const {
        if (!m_state->answered.exchange(true)) {
            m_state->sink->deliver(std::move(answer));
        }
    }

  private:
    struct State {
        explicit State(std::shared_ptr<ReplySink> s) : sink(std::move(s)) {}
        State(const State&) = delete;
        State& operator=(const State&) = delete;
        ~State() {
            if (!answered.load()) {
                sink->deliver(BridgeAnswer::error(UNANSWERED_CALL_ERROR));
            }
        }
        std::shared_ptr<ReplySink> sink;
        std::atomic<bool> answered{false};
    };
    std::shared_ptr<State> m_state;
};

/// Receives every call the built-in page makes. Runs on the interface thread;
/// long work must move elsewhere and answer through the Reply later.
using BridgeHandler = std::function<void(BridgeRequest, Reply)>;

class Platform {
  public:
    virtual ~Platform() = default;

    /// The per-user folders, or why they cannot be found.
    virtual Result<KnownFolders> known_folders() const = 0;

    /// Sends one JSON payload to an event channel of the built-in page: a
    /// channel name the page passed in a command's arguments, or the name of
    /// a window event. Safe to call from any thread; does nothing once the
    /// page is gone.
    virtual void emit_event(std::string channel, std::string payload_json) = 0;

    /// Runs the application: hands over to an already running copy and
    /// returns at once, or creates the main window, loads the built-in
    /// interface and runs until the window closes. Answers the process exit
    /// status, or why the application could not start.
    virtual Result<int> run(const RunOptions& options, BridgeHandler handler) = 0;
};

/// The backend this build was made with, for the given program.
std::unique_ptr<Platform> create_platform(AppIdentity identity);

} // namespace tavelo::platform
