#pragma once
// The program reads no command line of its own. The only argument it knows
// is the one WebKitWebDriver adds when an end-to-end test starts the shell,
// and only builds made for testing listen to it.
#include "platform/platform.h"

#include <span>
#include <string_view>

namespace tavelo {

enum class AutomationSupport { Excluded, Included };

/// Automation is on when the build includes it and the arguments (without
/// the program name) contain exactly "--automation". Every other argument is
/// ignored.
platform::Automation automation_from_arguments(std::span<const std::string_view> arguments,
                                               AutomationSupport support);

} // namespace tavelo
