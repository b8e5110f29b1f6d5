#include "platform/gtk/ui_scheme.h"

#include "builtin_origin.h"
#include "navigation_policy.h"
#include "ui_assets.h"

#include <libsoup/soup.h>

namespace tavelo::platform::gtk {

namespace {

struct SchemeState {
    std::string content_security_policy;
};

std::string resource_path(std::string_view file) {
    return std::string(UI_RESOURCE_ROOT) + std::string(file);
}

bool resource_exists(std::string_view file) {
    const auto path = resource_path(file);
    return g_resources_get_info(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr,
                                nullptr);
}

void finish(WebKitURISchemeRequest* request, GBytes* body, guint status, const char* mime,
            const SchemeState& state) {
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(body);
    g_autoptr(WebKitURISchemeResponse) response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
    webkit_uri_scheme_response_set_status(response, status, nullptr);
    webkit_uri_scheme_response_set_content_type(response, mime);

    // WebKit takes the headers over, so they are not freed here. The type is
    // repeated as a header because fetch() only shows the header list.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", mime);
    soup_message_headers_append(headers, "Content-Security-Policy",
                                state.content_security_policy.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);

    webkit_uri_scheme_request_finish_with_response(request, response);
}

void finish_not_found(WebKitURISchemeRequest* request, const SchemeState& state) {
    static constexpr char BODY[] = "Not found";
    g_autoptr(GBytes) body = g_bytes_new_static(BODY, sizeof(BODY) - 1);
    finish(request, body, 404, "text/plain", state);
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer user_data) {
    const auto& state = *static_cast<const SchemeState*>(user_data);

    // Only the built-in host is served; any other host of the scheme is a
    // different origin that the window never shows.
    if (!is_builtin_url(webkit_uri_scheme_request_get_uri(request))) {
        finish_not_found(request, state);
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    const auto lookup = resolve_asset(path != nullptr ? path : "/", resource_exists);
    if (lookup.status != AssetLookup::Status::Found) {
        finish_not_found(request, state);
        return;
    }
    const auto full_path = resource_path(lookup.file);
    g_autoptr(GBytes) body =
        g_resources_lookup_data(full_path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (body == nullptr) {
        finish_not_found(request, state);
        return;
    }
    const std::string mime(mime_type_for(lookup.file));
    finish(request, body, 200, mime.c_str(), state);
}

} // namespace

bool builtin_ui_present() {
    return resource_exists(START_PAGE);
}

void register_ui_scheme(WebKitWebContext* context, std::string content_security_policy) {
    auto* state = new SchemeState{std::move(content_security_policy)};
    const std::string scheme(BUILTIN_SCHEME);
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(), on_scheme_request, state,
        [](gpointer data) { delete static_cast<SchemeState*>(data); });

    // The built-in page is a secure context, so that APIs reserved for secure
    // pages (crypto.randomUUID, the clipboard) work. WebKit applies no
    // mixed-content blocking to a custom secure scheme, so the page can still
    // reach a Warehouse API over plain HTTP on a local network address. The
    // scheme is not registered as local: WebKit then rejected some of the
    // API's cross-origin answers.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

} // namespace tavelo::platform::gtk
