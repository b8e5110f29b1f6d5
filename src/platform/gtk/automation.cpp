/*
 * Connects the context's automation-started signal to a handler that gives each new session the
 * application's name and version. The same handler makes the session answer its create-web-view
 * requests with whatever view the stored callback returns at that moment. The identity and the
 * callback sit in one heap-allocated state shared by both handlers, and that state is freed only
 * when the context's connection is destroyed.
 */
#include "platform/gtk/automation.h"

#include <utility>

namespace tavelo::platform::gtk {

namespace {

// Owned by the automation-started connection; the create-web-view connections on each session
// receive the same pointer without owning it.
struct AutomationState {
    AppIdentity identity;
    std::function<WebKitWebView*()> main_view;
};

// The session asks for a browsing context when it starts and whenever a test
// opens a window; the shell has exactly one, the main web view.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer user_data) {
    auto& state = *static_cast<AutomationState*>(user_data);
    return state.main_view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                           gpointer user_data) {
    auto& state = *static_cast<AutomationState*>(user_data);
    // The local reference is dropped once the info has been handed to the session.
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, state.identity.name.c_str());
    webkit_application_info_set_version(info, static_cast<guint64>(state.identity.version_major),
                                        static_cast<guint64>(state.identity.version_minor),
                                        static_cast<guint64>(state.identity.version_patch));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The state pointer is passed on unchanged, so each session reads the same callback.
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), user_data);
}

} // namespace

void serve_automation_sessions(WebKitWebContext* context, const AppIdentity& identity,
                               std::function<WebKitWebView*()> main_view) {
    auto* state = new AutomationState{identity, std::move(main_view)};
    // The destroy notify deletes the state when this connection goes away, either with the context
    // or on disconnect.
    g_signal_connect_data(
        context, "automation-started", G_CALLBACK(on_automation_started), state,
        [](gpointer data, GClosure*) { delete static_cast<AutomationState*>(data); },
        GConnectFlags{});
}

} // namespace tavelo::platform::gtk
