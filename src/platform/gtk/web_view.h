#pragma once
// The web context and the main web view: where the interface's data is kept,
// which scheme serves it, what the page may load and which browser features
// stay switched off.
#include "platform/platform.h"

#include <filesystem>
#include <string>
#include <webkit2/webkit2.h>

namespace tavelo::platform::gtk {

struct WebContextOptions {
    /// Local storage and the other site data of the page live here, so that
    /// they survive a restart.
    std::filesystem::path data_folder;
    std::filesystem::path cache_folder;
    std::string content_security_policy;
    Automation automation = Automation::Off;
};

/// A new web context that serves the built-in scheme. The caller owns it.
WebKitWebContext* create_web_context(const WebContextOptions& options);

struct WebViewOptions {
    WebKitWebContext* context = nullptr;
    WebKitUserContentManager* content_manager = nullptr;
    DeveloperTools developer_tools = DeveloperTools::Disabled;
    Automation automation = Automation::Off;
};

/// A new web view locked to the built-in origin: other navigations and new
/// windows are refused, permission requests denied, and the context menu and
/// inspector exist only when developer tools are enabled. The view is a
/// floating widget reference, as GTK widgets are.
WebKitWebView* create_web_view(const WebViewOptions& options);

} // namespace tavelo::platform::gtk
