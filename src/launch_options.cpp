/*
 * Turns launch arguments into the automation setting. A build without support always answers Off;
 * otherwise the answer is On only when some argument equals "--automation" as a whole string.
 */
#include "launch_options.h"

#include <algorithm>

namespace tavelo {

platform::Automation automation_from_arguments(std::span<const std::string_view> arguments,
                                               AutomationSupport support) {
    if (support == AutomationSupport::Excluded) {
        return platform::Automation::Off;
    }
    const bool asked =
        std::find(arguments.begin(), arguments.end(), "--automation") != arguments.end();
    return asked ? platform::Automation::On : platform::Automation::Off;
}

} // namespace tavelo
