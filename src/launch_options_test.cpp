#include "launch_options.h"

#include <gtest/gtest.h>
#include <vector>

namespace tavelo {
namespace {

using platform::Automation;

// One table drives every check: no arguments, the flag among other arguments, a build without
// support, and near misses such as "--automation=1", "-automation" and a different letter case.
TEST(LaunchOptions, AutomationOnlyWhenBuiltInAndAskedForExactly) {
    const struct {
        std::vector<std::string_view> args;
        AutomationSupport support;
        Automation expected;
    } cases[] = {
        {{}, AutomationSupport::Included, Automation::Off},
        {{"--automation"}, AutomationSupport::Included, Automation::On},
        {{"--some-driver-flag", "--automation", "x"}, AutomationSupport::Included, Automation::On},
        {{"--automation"}, AutomationSupport::Excluded, Automation::Off},
        {{"--automation=1", "-automation", "--Automation"},
         AutomationSupport::Included,
         Automation::Off},
    };
    for (const auto& c : cases) {
        // The argument count and the support value identify which table row failed.
        EXPECT_EQ(automation_from_arguments(c.args, c.support), c.expected)
            << c.args.size() << " arguments, support " << static_cast<int>(c.support);
    }
}

} // namespace
} // namespace tavelo
