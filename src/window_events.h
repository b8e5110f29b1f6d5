#pragma once
// How the main window's events reach the page: each becomes a named page
// event with a JSON payload, delivered through the bridge's event channel.
#include "platform/platform.h"

#include <string>

namespace tavelo {

struct PageEvent {
    /// "window-resized", "drag-enter", "drag-over", "drag-drop" or
    /// "drag-leave".
    std::string name;
    /// window-resized: {"width", "height"} in physical pixels;
    /// drag-enter and drag-drop: {"paths": [...], "position": {"x", "y"}};
    /// drag-over: {"position": {"x", "y"}}; drag-leave: null.
    std::string payload_json;
};

PageEvent page_event(const platform::WindowEvent& event);

} // namespace tavelo
