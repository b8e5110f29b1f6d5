#pragma once
// Serves the built-in interface, packed into the program as a GResource,
// through the built-in URI scheme of the web context.
#include <string>
#include <webkit2/webkit2.h>

namespace tavelo::platform::gtk {

/// The resource path under which the build packs the interface files.
inline constexpr const char* UI_RESOURCE_ROOT = "/com/tavelo/tavelo-kho/ui/";

/// True when the packed interface has its start page, so that a build
/// without one fails at start instead of showing an empty window.
bool builtin_ui_present();

/// Registers the built-in scheme on the context, answering every request
/// with the packed file and the given content security policy header.
void register_ui_scheme(WebKitWebContext* context, std::string content_security_policy);

} // namespace tavelo::platform::gtk
