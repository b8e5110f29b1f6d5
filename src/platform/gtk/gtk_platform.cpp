// The GTK 3 and WebKitGTK backend of the platform interface.
#include "builtin_origin.h"
#include "platform/gtk/automation.h"
#include "platform/gtk/credential_store.h"
#include "platform/gtk/drag_drop.h"
#include "platform/gtk/interface_thread.h"
#include "platform/gtk/main_window.h"
#include "platform/gtk/native_dialogs.h"
#include "platform/gtk/page_bridge.h"
#include "platform/gtk/ui_scheme.h"
#include "platform/gtk/web_view.h"
#include "platform/gtk/xdg_folders.h"
#include "platform/platform.h"

#include <cstdlib>
#include <gtk/gtk.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <webkit2/webkit2.h>

namespace tavelo::platform {

namespace {

// Every window operation here returns this error while m_window is null, meaning before start()
// has built the window or after its "destroy" handler has released it.
constexpr const char* NO_WINDOW_ERROR = "Cửa sổ chính chưa mở hoặc đã đóng";

// An unset variable gives nullopt, which keeps it apart from a variable that is set.
std::optional<std::string> environment_value(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// This creates the folder and any missing parents with mode 0700; a folder that already exists
// counts as success. errno is read immediately after the failing call so that nothing else can
// overwrite it before it becomes error text.
Result<void> create_folder(const std::filesystem::path& folder) {
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        const int code = errno;
        return unexpected("không tạo được thư mục " + folder.string() + ": " + g_strerror(code));
    }
    return {};
}

// Implements Platform on GTK. run() starts a GtkApplication, and its first "activate" calls
// start(), which builds the web context, page bridge, view, window and drag reporter. Later calls
// either act on m_window directly or are moved to the interface thread. A non-null m_window means
// the window exists: start() sets it and the window's "destroy" handler clears it.
class GtkPlatform final : public Platform {
  public:
    // m_secrets is built from m_identity after the move; this works because members are
    // initialised in declaration order and m_identity comes first.
    explicit GtkPlatform(AppIdentity identity)
        : m_identity(std::move(identity)), m_secrets(m_identity.identifier, m_identity.name) {}
    GtkPlatform(const GtkPlatform&) = delete;
    GtkPlatform& operator=(const GtkPlatform&) = delete;

    // The bridge is released first. The context reference exists only if start() got as far as
    // creating it.
    ~GtkPlatform() override {
        m_bridge.reset();
        if (m_context != nullptr) {
            g_object_unref(m_context);
        }
    }

    Result<KnownFolders> known_folders() const override {
        // The variables are read again on each call, so every call reflects the current
        // environment.
        FolderEnvironment env;
        env.xdg_config_home = environment_value("XDG_CONFIG_HOME");
        env.xdg_data_home = environment_value("XDG_DATA_HOME");
        // GLib takes HOME when it is set and the password database otherwise.
        env.home = std::string(g_get_home_dir());
        env.tmpdir = environment_value("TMPDIR");
        return resolve_xdg_folders(env, m_identity.identifier);
    }

    // /proc/self/exe is the Linux symlink to the running executable. This overload of read_symlink
    // reports failure through error instead of throwing.
    Result<std::filesystem::path> executable_path() const override {
        std::error_code error;
        auto path = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) {
            return unexpected(error.message());
        }
        return path;
    }

    // This can be called from any thread. The strings are moved into the job and emitted on the
    // interface thread, and an event that arrives before start() has created the bridge is
    // dropped.
    void emit_event(std::string channel, std::string payload_json) override {
        gtk::on_interface_thread(
            [this, channel = std::move(channel), payload = std::move(payload_json)] {
                if (m_bridge) {
                    m_bridge->emit(channel, payload);
                }
            });
    }

    Result<void> minimize_window() override {
        return with_window([](gtk::MainWindow& window) { window.minimize(); });
    }
    Result<void> toggle_maximize_window() override {
        return with_window([](gtk::MainWindow& window) { window.toggle_maximize(); });
    }
    // This needs the window's answer, so it cannot go through with_window and writes the check out
    // instead.
    Result<bool> is_window_maximized() const override {
        if (!m_window) {
            return unexpected(std::string(NO_WINDOW_ERROR));
        }
        return m_window->is_maximized();
    }
    Result<void> close_window() override {
        return with_window([](gtk::MainWindow& window) { window.close(); });
    }
    // When no press is held, MainWindow::start_move returns success without doing anything.
    Result<void> start_window_move() override {
        if (!m_window) {
            return unexpected(std::string(NO_WINDOW_ERROR));
        }
        return m_window->start_move();
    }
    Result<void> start_window_resize(ResizeEdge edge) override {
        if (!m_window) {
            return unexpected(std::string(NO_WINDOW_ERROR));
        }
        return m_window->start_resize(edge);
    }

    // The print dialog runs its own modal loop until it closes, so it is
    // started from the main loop after the command has answered.
    Result<void> print_page() override {
        if (!m_window) {
            return unexpected(std::string("Lệnh in chỉ dùng được trong cửa sổ chính"));
        }
        // The idle job checks m_window again because the window can be destroyed between the
        // command's answer and the moment the job runs.
        g_idle_add(
            +[](gpointer self) -> gboolean {
                auto& platform = *static_cast<GtkPlatform*>(self);
                if (platform.m_window) {
                    g_autoptr(WebKitPrintOperation) operation =
                        webkit_print_operation_new(platform.m_window->view());
                    webkit_print_operation_run_dialog(operation, platform.m_window->window());
                }
                return G_SOURCE_REMOVE;
            },
            this);
        return {};
    }

    // Dialog requests can come from any thread and are shown on the interface thread. The parent
    // is the window, or nullptr when there is none, and done runs once the user answers.
    void show_message(MessageBox box, std::function<void(MessageAnswer)> done) override {
        gtk::on_interface_thread([this, box = std::move(box), done = std::move(done)]() mutable {
            gtk::show_message_box(parent(), box, std::move(done));
        });
    }

    void pick_files(OpenFilesDialog dialog, std::function<void(PickedFiles)> done) override {
        gtk::on_interface_thread(
            [this, dialog = std::move(dialog), done = std::move(done)]() mutable {
                gtk::show_open_dialog(parent(), dialog, std::move(done));
            });
    }

    void pick_save_file(SaveFileDialog dialog, std::function<void(PickedFile)> done) override {
        gtk::on_interface_thread(
            [this, dialog = std::move(dialog), done = std::move(done)]() mutable {
                gtk::show_save_dialog(parent(), dialog, std::move(done));
            });
    }

    void open_with_default_app(std::string uri, std::function<void(Result<void>)> done) override {
        gtk::on_interface_thread([this, uri = std::move(uri), done = std::move(done)]() mutable {
            launch_default(uri, std::move(done));
        });
    }

    // Secrets go straight to the credential store, on the calling thread.
    Result<std::optional<std::string>> read_secret(const std::string& key) override {
        return m_secrets.read(key);
    }
    Result<void> store_secret(const std::string& key, const std::string& secret) override {
        return m_secrets.store(key, secret);
    }
    Result<void> erase_secret(const std::string& key) override { return m_secrets.erase(key); }

    Result<int> run(const RunOptions& options, BridgeHandler handler) override {
        g_set_prgname(m_identity.executable_name.c_str());
        g_set_application_name(m_identity.name.c_str());
        // gtk_init_check returns false when no display can be opened; this runs after the program
        // and application names are set.
        if (!gtk_init_check(nullptr, nullptr)) {
            return unexpected(std::string("không mở được màn hình đồ hoạ (kiểm tra biến môi trường "
                                          "DISPLAY hoặc WAYLAND_DISPLAY)"));
        }
        m_options = options;
        m_handler = std::move(handler);

        // Test sessions run several copies side by side, so automation gives
        // up the single-instance guard.
        const auto flags = options.automation == Automation::On ? G_APPLICATION_NON_UNIQUE
                                                                : G_APPLICATION_DEFAULT_FLAGS;
        GtkApplication* app = gtk_application_new(m_identity.identifier.c_str(), flags);
        g_signal_connect(app, "activate", G_CALLBACK(on_activate), this);
        // This blocks in the main loop until the application quits. Passing no arguments keeps
        // GApplication from parsing the program's command line.
        const int status = g_application_run(G_APPLICATION(app), 0, nullptr);
        g_object_unref(app);

        // A failed start quits the application from on_activate, so run() reports that error
        // instead of the exit status.
        if (m_start_error) {
            return unexpected(*m_start_error);
        }
        return status;
    }

  private:
    // Runs op only while the window exists and reports success without waiting for any result from
    // op.
    template <class Op> Result<void> with_window(Op op) {
        if (!m_window) {
            return unexpected(std::string(NO_WINDOW_ERROR));
        }
        op(*m_window);
        return {};
    }

    // Dialogs open without a parent when there is no window.
    GtkWindow* parent() const { return m_window ? m_window->window() : nullptr; }

    void launch_default(const std::string& uri, std::function<void(Result<void>)> done) {
        GdkDisplay* display = gdk_display_get_default();
        g_autoptr(GdkAppLaunchContext) context =
            display != nullptr ? gdk_display_get_app_launch_context(display) : nullptr;
        // The callback receives only a raw pointer, so done lives on the heap. The callback takes
        // it back into a unique_ptr, which frees it on both the success and the failure path.
        auto* kept = new std::function<void(Result<void>)>(std::move(done));
        g_app_info_launch_default_for_uri_async(
            uri.c_str(), context != nullptr ? G_APP_LAUNCH_CONTEXT(context) : nullptr, nullptr,
            +[](GObject*, GAsyncResult* result, gpointer data) {
                std::unique_ptr<std::function<void(Result<void>)>> finish(
                    static_cast<std::function<void(Result<void>)>*>(data));
                g_autoptr(GError) error = nullptr;
                if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
                    (*finish)(unexpected("Không mở được địa chỉ: " +
                                         std::string(error != nullptr ? error->message : "")));
                    return;
                }
                (*finish)({});
            },
            kept);
    }

    // A later launch of the program lands here in the running copy, through
    // the application's single-instance hand-over: it only brings the window
    // back.
    static void on_activate(GtkApplication* app, gpointer self) {
        auto& platform = *static_cast<GtkPlatform*>(self);
        if (platform.m_window) {
            platform.m_window->present();
            return;
        }
        // activate has no way to return a failure, so the error is kept for run() and the main
        // loop is stopped.
        if (auto started = platform.start(app); !started) {
            platform.m_start_error = started.error();
            g_application_quit(G_APPLICATION(app));
        }
    }

    // The forward lambda brings events from both MainWindow and FileDragReporter here, and they
    // are passed on only when the run options supply a handler.
    void on_window_event(const WindowEvent& event) {
        if (m_options.on_window_event) {
            m_options.on_window_event(event);
        }
    }

    // Only the first copy gets here: everything a start can fail on is
    // checked after the single-instance hand-over, so a later launch always
    // reaches the running window instead of failing on its own.
    Result<void> start(GtkApplication* app) {
        // Order matters here: the built-in UI is checked and the folders are created before the
        // web context exists, because the context's storage lives under them. For example, a
        // local_data of /d gives /d/webview/data and /d/webview/cache.
        if (!gtk::builtin_ui_present()) {
            return unexpected(std::string("chương trình thiếu giao diện đóng gói (index.html)"));
        }
        auto folders = known_folders();
        if (!folders) {
            return unexpected(folders.error());
        }
        m_folders = *folders;

        const auto webview_folder = m_folders.local_data / "webview";
        for (const auto& folder : {m_folders.local_data, webview_folder}) {
            if (auto created = create_folder(folder); !created) {
                return created;
            }
        }

        gtk::WebContextOptions context_options;
        context_options.data_folder = webview_folder / "data";
        context_options.cache_folder = webview_folder / "cache";
        context_options.content_security_policy = m_options.content_security_policy;
        context_options.automation = m_options.automation;
        m_context = gtk::create_web_context(context_options);
        // Automation gets a getter instead of the view, because the lambda reads m_window each
        // time it is called and so sees nullptr once the window is gone.
        if (m_options.automation == Automation::On) {
            gtk::serve_automation_sessions(
                m_context, m_identity, [this] { return m_window ? m_window->view() : nullptr; });
        }

        // The bridge registers on the content manager before the view is created with it.
        // g_autoptr drops this local reference when start() returns.
        g_autoptr(WebKitUserContentManager) content_manager = webkit_user_content_manager_new();
        m_bridge = std::make_unique<gtk::PageBridge>(content_manager, m_handler);

        gtk::WebViewOptions view_options;
        view_options.context = m_context;
        view_options.content_manager = content_manager;
        view_options.developer_tools = m_options.developer_tools;
        view_options.automation = m_options.automation;
        WebKitWebView* view = gtk::create_web_view(view_options);
        m_bridge->attach(view);
        gtk::use_native_script_dialogs(view, m_options.window.title);

        const auto forward = [this](const WindowEvent& event) { on_window_event(event); };
        m_window = std::make_unique<gtk::MainWindow>(app, m_options.window, view, forward);
        // The drag reporter and the window receive the same forward lambda. Both are released in
        // on_window_destroyed.
        m_drags = std::make_unique<gtk::FileDragReporter>(view, forward);
        g_signal_connect(m_window->window(), "destroy", G_CALLBACK(on_window_destroyed), this);
        g_signal_connect(view, "close", G_CALLBACK(on_view_close), this);
        m_window->show();

        const std::string start_url(START_URL);
        // The start page loads only after the window is shown.
        webkit_web_view_load_uri(view, start_url.c_str());
        return {};
    }

    // The page's window.close() and a test session's end both ask the view to
    // close. The view is the whole window, so the window closes with it.
    static void on_view_close(WebKitWebView*, gpointer self) {
        auto& platform = *static_cast<GtkPlatform*>(self);
        // Destroying the widget emits "destroy", which runs on_window_destroyed and clears
        // m_window.
        if (platform.m_window) {
            gtk_widget_destroy(GTK_WIDGET(platform.m_window->window()));
        }
    }

    // The bridge is detached from the view, then the drag reporter is released before the window.
    // Afterwards every window command returns NO_WINDOW_ERROR.
    static void on_window_destroyed(GtkWidget*, gpointer self) {
        auto& platform = *static_cast<GtkPlatform*>(self);
        platform.m_bridge->attach(nullptr);
        platform.m_drags.reset();
        platform.m_window.reset();
    }

    AppIdentity m_identity;
    gtk::CredentialStore m_secrets;
    // The options and the handler are stored by run() so that start(), which runs later from
    // "activate", can use them.
    RunOptions m_options;
    BridgeHandler m_handler;
    KnownFolders m_folders;
    // Set only when start() fails, and read by run() after the loop ends.
    std::optional<std::string> m_start_error;
    // This is the platform's reference to the web context; the destructor releases it.
    WebKitWebContext* m_context = nullptr;
    std::unique_ptr<gtk::PageBridge> m_bridge;
    std::unique_ptr<gtk::MainWindow> m_window;
    std::unique_ptr<gtk::FileDragReporter> m_drags;
};

} // namespace

// Nothing touches GTK until run() is called on the returned platform.
std::unique_ptr<Platform> create_platform(AppIdentity identity) {
    return std::make_unique<GtkPlatform>(std::move(identity));
}

} // namespace tavelo::platform
