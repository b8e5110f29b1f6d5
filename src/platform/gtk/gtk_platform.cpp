// The GTK 3 and WebKitGTK backend of the platform interface.
#include "builtin_origin.h"
#include "platform/gtk/automation.h"
#include "platform/gtk/interface_thread.h"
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

std::optional<std::string> environment_value(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

Result<void> create_folder(const std::filesystem::path& folder) {
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        const int code = errno;
        return unexpected("không tạo được thư mục " + folder.string() + ": " + g_strerror(code));
    }
    return {};
}

class GtkPlatform final : public Platform {
  public:
    explicit GtkPlatform(AppIdentity identity) : m_identity(std::move(identity)) {}
    GtkPlatform(const GtkPlatform&) = delete;
    GtkPlatform& operator=(const GtkPlatform&) = delete;

    ~GtkPlatform() override {
        m_bridge.reset();
        if (m_context != nullptr) {
            g_object_unref(m_context);
        }
    }

    Result<KnownFolders> known_folders() const override {
        FolderEnvironment env;
        env.xdg_config_home = environment_value("XDG_CONFIG_HOME");
        env.xdg_data_home = environment_value("XDG_DATA_HOME");
        // GLib takes HOME when it is set and the password database otherwise.
        env.home = std::string(g_get_home_dir());
        env.tmpdir = environment_value("TMPDIR");
        return resolve_xdg_folders(env, m_identity.identifier);
    }

    void emit_event(std::string channel, std::string payload_json) override {
        gtk::on_interface_thread(
            [this, channel = std::move(channel), payload = std::move(payload_json)] {
                if (m_bridge) {
                    m_bridge->emit(channel, payload);
                }
            });
    }

    Result<int> run(const RunOptions& options, BridgeHandler handler) override {
        g_set_prgname(m_identity.executable_name.c_str());
        g_set_application_name(m_identity.name.c_str());
        if (!gtk_init_check(nullptr, nullptr)) {
            return unexpected(std::string("không mở được màn hình đồ hoạ (kiểm tra biến môi trường "
                                          "DISPLAY hoặc WAYLAND_DISPLAY)"));
        }
        if (!gtk::builtin_ui_present()) {
            return unexpected(std::string("chương trình thiếu giao diện đóng gói (index.html)"));
        }
        auto folders = known_folders();
        if (!folders) {
            return unexpected(folders.error());
        }
        m_folders = *folders;
        m_options = options;
        m_handler = std::move(handler);

        // Test sessions run several copies side by side, so automation gives
        // up the single-instance guard.
        const auto flags = options.automation == Automation::On ? G_APPLICATION_NON_UNIQUE
                                                                : G_APPLICATION_DEFAULT_FLAGS;
        GtkApplication* app = gtk_application_new(m_identity.identifier.c_str(), flags);
        g_signal_connect(app, "activate", G_CALLBACK(on_activate), this);
        const int status = g_application_run(G_APPLICATION(app), 0, nullptr);
        g_object_unref(app);

        if (m_start_error) {
            return unexpected(*m_start_error);
        }
        return status;
    }

  private:
    // A later launch of the program lands here in the running copy, through
    // the application's single-instance hand-over: it only brings the window
    // back.
    static void on_activate(GtkApplication* app, gpointer self) {
        auto& platform = *static_cast<GtkPlatform*>(self);
        if (platform.m_window != nullptr) {
            platform.present();
            return;
        }
        if (auto started = platform.start(app); !started) {
            platform.m_start_error = started.error();
            g_application_quit(G_APPLICATION(app));
        }
    }

    void present() {
        GtkWindow* window = GTK_WINDOW(m_window);
        gtk_window_deiconify(window);
        gtk_widget_show(m_window);
        gtk_window_present(window);
    }

    Result<void> start(GtkApplication* app) {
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
        if (m_options.automation == Automation::On) {
            gtk::serve_automation_sessions(m_context, m_identity, [this] { return m_view; });
        }

        g_autoptr(WebKitUserContentManager) content_manager = webkit_user_content_manager_new();
        m_bridge = std::make_unique<gtk::PageBridge>(content_manager, m_handler);

        gtk::WebViewOptions view_options;
        view_options.context = m_context;
        view_options.content_manager = content_manager;
        view_options.developer_tools = m_options.developer_tools;
        view_options.automation = m_options.automation;
        m_view = gtk::create_web_view(view_options);
        m_bridge->attach(m_view);

        m_window = create_window(app, m_options.window, GTK_WIDGET(m_view));
        g_signal_connect(m_window, "destroy", G_CALLBACK(on_window_destroyed), this);
        g_signal_connect(m_view, "close", G_CALLBACK(on_view_close), this);
        gtk_widget_show_all(m_window);
        gtk_window_present(GTK_WINDOW(m_window));

        const std::string start_url(START_URL);
        webkit_web_view_load_uri(m_view, start_url.c_str());
        return {};
    }

    static GtkWidget* create_window(GtkApplication* app, const WindowSettings& settings,
                                    GtkWidget* content) {
        GtkWidget* widget = gtk_application_window_new(app);
        GtkWindow* window = GTK_WINDOW(widget);
        gtk_widget_set_name(widget, settings.label.c_str());
        gtk_window_set_title(window, settings.title.c_str());
        gtk_window_set_decorated(window, settings.decorations == Decorations::System);
        gtk_window_set_resizable(window, settings.resizable == Resizable::Yes);
        gtk_window_set_default_size(window, settings.inner_size.width, settings.inner_size.height);

        // The minimum is stated twice: the geometry hints tell the window
        // manager, and the content's size request makes GTK itself refuse a
        // smaller allocation whatever the window manager does.
        GdkGeometry hints{};
        hints.min_width = settings.min_inner_size.width;
        hints.min_height = settings.min_inner_size.height;
        gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
        gtk_widget_set_size_request(content, settings.min_inner_size.width,
                                    settings.min_inner_size.height);

        gtk_container_add(GTK_CONTAINER(window), content);
        return widget;
    }

    // The page's window.close() and a test session's end both ask the view to
    // close. The view is the whole window, so the window closes with it.
    static void on_view_close(WebKitWebView*, gpointer self) {
        auto& platform = *static_cast<GtkPlatform*>(self);
        if (platform.m_window != nullptr) {
            gtk_widget_destroy(platform.m_window);
        }
    }

    static void on_window_destroyed(GtkWidget*, gpointer self) {
        auto& platform = *static_cast<GtkPlatform*>(self);
        platform.m_bridge->attach(nullptr);
        platform.m_view = nullptr;
        platform.m_window = nullptr;
    }

    AppIdentity m_identity;
    RunOptions m_options;
    BridgeHandler m_handler;
    KnownFolders m_folders;
    std::optional<std::string> m_start_error;
    WebKitWebContext* m_context = nullptr;
    std::unique_ptr<gtk::PageBridge> m_bridge;
    WebKitWebView* m_view = nullptr;
    GtkWidget* m_window = nullptr;
};

} // namespace

std::unique_ptr<Platform> create_platform(AppIdentity identity) {
    return std::make_unique<GtkPlatform>(std::move(identity));
}

} // namespace tavelo::platform
