/*
 * Builds the web context and the main web view and holds the view to the built-in origin.
 * create_web_context roots site data and cache in the given folders, registers the built-in scheme
 * with the content security policy and allows automation only when asked. create_web_view takes
 * that context and a content manager, sets developer extras and console output from one flag, and
 * connects handlers that refuse new windows and permissions. Navigation actions are checked with
 * may_load_in_frame, and only the main frame's main-resource response is checked with
 * may_load_top_level.
 */
#include "platform/gtk/web_view.h"

#include "navigation_policy.h"
#include "platform/gtk/ui_scheme.h"

namespace tavelo::platform::gtk {

namespace {

// Answers null when the action has no request; the caller treats null as a refusal.
const char* request_uri(WebKitNavigationPolicyDecision* decision) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(decision);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    return request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
}

// Navigation decisions do not say which frame they are for, so they admit
// everything a frame of the page may show; the response decision, which
// does know when the main frame loads, then holds the window itself to the
// built-in origin.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        const char* uri = request_uri(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        // A null address or one no frame may show is ignored, so the navigation never starts.
        if (uri != nullptr && may_load_in_frame(uri)) {
            webkit_policy_decision_use(decision);
        } else {
            webkit_policy_decision_ignore(decision);
        }
        return TRUE;
    }
    // New windows are always refused here, and on_create refuses them as well.
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        webkit_policy_decision_ignore(decision);
        return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        // Returning FALSE leaves subframe and subresource responses to WebKit's default handling;
        // only the window's own document is held to the top-level rule.
        if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) {
            return FALSE;
        }
        WebKitURIRequest* request = webkit_response_policy_decision_get_request(response_decision);
        const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
        // An allowed top-level address also returns FALSE, so WebKit's default handling goes on as
        // if unhandled.
        if (uri != nullptr && may_load_top_level(uri)) {
            return FALSE;
        }
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    }
    // Any decision type the switch does not name is ignored rather than allowed.
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Returning null means no new view is created for the request.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
}

// Permission queries answer denied, so the page sees the same state that permission-request
// enforces.
gboolean on_query_permission_state(WebKitWebView*, WebKitPermissionStateQuery* query, gpointer) {
    webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_DENIED);
    return TRUE;
}

// Returning TRUE swallows the menu; this handler is connected only when developer tools are off.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
    return TRUE;
}

} // namespace

WebKitWebContext* create_web_context(const WebContextOptions& options) {
    g_autoptr(WebKitWebsiteDataManager) data_manager = webkit_website_data_manager_new(
        "base-data-directory", options.data_folder.c_str(), "base-cache-directory",
        options.cache_folder.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
    // The scheme is registered on the context before any view uses it, so the first load of the
    // built-in page finds its handler.
    register_ui_scheme(context, options.content_security_policy);
    if (options.automation == Automation::On) {
        webkit_web_context_set_automation_allowed(context, TRUE);
    }
    return context;
}

WebKitWebView* create_web_view(const WebViewOptions& options) {
    const bool developer = options.developer_tools == DeveloperTools::Enabled;
    g_autoptr(WebKitSettings) settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, developer);
    // Console messages reach stdout under the same flag as the inspector, so both are on or both
    // are off.
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, developer);

    auto* view =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,                                //
                                     "web-context", options.context,                      //
                                     "settings", settings,                                //
                                     "user-content-manager", options.content_manager,     //
                                     "is-controlled-by-automation",                       //
                                     options.automation == Automation::On ? TRUE : FALSE, //
                                     nullptr));

    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
    g_signal_connect(view, "query-permission-state", G_CALLBACK(on_query_permission_state),
                     nullptr);
    if (!developer) {
        g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
    }
    return view;
}

} // namespace tavelo::platform::gtk
