// Starts the desktop shell: the application identity, the window settings
// and the command table go to the platform, which runs until the main window
// closes.
#include "app_identity.h"
#include "commands.h"
#include "csp.h"
#include "launch_options.h"
#include "platform/platform.h"
#include "tasks.h"
#include "window_events.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tavelo;

#ifdef TAVELO_DEVELOPMENT_BUILD
// Development builds add the dev server socket to the content security policy and turn on
// developer tools further down.
constexpr BuildKind BUILD_KIND = BuildKind::Development;
#else
constexpr BuildKind BUILD_KIND = BuildKind::Release;
#endif

#ifdef TAVELO_AUTOMATION
// Without TAVELO_AUTOMATION, "--automation" on the command line has no effect.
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

// The window opens at 1280×800 and cannot be shrunk below 1024×640.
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
    // Skips argv[0], the program name, when there is one; with argc of zero the range is empty
    // instead of starting past the end.
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto platform = platform::create_platform(app_identity());

    platform::RunOptions options;
    options.window = main_window_settings();
    options.content_security_policy = content_security_policy(BUILD_KIND);
    options.developer_tools = BUILD_KIND == BuildKind::Development
                                  ? platform::DeveloperTools::Enabled
                                  : platform::DeveloperTools::Disabled;
    options.automation = automation_from_arguments(arguments, AUTOMATION_SUPPORT);
    // Captures the platform by reference, which is valid because the platform outlives the run
    // call that delivers these events.
    options.on_window_event = [&platform](const platform::WindowEvent& event) {
        auto page = page_event(event);
        platform->emit_event(std::move(page.name), std::move(page.payload_json));
    };

    // Declared after the platform so that the tasks, which use it, end first.
    TaskRunner tasks;
    // The table keeps a pointer to tasks, so tasks must be declared first and destroyed last.
    CommandTable commands(&tasks);
    register_commands(commands, *platform);

    // Every bridge request from the page goes to the command table. An error result means the
    // shell could not start, and the process exits with 1.
    const auto status =
        platform->run(options, [&commands](platform::BridgeRequest request, platform::Reply reply) {
            commands.dispatch(request, reply);
        });
    if (!status) {
        std::cerr << EXECUTABLE_NAME << ": không khởi động được: " << status.error() << '\n';
        return 1;
    }
    // On success, the value the platform's run returns becomes the process exit code.
    return *status;
}
