#pragma once
// The page side of the bridge: a script message handler with a reply for
// command calls, a small page script that wraps it in promises, and event
// channels that carry JSON payloads back into the page.
#include "platform/platform.h"

#include <webkit2/webkit2.h>

namespace tavelo::platform::gtk {

/// The name of the script message handler, visible to the page as
/// window.webkit.messageHandlers.tavelo.
inline constexpr const char* BRIDGE_HANDLER_NAME = "tavelo";

class PageBridge {
  public:
    /// Installs the page script and the message handler on the content
    /// manager. Calls reach the handler only from the built-in page.
    PageBridge(WebKitUserContentManager* manager, BridgeHandler handler);
    PageBridge(const PageBridge&) = delete;
    PageBridge& operator=(const PageBridge&) = delete;
    ~PageBridge();

    /// The view whose page may call; set once the view exists.
    void attach(WebKitWebView* view);

    /// Delivers an event payload to a channel of the page. Must run on the
    /// interface thread.
    void emit(const std::string& channel, const std::string& payload_json);

  private:
    static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self);

    WebKitUserContentManager* m_manager;
    WebKitWebView* m_view = nullptr;
    BridgeHandler m_handler;
    gulong m_signal = 0;
};

} // namespace tavelo::platform::gtk
