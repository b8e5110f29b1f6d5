#pragma once
// Lets WebKitWebDriver drive the main web view during end-to-end tests.
#include "platform/platform.h"

#include <functional>
#include <webkit2/webkit2.h>

namespace tavelo::platform::gtk {

/// Answers every automation session the context starts by handing it the
/// main web view that main_view returns at that moment. The context must
/// already allow automation.
void serve_automation_sessions(WebKitWebContext* context, const AppIdentity& identity,
                               std::function<WebKitWebView*()> main_view);

} // namespace tavelo::platform::gtk
