#pragma once
// The page side of the bridge: a script message handler with a reply for
// command calls, the small page scripts that wrap it in promises, and event
// channels that carry JSON payloads back into the page.
//
// The message handler lives in a separate script world that only the
// bridge's own script, injected into the top frame of the built-in page,
// ever runs in. Frames inside the page (a PDF preview, a data: document)
// therefore cannot reach it: the page's world talks to the bridge world
// through DOM events on the top window, which other-origin frames cannot
// dispatch.
#include "platform/platform.h"

#include <webkit2/webkit2.h>

namespace tavelo::platform::gtk {

/// The name of the script message handler, visible in the bridge world as
/// window.webkit.messageHandlers.tavelo.
inline constexpr const char* BRIDGE_HANDLER_NAME = "tavelo";
/// The script world the handler is registered in.
inline constexpr const char* BRIDGE_WORLD_NAME = "tavelo-bridge";

class PageBridge {
  public:
    /// Installs the page scripts and the message handler on the content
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
