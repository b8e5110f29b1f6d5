// Starts the desktop shell: the application identity and window settings go
// to the platform, which runs until the main window closes.
#include "app_identity.h"
#include "commands.h"
#include "csp.h"
#include "launch_options.h"
#include "platform/platform.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tavelo;

#ifdef TAVELO_DEVELOPMENT_BUILD
constexpr BuildKind BUILD_KIND = BuildKind::Development;
#else
constexpr BuildKind BUILD_KIND = BuildKind::Release;
#endif

#ifdef TAVELO_AUTOMATION
constexpr AutomationSupport AUTOMATION_SUPPORT = AutomationSupport::Included;
#else
constexpr AutomationSupport AUTOMATION_SUPPORT = AutomationSupport::Excluded;
#endif

platform::AppIdentity app_identity() {
    platform::AppIdentity identity;
    identity.name = std::string(PRODUCT_NAME);
    identity.identifier = std::string(APP_IDENTIFIER);
    identity.executable_name = std::string(EXECUTABLE_NAME);
    identity.version_major = APP_VERSION_MAJOR;
    identity.version_minor = APP_VERSION_MINOR;
    identity.version_patch = APP_VERSION_PATCH;
    return identity;
}

platform::WindowSettings main_window_settings() {
    platform::WindowSettings window;
    window.label = "main";
    window.title = std::string(PRODUCT_NAME);
    window.inner_size = {1280, 800};
    window.min_inner_size = {1024, 640};
    window.decorations = platform::Decorations::None;
    window.resizable = platform::Resizable::Yes;
    return window;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);

    platform::RunOptions options;
    options.window = main_window_settings();
    options.content_security_policy = content_security_policy(BUILD_KIND);
    options.developer_tools = BUILD_KIND == BuildKind::Development
                                  ? platform::DeveloperTools::Enabled
                                  : platform::DeveloperTools::Disabled;
    options.automation = automation_from_arguments(arguments, AUTOMATION_SUPPORT);

    const CommandTable commands;
    auto platform = platform::create_platform(app_identity());
    const auto status =
        platform->run(options, [&commands](platform::BridgeRequest request, platform::Reply reply) {
            commands.dispatch(request, reply);
        });
    if (!status) {
        std::cerr << EXECUTABLE_NAME << ": không khởi động được: " << status.error() << '\n';
        return 1;
    }
    return *status;
}
