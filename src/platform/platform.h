#pragma once
// The one interface between the shell and the machine it runs on. Everything
// the shell needs from the operating system, the window system or the web
// engine goes through here, so that the rest of the shell stays free of
// toolkit types and a backend for another system can be added beside the GTK
// one without touching the core.
//
// Threads: the platform runs one interface thread (the thread that called
// run()). Bridge calls arrive on it, and functions marked "interface thread"
// must only be called there. Functions marked "any thread" may be called from
// background tasks as well; their completions always run on the interface
// thread. Functions marked "blocking" may take long and belong on a
// background task.
#include "core/result.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tavelo::platform {

struct Size {
    int width = 0;
    int height = 0;
};

/// A point in physical pixels (logical pixels times the display's scale),
/// relative to the top left corner of the window's content.
struct PhysicalPosition {
    int x = 0;
    int y = 0;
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

/// The edge or corner of the window that an interactive resize moves.
enum class ResizeEdge { North, South, East, West, NorthEast, NorthWest, SouthEast, SouthWest };

/// Something that happened to the main window, reported to the core, which
/// forwards it to the page.
struct WindowResized {
    /// The new inner size in physical pixels.
    Size size;
    bool maximized = false;
};

/// Files dragged over the web view. The dropped files never reach the page as
/// a navigation; only these reports go out.
struct FileDrag {
    enum class Stage { Enter, Over, Drop, Leave };
    Stage stage = Stage::Over;
    /// Full paths of the dragged files; filled for Enter and Drop.
    std::vector<std::filesystem::path> paths;
    /// Pointer position; meaningless for Leave.
    PhysicalPosition position;
};

using WindowEvent = std::variant<WindowResized, FileDrag>;
using WindowEventHandler = std::function<void(const WindowEvent&)>;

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

struct RunOptions {
    WindowSettings window;
    /// Sent as the Content-Security-Policy header with every built-in file.
    std::string content_security_policy;
    DeveloperTools developer_tools = DeveloperTools::Disabled;
    Automation automation = Automation::Off;
    /// Receives the main window's events on the interface thread.
    WindowEventHandler on_window_event;
};

enum class MessageLevel { Info, Warning, Error };
enum class MessageButtons { Ok, OkCancel };
enum class MessageAnswer { Ok, Cancel };

struct MessageBox {
    std::string title;
    std::string text;
    MessageLevel level = MessageLevel::Info;
    MessageButtons buttons = MessageButtons::Ok;
};

/// A filter of a file dialog: a name shown to the user and the file name
/// extensions it admits, without the dot ("xlsx").
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

enum class Multiple { No, Yes };

struct OpenFilesDialog {
    std::string title;
    std::vector<FileFilter> filters;
    Multiple multiple = Multiple::Yes;
};

struct SaveFileDialog {
    std::string title;
    /// The file name the dialog proposes, without a folder.
    std::string proposed_name;
    std::vector<FileFilter> filters;
};

/// The files chosen in an open dialog; nullopt when the user cancelled.
using PickedFiles = std::optional<std::vector<std::filesystem::path>>;
/// The file chosen in a save dialog; nullopt when the user cancelled.
using PickedFile = std::optional<std::filesystem::path>;

class Platform {
  public:
    virtual ~Platform() = default;

    // ----- Process and folders (any thread) -----

    /// The per-user folders, or why they cannot be found.
    virtual Result<KnownFolders> known_folders() const = 0;

    /// The full path of the running program's executable file.
    virtual Result<std::filesystem::path> executable_path() const = 0;

    /// Runs the application: hands over to an already running copy and
    /// returns at once, or creates the main window, loads the built-in
    /// interface and runs until the window closes. Answers the process exit
    /// status, or why the application could not start. Called once, on the
    /// thread that becomes the interface thread.
    virtual Result<int> run(const RunOptions& options, BridgeHandler handler) = 0;

    // ----- Bridge (any thread) -----

    /// Sends one JSON payload to an event channel of the built-in page: a
    /// channel name the page passed in a command's arguments, or the name of
    /// a window event. Does nothing once the page is gone.
    virtual void emit_event(std::string channel, std::string payload_json) = 0;

    // ----- Main window (interface thread) -----
    // Each answers an error text when there is no main window (yet or any
    // more).

    virtual Result<void> minimize_window() = 0;
    virtual Result<void> toggle_maximize_window() = 0;
    virtual Result<bool> is_window_maximized() const = 0;
    virtual Result<void> close_window() = 0;
    /// Starts the system's interactive move, following the pointer button
    /// that the user pressed last on the page.
    virtual Result<void> start_window_move() = 0;
    /// Starts the system's interactive resize from the given edge.
    virtual Result<void> start_window_resize(ResizeEdge edge) = 0;
    /// Opens the system's print dialog for the web view's whole content.
    /// Answers once the dialog has been started, not when it closes.
    virtual Result<void> print_page() = 0;

    // ----- Dialogs and the desktop (any thread; completion on the interface
    // thread). Dialogs are modal to the main window. -----

    virtual void show_message(MessageBox box, std::function<void(MessageAnswer)> done) = 0;
    virtual void pick_files(OpenFilesDialog dialog, std::function<void(PickedFiles)> done) = 0;
    virtual void pick_save_file(SaveFileDialog dialog, std::function<void(PickedFile)> done) = 0;
    /// Opens an address (http, https, mailto, tel, file) with the user's
    /// default application for it. The caller decides which addresses are
    /// acceptable; the platform opens what it is given.
    virtual void open_with_default_app(std::string uri, std::function<void(Result<void>)> done) = 0;

    // ----- Credential store (any thread, blocking) -----
    // Secrets are kept by the system's protected per-user store under a key
    // of the application. An error text means the store could not be
    // reached or refused; it never contains the secret.

    virtual Result<std::optional<std::string>> read_secret(const std::string& key) = 0;
    virtual Result<void> store_secret(const std::string& key, const std::string& secret) = 0;
    virtual Result<void> erase_secret(const std::string& key) = 0;
};

/// The backend this build was made with, for the given program.
std::unique_ptr<Platform> create_platform(AppIdentity identity);

} // namespace tavelo::platform
